#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class Progress;

// The reference directories: the directory files in the program folder (read once per run and
// kept in memory), the directory tables of the local database, and the fixed lists. A list whose
// file is missing or unreadable is empty; no message is shown.

QStringList CompanyNames();       // NAME of smo.dat, every row, in file order
QStringList ActiveCompanyNames(); // NAME of smo.dat rows with ACTIVE=1
QList<int> CompanyIds();          // SMO_ID of smo.dat, parallel to CompanyNames()
// local lpu of the territory in `db`, or lpu.dat names
QStringList FacilityNames(const QSqlDatabase& db, const QString& territory = {});
QStringList Territories();    // distinct parts of lpu.dat names before the first ".", first seen first
QStringList TerritoryNames(); // NAME of terr.dat
QStringList Regions(const QSqlDatabase& db); // distinct regions of the mareas table of `db`
QStringList Districts(const QSqlDatabase& db, const QString& region);
QStringList FundTerritories(const QSqlDatabase& db); // distinct TerrName of Fund
QStringList FundUnitNames(const QSqlDatabase& db, const QString& territory = {});
QStringList Services(); // distinct serv of serv.dat in file order
QStringList Specialties(const QString& service = {});
QStringList StructuralUnits();         // the lines of dept.txt
const QStringList& FixedServices();    // the seven medical services
const QStringList& FixedSpecialties(); // the 48 specialties of the questionnaire cards
const QStringList& FundUnits();        // the 17 units of the territorial fund, position 1 first

// Forgets the lists read from files, so that the next call reads them again (after a directory
// file was replaced).
void ForgetDirectoryFiles();

// Registers these lists as the framework's directory lists (GetDirectoryLists) for the run; the lists
// of local tables read the database `local` gives at the time (none while it is closed).
void ProvideDirectoryLists(std::function<QSqlDatabase()> local);
