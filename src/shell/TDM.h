#pragma once

#include "framework/DataSet.h"
#include "shell/ProgramSettings.h"

#include <QObject>
#include <QSqlDatabase>
#include <memory>

class TSXmlOVReader;

// The data module: the connections, the shared query objects and the program settings, for the
// whole run. The program creates it first; everything reaches it through DM.
class TDM : public QObject
{
    Q_OBJECT

public:
    static inline const QString LocalConnection = QStringLiteral("orvela_local");
    static inline const QString CentralConnection = QStringLiteral("orvela_central");

    TDM();
    ~TDM() override;

    // The local connection string: a connection file in the program folder.
    QString ConnectionString = QStringLiteral("FILE NAME=Orvela.udl");

    // Opens the local database through the connection file. When the database file is missing
    // but a file of the same name with the extension ".md_" lies beside it, that empty template is
    // copied first. On failure LocalConnectError holds the message for the user.
    bool OpenLocalDatabase();
    void CloseLocalDatabase();
    bool LocalConnected() const;
    QSqlDatabase Local() const;
    QString LocalConnectError;
    // The connection string with the database file spelled out ("...;Data Source=/path/file").
    QString ExpandedConnectionString() const;
    QString LocalDatabasePath() const { return m_localPath; }

    // The central database: opened only when ConnectToOracle is "1" and "OrvelaOra.udl" lies in the
    // program folder; every failure leaves it closed without a message.
    bool OpenCentral();
    void CloseCentral();
    bool CentralConnected() const;
    QSqlDatabase Central() const;

    ProgramSettings Settings;

    // Shared queries on the local connection.
    DataSet* ADOQuerySets;  // the current workplace row: "select * from sets order by sets_id"
    DataSet* ADOQuerySets2; // the workplaces list
    DataSet* ADOQueryCompl; // the appeals register
    DataSet* ADOQueryMee;   // the MEE register
    DataSet* ADOQueryQuest; // the questions directory
    DataSet* ADOQueryFiles; // the loaded files list
    DataSet* ADOQuerySel;   // selection windows
    DataSet* ADOQueryOrigVer;
    DataSet* ADOQueryUpd;
    DataSet* ADOQueryFile;
    DataSet* ADOQueryExp;
    DataSet* ADOQueryImp;
    DataSet* ADOQueryIns;
    DataSet* ADOQueryTmp;
    DataSet* ADOQuery1;
    DataSet* ADOQuery2;
    DataSet* ADOQueryForm(int kind); // the register query of questionnaire kind 1..12

    // Shared queries and remote data sets on the central connection.
    DataSet* ADOQueryOraTmp;
    DataSet* ADOQueryOra1;
    DataSet* CdsSel;  // remote browse windows
    DataSet* CdsFSel; // remote lookups of selection frames
    DataSet* CdsTmp;

    // The exchange-file reader that every import uses.
    std::unique_ptr<TSXmlOVReader> SXmlOVReader;

    // Every shared data set on the local connection (closed together when the connection closes).
    QList<DataSet*> LocalDataSets() const;

private:
    DataSet* localQuery(const QString& sql = {});
    DataSet* centralQuery();

    QList<DataSet*> m_local;
    QList<DataSet*> m_central;
    DataSet* m_forms[12];
    QString m_localPath;
    QString m_connectionText;
};

extern TDM* DM;

// Field accessors used across the program.
QString FieldText(const QString& name, DataSet* dataSet); // trimmed; empty when there is no such field
double FieldFloat(const QString& name, DataSet* dataSet); // 0 when missing or empty
int FieldInt(const QString& name, DataSet* dataSet);      // 0 when missing or not a number
bool FieldIsOne(const QString& name, DataSet* dataSet);   // the trimmed text is "1"
QString FieldText(const QString& name);                   // of ADOQuery1
int FieldInt(const QString& name);                        // of ADOQuery1
