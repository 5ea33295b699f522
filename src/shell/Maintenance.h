#pragma once

#include <QString>
#include <functional>

class Progress;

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

// "Профилактика": purges rows marked deleted and rows that lost their workplace, file or
// questionnaire, repairs known bad values and the answer dates of oral appeals, reloads the facility
// directory with the facility fix-ups and, when the user agrees, compacts the database file; then
// identifies the workplace again. Every statement and result goes to the operations log. The local
// workplace's row of sets is never purged. A failing statement ends maintenance with its error; in
// every case the progress is closed and the local connection is open again afterwards.
// The windows must be closed before (the command refuses while any is open).
void RunMaintenance(const QString& workplaceGuid, Progress& progress, const MaintenanceHooks& hooks);

// The answer dates (aw_5) of oral appeals: the underscores an input mask left are removed, and a
// text that is not a date (dd.MM.yyyy or ISO) becomes NULL. Returns the number of rows changed.
int RepairAnswerDates(Progress& progress);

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
