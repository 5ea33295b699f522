/*
 * Holds one transaction in an object whose destructor rolls back whatever was not committed. On
 * SQLite it starts with BEGIN IMMEDIATE or, when the connection is already inside a transaction,
 * with a savepoint whose name is unique in the process; other drivers use Qt's transaction calls.
 * RunInWriteTransaction and PostInWriteTransaction are built on it, and the second puts the data
 * set back in its edit state when the commit fails.
 */
#include "framework/WriteTransaction.h"

#include "framework/DataSet.h"
#include "framework/DatabaseError.h"
#include "framework/Error.h"
#include "framework/SqliteHandle.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>

WriteTransaction::WriteTransaction(const QSqlDatabase& db) : m_db(db)
{
    if (m_db.driverName() == QLatin1String("QSQLITE")) {
        sqlite3* handle = SqliteHandle(m_db);
        // sqlite3_get_autocommit gives 0 inside an open transaction, where a second BEGIN would
        // fail; a counter shared by the whole process keeps savepoint names apart
        // (orvela_nested_1, orvela_nested_2, …).
        if (handle && sqlite3_get_autocommit(handle) == 0) {
            static std::atomic<int> lastSavepoint{0};
            m_savepoint = QStringLiteral("orvela_nested_%1").arg(++lastSavepoint);
            run(QStringLiteral("SAVEPOINT ") + m_savepoint);
        } else {
            run(QStringLiteral("BEGIN IMMEDIATE"));
        }
    } else if (!m_db.transaction()) {
        RaiseDatabaseError(m_db.lastError());
    }
    // Set only once the begin has worked; when the constructor raises, no destructor runs.
    m_open = true;
}

WriteTransaction::~WriteTransaction()
{
    if (!m_open)
        return;
    if (m_db.driverName() != QLatin1String("QSQLITE")) {
        m_db.rollback();
        return;
    }
    QSqlQuery query(m_db);
    if (m_savepoint.isEmpty()) {
        query.exec(QStringLiteral("ROLLBACK"));
        return;
    }
    // ROLLBACK TO undoes the savepoint's changes but keeps it; RELEASE then drops it, so the outer
    // transaction goes on.
    query.exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
    query.exec(QStringLiteral("RELEASE ") + m_savepoint);
}

void WriteTransaction::commit()
{
    if (m_db.driverName() == QLatin1String("QSQLITE"))
        run((m_savepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ")) + m_savepoint);
    else if (!m_db.commit())
        RaiseDatabaseError(m_db.lastError());
    // Reached only when the commit worked; when it raises, m_open stays true and the destructor
    // rolls back.
    m_open = false;
}

void WriteTransaction::run(const QString& statement)
{
    QSqlQuery query(m_db);
    if (!query.exec(statement))
        RaiseDatabaseError(query.lastError());
}

void RunInWriteTransaction(const QSqlDatabase& db, const std::function<void()>& work,
                           const std::function<void()>& afterRollback)
{
    try {
        // Declared inside the try: an error rolls it back before the handler runs.
        WriteTransaction transaction(db);
        work();
        transaction.commit();
    } catch (...) {
        if (afterRollback) {
            try {
                afterRollback();
            } catch (...) {
                // The failure of the operation is what the user must see.
            }
        }
        // Rethrows the original error, not one from afterRollback.
        throw;
    }
}

void PostInWriteTransaction(DataSet& dataSet, QVariantMap record, const PrepareRecord& prepare)
{
    const bool inserting = dataSet.state() == DataSet::dsInsert;
    if (!inserting && dataSet.state() != DataSet::dsEdit)
        throw Error(QStringLiteral("Запись не открыта для изменения"));
    // Opened before prepare, so that a value such as "largest + 1" is read under the write lock
    // the transaction holds.
    WriteTransaction transaction(dataSet.database());
    if (prepare)
        prepare(record, inserting);
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        if (dataSet.hasField(it.key()))
            dataSet.setFieldValue(it.key(), it.value());
    }
    dataSet.post();
    try {
        transaction.commit();
    } catch (const Error&) {
        // The row was posted to the data set but not kept by the database: take it back into the
        // state it was in; the card writes every column again when it saves next.
        dataSet.refresh();
        if (inserting)
            dataSet.insert();
        else
            dataSet.edit();
        throw;
    }
}
