#pragma once

#include <QSqlDatabase>
#include <QStringList>

// The structure of the local database at the program's version, as the empty-database template
// carries it.

inline const QString ProgramVersion = QStringLiteral("0.98");

// The statements that create every table, index and view.
QStringList SchemaStatements();

// "create index if not exists" for every index (not unique) of SchemaStatements the database lacks:
// a database made by an earlier template of the same version has not got the indexes added since.
QStringList MissingIndexStatements(QSqlDatabase db);

class Progress;
// Creates on the database, each statement logged, the indexes MissingIndexStatements names, with the
// progress shown (a million appeals take some seconds an index). An index that cannot be made is
// left to the next start: the error is logged, the program works without it, only slower.
void AddMissingIndexes(const QSqlDatabase& db, Progress& progress);

// Runs SchemaStatements and records the structure version in bdinfo ("Original_version").
void CreateSchema(QSqlDatabase db);

// The columns of a table in the order the database keeps them (the exchange order for records).
QStringList TableColumns(QSqlDatabase db, const QString& table);
