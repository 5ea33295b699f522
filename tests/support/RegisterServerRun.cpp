/*
 * Runs the register server program as a child of the test against a PgServer. The first
 * constructor makes a self-signed certificate and a JSON config in a temporary folder, then
 * launches the server. The copy constructor launches another server process on the same folder,
 * certificate and config. launch() learns the server's port from its standard output because the
 * config asks for port 0. Each failure leaves a message in m_error, and the destructor stops the
 * process.
 */
#include "support/RegisterServerRun.h"

#include "registerd/PasswordHash.h"
#include "support/PgServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <csignal>

RegisterServerRun::RegisterServerRun(const PgServer& database, const Options& options)
    : m_folder(std::make_shared<QTemporaryDir>())
{
    if (!database.started()) {
        m_error = database.error();
        return;
    }
    // Each step runs only if the one before succeeded, and a failed step leaves its own message in
    // m_error.
    if (!m_folder->isValid() || !makeCertificate() || !writeConfig(database, options))
        return;
    launch();
}

// Only the folder is taken from the sibling. The process, port and error text belong to this run.
RegisterServerRun::RegisterServerRun(const RegisterServerRun& sibling) : m_folder(sibling.m_folder)
{
    launch();
}

RegisterServerRun::~RegisterServerRun()
{
    stop();
}

bool RegisterServerRun::makeCertificate()
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(
        QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
         QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
         QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"),
         m_folder->filePath(QStringLiteral("server.key")), QStringLiteral("-out"), certificateFile()});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        m_error =
            QStringLiteral("openssl: ") + QString::fromLocal8Bit(openssl.readAll()) + openssl.errorString();
        return false;
    }
    return true;
}

bool RegisterServerRun::writeConfig(const PgServer& database, const Options& options)
{
    // Password hashing is set up before HashPassword is called, and the config stores only the
    // hashes of the users' passwords.
    if (!InitPasswordHashing()) {
        m_error = QStringLiteral("libsodium");
        return false;
    }
    QJsonArray users;
    for (const User& user : options.users)
        users.append(QJsonObject{{QStringLiteral("name"), user.name},
                                 {QStringLiteral("password"), HashPassword(user.password.toUtf8())}});
    // Port 0 lets the server pick a free port, which launch() reads back. The database section
    // repeats the PgServer's socket folder, port, name and user.
    const QJsonObject config{
        {QStringLiteral("listen"), QJsonObject{{QStringLiteral("address"), QStringLiteral("127.0.0.1")},
                                               {QStringLiteral("port"), 0},
                                               {QStringLiteral("threads"), options.threads}}},
        {QStringLiteral("tls"),
         QJsonObject{{QStringLiteral("certificate"), certificateFile()},
                     {QStringLiteral("key"), m_folder->filePath(QStringLiteral("server.key"))}}},
        {QStringLiteral("database"),
         QJsonObject{{QStringLiteral("host"), database.socketFolder()},
                     {QStringLiteral("port"), database.port()},
                     {QStringLiteral("dbname"), database.database()},
                     {QStringLiteral("user"), database.user()},
                     {QStringLiteral("connections"), options.databaseConnections}}},
        {QStringLiteral("sessions"), QJsonObject{{QStringLiteral("seconds"), options.sessionSeconds}}},
        {QStringLiteral("logins"), QJsonObject{{QStringLiteral("failureDelayMs"), options.failureDelayMs},
                                               {QStringLiteral("lockoutFailures"), options.lockoutFailures},
                                               {QStringLiteral("lockoutSeconds"), options.lockoutSeconds}}},
        {QStringLiteral("auditLog"), auditLogFile()},
        {QStringLiteral("users"), users},
    };
    QFile file(configFile());
    // A failed open and a failed write both report QFile's error string.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(config).toJson()) < 0) {
        m_error = file.errorString();
        return false;
    }
    return true;
}

bool RegisterServerRun::launch()
{
    m_process = std::make_unique<QProcess>();
    m_process->start(QStringLiteral(ORVELA_REGISTERD_PROGRAM), {QStringLiteral("--config"), configFile()});
    if (!m_process->waitForStarted(10000)) {
        m_error = m_process->errorString();
        return false;
    }
    // The server prints its port after "порт": output containing "порт 43127" sets m_port to
    // 43127.
    static const QRegularExpression portLine(QStringLiteral("порт (\\d+)"));
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    // Output is accumulated and matched again in full, so a line split across reads still matches.
    // The loop gives up after 20 s or when the process exits.
    while (clock.elapsed() < 20000 && m_process->state() == QProcess::Running) {
        m_process->waitForReadyRead(200);
        output += m_process->readAllStandardOutput();
        const QRegularExpressionMatch match = portLine.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return true;
        }
    }
    // The message carries the server's standard error, read through errors().
    m_error = QStringLiteral("orvela-registerd did not start: ") + errors();
    return false;
}

QString RegisterServerRun::errors()
{
    // Each call appends newly available standard error to m_stderr, so text read earlier is kept
    // after the process ends.
    if (m_process)
        m_stderr += m_process->readAllStandardError();
    return QString::fromUtf8(m_stderr);
}

int RegisterServerRun::stop()
{
    // A run that never got a process gives -1, and one that already ended gives its exit code, so
    // calling stop twice is allowed.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return m_process ? m_process->exitCode() : -1;
    ::kill(pid_t(m_process->processId()), SIGTERM);
    if (!m_process->waitForFinished(20000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
        return -1;
    }
    // Keeps the last standard error text before the result is returned.
    errors();
    return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}
