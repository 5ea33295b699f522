#pragma once

#include <QSqlDatabase>

struct sqlite3;

// The SQLite handle of an open Qt connection; nullptr for other drivers.
sqlite3* SqliteHandle(const QSqlDatabase& db);
