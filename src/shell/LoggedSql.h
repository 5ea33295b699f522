#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// Runs one statement on the local connection through ADOQueryUpd and writes it to the operations
// log: "SQL: " + the statement, then "Rows: " + the rows affected. A failing statement is logged
// with its error text and the error is raised again. Returns the rows affected (or selected).
int RunLoggedSql(const QString& sql, const QVariantMap& params = {});

// The same on another connection (a database being made or upgraded beside the local one); on the
// local connection it is the one above.
int RunLoggedSql(const QSqlDatabase& db, const QString& sql, const QVariantMap& params = {});
