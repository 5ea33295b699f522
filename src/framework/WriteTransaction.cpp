#include "framework/WriteTransaction.h"

#include "framework/Error.h"

#include <QSqlError>
#include <QSqlQuery>

WriteTransaction::WriteTransaction(const QSqlDatabase& db) : m_db(db)
{
    if (m_db.driverName() == QLatin1String("QSQLITE"))
        run(QStringLiteral("BEGIN IMMEDIATE"));
    else if (!m_db.transaction())
        throw Error(m_db.lastError().text());
    m_open = true;
}

WriteTransaction::~WriteTransaction()
{
    if (!m_open)
        return;
    if (m_db.driverName() == QLatin1String("QSQLITE"))
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    else
        m_db.rollback();
}

void WriteTransaction::commit()
{
    if (m_db.driverName() == QLatin1String("QSQLITE"))
        run(QStringLiteral("COMMIT"));
    else if (!m_db.commit())
        throw Error(m_db.lastError().text());
    m_open = false;
}

void WriteTransaction::run(const QString& statement)
{
    QSqlQuery query(m_db);
    if (!query.exec(statement))
        throw Error(query.lastError().databaseText().isEmpty() ? query.lastError().text()
                                                               : query.lastError().databaseText());
}
