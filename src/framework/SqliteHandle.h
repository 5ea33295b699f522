#pragma once

#include <QSqlDatabase>

struct sqlite3;
struct sqlite3_stmt;
class QVariant;

// The SQLite handle of an open Qt connection; nullptr for other drivers.
sqlite3* SqliteHandle(const QSqlDatabase& db);

// Tells whether an SQLite database has changed: it moves on with every row changed through this
// connection and with every commit of another connection or process. Empty for other drivers.
QString SqliteChangeStamp(const QSqlDatabase& db);

// Binds a value to parameter `index` (from 1) of a statement: NULL, an integer, a real number or text.
void BindSqliteValue(sqlite3_stmt* statement, int index, const QVariant& value);
