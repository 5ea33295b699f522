/*
 * Assembles a register's statement from its parts and gathers every part's parameters into one
 * upper-cased map for the data set. Following saved records adds an OR over their keys. Statement
 * and Params must build the same SAVED_KEY names.
 */
#include "framework/RegisterSql.h"

#include "framework/DataSet.h"

#include <QStringList>

namespace {

const QString SavedKeyPrefix = QStringLiteral("SAVED_KEY");

// "<column> in (:<prefix>1, :<prefix>2, ...)", one parameter per value added to params.
QString InList(const QString& column, const QVariantList& values, const QString& prefix, QVariantMap& params)
{
    QStringList names;
    for (int i = 0; i < values.size(); ++i) {
        // Numbering starts at 1, so three values give :P1, :P2 and :P3.
        const QString name = prefix + QString::number(i + 1);
        params.insert(name, values[i]);
        names << QLatin1Char(':') + name;
    }
    return column + QStringLiteral(" in (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

void RegisterSql::SetWhere(const QString& condition, const QVariantMap& params)
{
    SqlWhere = condition;
    WhereParams = params;
    // A new search drops the records followed until now.
    StopFollowing();
}

void RegisterSql::FollowSaved(const QString& column, const QVariant& key)
{
    SavedColumn = column;
    // A key already followed is not added again, so its parameter appears only once.
    if (!SavedKeys.contains(key))
        SavedKeys << key;
}

void RegisterSql::StopFollowing()
{
    SavedColumn.clear();
    SavedKeys.clear();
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
    if (!FollowsSaved())
        return SqlSelect + SqlWhere + SqlFilter + SqlOrder;
    QVariantMap names;
    // "1=1" absorbs the leading " and" of the search and filter terms. The parentheses make
    // followed rows appear whatever those terms exclude. The names map is discarded because Params
    // recreates the same parameters.
    return SqlSelect + QStringLiteral(" and ((1=1") + SqlWhere + SqlFilter + QStringLiteral(") or ") +
           InList(SavedColumn, SavedKeys, SavedKeyPrefix, names) + QLatin1Char(')') + SqlOrder;
}

QVariantMap RegisterSql::Params() const
{
    QVariantMap all;
    for (const QVariantMap* part : {&SelectParams, &WhereParams, &FilterParams}) {
        // insert replaces an existing name, so for a shared name FilterParams wins over
        // WhereParams, and WhereParams over SelectParams.
        for (auto it = part->cbegin(); it != part->cend(); ++it)
            all.insert(it.key().toUpper(), it.value());
    }
    if (FollowsSaved())
        InList(SavedColumn, SavedKeys, SavedKeyPrefix, all);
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
    return QStringLiteral(" and ") + InList(column, values, prefix, params);
}
