#pragma once

#include <QSqlDatabase>
#include <QString>

class PgServer;
class TestProgramFolder;

// Opens a connection of that name to the PostgreSQL server; false with the error.
bool OpenCentralConnection(const PgServer& server, const QString& connectionName, QString& error);

// The central register stand-in (data/central/person_register.sql) on the connection, with the
// insurers "СК Велмарск-Мед" (1) and "СК Надежда" (2), the office 10 of territory 27 ("Офис на
// Ленина"), the city 27 and its street 5, and nobody insured yet.
bool CreateCentralRegister(const QString& connectionName, QString& error);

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

// Adds to the register FillCentralRegister made the master directories the fund's workplace
// unloads (data/central/directories.sql) with a few rows:
//   - insurers: "СК Велмарск-Мед" working, "СК Надежда" no longer working, "Без СМО" (identifier 0);
//   - territories "город Велмарск" (27, branch 12 "Дирекция по городу Велмарску"), "Заречный район"
//     (22, branch 3 "Заречный ММФ №3"), "Озерный район" (45, no branch);
//   - facilities 2701 "Велмарск. ГБУЗ "Больница. №1"" and 2201 "Заречный р-н. ФАП с. Луговое", and
//     the fund's own unit 4001, which is not unloaded;
//   - diagnoses A00, I10, J45.0.
bool FillCentralDirectories(const QString& connectionName, QString& error);

// Closes and removes the connection FillCentralRegister opened, when there is one.
void RemoveCentralConnection(const QString& connectionName);

// Makes the program of the folder connect to the server at its start: the folder's OrvelaOra.udl
// names the server, and the setting ConnectToOracle is on.
void ConnectProgramToCentral(const PgServer& server, const TestProgramFolder& folder);
