#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

// A data set's statement on its connection: the statement, its parameters by name or by position,
// the filter over its result with its own parameters, and everything that runs SQL on the
// connection. What is particular to one database engine (stepping SQLite's rows directly, the
// declared types of its result columns, its query plans, index lists and change stamp) is asked of
// this part alone, so that another engine changes this part and no other.
class DataSetQuery
{
public:
    explicit DataSetQuery(const QString& connectionName) : m_connectionName(connectionName) {}

    void setConnectionName(const QString& name) { m_connectionName = name; }
    QString connectionName() const { return m_connectionName; }
    QSqlDatabase database() const;
    bool isSqlite() const;

    // Setting the statement forgets the values given by position.
    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }

    // Parameters are matched by name without regard to case; a parameter without a value is NULL.
    QStringList paramNames() const;
    bool hasParam(const QString& name) const;
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    // Value i to the i-th place a parameter appears in the statement; a number of values that
    // differs raises Error.
    void setParamsByPosition(const QVariantList& values);
    void clearParams();
    const QVariantMap& params() const { return m_params; } // names upper-cased

    // The condition over the result's columns and its parameters (names upper-cased).
    void setFilter(const QString& condition, const QVariantMap& params);
    QString filter() const { return m_filter; }
    QVariantMap filterParams() const { return m_filterParams; }
    // A statement over the result with the filter applied to its rows.
    QString filtered(const QString& sql) const;

    // The table that posts write to; by default the first table after "from".
    void setUpdateTable(const QString& table) { m_updateTable = table; }
    QString updateTable() const;

    // A statement built from this one, prepared with the values of its parameters (`extra` first).
    QSqlQuery prepare(const QString& sql, const QVariantMap& extra = {}) const;
    // Runs a statement built from this one with the filter's values, `trailing` bound after its own
    // parameters (limits, keys).
    QSqlQuery run(const QString& sql, const QVariantList& trailing = {}) const;
    // The values that `run` binds to the parameters of a statement, in their order.
    QVariantList runValues(const QString& sql) const;
    // Runs a statement and hands its rows to `each` one by one (values filled in place), until
    // `each` returns false; true when every row was handed over.
    bool stepRows(const QString& sql, const QVariantList& trailing, QVector<QVariant>& values,
                  const std::function<bool()>& each) const;
    // Runs the statement itself, which returns no rows; the number of rows affected.
    int execute() const;

    // The type a result column was declared with in its table, lower case; empty when the engine
    // does not tell.
    static QString declaredType(const QSqlQuery& query, int column);
    // Moves on whenever the database changes; empty when the engine cannot tell.
    QString changeStamp() const;
    // The engine sorts the rows of the statement itself (no index gives its order); false when it
    // cannot tell.
    bool sortsRows(const QString& sql, const QVariantList& trailing) const;
    // An index of the table leads with the column.
    bool indexLeadsWith(const QString& table, const QString& column) const;
    // The table's own columns (upper-cased names) and their declared types.
    QHash<QString, QString> tableColumnTypes(const QString& table) const;
    QStringList primaryKey(const QString& table) const;

private:
    QVariantList boundValues(const QStringList& occurrences, const QVariantMap& extra) const;
    QVariant paramAt(int occurrence, const QString& upperName) const;

    QString m_connectionName;
    QString m_sql;
    QVariantMap m_params;            // upper-cased names
    QVariantList m_occurrenceValues; // by position, from setParamsByPosition
    QString m_filter;
    QVariantMap m_filterParams;
    QString m_updateTable;
};
