/*
 * Runs one statement through a DataSet and writes it to the operations log, either on a throwaway
 * data set bound to the connection's name or on one the caller owns.
 */
#include "shell/LoggedSql.h"

#include "framework/Error.h"
#include "framework/sAdo.h"
#include "framework/sLog.h"

namespace {

int runLogged(DataSet* query, const QString& sql, const QVariantMap& params)
{
    LogOperation(QStringLiteral("SQL: ") + sql);
    try {
        // The set is closed and its parameters cleared first, so a reused set carries no earlier
        // statement or values.
        query->close();
        query->setSql(sql);
        query->clearParams();
        for (auto it = params.begin(); it != params.end(); ++it)
            query->setParam(it.key(), it.value());
        const int rows = RunQuery(query);
        LogOperation(QStringLiteral("Rows: ") + QString::number(rows));
        return rows;
    } catch (const std::exception& e) {
        LogOperation(errorText(e));
        throw;
    }
}

} // namespace

int RunLoggedSql(const QSqlDatabase& db, const QString& sql, const QVariantMap& params)
{
    DataSet query(db.connectionName());
    const int rows = runLogged(&query, sql, params);
    query.close();
    return rows;
}

int RunLoggedSql(DataSet& query, const QString& sql, const QVariantMap& params)
{
    return runLogged(&query, sql, params);
}
