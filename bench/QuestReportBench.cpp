/*
 * Times two questionnaire reports over one year and all workplaces, each from its query to the
 * saved workbook. The question directory is loaded before any timing when quest is empty. The
 * number of questionnaires in the year is printed first. Each report runs through
 * BuildQuestionnaireReport with a TFormReportXls2k engine whose prompts answer Yes. Failures only
 * print to stderr, so both figures of a report appear even when it fails.
 */
#include "QuestReportBench.h"

#include "BenchPrint.h"
#include "ReportTiming.h"

#include "directories/DirectoryLoads.h"
#include "framework/Connections.h"
#include "framework/DataSet.h"
#include "framework/Progress.h"
#include "questionnaires/QuestReports.h"
#include "reports/TFormReportXls2k.h"

#include <cstdio>

namespace {

// One report from its query to the saved workbook: "<name>_ms" the time it took and "<name>_cpu_ms"
// the processor time it used.
void timeReport(const char* name, int number, const QList<int>& questions, int year)
{
    QuestReportRequest request;
    request.number = number;
    request.begin = QDate(year, 1, 1);
    request.end = QDate(year + 1, 1, 1);
    request.workplaces = AllWorkplaces();
    request.questions = questions;
    SilentPrompts prompts;
    TFormReportXls2k engine(prompts);
    NullProgress progress;
    // Failures are caught inside the timed function, so TimeReport still prints both figures after
    // a failed report.
    TimeReport(name, [&] {
        try {
            // An empty result is taken to mean the workbook was not saved.
            if (BuildQuestionnaireReport(QSqlDatabase::database(LocalConnectionName), engine, request,
                                         progress)
                    .isEmpty())
                std::fprintf(stderr, "report %d was not saved\n", number);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "report %d: %s\n", number, e.what());
        }
    });
}

} // namespace

void RunQuestReportBenchmarks(int year)
{
    // A generated database has questionnaires but no question directory: the program's own.
    DataSet count(LocalConnectionName);
    count.setSql(QStringLiteral("select count(*) from quest"));
    count.open();
    // The directory is loaded only when quest is empty, so an existing directory is not loaded
    // twice.
    if (count.value(0, 0).toInt() == 0)
        LoadQuestions(QSqlDatabase::database(LocalConnectionName));
    DataSet forms(LocalConnectionName);
    // The year is counted as a half-open range through :DB and :DE, matching the reports' begin
    // and end.
    forms.setSql(QStringLiteral("select count(*) from form where in_dat>=:DB and in_dat<:DE"));
    forms.setParam(QStringLiteral("DB"), QDate(year, 1, 1));
    forms.setParam(QStringLiteral("DE"), QDate(year + 1, 1, 1));
    forms.open();
    print("report.forms", forms.value(0, 0).toDouble(), "questionnaires");
    // Report 56 runs restricted to one question, and report 54 runs with an empty question list.
    timeReport("report.form_question", 56, {8028}, year);
    timeReport("report.sat54", 54, {}, year);
    print("report.forms_peak_rss_mb", peakRssMb(), "MB");
}
