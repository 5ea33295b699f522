#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

class DataSet;
class Progress;

// The upgrade chain: brings the structure of a database, versioned by VER of its workplace row,
// from "0.40" step by step to the program's version "0.98". Every step runs in one transaction of
// its own that ends by writing its version to VER, so VER always names the last completed step, an
// interrupted step leaves nothing of itself behind and the next run resumes after the last completed
// step. A step checks the version again once its transaction holds the write lock, so that two
// copies of the program upgrading the same file at once run each step once.

// What the chain shows and asks of whoever runs it: the main window with message boxes, the batch
// program by printing.
class UpgradePrompts
{
public:
    virtual ~UpgradePrompts() = default;
    // Before an upgrade: close the other copies of the program working with this database
    // ("Внимание", OK only).
    virtual void Warn(const QString& text) = 0;
    // A database older than "0.40": the plain message about the intermediate upgrade.
    virtual void Inform(const QString& text) = 0;
    // A database newer than the program, or not brought up to its version.
    virtual void ShowError(const QString& text) = 0;
    // After a step that changes what the registers show: the registers' windows closed and their
    // stored column lists forgotten. By default only the stored lists are forgotten.
    virtual void ResetColumns();
};

// The warning shown before an upgrade.
QString UpgradeWarning();

// The structure version of a database: VER of its workplace row (the first row of sets by
// SETS_ID); for a database without a workplace row yet, the version it was created with (bdinfo
// "Original_version"), which the first start gives the row. Errors raise Error.
QString DatabaseVersion(const QSqlDatabase& db);

// Runs the chain on a database of any connection (a database moved in from elsewhere before it
// becomes the local one): a database older than "0.40" or newer than the program is refused with
// its message, an older one is warned about and brought up step by step, then given the indexes of
// the template; false (after the message) when it is not at the program's version at the end.
// The progress shows "Идет обработка..." while the steps run. A failing statement is logged and
// its error raised; the version stays at the last completed step.
bool UpgradeDatabase(const QSqlDatabase& db, UpgradePrompts& prompts, Progress& progress);

// At start, on the local database: the same, and once the database is at the program's version the
// empty directory tables are filled from their files. The workplace row (the data set of "select *
// from sets order by sets_id") is closed while the steps run and read again afterwards.
bool UpgradeLocalDatabase(const QSqlDatabase& db, DataSet& workplaceRow, UpgradePrompts& prompts,
                          Progress& progress);

// One satisfaction-scale rewrite: `from` becomes `to`.
struct TextRewrite
{
    QString from;
    QString to;
};

// Rewrites the answer lists of the questions of kinds 10 and above that equal `lists[i].from`, then
// the stored answers of the questions numbered above 8000 that equal `answers[i].from`, each logged.
// A rewrite whose either text is empty is left out.
void RewriteSatisfactionScale(const QSqlDatabase& db, const QList<TextRewrite>& lists,
                              const QList<TextRewrite>& answers);
