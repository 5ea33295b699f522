/*
 * Shared fixture for the questionnaire report tests. It seeds a database with two workplaces, adds
 * questions and filled questionnaires, and builds a report through TFormReportXls2k with prompts
 * whose questions and errors a test can inspect. SetUp pins the clock and the default locale
 * before any data is added, and TearDown restores the C locale. request() fills a
 * QuestReportRequest that covers both workplaces over a default period, and build() runs
 * BuildQuestionnaireReport with it, returning its string list.
 */
#pragma once

#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "reports/QuestReports.h"
#include "reports/ReportPrompts.h"
#include "reports/TFormReportXls2k.h"
#include "support/TestEnv.h"

#include <QLocale>
#include <QMap>
#include <gtest/gtest.h>

// Report prompts answered by the test: errors recorded, questions answered Yes.
class QuestPrompts : public ReportPrompts
{
public:
    // Records each question's text and always answers Yes, so a build never stops at an overwrite
    // question.
    Answer AskYesNoCancel(const QString&, const QString& text) override
    {
        asked << text;
        return Yes;
    }
    void ShowError(const QString& text) override { errors << text; }
    QStringList asked;
    QStringList errors;
};

// A database with an insurer's workplace (this one, smo 1) and the fund's (smo 0), the report
// templates in the program folder, the Russian locale of the users, and ways to add questions and
// questionnaires.
class QuestReportsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed clock keeps any date the report takes from the current time the same on every
        // run.
        SetClockOverride(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        guid = db.addWorkplace();
        // The fund's settings row uses SMO 0 under fundGuid, the second workplace that request()
        // includes.
        db.exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME, TERRNAME, SMO_ID) "
                               "values (?, 'Филиал фонда', '0.98', 0, 'Фонд', 'Центральный', 0)"),
                {fundGuid});
        ProvisionProgramFolder();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    void addQuestion(int id, int kind, int numb, const QString& name, const QString& subName,
                     const QString& answers)
    {
        // DEFANSW is the first |-separated answer; for example, answers 'да|нет' give a default of
        // 'да'.
        db.exec(QStringLiteral("insert into quest (QUEST_ID, F_TYPE, NUMB, NAME, SUBNAME, ALLANSW, DEFANSW) "
                               "values (?,?,?,?,?,?,?)"),
                {id, kind, numb, name, subName, answers, answers.section(QLatin1Char('|'), 0, 0)});
    }

    // A questionnaire of the kind at the facility with its answers; its key.
    qlonglong addForm(int kind, int subtype, const QString& terr, const QString& lpu,
                      const QMap<int, QString>& answers, const QString& inDat = QStringLiteral("2024-03-10"),
                      const QString& workplace = {})
    {
        db.exec(QStringLiteral(
                    "insert into form (guid_, f_type, f_subtype, in_dat, Terr, Lpu) values (?,?,?,?,?,?)"),
                {workplace.isEmpty() ? guid : workplace, kind, subtype, inDat, terr, lpu});
        // The new questionnaire's key is read back as the largest form_id, which relies on rows
        // being inserted one at a time.
        const qlonglong id = db.scalar(QStringLiteral("select max(form_id) from form")).toLongLong();
        for (auto it = answers.cbegin(); it != answers.cend(); ++it)
            db.exec(QStringLiteral("insert into form_quest (FORM_ID, QUEST_ID, ANSW) values (?,?,?)"),
                    {id, it.key(), it.value()});
        return id;
    }

    QuestReportRequest request(int number, const QList<int>& questions = {},
                               const QDate& begin = QDate(2024, 3, 1),
                               const QDate& end = QDate(2024, 4, 1)) const
    {
        QuestReportRequest result;
        result.number = number;
        result.begin = begin;
        result.end = end;
        // Both workplaces are always included, so reports see the insurer's and the fund's
        // questionnaires.
        result.workplaces = {guid, fundGuid};
        result.client = QStringLiteral("Филиал фонда");
        result.questions = questions;
        return result;
    }

    QStringList build(const QuestReportRequest& request)
    {
        TFormReportXls2k engine(prompts);
        NullProgress progress;
        return BuildQuestionnaireReport(engine, request, progress);
    }

    TestDatabase db;
    QString guid;
    const QString fundGuid = QStringLiteral("{99999999-8888-7777-6666-555555555555}");
    QuestPrompts prompts;
};
