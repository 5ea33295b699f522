#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

class DataSet;

// Runs one statement on a connection and writes it to the operations log: "SQL: " + the statement,
// then "Rows: " + the rows affected. A failing statement is logged with its error text and the error
// is raised again. Returns the rows affected (or selected).
int RunLoggedSql(const QSqlDatabase& db, const QString& sql, const QVariantMap& params = {});

// The same through a data set of the caller's, which keeps the rows of a select open for reading.
int RunLoggedSql(DataSet& query, const QString& sql, const QVariantMap& params = {});
