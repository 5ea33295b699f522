/*
 * Builds the client name for a report header by reading CLIENT from the sets table of the local
 * connection. A single distinct key gives that workplace's CLIENT, with the rows ordered by
 * SETS_ID. Several keys give the first local CLIENT followed by a Russian phrase with the count.
 * No keys give an empty text.
 */
#include "reports/ReportClient.h"

#include "framework/DataSet.h"

namespace {

// CLIENT of the first row of the statement; empty when there is none.
QString firstClient(const QSqlDatabase& local, const QString& sql, const QString& key = {})
{
    // The DataSet opens on the connection name of `local`, so both lookups read the same database.
    DataSet query(local.connectionName());
    query.setSql(sql);
    if (!key.isEmpty())
        query.setParam(QStringLiteral("GUID"), key);
    query.open();
    return query.isEmpty() ? QString() : query.fieldValue(QStringLiteral("CLIENT")).toString();
}

// "сводный отчет по 5 рабочим местам", "... по 21 рабочему месту".
QString severalWorkplaces(int count)
{
    // Russian takes the singular for 1, 21, 31 and so on, but not for 11, 111 and so on. For
    // example, 21 gives 21 % 10 == 1 and 21 % 100 == 21, so the singular; 11 gives 11 % 100 == 11,
    // so the plural; 5 gives the plural.
    const bool singular = count % 10 == 1 && count % 100 != 11;
    return QStringLiteral("сводный отчет по %1 ").arg(count) +
           (singular ? QStringLiteral("рабочему месту") : QStringLiteral("рабочим местам"));
}

} // namespace

QString ReportClientText(const QSqlDatabase& local, const QStringList& workplaceKeys)
{
    QStringList keys = workplaceKeys;
    // Duplicates are removed before counting, so a key given twice still yields the
    // single-workplace text.
    keys.removeDuplicates();
    if (keys.size() == 1)
        return firstClient(local,
                           QStringLiteral("select CLIENT from sets where GUID_=:GUID order by SETS_ID"),
                           keys.first());
    if (keys.isEmpty())
        return {};
    const QString localClient =
        firstClient(local, QStringLiteral("select CLIENT from sets order by SETS_ID limit 1")).trimmed();
    const QString several = severalWorkplaces(int(keys.size()));
    // With no local name, the phrase opens the text, so its first letter is capitalised.
    if (localClient.isEmpty())
        return several.left(1).toUpper() + several.mid(1);
    return localClient + QStringLiteral(" (") + several + QLatin1Char(')');
}
