#pragma once

#include "migration/SourceTables.h"
#include "migration/TableCopier.h"

#include <QList>
#include <QString>

#include <functional>

class ImportProtocol;
class Progress;

// Moving an office's old database in: its tables are copied into a new SQLite database in the
// program folder, which then goes through the upgrade chain to the program's version (its messages
// become the protocol's lines and, when it refuses the version, the reason) and gets what
// the program's schema has and the old file lacks (the view, the indexes, and tables and columns no
// step of the chain adds). The old file is only read. The new database is made under a temporary
// name and takes its own name only when everything succeeded, never one that exists (an existing
// Orvela.db stays as it is); a failure or the stop flag leaves nothing behind. The connection file is
// not touched: pointing it at the new database is the caller's, once the user agreed.

struct MigrationOutcome
{
    bool completed = false; // the copy was made and (for a database of the program) brought up to date
    bool programDatabase =
        false;             // the source is a database of this program (its sets or bdinfo name a version)
    QString databasePath;  // the new database; empty when nothing was left
    QString sourceVersion; // the structure version of the source, for a database of the program
    QString message;       // the last line for the user: what was done, or why not
    QList<CopiedTable> tables;
};

// The log of the migrations, in the program folder beside the other logs.
QString MigrationLogPath(const QString& folder);

// Copies the source into a new database in the folder. Every line of the protocol (each table with
// the rows read, written and refused, each refused row with its reason, the comparison of the
// counts, the result) also goes to the log. `sourceName` names the source in the protocol and gives
// the new database its name (its base name and today's date, "_2", "_3", ... when taken).
MigrationOutcome MigrateDatabase(SourceDatabase& source, const QString& sourceName, const QString& folder,
                                 Progress& progress, ImportProtocol& protocol);

// The same for a file, opened by MigrationSourceOpener (a Jet or Access file unless a test put
// another reader there); a file the reader cannot read gets the reason as the outcome's message and
// the protocol's line, and nothing is made.
MigrationOutcome MigrateFile(const QString& path, const QString& folder, Progress& progress,
                             ImportProtocol& protocol);

// What opens the file to move in: OpenJetDatabase, or what a test puts in its place.
using SourceOpener = std::function<std::unique_ptr<SourceDatabase>(const QString& path)>;
SourceOpener& MigrationSourceOpener();
