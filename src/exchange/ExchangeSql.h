#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// The statements of the import and the export: prepared on the local connection, errors raised as
// Error with the database's text (DatabaseBusy when another connection holds the database).

QSqlQuery PreparedQuery(const QSqlDatabase& db, const QString& sql);
void ExecuteQuery(QSqlQuery& query);

// A table's columns in their order, with their declared types (lower case).
struct DeclaredColumn
{
    QString name;
    QString type;
};
QList<DeclaredColumn> DeclaredColumns(const QSqlDatabase& db, const QString& table);

// The key of a workplace as the database stores it, found without regard to letter case (a key is a
// GUID, which may be written in either case); empty when no workplace has it.
QString StoredWorkplaceKey(const QSqlDatabase& db, const QString& key);
