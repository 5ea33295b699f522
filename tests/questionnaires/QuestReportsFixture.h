/*
 * Extends the report fixture with helpers for questionnaire reports. They insert questions,
 * questionnaires and their answers into db. They also build a QuestReportRequest over the
 * fixture's two workplaces and run BuildQuestionnaireReport with a fresh TFormReportXls2k engine
 * and a progress that shows nothing. Tests add rows first, then call build(request(...)) and read
 * back the returned workbook paths.
 */
#pragma once

#include "framework/Progress.h"
#include "questionnaires/QuestReports.h"
#include "reports/TFormReportXls2k.h"
#include "support/ReportFixture.h"

#include <QMap>

// The report fixture with ways to add questions and questionnaires.
class QuestReportsFixture : public ReportFixture<>
{
protected:
    // The default answer is the first item of the |-separated list, so "1. Да|2. Нет" gives "1.
    // Да".
    void addQuestion(int id, int kind, int numb, const QString& name, const QString& subName,
                     const QString& answers)
    {
        db.exec(QStringLiteral("insert into quest (QUEST_ID, F_TYPE, NUMB, NAME, SUBNAME, ALLANSW, DEFANSW) "
                               "values (?,?,?,?,?,?,?)"),
                {id, kind, numb, name, subName, answers, answers.section(QLatin1Char('|'), 0, 0)});
    }

    // A questionnaire of the kind at the facility with its answers; its key.
    qlonglong addForm(int kind, int subtype, const QString& terr, const QString& lpu,
                      const QMap<int, QString>& answers, const QString& inDat = QStringLiteral("2024-03-10"),
                      const QString& workplace = {})
    {
        // An empty workplace falls back to the fixture's own guid.
        db.exec(QStringLiteral(
                    "insert into form (guid_, f_type, f_subtype, in_dat, Terr, Lpu) values (?,?,?,?,?,?)"),
                {workplace.isEmpty() ? guid : workplace, kind, subtype, inDat, terr, lpu});
        // The key is read back as the largest form_id. That is the row just inserted only while
        // keys grow, and each answer row below points to it.
        const qlonglong id = db.scalar(QStringLiteral("select max(form_id) from form")).toLongLong();
        // QMap yields the answers in order of question id.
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
        // Both workplaces are covered, so questionnaires of either one count. client is the text
        // the report headers show in A2.
        result.workplaces = {guid, fundGuid};
        result.client = QStringLiteral("Филиал фонда");
        result.questions = questions;
        return result;
    }

    QStringList build(const QuestReportRequest& request)
    {
        // Each build gets a new engine with the fixture's prompts and returns the paths of the
        // workbooks written.
        TFormReportXls2k engine(prompts);
        NullProgress progress;
        return BuildQuestionnaireReport(db.db(), engine, request, progress);
    }
};
