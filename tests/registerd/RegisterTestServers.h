#pragma once

#include "registerclient/RegisterClient.h"
#include "support/PgServer.h"
#include "support/RegisterServerRun.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

#include <memory>

// The central register (a PostgreSQL server with the stand-in schema, the persons and directories
// of support/CentralRegister.h) and one register server over it, started at the first test that
// needs them and stopped when the test program ends.
//
// Users of the server: "office" with OfficePassword, and "lockme" for the lockout's test.
inline const QString OfficeUser = QStringLiteral("office");
inline const QString OfficePassword = QStringLiteral("пароль офиса 12");
inline const QString LockUser = QStringLiteral("lockme");
inline const QString LockPassword = QStringLiteral("верный пароль");
inline const QString OfficeWorkplace = QStringLiteral("Заречный офис, окно 3");

struct RegisterTestServers
{
    PgServer database;
    std::unique_ptr<RegisterServerRun> server;
    QString error;

    // A connection of the test's own to the central database.
    QSqlDatabase central() const;
    // The settings of a client of the shared server logged in as "office".
    RegisterServerSettings clientSettings() const;
    // The same for another server of the same certificate (a sibling's port).
    RegisterServerSettings clientSettings(const RegisterServerRun& other) const;
    // The options every server of the tests is started with.
    static RegisterServerRun::Options serverOptions();
};

// The servers, started at the first call; nullptr (and the test skipped, or failed when the
// PostgreSQL server started but the rest did not) when they cannot be.
RegisterTestServers* RegisterServers();

// For SetUp: skips or fails the test when the servers cannot be had; the caller returns when
// IsSkipped() or HasFatalFailure().
void RequireRegisterServers();

// For SetUp: RequireRegisterServers; false when the test was skipped or failed, and the caller
// returns.
bool RegisterServersReady();
// The same with the rows of AddCentralRows in the central register.
bool RegisterServersReadyWithRows();

// Runs a statement on the central database; fails the test on error.
void CentralExec(const QString& sql);

// Adds to the central register (once a program) diagnoses Z00 .. Z99 named in an order other than
// their codes', facilities 5001 .. 5070 whose territory is empty or shared (an order by it has ties
// and NULLs to keep in place), and the insurer 77 whose name holds quotes and SQL.
void AddCentralRows();
inline const QString OddInsurerName = QStringLiteral("СК \"Рога\" и 'копыта'; drop table klv_ps_smo; --");
