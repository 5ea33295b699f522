#include "reports/ReportClient.h"

#include "framework/Connections.h"
#include "framework/DataSet.h"

namespace {

// CLIENT of the first row of the statement; empty when there is none.
QString firstClient(const QString& sql, const QString& key = {})
{
    DataSet query(LocalConnectionName);
    query.setSql(sql);
    if (!key.isEmpty())
        query.setParam(QStringLiteral("GUID"), key);
    query.open();
    return query.isEmpty() ? QString() : query.fieldValue(QStringLiteral("CLIENT")).toString();
}

// "сводный отчет по 5 рабочим местам", "... по 21 рабочему месту".
QString severalWorkplaces(int count)
{
    const bool singular = count % 10 == 1 && count % 100 != 11;
    return QStringLiteral("сводный отчет по %1 ").arg(count) +
           (singular ? QStringLiteral("рабочему месту") : QStringLiteral("рабочим местам"));
}

} // namespace

QString ReportClientText(const QStringList& workplaceKeys)
{
    QStringList keys = workplaceKeys;
    keys.removeDuplicates();
    if (keys.size() == 1)
        return firstClient(QStringLiteral("select CLIENT from sets where GUID_=:GUID order by SETS_ID"),
                           keys.first());
    if (keys.isEmpty())
        return {};
    const QString local =
        firstClient(QStringLiteral("select CLIENT from sets order by SETS_ID limit 1")).trimmed();
    const QString several = severalWorkplaces(int(keys.size()));
    if (local.isEmpty())
        return several.left(1).toUpper() + several.mid(1);
    return local + QStringLiteral(" (") + several + QLatin1Char(')');
}
