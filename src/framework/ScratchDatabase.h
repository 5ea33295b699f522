#pragma once

#include <QSqlDatabase>
#include <QString>

// A private in-memory SQLite database for the length of a scope (a directory source being converted,
// the program's schema being read), removed when it goes out of scope. Raises Error when it cannot
// be opened.
class ScratchDatabase
{
public:
    explicit ScratchDatabase(const QString& purpose);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const QString& name() const { return m_name; }
    QSqlDatabase db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};
