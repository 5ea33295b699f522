#include "framework/RegisterSql.h"

#include "framework/DataSet.h"

#include <QStringList>

void RegisterSql::SetWhere(const QString& condition, const QVariantMap& params)
{
    SqlWhere = condition;
    WhereParams = params;
}

void RegisterSql::ClearWhere()
{
    SetWhere(SqlWhereDefault, WhereDefaultParams);
}

void RegisterSql::SetFilter(const QString& condition, const QVariantMap& params)
{
    SqlFilter = condition;
    FilterParams = params;
}

void RegisterSql::Clear()
{
    *this = RegisterSql();
}

QString RegisterSql::Statement() const
{
    return SqlSelect + SqlWhere + SqlFilter + SqlOrder;
}

QVariantMap RegisterSql::Params() const
{
    QVariantMap all;
    for (const QVariantMap* part : {&SelectParams, &WhereParams, &FilterParams}) {
        for (auto it = part->cbegin(); it != part->cend(); ++it)
            all.insert(it.key().toUpper(), it.value());
    }
    return all;
}

void RegisterSql::BindParams(DataSet& dataSet) const
{
    const QVariantMap all = Params();
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        dataSet.setParam(it.key(), it.value());
}

QString InListCondition(const QString& column, const QVariantList& values, const QString& prefix,
                        QVariantMap& params)
{
    if (values.isEmpty())
        return QStringLiteral(" and 1=0");
    QStringList names;
    for (int i = 0; i < values.size(); ++i) {
        const QString name = prefix + QString::number(i + 1);
        params.insert(name, values[i]);
        names << QLatin1Char(':') + name;
    }
    return QStringLiteral(" and ") + column + QStringLiteral(" in (") + names.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}
