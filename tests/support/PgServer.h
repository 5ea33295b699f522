#pragma once

#include <QString>
#include <QTemporaryDir>

// A throwaway PostgreSQL cluster for one test: initdb and pg_ctl on a temporary folder, listening
// on a Unix socket in that folder only, with password-less local authentication ("trust"), so that
// no password is kept anywhere. Run as root, the server runs as the "postgres" user in a folder it
// owns. The binaries are those of PG_BIN, else the newest /usr/lib/postgresql/<version>/bin.
class PgServer
{
public:
    PgServer();
    ~PgServer();

    bool started() const { return m_started; }
    QString error() const { return m_error; }

    QString socketFolder() const { return m_dir.path(); }
    int port() const { return m_port; }
    QString user() const { return QStringLiteral("orvela"); }
    QString database() const { return QStringLiteral("postgres"); }

    // The text of an "OrvelaOra.udl" naming this server.
    QByteArray connectionFileText() const;

private:
    bool run(const QString& program, const QStringList& arguments, int timeoutMs);

    QTemporaryDir m_dir;
    QString m_bin;
    int m_port = 0;
    bool m_asPostgresUser = false;
    bool m_started = false;
    QString m_error;
};
