/*
 * Saves, numbers and deletes MEE acts in the local database. Numbers are counted per workplace
 * guid and per calendar year of `today`. NextMeeNumber takes the largest numeric in_numb plus one.
 * On insert, PostMeeRecord re-checks inside a write transaction that the proposed number is still
 * free, takes the next one if not, and reports that through MeeSaveOutcome. Query failures throw
 * Error with the driver's text.
 */
#include "mee/MeeSave.h"

#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/WriteTransaction.h"
#include "framework/sDate.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Binds the half-open range from 1 January of today's year Y up to, but not including, 1 January
// of Y+1, as ISO dates, plus the guid. Callers bind any further parameters and execute the query.
QSqlQuery yearQuery(const QSqlDatabase& db, const QString& sql, const QString& guid, const QDate& today)
{
    QSqlQuery query(db);
    query.prepare(sql);
    query.bindValue(QStringLiteral(":DB"), IsoDate(QDate(today.year(), 1, 1)));
    query.bindValue(QStringLiteral(":DE"), IsoDate(QDate(today.year() + 1, 1, 1)));
    query.bindValue(QStringLiteral(":guid_"), guid);
    return query;
}

bool numberTaken(const QSqlDatabase& db, const QString& guid, const QDate& today, const QString& number)
{
    // upper() on both sides makes "12а" and "12А" collide; any count above 0 means the number is
    // taken.
    QSqlQuery query = yearQuery(db,
                                QStringLiteral("select count(*) from mee where in_dat>=:DB and in_dat<:DE "
                                               "and guid_=:guid_ and upper(in_numb)=upper(:numb)"),
                                guid, today);
    query.bindValue(QStringLiteral(":numb"), number);
    if (!query.exec())
        throw Error(query.lastError().text());
    return query.next() && query.value(0).toInt() > 0;
}

} // namespace

int NextMeeNumber(const QSqlDatabase& db, const QString& guid, const QDate& today)
{
    // Numbers are free text: one with letters ("12А") counts by the number it begins with.
    QSqlQuery query = yearQuery(db,
                                QStringLiteral("select max(cast(in_numb as integer)) as n from mee where "
                                               "in_dat>=:DB and in_dat<:DE and guid_=:guid_ "),
                                guid, today);
    if (!query.exec())
        throw Error(query.lastError().text());
    // With no row or a null max, toInt gives 0, so the first act of a year gets number 1.
    const int largest = query.next() ? query.value(0).toInt() : 0;
    return largest + 1;
}

QString MeeRenumberedMessage(const QString& proposed, const QString& taken)
{
    return QStringLiteral("Номер акта %1 за время заполнения был присвоен другому акту. "
                          "Акт сохранен с номером %2.")
        .arg(proposed, taken);
}

MeeSaveOutcome PostMeeRecord(DataSet& dataSet, QVariantMap record, const QString& localGuid,
                             const QDate& today, const QString& proposedNumber)
{
    MeeSaveOutcome outcome;
    // outcome.number always holds the number being posted. Renumbering happens only on an insert
    // whose column still equals a non-empty proposed number that is already taken in the year;
    // updates and edited numbers are kept as they are.
    PostInWriteTransaction(dataSet, std::move(record), [&](QVariantMap& columns, bool inserting) {
        const QString numberColumn = QStringLiteral("in_numb");
        outcome.number = columns.value(numberColumn).toString();
        if (!inserting || proposedNumber.isEmpty() || outcome.number != proposedNumber ||
            !numberTaken(dataSet.database(), localGuid, today, proposedNumber))
            return;
        outcome.number = QString::number(NextMeeNumber(dataSet.database(), localGuid, today));
        outcome.renumbered = true;
        columns.insert(numberColumn, outcome.number);
    });
    return outcome;
}

// An id that matches no act deletes nothing and raises no error.
void DeleteMeeAct(const QSqlDatabase& db, const QVariant& meeId)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("delete from mee where MEE_ID=:MEE_ID"));
    query.bindValue(QStringLiteral(":MEE_ID"), meeId);
    if (!query.exec())
        throw Error(query.lastError().text());
}
