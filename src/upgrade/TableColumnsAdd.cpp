/*
 * Inserts column definitions into an SQLite table after a named column. When a plain append gives
 * the same order, it uses alter table. Otherwise it splits the table's create statement into items
 * with a quote- and parenthesis-aware scanner, and puts the new items after the one whose name
 * matches. The table is then rebuilt under a temporary name, with its index and trigger
 * statements, every view and its autoincrement counter saved beforehand and restored afterwards.
 */
#include "upgrade/TableColumnsAdd.h"

#include "framework/Error.h"
#include "shell/LoggedSql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// The rows of a read, each as its list of values; the statement is finished before the table changes
// (a pending read would keep SQLite from dropping a table).
QList<QVariantList> readRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw Error(query.lastError().text() + QStringLiteral("\n") + sql);
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < query.record().count(); ++c)
            row << query.value(c);
        rows << row;
    }
    query.finish();
    return rows;
}

QStringList readColumn(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QStringList texts;
    for (const QVariantList& row : readRows(db, sql, values))
        texts << row.value(0).toString();
    return texts;
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The closing character of an SQL quote, or a null character when `c` opens none.
QChar closingQuote(QChar c)
{
    switch (c.unicode()) {
    case '\'':
    case '"':
    case '`':
        return c;
    case '[':
        return QLatin1Char(']');
    default:
        return QChar();
    }
}

// A "create table" statement split into the text up to its opening parenthesis, the column
// definitions and table constraints as written, and the closing parenthesis with what follows.
struct TableDefinition
{
    QString head;
    QStringList items;
    QString tail;
};

TableDefinition splitDefinition(const QString& sql)
{
    TableDefinition definition;
    const qsizetype open = sql.indexOf(QLatin1Char('('));
    if (open < 0)
        throw Error(QStringLiteral("Не разобрано описание таблицы: ") + sql);
    definition.head = sql.left(open + 1);
    int depth = 0;
    QChar quote;
    qsizetype itemStart = open + 1;
    // Traced on (a integer, b text default 'x,y', c numeric(10,2), primary key (a)): the comma
    // inside quotes and the one inside numeric(10,2) are skipped. The items are "a integer", " b
    // text default 'x,y'", " c numeric(10,2)" and " primary key (a)", and the tail is ")".
    for (qsizetype i = open + 1; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            // A doubled quote such as 'it''s' closes the quote and at once reopens it, so the text
            // stays inside it.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (const QChar closing = closingQuote(c); !closing.isNull()) {
            quote = closing;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && depth > 0) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            definition.items << sql.mid(itemStart, i - itemStart);
            itemStart = i + 1;
        } else if (c == QLatin1Char(')')) {
            definition.items << sql.mid(itemStart, i - itemStart);
            definition.tail = sql.mid(i);
            return definition;
        }
    }
    throw Error(QStringLiteral("Не разобрано описание таблицы: ") + sql);
}

// The name an item of the definition begins with, without its quotes.
QString definedName(const QString& item)
{
    const QString text = item.trimmed();
    if (text.isEmpty())
        return {};
    if (const QChar closing = closingQuote(text.at(0)); !closing.isNull()) {
        // A quoted name runs to the matching closing quote, or to the end if there is none, so "my
        // col" text gives my col.
        const qsizetype end = text.indexOf(closing, 1);
        return end < 0 ? text.mid(1) : text.mid(1, end - 1);
    }
    qsizetype end = 0;
    // An unquoted name stops at a space or a parenthesis, so a constraint such as primary key (a)
    // gives primary.
    while (end < text.size() && !text.at(end).isSpace() && text.at(end) != QLatin1Char('('))
        ++end;
    return text.left(end);
}

void addAtTheEnd(const QSqlDatabase& db, const QString& table, const QStringList& definitions)
{
    for (const QString& definition : definitions)
        RunLoggedSql(db,
                     QStringLiteral("alter table ") + table + QStringLiteral(" add column ") + definition);
}

// The objects to make again after the table is replaced: its indexes and triggers, and every view.
struct Dependents
{
    QStringList tableObjects;
    QStringList viewNames;
    QStringList viewStatements;
};

Dependents dependents(const QSqlDatabase& db, const QString& table)
{
    Dependents found;
    // SQLite drops a table's indexes and triggers with it. Those made for unique or primary-key
    // constraints have no SQL and come back with the new create statement, so they are skipped.
    found.tableObjects =
        readColumn(db,
                   QStringLiteral("select sql from sqlite_master where type in ('index', 'trigger') and "
                                  "lower(tbl_name)=lower(?) and sql is not null"),
                   {table});
    // Every view is saved, whatever table it reads, since every view is dropped before the
    // rebuild.
    for (const QVariantList& view :
         readRows(db, QStringLiteral("select name, sql from sqlite_master where type='view'"))) {
        found.viewNames << view.value(0).toString();
        found.viewStatements << view.value(1).toString();
    }
    return found;
}

