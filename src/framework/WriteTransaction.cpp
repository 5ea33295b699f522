#include "framework/WriteTransaction.h"

#include "framework/DataSet.h"
#include "framework/DatabaseError.h"
#include "framework/Error.h"

#include <QSqlError>
#include <QSqlQuery>

WriteTransaction::WriteTransaction(const QSqlDatabase& db) : m_db(db)
{
    if (m_db.driverName() == QLatin1String("QSQLITE"))
        run(QStringLiteral("BEGIN IMMEDIATE"));
    else if (!m_db.transaction())
        RaiseDatabaseError(m_db.lastError());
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
        RaiseDatabaseError(m_db.lastError());
    m_open = false;
}

void WriteTransaction::run(const QString& statement)
{
    QSqlQuery query(m_db);
    if (!query.exec(statement))
        RaiseDatabaseError(query.lastError());
}

void PostInWriteTransaction(DataSet& dataSet, QVariantMap record, const PrepareRecord& prepare)
{
    const bool inserting = dataSet.state() == DataSet::dsInsert;
    if (!inserting && dataSet.state() != DataSet::dsEdit)
        throw Error(QStringLiteral("Запись не открыта для изменения"));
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
