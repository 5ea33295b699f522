#pragma once

#include <QSqlDatabase>
#include <QString>

class PgServer;
class TestProgramFolder;

// Opens a connection of its own to the test's PostgreSQL server and gives it the central register
// stand-in (data/central/person_register.sql) with a few insured persons:
//   - "СМИРНОВА АННА ПЕТРОВНА", plain policy number 1234567890, working, female;
//   - "КОВАЛЕВ ИГОРЬ", unified policy 7750000012345678, not working, male;
//   - "ЛЕБЕДЕВ ОЛЕГ ИВАНОВИЧ", certificate number 123456 series АБВ.
// False (with the error) when the schema could not be made.
bool FillCentralRegister(const PgServer& server, const QString& connectionName, QString& error);

// For a test's SetUp: skips the test when the server did not start, else fills the register over
// the connection (failing the test when it cannot). The caller returns when the test was skipped or
// failed (IsSkipped() or HasFatalFailure()).
void StartCentralRegister(const PgServer& server, const QString& connectionName);

// Closes and removes the connection FillCentralRegister opened, when there is one.
void RemoveCentralConnection(const QString& connectionName);

// Makes the program of the folder connect to the server at its start: the folder's OrvelaOra.udl
// names the server, and the setting ConnectToOracle is on.
void ConnectProgramToCentral(const PgServer& server, const TestProgramFolder& folder);
