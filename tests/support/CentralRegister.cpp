/*
 * Connects a test's PostgreSQL server to the register helpers and to the program. A test's SetUp
 * either skips on a server that failed to start or fills the register. TearDown drops the named Qt
 * connection.
 */
#include "support/CentralRegister.h"

#include "framework/sSettings.h"
#include "support/PgServer.h"
#include "support/TestEnv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

void StartCentralRegister(const PgServer& server, const QString& connectionName)
{
    if (!server.started())
        GTEST_SKIP() << server.error().toStdString();
    QString error;
    ASSERT_TRUE(FillCentralRegister(server, connectionName, error)) << error.toStdString();
}

void RemoveCentralConnection(const QString& connectionName)
{
    // Returning early lets TearDown call this after a skipped SetUp that never opened the
    // connection.
    if (!QSqlDatabase::contains(connectionName))
        return;
    // The handle from database() is a temporary that dies at the end of this line, so no handle is
    // alive when removeDatabase runs.
    QSqlDatabase::database(connectionName, false).close();
    QSqlDatabase::removeDatabase(connectionName);
}

void ConnectProgramToCentral(const PgServer& server, const TestProgramFolder& folder)
{
    folder.writeFile(QStringLiteral("OrvelaOra.udl"), server.connectionFileText());
    RegWriteString({}, QStringLiteral("ConnectToOracle"), QStringLiteral("1"));
}
