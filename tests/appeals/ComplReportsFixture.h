/*
 * Gives the report tests a request covering both test workplaces under the fund workplace's client
 * name, and a way to build a report into its result file. The path is handed out whether or not
 * the report saves, so tests can check that nothing was written there.
 */
#pragma once

#include "AppealsFixture.h"
#include "appeals/ComplReports.h"
#include "framework/Progress.h"
#include "reports/TFormReportXls2k.h"
#include "support/ReportFixture.h"

// The report fixture with a way to add appeals.
class ComplReportsFixture : public ReportFixture<AppealsFixture>
{
protected:
    ComplReportRequest request(int number, const QDate& begin, const QDate& end) const
    {
        ComplReportRequest result;
        result.number = number;
        result.filter.Begin = begin;
        result.filter.End = end;
        // Both workplaces are chosen, so the reports sum this workplace and the fund's unless a
        // test narrows the list.
        result.workplaces = {guid, fundGuid};
        result.client = QStringLiteral("Филиал фонда");
        return result;
    }

    // Builds the report into its result file; the outcome.
    ComplReportOutcome run(const ComplReportRequest& request, QString* path = nullptr)
    {
        TFormReportXls2k engine(prompts);
        const ComplReportFiles files = ComplReportFilesFor(engine, request);
        // The path is set before running, so a caller still holds it when RunComplReport throws or
        // stops.
        if (path)
            *path = files.result;
        NullProgress progress;
        return RunComplReport(this->db.db(), engine, request, files, progress);
    }
};