// The table's autoincrement counter; negative when it has none.
qlonglong sequenceValue(const QSqlDatabase& db, const QString& table)
{
    // sqlite_sequence exists only once some table uses autoincrement, so it is looked up before
    // being read.
    if (readColumn(db, QStringLiteral("select name from sqlite_master where name='sqlite_sequence'"))
            .isEmpty())
        return -1;
    const QStringList sequence =
        readColumn(db, QStringLiteral("select seq from sqlite_sequence where lower(name)=lower(?)"), {table});
    return sequence.isEmpty() ? -1 : sequence.first().toLongLong();
}

void restoreSequence(const QSqlDatabase& db, const QString& table, qlonglong value)
{
    if (value < 0)
        return;
    const QVariantMap params{{QStringLiteral("name"), table}, {QStringLiteral("seq"), value}};
    const int updated = RunLoggedSql(
        db, QStringLiteral("update sqlite_sequence set seq=:seq where lower(name)=lower(:name) and seq<:seq"),
        params);
    // No row is updated either when the counter is already as high or when the drop removed its
    // row. A row is inserted only in the second case.
    if (updated == 0 &&
        readColumn(db, QStringLiteral("select name from sqlite_sequence where lower(name)=lower(?)"), {table})
            .isEmpty())
        RunLoggedSql(db, QStringLiteral("insert into sqlite_sequence (name, seq) values (:name, :seq)"),
                     params);
}

} // namespace

void AddColumnsAfter(const QSqlDatabase& db, const QString& table, const QString& after,
                     const QStringList& definitions)
{
    const QStringList columns =
        readColumn(db, QStringLiteral("select name from pragma_table_info(?)"), {table});
    if (columns.isEmpty())
        throw Error(QStringLiteral("Нет таблицы ") + table);
    // Appending already gives the right order when the column is last, and it is also the path
    // taken when the column is absent.
    if (columns.last().compare(after, Qt::CaseInsensitive) == 0 ||
        !columns.contains(after, Qt::CaseInsensitive)) {
        addAtTheEnd(db, table, definitions);
        return;
    }

    const QList<QVariantList> create = readRows(
        db, QStringLiteral("select name, sql from sqlite_master where type='table' and lower(name)=lower(?)"),
        {table});
    if (create.isEmpty())
        throw Error(QStringLiteral("Нет таблицы ") + table);
    const QString name = create.first().value(0).toString();
    TableDefinition definition = splitDefinition(create.first().value(1).toString());
    qsizetype at = 0;
    // With items id, a, b, after a and definitions x, y, at stops at 1. The inserts go to
    // positions 2 and 3, giving id, a, x, y, b.
    while (at < definition.items.size() &&
           definedName(definition.items.at(at)).compare(after, Qt::CaseInsensitive) != 0)
        ++at;
    for (const QString& added : definitions)
        definition.items.insert(++at, QLatin1Char(' ') + added);

    const Dependents saved = dependents(db, name);
    const qlonglong sequence = sequenceValue(db, name);
    // The new layout is created under a prefixed temporary name and renamed afterwards; the head
    // of the old create statement, with the table's name, is not reused.
    const QString rebuilt = QStringLiteral("orvela_rebuilt_") + name;
    QStringList copied;
    // Only the old columns are copied, so the new ones take their declared defaults or null.
    for (const QString& column : columns)
        copied << quoted(column);
    const QString columnList = copied.join(QStringLiteral(", "));

    // Views are dropped first, so none refers to a missing table between the drop and the rename.
    for (const QString& view : saved.viewNames)
        RunLoggedSql(db, QStringLiteral("drop view ") + quoted(view));
    RunLoggedSql(db, QStringLiteral("create table ") + quoted(rebuilt) + QStringLiteral(" (") +
                         definition.items.join(QLatin1Char(',')) + definition.tail);
    RunLoggedSql(db, QStringLiteral("insert into ") + quoted(rebuilt) + QStringLiteral(" (") + columnList +
                         QStringLiteral(") select ") + columnList + QStringLiteral(" from ") + quoted(name));
    RunLoggedSql(db, QStringLiteral("drop table ") + quoted(name));
    RunLoggedSql(db, QStringLiteral("alter table ") + quoted(rebuilt) + QStringLiteral(" rename to ") +
                         quoted(name));
    for (const QString& statement : saved.tableObjects)
        RunLoggedSql(db, statement);
    for (const QString& statement : saved.viewStatements)
        RunLoggedSql(db, statement);
    restoreSequence(db, name, sequence);
}
