#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

class Progress;

// What a maintenance step works with: the local workplace, whose row of sets is never purged, the
// local connection and the progress of the whole run.
struct MaintenanceRun
{
    QString workplaceGuid;
    QSqlDatabase db;
    Progress& progress;
    int stepCount;  // every step of the run, the compaction included
    int stepsTaken; // the steps before this one
    // After a step that started a progress of its own: the run's progress again, this step taken.
    void ResumeProgress() const;
};

// When a step runs: by stage, and within a stage in the order the steps were first added.
enum class MaintenanceStage {
    PurgeRecords,    // a subsystem's own rows: marked deleted, or lost their workplace or parent
    PurgeWorkplaces, // workplace rows and loaded files that no record refers to any more
    Repair,          // known bad values put right
    Directories,     // directories loaded again
};

// Adds a step of maintenance, or replaces the step of that name. The subsystems add their own
// steps when the program puts its commands together. A step moves the progress on by one
// (Progress::Step, or ResumeProgress after a progress of its own).
void AddMaintenanceStep(const QString& name, MaintenanceStage stage,
                        std::function<void(const MaintenanceRun&)> step);

// A purge step: shows `stageText`, runs the statement (":GUID" bound to the local workplace) logged,
// and shows and logs `resultText` with the number of rows deleted.
void AddMaintenancePurge(const QString& name, MaintenanceStage stage, const QString& stageText,
                         const QString& statement, const QString& resultText);

// A table whose rows belong to a workplace (GUID_) and came from a loaded file (FILE_ID): a
// workplace row or a file that any of its rows refers to is kept.
void AddWorkplaceRecordTable(const QString& table);

// What maintenance asks of the windows around it.
struct MaintenanceHooks
{
    // "Выполнить сжатие базы данных? ..."; true on yes.
    std::function<bool(const QString& question)> confirm;
    // An information message ("Профилактика завершена").
    std::function<void(const QString& text)> inform;
    // A warning or an error that does not end maintenance (a compaction that cannot be done).
    std::function<void(const QString& text)> warn;
    // Identifies the workplace again (and runs the upgrade chain); false when the program must end.
    std::function<bool()> identifyWorkplace;
};

// "Профилактика": runs the steps the subsystems added (purges of rows marked deleted and of rows that
// lost their workplace, file or questionnaire; repairs of known bad values; directory reloads), the
// purge of the workplace rows and files no record refers to and, when the user agrees, compacts the
// database file; then identifies the workplace again. Every statement and result goes to the operations log.
// The local workplace's row of sets is never purged. A failing statement ends maintenance with its error; in
// every case the progress is closed and the local connection is open again afterwards.
// The windows must be closed before (the command refuses while any is open).
void RunMaintenance(const QString& workplaceGuid, Progress& progress, const MaintenanceHooks& hooks);

// The names beside a database file that compaction uses: "<name>_tmp<ext>" and "<name>_copy<ext>".
QString CompactionTempName(const QString& databaseFile);
QString CompactionCopyName(const QString& databaseFile);

// Writes a compacted copy of an SQLite database file to `target` (deleted first) with VACUUM INTO.
// Without a target the compacted file replaces the source. On an error the half-written target is
// deleted and Error raised.
void CompactDatabase(const QString& source, const QString& target = {});

// Step "Сжатие данных..." of maintenance on the open local database: compacts it into the temporary
// file and swaps the files, keeping the previous file as the copy. Refused (with a warning, nothing
// replaced) while another copy of the program or another connection has the file open. The local
// connection is open again afterwards. True when the database was replaced.
bool CompactLocalDatabase(const MaintenanceHooks& hooks);
