#pragma once

#include <QSqlDatabase>
#include <QStringList>

// The structure of the local database at the program's version, as the empty-database template
// carries it.

inline const QString ProgramVersion = QStringLiteral("0.98");

// The statements that create every table, index and view.
QStringList SchemaStatements();

// Runs SchemaStatements and records the structure version in bdinfo ("Original_version").
void CreateSchema(QSqlDatabase db);

// The columns of a table in the order the database keeps them (the exchange order for records).
QStringList TableColumns(QSqlDatabase db, const QString& table);
