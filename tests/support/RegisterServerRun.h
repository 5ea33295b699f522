#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class PgServer;

// orvela-registerd run by a test or a benchmark over a PostgreSQL server it started: listening on the
// loopback interface on a port the system chooses, with a throwaway certificate made for the run
// (self-signed, for 127.0.0.1 and localhost), the given users, a short delay after a bad login and
// the audit log in a temporary folder.
class RegisterServerRun
{
public:
    struct User
    {
        QString name;
        QString password;
    };
    struct Options
    {
        QList<User> users;
        int sessionSeconds = 3600;
        int failureDelayMs = 300;
        int lockoutFailures = 3;
        int lockoutSeconds = 600;
        int databaseConnections = 2;
        int threads = 16;
    };

    RegisterServerRun(const PgServer& database, const Options& options);
    // A second server beside a running one: the same certificate and configuration.
    explicit RegisterServerRun(const RegisterServerRun& sibling);
    ~RegisterServerRun();
    RegisterServerRun& operator=(const RegisterServerRun&) = delete;

    bool started() const { return m_port > 0; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    QString certificateFile() const { return m_folder->filePath(QStringLiteral("server.crt")); }
    QString auditLogFile() const { return m_folder->filePath(QStringLiteral("audit.log")); }
    QString configFile() const { return m_folder->filePath(QStringLiteral("registerd.json")); }
    qint64 processId() const { return m_process ? m_process->processId() : 0; }
    // What the server wrote to its standard error so far.
    QString errors();

    // Sends SIGTERM and waits for the server to end; its exit code (-1 when it did not end).
    int stop();

private:
    bool makeCertificate();
    bool writeConfig(const PgServer& database, const Options& options);
    bool launch();

    std::shared_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
    QByteArray m_stderr;
};
