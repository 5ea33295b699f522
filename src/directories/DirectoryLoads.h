#pragma once

#include <QSqlDatabase>
#include <QString>

class Progress;

// Loading the directory files into the directory tables of a database (the local one, or one being
// upgraded beside it). Each load takes a file name (the table's file in the program folder when
// empty) and returns the number of rows loaded; a missing or empty file loads nothing, returns 0 and
// leaves the table as it was. A load replaces the whole table in one write transaction (inside a
// transaction of that connection, it is part of it); every statement goes to the operations log. On
// an error the log gets the error text and the parameters of the insert that failed, the
// transaction is rolled back (the old rows stay) and the error is raised.

int LoadFacilities(const QSqlDatabase& db, const QString& fileName = {}); // lpu.dat into lpu
int LoadDiagnoses(const QSqlDatabase& db, const QString& fileName = {},
                  Progress* progress = nullptr);                         // mkb.dat into mkb
int LoadQuestions(const QSqlDatabase& db, const QString& fileName = {}); // quests.dat into quest
int LoadDistricts(const QSqlDatabase& db, const QString& fileName = {}); // mareas.dat into mareas

// A facility name of the directory file, "territory. name", split at its first point; without a
// point the territory is empty and the whole text is the name.
struct FacilityName
{
    QString territory;
    QString name;
};
FacilityName SplitFacilityName(const QString& text);

// The commands of the main window; each returns the message to show when it has finished.
// "Обновление справочников ЛПУ, МКБ": facilities, the facility fix-ups (FixFacilityReferences),
// then diagnoses when the database version is not below 0.22.
QString RunLpuMkbImport(const QSqlDatabase& db);
// "Обновление справочника вопросов анкет".
QString RunQuestDirImport(const QSqlDatabase& db);
// "Обновление справочника муниципальных районов".
QString RunMAreasImport(const QSqlDatabase& db);

// At start: an empty facility table is filled from its file (followed by the facility fix-ups when
// more than 500 facilities were loaded), then each other empty directory table (diagnoses,
// questions, districts) from its file, each in a transaction of its own.
void FillEmptyDirectories(const QSqlDatabase& db);

// The web address named in the message about an outdated facility file (setting "FundWebSite").
QString FundWebSite();

// The directories' step of maintenance ("Профилактика"): the facility directory loaded again from
// its file, followed by the facility fix-ups.
void AddDirectoryMaintenance();
