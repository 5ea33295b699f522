#pragma once

#include "migration/SourceTables.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <functional>

class Progress;

// How a column of the new database holds its values.
enum class TargetKind { Text, Integer, Real, Date, Blob };

// The kind of a declared SQLite type ("integer primary key autoincrement", "real default 0", "date",
// "blob", ...).
TargetKind TargetKindOf(const QString& declaredType);

// The declared type a source column gets when the program's own schema does not name it: text and
// memo as text, yes/no and the whole numbers as integer (an autonumber as the table's key), single
// and double as real, currency and numeric as text holding the exact decimal number, date/time as
// datetime (ISO text), binary as blob, a replication identifier as text.
QString MappedColumnType(const SourceColumn& column, bool tableKey);

// A value of the source converted for a column of the new database: the value to bind, or why it
// cannot be stored there without losing something.
struct CopiedValue
{
    QVariant value;
    QString problem;
    bool ok() const { return problem.isEmpty(); }
};
// Converts by the kind of the target column, never by the looks of the value: text stays text
// ("00123" stays "00123"); dates become ISO text (a date at midnight as YYYY-MM-DD); currency and
// numeric go into a real column only when the double holds them exactly (at most 15 significant
// digits), into a text column as their exact decimal text.
CopiedValue ConvertSourceValue(const QVariant& value, SourceType from, TargetKind to);

// What the copy of one table did.
struct CopiedTable
{
    QString name;
    qint64 declared = 0; // rows the source says it holds
    qint64 read = 0;     // rows read from the source
    qint64 written = 0;  // rows inserted
    qint64 refused = 0;  // rows refused, each with its reason in the protocol
    qint64 counted = 0;  // rows the new table holds after the copy
    // The counts agree: every row the source declares was read, and every row read was written or
    // refused with its reason.
    bool consistent() const { return read == declared && counted == written && written + refused == read; }
};

// Copies the tables of a source database into an SQLite database, each as it is: the source's name
// and columns in their order. The program's own tables and columns get the declared types and
// constraints of the program's schema (keys, defaults), and its unique indexes before the rows, so that
// a row that would break them is refused with its reason; the other columns get the mapped types.
// The caller owns the transaction. A failure of the target database, or the stop flag, raises Error.
class TableCopier
{
public:
    using Note = std::function<void(const QString& line)>;

    TableCopier(QSqlDatabase target, Progress& progress, Note note);

    // Creates the table and copies its rows, one progress step a row.
    CopiedTable copy(SourceTable& table);

private:
    QSqlDatabase m_target;
    Progress& m_progress;
    Note m_note;
};

// Runs a statement with positional values on a database of the migration; raises Error with the
// statement when it fails.
QSqlQuery ExecMigrationSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// The program's schema, as the empty-database template holds it.
struct TemplateColumn
{
    QString name;
    QString definition; // the type with its key, not-null and default clauses
};
struct TemplateTable
{
    QString name;
    QList<TemplateColumn> columns;
    QStringList uniqueIndexes; // "create unique index ..." statements
    QString createStatement;
};
class TemplateSchema
{
public:
    static const TemplateSchema& Get();
    const TemplateTable* table(const QString& name) const; // without regard to case
    const QList<TemplateTable>& tables() const { return m_tables; }
    const QStringList& views() const { return m_views; } // "create view ..." statements
    const QStringList& viewNames() const { return m_viewNames; }

private:
    TemplateSchema();
    QList<TemplateTable> m_tables;
    QStringList m_views;
    QStringList m_viewNames;
};
