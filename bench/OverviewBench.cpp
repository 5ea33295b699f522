/*
 * Times the overview window over one year and all workplaces. First it times each chart's
 * statement alone through ComplOverviewChart, then the whole window built from ComplOverview and
 * painted. Both steps share one request, and one set of conditions built before any timing, so
 * building the conditions is in no figure. TimeReport prints the wall time and the processor time
 * for each name.
 */
#include "OverviewBench.h"

#include "BenchPrint.h"
#include "ReportTiming.h"

#include "appeals/ComplOverview.h"
#include "appeals/ui/TFormOverview.h"

#include <QApplication>
#include <QChartView>

namespace {

// Gives the printed name of each kind; MeeRefundsByMonth, and any value outside the listed cases,
// gets the last name.
const char* chartName(OverviewChartKind kind)
{
    switch (kind) {
    case OverviewChartKind::AppealsByMonth:
        return "overview.appeals_by_month";
    case OverviewChartKind::ComplaintsByReason:
        return "overview.complaints_by_reason";
    case OverviewChartKind::TopFacilities:
        return "overview.top_facilities";
    case OverviewChartKind::AnswersByMonth:
        return "overview.answers_by_month";
    case OverviewChartKind::MeeRefundsByMonth:
        break;
    }
    return "overview.mee_refunds_by_month";
}

} // namespace

void RunOverviewBenchmarks(const QSqlDatabase& db, int year)
{
    ComplReportRequest request;
    request.filter.Begin = QDate(year, 1, 1);
    request.filter.End = QDate(year + 1, 1, 1);
    request.workplaces = AllWorkplaces();
    const ComplReportConditions conditions = BuildComplReportConditions(request);
    for (OverviewChartKind kind : OverviewChartKinds())
        TimeReport(chartName(kind), [&] { ComplOverviewChart(db, kind, request, conditions); });
    TimeReport("overview.open", [&] {
        TFormOverview window(request, ComplOverview(db, request), {});
        window.resize(1600, 900);
        window.show();
        QCoreApplication::processEvents();
        // Each chart view is grabbed so that the figure includes drawing every chart.
        for (QChartView* view : window.ChartViews())
            view->grab();
    });
}
