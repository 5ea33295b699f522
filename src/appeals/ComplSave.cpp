/*
 * Numbers and saves appeal rows: PostComplRecord posts the row in a write transaction, and only
 * when in_numb is blank does its callback call NextIncomingNumber. That function reads the
 * workplace's largest number for the year, so the number is taken inside the same transaction as
 * the post.
 */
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
    // The range runs from 1 January of today's year up to, but not including, 1 January of the
    // next.
    query.bindValue(QStringLiteral(":DB"), IsoDate(QDate(today.year(), 1, 1)));
    query.bindValue(QStringLiteral(":DE"), IsoDate(QDate(today.year() + 1, 1, 1)));
    query.bindValue(QStringLiteral(":guid_"), guid);
    if (!query.exec())
        throw Error(query.lastError().text());
    // With no matching rows, max still returns one NULL row; toInt gives 0, so the year's first
    // appeal gets 1.
    const int largest = query.next() ? query.value(0).toInt() : 0;
    return largest + 1;
}

int PostComplRecord(DataSet& dataSet, QVariantMap record, const QString& localGuid, const QDate& today)
{
    int number = 0;
    PostInWriteTransaction(dataSet, std::move(record), [&](QVariantMap& columns, bool) {
        const QString numberColumn = QStringLiteral("in_numb");
        // A number already in the row is kept, and 0 is returned.
        if (!columns.value(numberColumn).toString().trimmed().isEmpty())
            return;
        number = NextIncomingNumber(dataSet.database(), localGuid, today);
        columns.insert(numberColumn, number);
    });
    return number;
}
