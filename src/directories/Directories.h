#pragma once

#include <QString>
#include <QStringList>

class Progress;

// The reference directories: the directory files in the program folder (read once per run and
// kept in memory), the directory tables of the local database, and the fixed lists. A list whose
// file is missing or unreadable is empty; no message is shown.

QStringList CompanyNames();                               // NAME of smo.dat, every row, in file order
QStringList ActiveCompanyNames();                         // NAME of smo.dat rows with ACTIVE=1
QList<int> CompanyIds();                                  // SMO_ID of smo.dat, parallel to CompanyNames()
QStringList FacilityNames(const QString& territory = {}); // local lpu of the territory, or lpu.dat names
QStringList Territories();    // distinct parts of lpu.dat names before the first ".", first seen first
QStringList TerritoryNames(); // NAME of terr.dat
QStringList Regions();        // distinct regions of the local mareas table
QStringList Districts(const QString& region);
QStringList FundTerritories(); // distinct TerrName of Fund
QStringList FundUnitNames(const QString& territory = {});
QStringList Services(); // distinct serv of serv.dat in file order
QStringList Specialties(const QString& service = {});
QStringList StructuralUnits();         // the lines of dept.txt
const QStringList& FixedServices();    // the seven medical services
const QStringList& FixedSpecialties(); // the 48 specialties of the questionnaire cards
const QStringList& FundUnits();        // the 17 units of the territorial fund, position 1 first

// Forgets the lists read from files, so that the next call reads them again (after a directory
// file was replaced).
void ForgetDirectoryFiles();

// Registers these lists as the framework's directory lists (GetDirectoryLists) for the run.
void ProvideDirectoryLists();
