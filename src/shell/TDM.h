#pragma once

#include "framework/Connections.h"
#include "framework/DataSet.h"
#include "registerclient/PersonLookup.h"
#include "shell/ProgramSettings.h"
#include "shell/SharedDatabase.h"

#include <QObject>
#include <QSqlDatabase>

#include <memory>

class RegisterClient;
class RowSource;
struct RegisterServerSettings;

// The data module: the connections, the shared query objects and the program settings, for the
// whole run. The program creates it first; everything above the framework reaches it through DM,
// and it hands the framework the shared data sets when it is created.
class TDM : public QObject
{
    Q_OBJECT

public:
    static inline const QString& LocalConnection = LocalConnectionName;
    static inline const QString& CentralConnection = CentralConnectionName;

    TDM();
    ~TDM() override;

    // The local connection string: a connection file in the program folder.
    QString ConnectionString = QStringLiteral("FILE NAME=Orvela.udl");

    // Opens the local database through the connection file. When the database file is missing
    // but a file of the same name with the extension ".md_" lies beside it, that empty template is
    // copied first (unless MayCreateDatabase is off). A connection file naming a provider other than
    // SQLite is refused. On failure LocalConnectError holds the message for the user.
    bool OpenLocalDatabase();
    // Whether a missing database is made from its template; the batch program never makes one.
    bool MayCreateDatabase = true;
    // How long a statement waits for a database that another connection holds, in milliseconds.
    int LocalBusyTimeoutMs = 10000;
    void CloseLocalDatabase();
    bool LocalConnected() const;
    QSqlDatabase Local() const;
    QString LocalConnectError;
    // The connection string with the database file spelled out ("...;Data Source=/path/file").
    QString ExpandedConnectionString() const;
    QString LocalDatabasePath() const { return m_localPath; }
    // "wal" on a local file system, "delete" on a network share; empty while closed.
    QString LocalJournalMode() const { return m_journalMode; }
    // The lock by which this copy says it works with the database file (held while it is open).
    DatabaseUseLock& LocalUseLock() { return m_useLock; }

    // The central database: opened only when ConnectToOracle is "1" and "OrvelaOra.udl" lies in the
    // program folder; every failure leaves it closed without a message.
    bool OpenCentral();
    void CloseCentral();
    bool CentralConnected() const;
    QSqlDatabase Central() const;

    ProgramSettings Settings;

    // The register server (orvela-registerd): the route to the central register of a workplace
    // without the central connection, when the setting ConnectToTarvis is "1".
    RegisterClient* SocketConnection1;
    bool RemoteServerRoute() const;
    // The server's settings as the program's settings give them (a port that is not a number: 211).
    RegisterServerSettings RemoteServerSettings() const;
    // Takes the current settings and logs in unless a session is open; raises Error.
    void ConnectAppServer();
    // The person by policy number on the central connection when it is open, else through the
    // register server when it may be used; without either, a failure that says so.
    PersonLookupResult LookUpInsured(const QString& typed, PersonLookupKind kind);
    // Points the central data sets at the route of the moment: the central connection, or the
    // register server's rows.
    void RouteCentralDataSets();

    // Shared queries on the local connection (closed together when the connection closes). A
    // subsystem that needs another shared query adds it here with its first use.
    DataSet* ADOQuerySets;  // the current workplace row: "select * from sets order by sets_id"
    DataSet* ADOQuerySets2; // the workplaces list
    DataSet* ADOQuerySel;   // selection windows
    DataSet* ADOQueryOrigVer;
    DataSet* ADOQueryUpd;

    // Remote data sets on the central connection.
    DataSet* CdsSel;  // remote browse windows
    DataSet* CdsFSel; // remote lookups of selection frames

private:
    DataSet* localQuery(const QString& sql = {});
    DataSet* centralQuery();

    std::shared_ptr<RowSource> m_remoteSel;
    std::shared_ptr<RowSource> m_remoteFSel;
    QList<DataSet*> m_local;
    QList<DataSet*> m_central;
    QString m_localPath;
    QString m_registeredPath; // the database file named to the framework while it is open
    QString m_connectionText;
    QString m_journalMode;
    DatabaseUseLock m_useLock;
};

extern TDM* DM;
