#pragma once

#include "framework/DataSet.h"

#include <QString>
#include <QVariantList>

// Runs one statement on a shared query. A select statement is opened and its row count returned;
// any other statement is executed and the number of rows it changed returned. A null SQL text keeps
// the query's own. Errors raise Error.
int RunQuery(DataSet* query, const QString& sql = QString());

// The same after giving the values to the statement's parameters by position: value i to the i-th
// parameter of the text, counting every place a parameter appears. A number of values that differs
// from the number of parameters raises Error before anything runs.
int RunQueryParams(DataSet* query, const QString& sql, const QVariantList& values);

// Adds "key=:key" conditions for the given keys to a table name or a select statement, opens it
// with the key values and returns the number of rows; firstValue receives the first field of the
// first row.
int OpenByKeys(DataSet* dataSet, const QString& tableOrSelect, const QStringList& keyNames,
               QString* firstValue, const QString& selectList, const QVariantList& keyValues);

// The statement OpenByKeys runs.
QString OpenByKeysStatement(const QString& tableOrSelect, const QStringList& keyNames,
                            const QString& selectList);

// OpenByKeys with "*" and one key: the number of rows with that key.
int CountByKey(DataSet* dataSet, const QString& tableOrSelect, const QString& keyName,
               const QVariant& keyValue);
