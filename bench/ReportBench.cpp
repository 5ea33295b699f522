#include "ReportBench.h"

#include "BenchPrint.h"
#include "ReportTiming.h"

#include "appeals/ComplReports.h"
#include "framework/Connections.h"
#include "framework/DataSet.h"
#include "framework/Progress.h"
#include "reports/TFormReportXls2k.h"

#include <cstdio>

namespace {

// One report from its queries to the saved file: "<name>_ms" the time it took and "<name>_cpu_ms"
// the processor time it used (what the time would be on an otherwise idle machine).
void timeReport(const QSqlDatabase& db, const char* name, int number, const QDate& begin, const QDate& end)
{
    ComplReportRequest request;
    request.number = number;
    request.filter.Begin = begin;
    request.filter.End = end;
    request.workplaces = AllWorkplaces();
    SilentPrompts prompts;
    TFormReportXls2k engine(prompts);
    const ComplReportFiles files = ComplReportFilesFor(engine, request);
    NullProgress progress;
    TimeReport(name, [&] {
        if (RunComplReport(db, engine, request, files, progress) != ComplReportOutcome::Saved)
            std::fprintf(stderr, "report %d was not saved\n", number);
    });
}

// The end of a period from `begin` holding about `appeals` appeals by registration date.
QDate periodEnd(const QDate& begin, int appeals)
{
    DataSet query(LocalConnectionName);
    query.setSql(
        QStringLiteral("select in_dat from compl where in_dat>=:DB order by in_dat limit 1 offset :N"));
    query.setParam(QStringLiteral("DB"), begin);
    query.setParam(QStringLiteral("N"), appeals);
    query.open();
    return query.isEmpty() ? begin.addMonths(1)
                           : QDate::fromString(query.value(0, 0).toString().left(10), Qt::ISODate);
}

} // namespace

void RunReportBenchmarks(const QSqlDatabase& db, int year)
{
    const QDate begin(year, 1, 1);
    const QDate end(year + 1, 1, 1);
    timeReport(db, "report.pg1_1", 2, begin, end);
    timeReport(db, "report.pg1_2", 3, begin, end);
    timeReport(db, "report.pg2_3", 6, begin, end);
    const QDate listBegin(year, 3, 1);
    timeReport(db, "report.rep1", 1, listBegin, periodEnd(listBegin, 100000));
    print("report.peak_rss_mb", peakRssMb(), "MB");
}
