/*
 * Writes a questionnaire row and its answers inside one write transaction, and deletes a
 * questionnaire together with its answers. New questionnaires can be numbered per workplace, kind
 * and calendar year. SaveQuestionnaire builds an insert or an update from the request's column
 * map, then stores each answer through SaveAnswer, then commits. An Error thrown on the way skips
 * the commit.
 */
#include "questionnaires/FormSave.h"

#include "framework/Error.h"
#include "framework/WriteTransaction.h"
#include "framework/sDate.h"
#include "questionnaires/FormAnswers.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

void Run(QSqlQuery& query)
{
    if (!query.exec())
        throw Error(query.lastError().text());
}

// Column names come from the program, never from input; anything else is refused rather than
// pasted into the statement.
const QString& CheckedColumn(const QString& name)
{
    // Compiled once. form_id is refused as well, so no column map can write the key.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch() || name.compare(QStringLiteral("form_id"), Qt::CaseInsensitive) == 0)
        throw Error(QStringLiteral("Недопустимое имя поля анкеты: ") + name);
    return name;
}

qlonglong InsertForm(const QSqlDatabase& db, const QVariantMap& columns)
{
    QStringList names;
    QStringList marks;
    // Names and values walk the same map in the same order, so the n-th placeholder gets the n-th
    // column's value.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << CheckedColumn(it.key());
        marks << QStringLiteral("?");
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("insert into form (") + names.join(QLatin1Char(',')) +
                  QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
    for (const QVariant& value : columns)
        query.addBindValue(value);
    Run(query);
    // The new key is the driver's last insert id, read as a number.
    return query.lastInsertId().toLongLong();
}

void UpdateForm(const QSqlDatabase& db, qlonglong formId, const QVariantMap& columns)
{
    QStringList sets;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        sets << CheckedColumn(it.key()) + QStringLiteral("=?");
    QSqlQuery query(db);
    query.prepare(QStringLiteral("update form set ") + sets.join(QLatin1Char(',')) +
                  QStringLiteral(" where form_id=?"));
    for (const QVariant& value : columns)
        query.addBindValue(value);
    // formId is bound last because its placeholder follows all the set values.
    query.addBindValue(formId);
    Run(query);
    // A row count other than one, as when another user deleted the row, becomes an Error before
    // any answer is written.
    if (query.numRowsAffected() != 1)
        throw Error(QStringLiteral("Анкета не найдена: она удалена другим пользователем"));
}

} // namespace

int NextFormNumber(const QSqlDatabase& db, const QString& guid, int kind, const QDate& today)
{
    QSqlQuery query(db);
    // The window runs from January 1 of today's year up to, but excluding, January 1 of the next
    // year.
    query.prepare(QStringLiteral("select max(in_numb) as n from form where in_dat>=:DB and in_dat<:DE "
                                 "and guid_=:guid_ and f_type=:kind"));
    query.bindValue(QStringLiteral(":DB"), IsoDate(QDate(today.year(), 1, 1)));
    query.bindValue(QStringLiteral(":DE"), IsoDate(QDate(today.year() + 1, 1, 1)));
    query.bindValue(QStringLiteral(":guid_"), guid);
    query.bindValue(QStringLiteral(":kind"), kind);
    Run(query);
    // max over no rows is NULL, which reads as 0, so the year's first questionnaire gets number 1.
    return query.next() ? query.value(0).toInt() : 0;
}

FormSaveResult SaveQuestionnaire(const QSqlDatabase& db, FormSaveRequest request, const QDateTime& now)
{
    WriteTransaction transaction(db);
    QVariantMap& columns = request.columns;
    // A caller's form_id column is dropped; the target row comes only from request.formId.
    columns.remove(QStringLiteral("form_id"));
    columns.insert(QStringLiteral("dateoper"), IsoDateTime(now));
    const bool inserting = request.formId == 0;
    // Only new questionnaires that ask for one get a fresh number, taken inside the same
    // transaction.
    if (inserting && request.takeNumber) {
        const int number = NextFormNumber(db, columns.value(QStringLiteral("guid_")).toString(),
                                          columns.value(QStringLiteral("f_type")).toInt(), now.date()) +
                           1;
        columns.insert(QStringLiteral("in_numb"), number);
    }
    FormSaveResult result;
    // Without a fresh number, this is whatever in_numb the caller supplied, or 0 when it is
    // absent.
    result.number = columns.value(QStringLiteral("in_numb")).toInt();
    if (inserting) {
        columns.insert(QStringLiteral("dateins"), IsoDateTime(now));
        result.formId = InsertForm(db, columns);
    } else {
        UpdateForm(db, request.formId, columns);
        result.formId = request.formId;
    }
    // Answers are written after the row so that a new questionnaire already has its id.
    for (auto it = request.answers.cbegin(); it != request.answers.cend(); ++it)
        SaveAnswer(db, result.formId, it.key(), it.value());
    transaction.commit();
    return result;
}

void DeleteQuestionnaire(const QSqlDatabase& db, qlonglong formId)
{
    WriteTransaction transaction(db);
    DeleteQuestionnaireRows(db, formId);
    transaction.commit();
}

void DeleteQuestionnaireRows(const QSqlDatabase& db, qlonglong formId)
{
    // Answers go before their form row. This function opens no transaction of its own;
    // DeleteQuestionnaire wraps it in one.
    for (const QString& sql : {QStringLiteral("delete from form_quest where FORM_ID=?"),
                               QStringLiteral("delete from form where FORM_ID=?")}) {
        QSqlQuery query(db);
        query.prepare(sql);
        query.addBindValue(formId);
        Run(query);
    }
}
