#pragma once

#include <QSqlDatabase>

// One write transaction on a connection, for an operation that must not be half done. On SQLite it
// begins with BEGIN IMMEDIATE, so that the write lock is taken at the start rather than at the first
// write, where another copy of the program could already hold it. Whatever is not committed when the
// object goes is rolled back. Errors raise Error with the database's text.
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
    bool m_open = false;
};
