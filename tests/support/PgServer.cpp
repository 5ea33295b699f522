/*
 * Starts and stops a private PostgreSQL cluster for one test. The constructor finds the binaries,
 * returns early with m_error set at each failed step, picks a port, runs initdb and then pg_ctl
 * start, and sets m_started only when the start succeeds. The destructor stops the server only in
 * that case. Every tool runs through run(), which switches to the postgres account when the test
 * runs as root.
 */
#include "support/PgServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QVersionNumber>
#include <pwd.h>
#include <unistd.h>

namespace {

// PG_BIN wins outright. Otherwise each /usr/lib/postgresql/<version>/bin holding initdb is
// compared by version number: with 9.6 and 16 present, 16 wins because it is compared as a number,
// not as text. The result is empty when nothing is found.
QString findBinaries()
{
    const QString fromEnv = qEnvironmentVariable("PG_BIN");
    if (!fromEnv.isEmpty())
        return fromEnv;
    QString best;
    QVersionNumber bestVersion;
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& version : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = root.filePath(version + QStringLiteral("/bin"));
        const QVersionNumber number = QVersionNumber::fromString(version);
        if (QFileInfo::exists(bin + QStringLiteral("/initdb")) && number > bestVersion) {
            best = bin;
            bestVersion = number;
        }
    }
    return best;
}

} // namespace

PgServer::PgServer()
{
    m_bin = findBinaries();
    if (m_bin.isEmpty()) {
        m_error = QStringLiteral("PostgreSQL server binaries not found (install postgresql or set PG_BIN)");
        return;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (geteuid() == 0) {
        // The server refuses to run as root: it runs as "postgres" in a folder of its own.
        const passwd* account = getpwnam("postgres");
        if (!account) {
            m_error = QStringLiteral("running as root without a \"postgres\" user");
            return;
        }
        const QByteArray path = QFile::encodeName(m_dir.path());
        // Only the top folder changes owner; the data folder inside it is created later by initdb
        // running as postgres.
        if (chown(path.constData(), account->pw_uid, account->pw_gid) != 0) {
            m_error = QStringLiteral("cannot give the temporary folder to postgres");
            return;
        }
        // From here on, run() wraps every tool call in runuser.
        m_asPostgresUser = true;
    }
    // The port lands in 20000..59999, since bounded(40000) gives 0..39999. With listen_addresses
    // empty the number only names the socket file in the folder.
    m_port = 20000 + int(QRandomGenerator::global()->bounded(40000));
    const QString data = m_dir.filePath(QStringLiteral("data"));
    // -U makes user() the superuser, and -A trust lets it connect with no password. --no-sync
    // skips flushing to disk, since the cluster is thrown away. A failure here leaves m_started
    // false with run()'s message.
    if (!run(m_bin + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), user(), QStringLiteral("-A"),
              QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
             120000))
        return;
    // -k puts the socket in the temporary folder, an empty listen_addresses opens no TCP port, and
    // fsync=off skips disk flushes.
    const QString options = QStringLiteral("-k ") + m_dir.path() + QStringLiteral(" -p ") +
                            QString::number(m_port) + QStringLiteral(" -c listen_addresses= -c fsync=off");
    // -w -t 60 makes pg_ctl wait up to 60 s for the server to accept connections. The 90 s process
    // timeout is longer, so pg_ctl's own wait ends first.
    m_started = run(m_bin + QStringLiteral("/pg_ctl"),
                    {QStringLiteral("-D"), data, QStringLiteral("-o"), options, QStringLiteral("-l"),
                     m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("-t"),
                     QStringLiteral("60"), QStringLiteral("start")},
                    90000);
}

PgServer::~PgServer()
{
    // Runs before the members are destroyed, so the server is stopped while its data folder still
    // exists. Immediate mode stops without a checkpoint.
    if (m_started)
        run(m_bin + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
            60000);
}

bool PgServer::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    if (m_asPostgresUser) {
        process.setProgram(QStringLiteral("runuser"));
        process.setArguments(
            QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} +
            arguments);
    } else {
        process.setProgram(program);
        process.setArguments(arguments);
    }
    process.setWorkingDirectory(m_dir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Standard input reads the null device, so a tool can never wait for typed input.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // A timeout, a crash or a non-zero exit all fail. The tool's name, its merged output and Qt's
    // error text become m_error, which error() reports.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_error = QFileInfo(program).fileName() + QStringLiteral(" failed: ") +
                  QString::fromLocal8Bit(process.readAll()) + process.errorString();
        // After a timeout the tool is killed, so it does not outlive the QProcess.
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    return true;
}

// Carries the same socket folder, port, database and user that OpenCentralConnection uses, in the
// udl's [oledb] form.
QByteArray PgServer::connectionFileText() const
{
    return (QStringLiteral("[oledb]\nProvider=PostgreSQL;Host=") + socketFolder() + QStringLiteral(";Port=") +
            QString::number(m_port) + QStringLiteral(";Database=") + database() + QStringLiteral(";User=") +
            user() + QStringLiteral("\n"))
        .toUtf8();
}
