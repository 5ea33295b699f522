#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class Progress;

// The export of appeals, questionnaires and MEE acts of chosen workplaces and a period into an
// exchange file. A file is written under a unique temporary name beside the chosen one and renamed
// when it is complete, so that a cancelled or failed export never leaves a truncated file under that
// name and two exports to one name never write into one file. The file is readable by its owner and
// group only.

struct ExportRequest
{
    QString kind;            // "compl", "form", "mee"
    QString set;             // the questionnaire set ("old", "2016_L1", ...); empty for the others
    QString path;            // the file to write
    QStringList workplaces;  // the workplace keys (GUID_) whose records are written
    QStringList territories; // only records of these territories (Terr); empty: every territory
    QDate begin;             // the first day of the period
    QDate end;               // the day after the period
    QString checkLog;        // appeals: the check log of blank service fields; empty: no check
    bool showProgress = true;
};

struct ExportOutcome
{
    int count = 0;          // records written; 0: no records, no file
    bool cancelled = false; // the user stopped it; no file
    // Appeals: the complaints of the workplaces and period marked "не учитывать жалобу до ее
    // рассмотрения", which are never exported.
    int notReported = 0;
};

// Writes the file from the local database `db`. Raises Error for a kind or set that does not exist, for a
// file name whose extension is not ".xml" (the record-set format of older versions is not written), and for
// errors of the database (a read that fails half way included) or the file system; no file is left then.
ExportOutcome ExportToFile(const QSqlDatabase& db, const ExportRequest& request, Progress& progress);

// Whether the name ends in ".xml", the only kind of file the export writes (any letter case).
bool IsExchangeFileName(const QString& path);

// What the user is told after an export that was not cancelled, lines separated by CR LF: the saved
// file and its records, or that there was nothing to write and no file was written; then how many
// marked complaints were left out, when there were any.
QString ExportResultText(const QString& path, const ExportOutcome& outcome);

// The period part of a file name: "160105_160120" by default; for whole months "1601_1603", one
// month "1601", a year counted from its first month "16".
QString ExportPeriodPart(const QDate& begin, const QDate& end);

// Drops every character that a file name may not carry: control characters, " * + / : < = > ? \ |
// and every character outside the Russian Windows code page's letters, digits and punctuation.
QString CleanExportFileName(const QString& name);

// The proposed name: kind_workplace_period.xml, cleaned.
QString ProposedExportFileName(const QString& kind, const QString& workplace, const QDate& begin,
                               const QDate& end);

// The folder the split export writes into (the setting "OutboxFolder" of the group "Export"; the
// folder "out" of the program folder by default).
QString OutboxFolder();

// The split export of appeals at the fund's central office: one file per fund unit with the records
// of its territories, each packed into a .zip archive of the same name.
struct SplitUnit
{
    QString unit; // as the fund-unit list names it
    QStringList territories;
    QString path; // folder/unit/compl_<first word>_<period>.xml
};

// The units and their territories from the directory "terr.dat"; the fund's administration stands
// for the whole region. Raises Error "Не заполнен справочник terr.dbf для <unit>" for a unit without
// territories.
QList<SplitUnit> SplitUnits(const QString& kind, const QString& folder, const QDate& begin, const QDate& end);

// Packs a file into a .zip archive holding it without its folder; the archive is written under a
// unique temporary name and renamed when complete, readable by its owner and group only. Raises
// Error on failure.
void ZipFile(const QString& filePath, const QString& archivePath);

// Whether this workplace (the first row of sets) is the fund's central office: a fund unit (SMO 0)
// whose SMO_ID is 14.
bool IsFundCentralOffice(const QSqlDatabase& db);

// The keys of every workplace known to the local database, in the order of the list.
QStringList AllWorkplaceKeys(const QSqlDatabase& db);
// The key of this workplace.
QString LocalWorkplaceKey(const QSqlDatabase& db);
