/*
 * Runs SQL through a DataSet and builds statements that look rows up by key. RunQuery opens text
 * that IsSelectStatement accepts and returns recordCount; for any other text it returns execute's
 * result. RunQueryParams binds values by position first. OpenByKeys binds each key value as text
 * and opens the result of OpenByKeysStatement.
 */
#include "framework/sAdo.h"

#include "framework/SqlText.h"

int RunQuery(DataSet* query, const QString& sql)
{
    query->close();
    // A null text, the default, keeps the statement already on the query. RunQueryParams relies on
    // this when it calls RunQuery after setting the text and parameters itself.
    if (!sql.isNull())
        query->setSql(sql);
    if (IsSelectStatement(query->sql())) {
        query->open();
        return query->recordCount();
    }
    return query->execute();
}

int RunQueryParams(DataSet* query, const QString& sql, const QVariantList& values)
{
    query->close();
    if (!sql.isNull())
        query->setSql(sql);
    query->clearParams();
    query->setParamsByPosition(values);
    return RunQuery(query);
}

QString OpenByKeysStatement(const QString& tableOrSelect, const QStringList& keyNames,
                            const QString& selectList)
{
    // Only a text starting with "select " in any case is used as it stands. Anything else is taken
    // as a table name and wrapped with the select list.
    QString statement =
        tableOrSelect.toLower().startsWith(QStringLiteral("select "))
            ? tableOrSelect
            : QStringLiteral("select ") + selectList + QStringLiteral(" from ") + tableOrSelect;
    QStringList terms;
    for (const QString& key : keyNames)
        terms << key + QStringLiteral("=:") + key;
    const QString condition = terms.join(QStringLiteral(" and "));
    if (condition.isEmpty())
        return statement;

    // The statement's keywords are lower case: the search is case-sensitive.
    const qsizetype from = statement.lastIndexOf(QStringLiteral("from "));
    const qsizetype order = from < 0 ? -1 : statement.indexOf(QStringLiteral("order by "), from);
    const QString head = order < 0 ? statement : statement.left(order);
    const QString tail = order < 0 ? QString() : statement.mid(order);
    const bool hasWhere = from >= 0 && head.indexOf(QStringLiteral("where "), from) >= 0;
    // For example, "select * from orders" with keys id and kind gives "select * from orders where
    // id=:id and kind=:kind ". With key id, "select a from t where x=1 order by a" gives "select a
    // from t where x=1  and id=:id order by a".
    return head + (hasWhere ? QStringLiteral(" and ") : QStringLiteral(" where ")) + condition +
           QLatin1Char(' ') + tail;
}

int OpenByKeys(DataSet* dataSet, const QString& tableOrSelect, const QStringList& keyNames,
               QString* firstValue, const QString& selectList, const QVariantList& keyValues)
{
    dataSet->close();
    dataSet->setSql(OpenByKeysStatement(tableOrSelect, keyNames, selectList));
    dataSet->clearParams();
    for (int i = 0; i < keyNames.size(); ++i)
        dataSet->setParam(keyNames[i], keyValues.value(i).toString());
    dataSet->open();
    const int count = dataSet->recordCount();
    if (firstValue && count > 0)
        *firstValue = dataSet->columnText(0, dataSet->value(0, 0));
    return count;
}

int CountByKey(DataSet* dataSet, const QString& tableOrSelect, const QString& keyName,
               const QVariant& keyValue)
{
    return OpenByKeys(dataSet, tableOrSelect, {keyName}, nullptr, QStringLiteral("*"), {keyValue});
}
