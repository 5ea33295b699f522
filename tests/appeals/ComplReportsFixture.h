#pragma once

#include "AppealsFixture.h"
#include "appeals/ComplReports.h"
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "reports/ReportPrompts.h"
#include "reports/TFormReportXls2k.h"

#include <QLocale>

// Report prompts answered by the test: every question with Yes, errors recorded.
class RecordingPrompts : public ReportPrompts
{
public:
    Answer AskYesNoCancel(const QString&, const QString& text) override
    {
        asked << text;
        return answer;
    }
    void ShowError(const QString& text) override { errors << text; }
    Answer answer = Yes;
    QStringList asked;
    QStringList errors;
};

// A database with two workplaces, an insurer's (this one, smo 1) and the fund's (smo 0), the
// report templates in the program folder, and the Russian locale of the users.
class ComplReportsFixture : public AppealsFixture
{
protected:
    void SetUp() override
    {
        AppealsFixture::SetUp();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        ProvisionProgramFolder();
        db.exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME, TERRNAME, SMO_ID) "
                               "values (?, 'Филиал фонда', '0.98', 0, 'Фонд', 'Центральный', 0)"),
                {fundGuid});
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    ComplReportRequest request(int number, const QDate& begin, const QDate& end) const
    {
        ComplReportRequest result;
        result.number = number;
        result.filter.Begin = begin;
        result.filter.End = end;
        result.workplaces = {guid, fundGuid};
        result.client = QStringLiteral("Филиал фонда");
        return result;
    }

    // Builds the report into its result file; the outcome.
    ComplReportOutcome run(const ComplReportRequest& request, QString* path = nullptr)
    {
        TFormReportXls2k engine(prompts);
        const ComplReportFiles files = ComplReportFilesFor(engine, request);
        if (path)
            *path = files.result;
        NullProgress progress;
        return RunComplReport(engine, request, files, progress);
    }

    const QString fundGuid = QStringLiteral("{99999999-8888-7777-6666-555555555555}");
    RecordingPrompts prompts;
};
