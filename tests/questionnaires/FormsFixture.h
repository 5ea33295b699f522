/*
 * Shared test base for the questionnaire tests. Before each test it pins the clock, adds the local
 * workplace and fills the question directory. Its helpers read back a saved answer, count table
 * rows, and run a register query with a condition to list the questionnaire numbers it returns.
 * Tests use db and guid directly when saving questionnaires so that they belong to this workplace.
 */
#pragma once

#include "framework/sDate.h"
#include "questionnaires/FormSql.h"
#include "support/TestEnv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>
#include <gtest/gtest.h>

// A database with the local workplace and a small question directory: a few questions of kinds 3
// and 10, one of them withdrawn, one with a default answer, one free text.
class FormsFixture : public ::testing::Test
{
protected:
    // The clock is pinned first, so anything later that reads the current time in the test sees 15
    // March 2025 10:00.
    void SetUp() override
    {
        SetClockOverride(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
        // The workplace guid is kept for the guid_ column of saved questionnaires and for
        // workplace searches.
        guid = db.addWorkplace();
        // Question 2011 is kind 3 and the rest are kind 10. Answer lists are '|'-separated, and
        // "[text]" and "[number]" mark free answers. 8001 has a default answer and 8004 is
        // withdrawn with DELETED 1.
        addQuestion(2011, 3, 1, QStringLiteral("Время ожидания"), {},
                    QStringLiteral("1. Да, ожидал``|2. Нет|3. Затрудняюсь ответить"));
        addQuestion(8001, 10, 1, QStringLiteral("Удовлетворены ли вы?"), QStringLiteral("в целом"),
                    QStringLiteral("1. Да|2. Нет|99. Затрудняюсь ответить"), QStringLiteral("1. Да"));
        addQuestion(8002, 10, 2, QStringLiteral("Удовлетворены ли вы?"), QStringLiteral("врачом"),
                    QStringLiteral("1. Да|2. Нет, специалист`|99. Затрудняюсь ответить"));
        addQuestion(8003, 10, 3, QStringLiteral("Комментарий"), {}, QStringLiteral("[text]"));
        addQuestion(8004, 10, 4, QStringLiteral("Снятый вопрос"), {}, QStringLiteral("1. Да|2. Нет"), {}, 1);
        addQuestion(8005, 10, 5, QStringLiteral("Сумма"), {}, QStringLiteral("[number]"));
    }

    // Inserts one row into quest with positional parameters. DELETED stays null unless a value is
    // passed, and only 8004 passes one.
    void addQuestion(int id, int kind, int numb, const QString& name, const QString& subName,
                     const QString& answers, const QString& defaultAnswer = {}, const QVariant& deleted = {})
    {
        db.exec(QStringLiteral(
                    "insert into quest (QUEST_ID, F_TYPE, NUMB, NAME, SUBNAME, ALLANSW, DEFANSW, DELETED) "
                    "values (?,?,?,?,?,?,?,?)"),
                {id, kind, numb, name, subName, answers, defaultAnswer, deleted});
    }

    // Reads the stored ANSW of one question of one form. With no such row the scalar converts to
    // an empty string.
    QString answerOf(qlonglong formId, int questId)
    {
        return db
            .scalar(QStringLiteral("select ANSW from form_quest where FORM_ID=? and QUEST_ID=?"),
                    {formId, questId})
            .toString();
    }

    // The numbers of the questionnaires of the kind's register under the condition, in order; the
    // values bound as the register binds them.
    QList<int> registerNumbers(int kind, const QString& where, const QVariantMap& params)
    {
        // Condition fragments begin with " and", so they go straight after the select and before
        // the order clause.
        QSqlQuery query(db.db());
        EXPECT_TRUE(query.prepare(FormRegisterSelect(kind) + where + FormRegisterOrder))
            << query.lastError().text().toStdString();
        // Parameters are named, so binding in map order is fine. Each key gets the ':' prefix that
        // the fragments use.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.bindValue(QLatin1Char(':') + it.key(), SqlValue(it.value()));
        // These are EXPECT and not ASSERT checks, so a failed prepare or exec is reported and the
        // helper returns an empty list.
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        QList<int> result;
        // Numbers come out in the order FormRegisterOrder gives, which is what tests compare with
        // their expected lists.
        while (query.next())
            result << query.value(QStringLiteral("in_numb")).toInt();
        return result;
    }

    // The table name is appended to the SQL as is, so callers pass a literal name.
    int count(const QString& table)
    {
        return db.scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }

    TestDatabase db;
    QString guid;
};
