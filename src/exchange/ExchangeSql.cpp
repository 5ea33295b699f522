/*
 * Wraps QSqlQuery so that a failed prepare or exec is thrown through RaiseDatabaseError, and
 * callers never check return codes.
 */
#include "exchange/ExchangeSql.h"

#include "framework/DatabaseError.h"
#include "framework/Error.h"

#include <QSqlError>

QSqlQuery PreparedQuery(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        RaiseDatabaseError(query.lastError());
    return query;
}

void ExecuteQuery(QSqlQuery& query)
{
    if (!query.exec())
        RaiseDatabaseError(query.lastError());
}

QList<DeclaredColumn> DeclaredColumns(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery query = PreparedQuery(db, QStringLiteral("select name, type from pragma_table_info(?)"));
    query.addBindValue(table);
    ExecuteQuery(query);
    QList<DeclaredColumn> columns;
    while (query.next())
        columns.append({query.value(0).toString(), query.value(1).toString().toLower()});
    if (columns.isEmpty())
        throw Error(QStringLiteral("В базе данных нет таблицы ") + table);
    return columns;
}

QString StoredWorkplaceKey(const QSqlDatabase& db, const QString& key)
{
    // Several rows may match when letter case is ignored; ordering by SETS_ID makes the row with
    // the lowest id win.
    QSqlQuery query = PreparedQuery(
        db, QStringLiteral("select GUID_ from sets where upper(GUID_)=upper(?) order by SETS_ID limit 1"));
    query.addBindValue(key.trimmed());
    ExecuteQuery(query);
    return query.next() ? query.value(0).toString() : QString();
}
