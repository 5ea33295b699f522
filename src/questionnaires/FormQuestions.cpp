/*
 * Reads a kind's question directory and one saved questionnaire through prepared statements. Every
 * failed statement becomes an Error carrying the driver's message.
 */
#include "questionnaires/FormQuestions.h"

#include "framework/Error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Turns a failed exec into an Error, so a database fault never reads as an empty result.
void Run(QSqlQuery& query)
{
    if (!query.exec())
        throw Error(query.lastError().text());
}

} // namespace

QList<QuestRow> LoadKindQuestions(const QSqlDatabase& db, int kind, bool withWithdrawn)
{
    QSqlQuery query(db);
    // Sorting by QUEST_ID after NUMB keeps questions that share a NUMB in a fixed order.
    query.prepare(
        QStringLiteral("select QUEST_ID, NUMB, NAME, SUBNAME, ALLANSW, DEFANSW, coalesce(DELETED, 0) "
                       "from quest where F_TYPE=:kind order by NUMB, QUEST_ID"));
    query.bindValue(QStringLiteral(":kind"), kind);
    Run(query);
    QList<QuestRow> rows;
    while (query.next()) {
        QuestRow row{query.value(0).toInt(),     query.value(1).toInt(),    query.value(2).toString(),
                     query.value(3).toString(),  query.value(4).toString(), query.value(5).toString(),
                     query.value(6).toInt() == 1};
        // Withdrawn rows are read and dropped here rather than in SQL, so both callers share one
        // statement.
        if (withWithdrawn || !row.withdrawn)
            rows << row;
    }
    return rows;
}

StoredForm LoadStoredForm(const QSqlDatabase& db, qlonglong formId)
{
    StoredForm form;
    QSqlQuery row(db);
    row.prepare(QStringLiteral("select * from form where form_id=:id"));
    row.bindValue(QStringLiteral(":id"), formId);
    Run(row);
    if (!row.next())
        throw Error(QStringLiteral("Анкета не найдена: она удалена другим пользователем"));
    const QSqlRecord record = row.record();
    for (int i = 0; i < record.count(); ++i)
        form.columns.insert(record.fieldName(i).toLower(), row.value(i));
    QSqlQuery answers(db);
    answers.prepare(QStringLiteral("select QUEST_ID, ANSW from form_quest where FORM_ID=:id"));
    answers.bindValue(QStringLiteral(":id"), formId);
    Run(answers);
    while (answers.next())
        form.answers.insert(answers.value(0).toInt(), answers.value(1).toString());
    return form;
}
