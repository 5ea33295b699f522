/*
 * Runs statements built from the data set's statement on its named connection and answers
 * questions about that connection's engine. Each statement is turned into positional placeholders
 * (on SQLite, after RewriteJetCalls), and boundValues gives each placeholder, in order, the
 * caller's extra value for its name, else the value set for that position, else the value set for
 * that name. `run` and `stepRows` bind the filter's parameters first and then the trailing values,
 * so both bind the same values in the same order. `stepRows` steps an SQLite statement through its
 * raw handle and falls back to QSqlQuery on other drivers.
 */
#include "framework/DataSetQuery.h"

#include "framework/DatabaseError.h"
#include "framework/Error.h"
#include "framework/SqlText.h"
#include "framework/SqliteHandle.h"
#include "framework/sDate.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

#include <memory>

QSqlDatabase DataSetQuery::database() const
{
    // Passing false takes the connection as it stands without trying to open it; `prepare` checks
    // isOpen itself and raises Error when it is closed.
    return QSqlDatabase::database(m_connectionName, false);
}

bool DataSetQuery::isSqlite() const
{
    return database().driverName() == QLatin1String("QSQLITE");
}

void DataSetQuery::setSql(const QString& sql)
{
    m_sql = sql;
    // Values given by position belong to the old statement's places, so they are dropped with it.
    m_occurrenceValues.clear();
}

QStringList DataSetQuery::paramNames() const
{
    return ParameterNames(m_sql);
}

bool DataSetQuery::hasParam(const QString& name) const
{
    // The name is upper-cased before the lookup, in the same way `setParam` and `param` fold the
    // names they store.
    return ToPositionalSql(m_sql).occurrences.contains(name.toUpper());
}

void DataSetQuery::setParam(const QString& name, const QVariant& value)
{
    m_params.insert(name.toUpper(), value);
    // After a value is set by name, that value applies at every place of the name, because the
    // values given by position are dropped.
    m_occurrenceValues.clear();
}

QVariant DataSetQuery::param(const QString& name) const
{
    return m_params.value(name.toUpper());
}

QVariant DataSetQuery::paramAt(int occurrence, const QString& upperName) const
{
    // Values given by position belong to the statement's own parameters, which come first in every
    // statement built from it.
    if (occurrence < m_occurrenceValues.size())
        return m_occurrenceValues[occurrence];
    // Places past the positional list, such as parameters of text wrapped around the statement,
    // fall back to the value set for their name.
    return m_params.value(upperName);
}

void DataSetQuery::setParamsByPosition(const QVariantList& values)
{
    const QStringList occurrences = ToPositionalSql(m_sql).occurrences;
    // A wrong count raises before any value is stored, so the parameters stay as they were.
    if (values.size() != occurrences.size())
        throw Error(QStringLiteral("Запрос ожидает значений параметров: %1, передано: %2")
                        .arg(occurrences.size())
                        .arg(values.size()));
    // For places ":a, :b, :a" and values 1, 2, 3, the map ends with A=3 and B=2 because the later
    // place wins, while m_occurrenceValues still gives 1 to place 0.
    for (int i = 0; i < values.size(); ++i)
        m_params.insert(occurrences[i], values[i]);
    // A name that appears more than once may take a different value at each place.
    m_occurrenceValues = values;
}

void DataSetQuery::clearParams()
{
    m_params.clear();
    m_occurrenceValues.clear();
}

void DataSetQuery::setFilter(const QString& condition, const QVariantMap& params)
{
    // Trimming makes a condition of only spaces count as no filter.
    m_filter = condition.trimmed();
    m_filterParams.clear();
    for (auto it = params.begin(); it != params.end(); ++it)
        m_filterParams.insert(it.key().toUpper(), it.value());
}

QString DataSetQuery::filtered(const QString& sql) const
{
    if (m_filter.isEmpty())
        return sql;
    // The result is wrapped as the derived table f_, so the condition names the result's columns.
    // For example, "select x from t" with the filter "x > 1" becomes "select * from (select x from
    // t) f_ where x > 1".
    return QStringLiteral("select * from (") + sql + QStringLiteral(") f_ where ") + m_filter;
}

