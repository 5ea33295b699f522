#pragma once

#include <QSqlDatabase>
#include <QVariantMap>

#include <functional>

class DataSet;

// One write transaction on a connection, for an operation that must not be half done. On SQLite it
// begins with BEGIN IMMEDIATE, so that the write lock is taken at the start rather than at the first
// write, where another copy of the program could already hold it. Whatever is not committed when the
// object goes is rolled back. Errors raise Error with the database's text; a database that another
// connection holds beyond the connection's wait raises DatabaseBusy.
//
// Opened while the SQLite connection is inside a transaction already (an operation that is part of a
// larger one, such as a directory reload within a step of the upgrade), it is a savepoint of that
// transaction: its commit keeps its changes for the outer transaction to commit, its rollback takes
// back its own changes only.
class WriteTransaction
{
public:
    explicit WriteTransaction(const QSqlDatabase& db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit();

private:
    void run(const QString& statement);

    QSqlDatabase m_db;
    QString m_savepoint; // the savepoint's name when nested, else empty
    bool m_open = false;
};

// Runs `work` in one write transaction on the connection and commits it. When anything fails, the
// transaction is rolled back first, and only then `afterRollback` runs (to log the failure or close a
// progress window), so that a failing log write cannot leave the transaction open; the original error
// passes on to the caller even when `afterRollback` fails too.
void RunInWriteTransaction(const QSqlDatabase& db, const std::function<void()>& work,
                           const std::function<void()>& afterRollback = {});

// What a save does inside the transaction before the columns are written, given whether the row is
// new: it may change the columns, for instance take a number as "largest + 1" that the transaction
// then holds until the row is written.
using PrepareRecord = std::function<void(QVariantMap& record, bool inserting)>;

// Writes the columns that the data set has into its current row (insert or edit state) and posts it
// in one write transaction, `prepare` run first inside it. On any failure nothing is written, the
// data set stays in its insert or edit state, and Error is raised.
void PostInWriteTransaction(DataSet& dataSet, QVariantMap record, const PrepareRecord& prepare = {});
