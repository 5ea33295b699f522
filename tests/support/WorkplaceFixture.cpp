/*
 * Helpers that fill and read the fixture's database. addRow turns a column map into one positional
 * insert, defaulting the workplace GUID and the date. names reads the d_name column through the
 * program's DataSet. AddFromTwoCopies runs the same adding loop at once on the program's local
 * connection and on a second SQLite connection in another thread.
 */
#include "support/WorkplaceFixture.h"

#include <QSqlDatabase>
#include <QThread>

#include <atomic>
#include <exception>

qlonglong WorkplaceFixture::addRow(const QString& table, const QString& keyColumn, QVariantMap columns)
{
    // The keys are compared case-sensitively, so a map holding "GUID_" still gets a "guid_" added.
    if (!columns.contains(QStringLiteral("guid_")))
        columns.insert(QStringLiteral("guid_"), guid);
    if (!columns.contains(QStringLiteral("in_dat")))
        columns.insert(QStringLiteral("in_dat"), QStringLiteral("2025-03-01"));
    QStringList names;
    QStringList marks;
    QVariantList values;
    // QVariantMap iterates in key order, which keeps names, marks and values aligned: {in_dat,
    // d_name} gives "d_name,in_dat" and "?,?".
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    db.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
    // This is the new row's key only when keys grow with each insert.
    return db.scalar(QStringLiteral("select max(%1) from %2").arg(keyColumn, table)).toLongLong();
}

QStringList WorkplaceFixture::names(const QString& sql, const QVariantMap& params)
{
    DataSet rows(db.dm().LocalConnection);
    rows.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        rows.setParam(it.key(), it.value());
    rows.open();
    QStringList result;
    for (int row = 0; row < rows.recordCount(); ++row)
        result << rows.value(row, rows.fieldIndex(QStringLiteral("d_name"))).toString();
    return result;
}

bool AddFromTwoCopies(const QString& databasePath, const QString& table, int each,
                      const std::function<void(DataSet& rows)>& addOne)
{
    const auto addAll = [&](const QString& connection) {
        DataSet rows(connection);
        rows.setSql(QStringLiteral("select * from ") + table);
        rows.open();
        for (int i = 0; i < each; ++i)
            addOne(rows);
    };
    // It is set on the other thread and read only after wait(), which orders the two.
    std::atomic<bool> failed{false};
    QThread* other = QThread::create([&] {
        const QString name = QStringLiteral("second_copy");
        {
            QSqlDatabase second = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            second.setDatabaseName(databasePath);
            // A 20-second busy timeout lets this copy wait for the other's lock instead of failing
            // at once.
            second.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=20000"));
            if (second.open()) {
                try {
                    // Exceptions on this thread become a false result; those thrown on the calling
                    // thread propagate to the caller.
                    addAll(name);
                } catch (const std::exception&) {
                    failed = true;
                }
                second.close();
            } else {
                failed = true;
            }
        }
        QSqlDatabase::removeDatabase(name);
    });
    other->start();
    addAll(TDM::LocalConnection);
    // The thread must have finished before it is deleted and before failed is read.
    other->wait();
    delete other;
    return !failed;
}
