/*
 * The run's data module. It makes the shared data sets of the local SQLite connection and of the
 * central one, and the register client with two remote row sources. It also gives the framework a
 * provider that hands out those data sets through DM. OpenLocalDatabase finds the file through the
 * connection file, copies the template when the file is missing, takes the shared use lock, opens
 * the file through openSqlite and names it to the framework; CloseLocalDatabase undoes these steps
 * in reverse. OpenCentral opens a PostgreSQL connection, and RouteCentralDataSets picks the
 * central data sets' source at each request.
 */
#include "shell/TDM.h"

#include "framework/DatabaseFiles.h"
#include "framework/ProgramFolder.h"
#include "framework/SharedDataSets.h"
#include "registerclient/RegisterClient.h"
#include "registerclient/RemoteRows.h"
#include "shell/ConnectionFile.h"
#include "shell/JetFunctions.h"
#include "shell/SharedDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>

// Null until the program assigns the module; while it is null, the provider below returns null for
// every request.
TDM* DM = nullptr;

TDM::TDM()
{
    // localQuery records each local data set in m_local, so CloseLocalDatabase can close all of
    // them before the connection goes.
    ADOQuerySets = localQuery(QStringLiteral("select * from sets order by sets_id"));
    ADOQuerySets->setKeyFields({QStringLiteral("SETS_ID")});
    ADOQuerySets2 = localQuery(QStringLiteral("select * from sets"));
    ADOQuerySel = localQuery();
    ADOQueryOrigVer =
        localQuery(QStringLiteral("select ParamValue from bdinfo where ParamName='Original_version'"));
    ADOQueryUpd = localQuery();

    CdsSel = centralQuery();
    CdsFSel = centralQuery();
    SocketConnection1 = new RegisterClient(this);
    // Both row sources use the one register client, so settings given to it hold for both.
    m_remoteSel = std::make_shared<RemoteRows>(SocketConnection1);
    m_remoteFSel = std::make_shared<RemoteRows>(SocketConnection1);

    // The framework's windows reach the data module of the run (DM) through these.
    SetSharedDataSetProvider([](SharedDataSet which) -> DataSet* {
        if (!DM)
            return nullptr;
        switch (which) {
        case SharedDataSet::LocalSelect:
            return DM->ADOQuerySel;
        case SharedDataSet::CentralSelect:
            // Routing happens on every request, not once. A data set fetched after the central
            // connection opens or closes therefore follows the route of that moment.
            DM->RouteCentralDataSets();
            return DM->CdsSel;
        case SharedDataSet::CentralLookup:
            DM->RouteCentralDataSets();
            return DM->CdsFSel;
        }
        return nullptr;
    });
}

TDM::~TDM()
{
    CloseCentral();
    CloseLocalDatabase();
}

DataSet* TDM::localQuery(const QString& sql)
{
    // The data set is parented to the module, so it is deleted with the module.
    auto* dataSet = new DataSet(LocalConnection, this);
    dataSet->setSql(sql);
    m_local << dataSet;
    return dataSet;
}

DataSet* TDM::centralQuery()
{
    auto* dataSet = new DataSet(CentralConnection, this);
    m_central << dataSet;
    return dataSet;
}

namespace {

QString connectFailure(const QString& connectionString)
{
    return QStringLiteral("Невозможно подключиться к базе данных.\r\nСтрока подключения: ") +
           connectionString +
           QStringLiteral("\r\nЗайдите в меню Настройки - Параметры и проверьте правильность подключения");
}

// Opens an SQLite file that must already exist, with the program's SQL functions and the journal
// mode of its file system; the mode in force is left in journalMode.
bool openSqlite(const QString& connectionName, const QString& path, int busyTimeoutMs, QString& journalMode)
{
    // The named connection is reused if it exists. A connection added here stays registered even
    // when the open below fails; CloseLocalDatabase removes it.
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // An empty path (when there was no connection file) or a missing file fails before any open.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // The path is percent-encoded with '/' kept, so a space or '?' in it cannot break the URI.
    // mode=rw makes SQLite refuse to create a missing file.
    QString uri = QStringLiteral("file:") + QString::fromUtf8(QUrl::toPercentEncoding(path, "/"));
    db.setDatabaseName(uri + QStringLiteral("?mode=rw"));
    // A negative timeout is clamped to 0.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=") +
                         QString::number(std::max(busyTimeoutMs, 0)));
    if (!db.open())
        return false;
    RegisterJetFunctions(SqliteHandle(db));
    QSqlQuery query(db);
    // A file that is not a database fails here, not at the first register.
    if (!query.exec(QStringLiteral("select count(*) from sqlite_master"))) {
        db.close();
        return false;
    }
    const QString wanted = JournalModeFor(path);
    if (query.exec(QStringLiteral("pragma journal_mode=") + wanted) && query.next())
        journalMode = query.value(0).toString().toLower();
    // A file left in WAL mode by a copy that still has it open cannot leave it; on a network share
    // the copies of other machines would not see each other's changes.
    if (journalMode != wanted && wanted != QLatin1String("wal")) {
        db.close();
        return false;
    }
    if (journalMode == QLatin1String("wal"))
        query.exec(QStringLiteral("pragma synchronous=normal"));
    // A negative cache_size is in kibibytes, so this gives about 32 MB of page cache to the
    // connection.
    query.exec(QStringLiteral("pragma cache_size=-32000"));
    return true;
}

} // namespace

