/*
 * Opens an in-memory SQLite connection for the object's lifetime. The random suffix makes each
 * connection name unique.
 */
#include "framework/ScratchDatabase.h"

#include "framework/Error.h"

#include <QSqlError>
#include <QUuid>

ScratchDatabase::ScratchDatabase(const QString& purpose)
    : m_name(purpose + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128))
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(QStringLiteral(":memory:"));
    if (!m_db.open())
        throw Error(m_db.lastError().text());
}

ScratchDatabase::~ScratchDatabase()
{
    m_db.close();
    // The handle is released before removeDatabase, so the connection is no longer held.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}