QString DataSetQuery::updateTable() const
{
    return m_updateTable.isEmpty() ? FirstTableName(m_sql) : m_updateTable;
}

QSqlQuery DataSetQuery::prepare(const QString& sql, const QVariantMap& extra) const
{
    const QSqlDatabase db = database();
    if (!db.isOpen())
        throw Error(QStringLiteral("Нет подключения к базе данных"));
    const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
    const PositionalSql positional = ToPositionalSql(sqlite ? RewriteJetCalls(sql) : sql);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(positional.text))
        RaiseDatabaseError(query.lastError());
    // Values are bound by index in the order the placeholders appear, so a name used twice is
    // bound twice.
    const QVariantList values = boundValues(positional.occurrences, extra);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    return query;
}

QVariantList DataSetQuery::boundValues(const QStringList& occurrences, const QVariantMap& extra) const
{
    QVariantList values;
    for (int i = 0; i < occurrences.size(); ++i) {
        const QString& name = occurrences[i];
        // `extra` overrides a name at every one of its places; without it, paramAt decides between
        // the positional and the named value.
        values << SqlValue(extra.contains(name) ? extra.value(name) : paramAt(i, name));
    }
    return values;
}

QVariantList DataSetQuery::runValues(const QString& sql) const
{
    // Uses the same filter values as `run`, so it lists what `run` binds, apart from the trailing
    // values.
    return boundValues(ToPositionalSql(sql).occurrences, m_filterParams);
}

QSqlQuery DataSetQuery::run(const QString& sql, const QVariantList& trailing) const
{
    QSqlQuery query = prepare(sql, m_filterParams);
    // Trailing values go right after the statement's own places. For example, a statement with 3
    // places and trailing [limit, offset] binds them at indexes 3 and 4.
    const int first = int(ToPositionalSql(sql).occurrences.size());
    for (int i = 0; i < trailing.size(); ++i)
        query.bindValue(first + i, trailing[i]);
    if (!query.exec())
        RaiseDatabaseError(query.lastError());
    return query;
}

int DataSetQuery::execute() const
{
    // Binds only the statement's own parameters; the filter and its parameters play no part here.
    QSqlQuery query = prepare(m_sql);
    if (!query.exec())
        RaiseDatabaseError(query.lastError());
    return query.numRowsAffected();
}

namespace {

QVariant sqliteValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        // Integers come back as qlonglong and reals as double; text and blobs fall to the default
        // and are read as UTF-16.
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    default: {
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
        // The byte count is halved to give UTF-16 code units.
        return QString::fromUtf16(text, sqlite3_column_bytes16(statement, column) / 2);
    }
    }
}

[[noreturn]] void raiseSqliteError(sqlite3* handle, int rc)
{
    // Masking to the low byte makes extended busy and locked codes raise DatabaseBusy, just as
    // RaiseDatabaseError does.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        throw DatabaseBusy();
    throw Error(QString::fromUtf8(sqlite3_errmsg(handle)));
}

} // namespace

// On an SQLite connection the rows are stepped directly, which reads a million keys many times
// faster than through QSqlQuery.
bool DataSetQuery::stepRows(const QString& sql, const QVariantList& trailing, QVector<QVariant>& values,
                            const std::function<bool()>& each) const
{
    const QSqlDatabase db = database();
    if (sqlite3* handle = SqliteHandle(db)) {
        const PositionalSql positional = ToPositionalSql(RewriteJetCalls(sql));
        sqlite3_stmt* statement = nullptr;
        // The length is passed in bytes, two for each UTF-16 unit.
        if (const int rc = sqlite3_prepare16_v2(handle, positional.text.utf16(),
                                                int(positional.text.size() * 2), &statement, nullptr);
            rc != SQLITE_OK)
            raiseSqliteError(handle, rc);
        // Finalizes the statement on every exit: the normal end, an early stop by `each`, or a
        // raised error.
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(statement, sqlite3_finalize);
        // SQLite numbers its parameters from 1; the filter's and the statement's values come
        // before the trailing ones, in the same order as `run`.
        int index = 1;
        for (const QVariant& value : boundValues(positional.occurrences, m_filterParams))
            BindSqliteValue(statement, index++, value);
        for (const QVariant& value : trailing)
            BindSqliteValue(statement, index++, value);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            // The size of `values`, set by the caller, decides how many columns are read.
            for (int i = 0; i < values.size(); ++i)
                values[i] = sqliteValue(statement, i);
            if (!each())
                return false;
        }
        // After the loop, any code other than SQLITE_DONE means the stepping failed.
        if (rc != SQLITE_DONE)
            raiseSqliteError(handle, rc);
        return true;
    }
    QSqlQuery query = run(sql, trailing);
    while (query.next()) {
        for (int i = 0; i < values.size(); ++i)
            values[i] = query.value(i);
        if (!each())
            return false;
    }
    // The end of the rows or a failed read (a damaged page): only the error tells them apart.
    if (query.lastError().isValid())
        RaiseDatabaseError(query.lastError());
    return true;
}