bool TDM::OpenLocalDatabase()
{
    // Closing first frees the lock and the framework registration of any database opened before,
    // so calling this again starts from nothing.
    CloseLocalDatabase();
    LocalConnectError.clear();
    m_localPath.clear();
    m_connectionText.clear();

    const QString connectionFile = ConnectionFileName(ConnectionString);
    if (!connectionFile.isEmpty() && QFileInfo::exists(connectionFile)) {
        const ::ConnectionString connection = ReadConnectionFile(connectionFile);
        m_connectionText = connection.text;
        // A database of another engine would be opened as SQLite, fail or, worse, be overwritten.
        const QString provider = connection.provider();
        // An empty provider is taken as SQLite.
        if (!provider.isEmpty() && provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0) {
            LocalConnectError =
                QStringLiteral("Невозможно подключиться к базе данных: поставщик данных \"%1\", указанный в "
                               "файле подключения %2, не поддерживается. Программа работает с базой "
                               "данных SQLite (Provider=SQLite).")
                    .arg(provider, connectionFile);
            return false;
        }
        // Without a connection file, m_localPath stays empty; openSqlite then fails and the user
        // gets the connect message.
        m_localPath = SqliteDataSource(connectionFile);
    }
    if (!MayCreateDatabase && !m_localPath.isEmpty() && !QFileInfo::exists(m_localPath)) {
        LocalConnectError = QStringLiteral("База данных %1 не найдена").arg(m_localPath);
        return false;
    }
    if (!m_localPath.isEmpty() && !QFileInfo::exists(m_localPath)) {
        // The template lies beside the database: for "/data/base.db" it is "/data/base.md_". A
        // failed copy is not reported here; the still-missing file then fails in openSqlite.
        const QString templatePath = QFileInfo(m_localPath).path() + QLatin1Char('/') +
                                     QFileInfo(m_localPath).completeBaseName() + QStringLiteral(".md_");
        if (QFileInfo::exists(templatePath)) {
            QFile::copy(templatePath, m_localPath);
            // Owner and group get read and write. The lock file made later copies these bits, so
            // it is writable by the group too.
            QFile(m_localPath)
                .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
        }
    }
    // Every running copy holds the file shared; a copy that compacts it holds it exclusively, and
    // the file is not even opened then.
    if (!m_localPath.isEmpty() &&
        m_useLock.AcquireShared(m_localPath) == DatabaseUseLock::Result::InUseExclusively) {
        // Reached only for InUseExclusively. Unsupported from AcquireShared does not stop the
        // open, and the database is then used without a use lock.
        CloseLocalDatabase();
        LocalConnectError = connectFailure(ConnectionString) +
                            QStringLiteral("\r\nБаза данных сейчас сжимается на другом рабочем месте, "
                                           "повторите попытку позже");
        return false;
    }
    if (!openSqlite(LocalConnection, m_localPath, LocalBusyTimeoutMs, m_journalMode)) {
        CloseLocalDatabase();
        LocalConnectError = connectFailure(ConnectionString);
        return false;
    }
    // m_registeredPath is kept apart from m_localPath, which outlives the close for
    // LocalDatabasePath and ExpandedConnectionString. This way the framework hears of the close
    // only once, and only for a file it was given.
    AddOpenDatabaseFile(m_localPath);
    m_registeredPath = m_localPath;
    return true;
}

void TDM::CloseLocalDatabase()
{
    // The data sets close before the connection they run on.
    for (DataSet* dataSet : m_local)
        dataSet->close();
    if (QSqlDatabase::contains(LocalConnection)) {
        // The handle is a temporary that is gone by the end of this statement, so no copy of it
        // remains when removeDatabase runs.
        QSqlDatabase::database(LocalConnection, false).close();
        QSqlDatabase::removeDatabase(LocalConnection);
    }
    // The use lock is released only after SQLite has closed the file, so other copies never see
    // the file unlocked while this copy still has it open.
    m_useLock.Release();
    if (!m_registeredPath.isEmpty())
        RemoveOpenDatabaseFile(m_registeredPath);
    m_registeredPath.clear();
    m_journalMode.clear();
}

