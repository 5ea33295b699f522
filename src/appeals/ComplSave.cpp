#include "appeals/ComplSave.h"

#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/WriteTransaction.h"
#include "framework/sDate.h"

#include <QSqlError>
#include <QSqlQuery>

int NextIncomingNumber(const QSqlDatabase& db, const QString& guid, const QDate& today)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select max(in_numb) as n from compl where in_dat>=:DB and in_dat<:DE "
                                 "and guid_=:guid_ "));
    query.bindValue(QStringLiteral(":DB"), IsoDate(QDate(today.year(), 1, 1)));
    query.bindValue(QStringLiteral(":DE"), IsoDate(QDate(today.year() + 1, 1, 1)));
    query.bindValue(QStringLiteral(":guid_"), guid);
    if (!query.exec())
        throw Error(query.lastError().text());
    const int largest = query.next() ? query.value(0).toInt() : 0;
    return largest + 1;
}

int PostComplRecord(DataSet& dataSet, QVariantMap record, const QString& localGuid, const QDate& today)
{
    const bool inserting = dataSet.state() == DataSet::dsInsert;
    if (!inserting && dataSet.state() != DataSet::dsEdit)
        throw Error(QStringLiteral("Запись не открыта для изменения"));
    WriteTransaction transaction(dataSet.database());
    int number = 0;
    const QString numberColumn = QStringLiteral("in_numb");
    if (record.value(numberColumn).toString().trimmed().isEmpty()) {
        number = NextIncomingNumber(dataSet.database(), localGuid, today);
        record.insert(numberColumn, number);
    }
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        if (dataSet.hasField(it.key()))
            dataSet.setFieldValue(it.key(), it.value());
    }
    dataSet.post();
    try {
        transaction.commit();
    } catch (const Error&) {
        // The row was posted to the data set but not kept by the database: take it back into the
        // state it was in; the card writes every column again when it
        // saves next.
        dataSet.refresh();
        if (inserting)
            dataSet.insert();
        else
            dataSet.edit();
        throw;
    }
    return number;
}