// The declared column types of an SQLite statement; dates and numbers of other drivers arrive typed.
QString DataSetQuery::declaredType(const QSqlQuery& query, int column)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    // The type name of the driver's handle is what marks an SQLite statement.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0) {
        sqlite3_stmt* statement = *static_cast<sqlite3_stmt* const*>(handle.data());
        // A computed column has no declared type, so it gives an empty string.
        return statement ? QString::fromUtf8(sqlite3_column_decltype(statement, column)).toLower()
                         : QString();
    }
    // Other drivers declare nothing, so only date and datetime fields are named, from the field's
    // type.
    switch (query.record().field(column).metaType().id()) {
    case QMetaType::QDate:
        return QStringLiteral("date");
    case QMetaType::QDateTime:
        return QStringLiteral("datetime");
    default:
        return {};
    }
}

QString DataSetQuery::changeStamp() const
{
    return SqliteChangeStamp(database());
}

bool DataSetQuery::sortsRows(const QString& sql, const QVariantList& trailing) const
{
    // Other engines report false, meaning "cannot tell".
    if (!isSqlite())
        return false;
    bool sorts = false;
    QSqlQuery plan = run(QStringLiteral("explain query plan ") + sql, trailing);
    while (plan.next()) {
        const QString detail = plan.value(plan.record().count() - 1).toString();
        // A row of the plan whose detail mentions both a TEMP B-TREE and ORDER BY means the engine
        // sorts; one such row is enough.
        sorts = sorts || (detail.contains(QStringLiteral("TEMP B-TREE")) &&
                          detail.contains(QStringLiteral("ORDER BY")));
    }
    return sorts;
}

bool DataSetQuery::indexLeadsWith(const QString& table, const QString& column) const
{
    QSqlQuery indexes(database());
    indexes.exec(QStringLiteral("pragma index_list(") + QuoteIdentifier(table) + QLatin1Char(')'));
    QStringList names;
    while (indexes.next())
        names << indexes.value(1).toString();
    bool leads = false;
    for (const QString& name : std::as_const(names)) {
        QSqlQuery columns(database());
        columns.exec(QStringLiteral("pragma index_info(") + QuoteIdentifier(name) + QLatin1Char(')'));
        // Only the first row of index_info, the index's leading column, is compared, without
        // regard to case.
        if (columns.next() && columns.value(2).toString().compare(column, Qt::CaseInsensitive) == 0)
            leads = true;
    }
    return leads;
}

QHash<QString, QString> DataSetQuery::tableColumnTypes(const QString& table) const
{
    const QSqlDatabase db = database();
    QHash<QString, QString> declared;
    if (db.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery info(db);
        info.exec(QStringLiteral("pragma table_info(") + QuoteIdentifier(table) + QStringLiteral(")"));
        while (info.next())
            declared.insert(info.value(1).toString().toUpper(), info.value(2).toString().toLower());
    } else {
        const QSqlRecord record = db.record(table);
        for (int i = 0; i < record.count(); ++i)
            declared.insert(record.fieldName(i).toUpper(),
                            QString::fromLatin1(record.field(i).metaType().name()));
    }
    return declared;
}

QStringList DataSetQuery::primaryKey(const QString& table) const
{
    // Field names come in the primary index's order; a table without a primary key gives an empty
    // list.
    const QSqlIndex primary = database().primaryIndex(table);
    QStringList keys;
    for (int i = 0; i < primary.count(); ++i)
        keys << primary.fieldName(i);
    return keys;
}