bool TDM::LocalConnected() const
{
    return QSqlDatabase::contains(LocalConnection) && QSqlDatabase::database(LocalConnection, false).isOpen();
}

QSqlDatabase TDM::Local() const
{
    return QSqlDatabase::database(LocalConnection, false);
}

QString TDM::ExpandedConnectionString() const
{
    // Without a known path (no connection file), the configured string is returned unchanged.
    if (m_localPath.isEmpty())
        return ConnectionString;
    return QStringLiteral("Provider=SQLite;Data Source=") + m_localPath;
}

bool TDM::OpenCentral()
{
    CloseCentral();
    const QString file = ProgramPath(QStringLiteral("OrvelaOra.udl"));
    // Every refusal returns false without a message.
    if (Settings.ConnectToOracle != QLatin1String("1") || !QFileInfo::exists(file))
        return false;
    const ::ConnectionString connection = ReadConnectionFile(file);
    if (connection.provider().compare(QStringLiteral("PostgreSQL"), Qt::CaseInsensitive) != 0)
        return false;
    bool opened = false;
    {
        // The braces end this handle's life before CloseCentral may remove the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), CentralConnection);
        db.setHostName(connection.value(QStringLiteral("Host")));
        bool portOk = false;
        // A missing or non-numeric port leaves the driver's default port in place.
        const int port = connection.value(QStringLiteral("Port")).toInt(&portOk);
        if (portOk)
            db.setPort(port);
        db.setDatabaseName(connection.value(QStringLiteral("Database")));
        db.setUserName(connection.value(QStringLiteral("User")));
        // connect_timeout is in seconds, so a host that does not answer fails after about 5
        // seconds.
        QStringList options{QStringLiteral("connect_timeout=5")};
        if (!connection.value(QStringLiteral("Service")).isEmpty())
            options << QStringLiteral("service=") + connection.value(QStringLiteral("Service"));
        db.setConnectOptions(options.join(QLatin1Char(';')));
        opened = db.open();
    }
    // A failed open is removed, so CentralConnected and Central never see a half-made connection.
    if (!opened)
        CloseCentral();
    return opened;
}

void TDM::CloseCentral()
{
    for (DataSet* dataSet : m_central)
        dataSet->close();
    if (QSqlDatabase::contains(CentralConnection)) {
        QSqlDatabase::database(CentralConnection, false).close();
        QSqlDatabase::removeDatabase(CentralConnection);
    }
}

bool TDM::CentralConnected() const
{
    return QSqlDatabase::contains(CentralConnection) &&
           QSqlDatabase::database(CentralConnection, false).isOpen();
}

QSqlDatabase TDM::Central() const
{
    return QSqlDatabase::database(CentralConnection, false);
}

bool TDM::RemoteServerRoute() const
{
    // The central connection takes precedence: the server route applies only while that connection
    // is closed.
    return !CentralConnected() && Settings.ConnectToTarvis == QLatin1String("1");
}

RegisterServerSettings TDM::RemoteServerSettings() const
{
    RegisterServerSettings server;
    server.address = Settings.ServerIP.trimmed();
    server.port = Settings.ServerPortNumber();
    server.certificateFile = Settings.ServerCertificate.trimmed();
    server.user = Settings.ServerUser;
    server.password = Settings.ServerPassword;
    server.workplace = Settings.ServerWorkplace;
    // The timeout is kept from the client's current settings, because the program settings hold
    // none.
    server.timeoutMs = SocketConnection1->settings().timeoutMs;
    return server;
}

void TDM::ConnectAppServer()
{
    SocketConnection1->setSettings(RemoteServerSettings());
    SocketConnection1->ConnectAppServer();
}

PersonLookupResult TDM::LookUpInsured(const QString& typed, PersonLookupKind kind)
{
    // Routes are tried in order: the central connection, then the register server when
    // ConnectToTarvis is "1", else a failure.
    if (CentralConnected())
        return LookUpPerson(Central(), typed, kind);
    if (Settings.ConnectToTarvis != QLatin1String("1")) {
        PersonLookupResult result;
        // The failure still carries the number that ChoosePolicyCondition reads from the typed
        // text.
        result.number = ChoosePolicyCondition(typed, kind).number;
        result.status = PersonLookupStatus::Failed;
        result.error = CentralNotSetUpText;
        return result;
    }
    SocketConnection1->setSettings(RemoteServerSettings());
    return SocketConnection1->LookUpPerson(typed, kind);
}

void TDM::RouteCentralDataSets()
{
    const bool remote = RemoteServerRoute();
    if (remote)
        SocketConnection1->setSettings(RemoteServerSettings());
    // Without the server route, the row source is cleared, so the data sets do not read the
    // register server's rows.
    CdsSel->setRowSource(remote ? m_remoteSel : nullptr);
    CdsFSel->setRowSource(remote ? m_remoteFSel : nullptr);
}
