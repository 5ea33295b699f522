#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class ImportProtocol;
class Progress;
struct ProgramSettings;

// The import of exchange files into the local database. A file is loaded whole or not at all: the
// workplace rows it registers or refreshes, the deletion of the period it replaces, its row in
// `files`, its records and their answers are one transaction, which an error, a bad value or a
// cancel rolls back entirely. The file is opened once and checked before the transaction begins,
// so that the database's write lock is held only while the file's changes are made. Workplace keys
// are compared without regard to letter case; a record carries its workplace's key as the database
// stores it. In replace mode the complaints marked "не учитывать жалобу до ее рассмотрения" stay:
// the export never sends them.

enum class ImportMode {
    Replace, // the earlier records of the file's workplaces for its period are deleted first
    Add      // nothing is deleted
};

enum class ImportResult {
    Loaded,    // the file's records are in the database
    NotLoaded, // refused (unreadable, bad values, nothing to load); the database is as before
    Cancelled, // the user stopped it; the database is as before
    Busy       // another operation held the database beyond the wait; the database is as before
};

struct ImportOptions
{
    // The period is replaced day by day instead of in whole months (the setting NotExpandPeriod).
    bool notExpandPeriod = false;
    // The check log of appeals lacking service, speciality or department; empty: none.
    QString checkLog;
};

// The options as the program's settings give them, the check log aside.
ImportOptions ImportOptionsOf(const ProgramSettings& settings);

// Loads one file of the kind ("compl", "form", "mee") into the local database `db`, writing every
// stage to the protocol. The progress shows the records and is asked whether to stop at every record.
ImportResult ImportFile(const QSqlDatabase& db, const QString& kind, const QString& fileName, ImportMode mode,
                        const ImportOptions& options, ImportProtocol& protocol, Progress& progress);

// Loads the files one after another with the options until one is cancelled or meets a busy
// database (the files after it are not tried). For appeals in replace mode the check log
// "impcheck.log" is started again; in add mode the check lines go to the check log last used in this
// run, or to the program's log. Loaded when every file was loaded; Busy or Cancelled when the run stopped so;
// NotLoaded when a file was refused.
ImportResult ImportFiles(const QSqlDatabase& db, const QString& kind, const QStringList& fileNames,
                         ImportMode mode, ImportOptions options, ImportProtocol& protocol,
                         Progress& progress);

// The check log of the last ImportFiles, to be shown when it ran for appeals in replace mode; empty
// otherwise.
QString ImportCheckLogToShow(const QString& kind, ImportMode mode);
