#include "support/CentralRegister.h"

#include "framework/sSettings.h"
#include "support/PgServer.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

bool FillCentralRegister(const PgServer& server, const QString& connectionName, QString& error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(server.socketFolder());
    db.setPort(server.port());
    db.setDatabaseName(server.database());
    db.setUserName(server.user());
    if (!db.open()) {
        error = db.lastError().text();
        return false;
    }
    QFile schema(QStringLiteral(ORVELA_CENTRAL_SCHEMA));
    if (!schema.open(QIODevice::ReadOnly)) {
        error = schema.errorString();
        return false;
    }
    QSqlQuery query(db);
    const QStringList statements{
        QString::fromUtf8(schema.readAll()),
        QStringLiteral("insert into klv_ps_smo values (1, 'СК Велмарск-Мед'), (2, 'СК Надежда')"),
        QStringLiteral(
            "insert into klv_ps_office values (10, 27, 'Офис на Ленина', 'Офис СК на ул. Ленина')"),
        QStringLiteral("insert into klv_ps_city values (27, 'г. Велмарск')"),
        QStringLiteral("insert into klv_ps_street values (27, 5, 'ул. Садовая')"),
        QStringLiteral(
            "insert into klv_ps_policy (npolice, family, name, father, bday, sex, smo_id, status, city_id, "
            "street_npp, house, room, office_id, terr_id) values "
            "(1234567890, 'СМИРНОВА', 'АННА', 'ПЕТРОВНА', '1980-05-17', 0, 1, 1, 27, 5, '12', '4', 10, 27)"),
        QStringLiteral(
            "insert into klv_ps_policy (npolice, uip, uipfacet, uipnpp, vpolic, family, name, bday, "
            "sex, smo_id, status) values "
            "(55, '7750000012345678', '50000012', 34567, 3, 'КОВАЛЕВ', 'ИГОРЬ', '1975-01-02', 1, 2, 0)"),
        QStringLiteral(
            "insert into klv_ps_policy (npolice, npolic, spolic, family, name, father, bday, sex, status) "
            "values (77, '123456', 'АБВ', 'ЛЕБЕДЕВ', 'ОЛЕГ', 'ИВАНОВИЧ', '1990-12-31', 1, 0)"),
    };
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            error = query.lastError().text();
            return false;
        }
    }
    return true;
}

void StartCentralRegister(const PgServer& server, const QString& connectionName)
{
    if (!server.started())
        GTEST_SKIP() << server.error().toStdString();
    QString error;
    ASSERT_TRUE(FillCentralRegister(server, connectionName, error)) << error.toStdString();
}

void RemoveCentralConnection(const QString& connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    QSqlDatabase::database(connectionName, false).close();
    QSqlDatabase::removeDatabase(connectionName);
}

void ConnectProgramToCentral(const PgServer& server, const TestProgramFolder& folder)
{
    folder.writeFile(QStringLiteral("OrvelaOra.udl"), server.connectionFileText());
    RegWriteString({}, QStringLiteral("ConnectToOracle"), QStringLiteral("1"));
}
