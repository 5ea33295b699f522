#pragma once

#include <QSqlDatabase>
#include <QStringList>

// Adds columns to a table of an SQLite database right after one of its columns, in the order given
// (definitions such as "d_pol integer"), so that an upgraded table keeps the column order of the
// empty-database template: exchange files carry a record's columns in the table's order.
//
// When that column is the table's last (or the table has no such column), each definition is an
// "alter table ... add column". Otherwise the table is made again with the new columns in place:
// a table of the new layout is created, the rows copied, the old table dropped and the new one given
// its name; its indexes and triggers are made again, the views (dropped while the table is replaced)
// too, and its autoincrement counter keeps the value it had. Every statement goes through the
// logged execution on `db`; run it inside a transaction so that a failure leaves the table as it was.
// A column that exists already fails as the database reports it.
void AddColumnsAfter(const QSqlDatabase& db, const QString& table, const QString& after,
                     const QStringList& definitions);
