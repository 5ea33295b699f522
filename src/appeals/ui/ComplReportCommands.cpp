/*
 * Wires the appeal report commands and the overview command to the main window. Each run fills a
 * ComplReportRequest through modal dialogs in a fixed order: workplaces, then period, then reasons
 * when the report needs them. The first cancel stops the run silently. The report path then asks
 * about overwriting and builds the report under a progress window. The overview path opens a chart
 * window whose clicks drive the register.
 */
#include "appeals/ui/ComplReportCommands.h"

#include "appeals/ComplOverview.h"
#include "appeals/ComplReports.h"
#include "appeals/ui/TFormDirCompl.h"
#include "appeals/ui/TFormEditComplReas.h"
#include "appeals/ui/TFormOverview.h"
#include "framework/Progress.h"
#include "framework/ui/TFormEditDbDeTerrLpu.h"
#include "reports/TFormReportXls2k.h"
#include "reports/ui/MessageBoxPrompts.h"
#include "reports/ui/OpenResult.h"
#include "shell/TDM.h"
#include "shell/ui/TFormMain.h"
#include "workplaces/ui/ReportWorkplaces.h"

#include <QAction>
#include <QLabel>

namespace {

bool choosePeriod(QWidget* owner, ComplReportRequest& request)
{
    TFormEditDbDeTerrLpu dialog(owner);
    dialog.LabelTitle->setText(QStringLiteral("Укажите период регистрации обращений"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    request.filter = dialog.Values();
    return true;
}

bool chooseReasons(QWidget* owner, ComplReportRequest& request)
{
    TFormEditComplReas dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Укажите причины обращений"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The letters and the company are read through the dialog class's static accessors after the
    // dialog has closed.
    request.reasons = TFormEditComplReas::Letters();
    request.reasonsCompany = TFormEditComplReas::Company();
    return true;
}

} // namespace

void RunComplReportCommand(QWidget* owner, int number, const QString& currentWorkplace)
{
    ComplReportRequest request;
    request.number = number;
    if (!ChooseReportWorkplaces(owner, currentWorkplace, request.workplaces, request.client) ||
        !choosePeriod(owner, request))
        return;
    if (ComplReportNeedsReasons(number) && !chooseReasons(owner, request))
        return;

    MessageBoxPrompts prompts(owner);
    TFormReportXls2k engine(prompts);
    const ComplReportFiles files = ComplReportFilesFor(engine, request);
    bool goOn = true;
    QString opened = files.result;
    // ConfirmOverwrite may clear goOn and change `opened`. Declining opens that file instead of
    // building the report.
    engine.ConfirmOverwrite(files.result, goOn, opened, 0);
    if (!goOn) {
        OpenResult(opened, {}, owner);
        return;
    }
    const ComplReportOutcome outcome = RunUnderOperationProgress(
        [&](Progress& progress) { return RunComplReport(DM->Local(), engine, request, files, progress); });
    // Only a saved report is opened; other outcomes leave nothing to show.
    if (outcome == ComplReportOutcome::Saved)
        OpenResult(files.result, {}, owner);
}

void RunOverviewCommand(TFormMain& mainWindow, const QString& currentWorkplace)
{
    ComplReportRequest request;
    if (!ChooseReportWorkplaces(&mainWindow, currentWorkplace, request.workplaces, request.client) ||
        !choosePeriod(&mainWindow, request))
        return;
    // The click callback captures the main window by reference and goes through
    // ShowAppealsRegister on each click.
    auto* window = new TFormOverview(request, ComplOverview(DM->Local(), request),
                                     [&mainWindow](const SqlCondition& appeals, const TerrLpuFilter& filter) {
                                         ShowAppealsRegister(mainWindow)->ShowAppeals(appeals, filter);
                                     });
    mainWindow.AddChild(window);
}

void InstallComplReportCommands(TFormMain& mainWindow)
{
    mainWindow.SetCommandHandler(QStringLiteral("ActionOverview"), [&mainWindow] {
        RunOverviewCommand(mainWindow, ReportStartWorkplace(mainWindow));
    });
    for (const ComplReportDef& def : ComplReportDefs()) {
        // Copied so each handler keeps its own report number rather than the loop variable.
        const int number = def.number;
        // The command carries the number of its report.
        if (QAction* action = mainWindow.Action(def.action))
            action->setProperty("report", number);
        mainWindow.SetCommandHandler(def.action, [&mainWindow, number] {
            RunComplReportCommand(&mainWindow, number, ReportStartWorkplace(mainWindow));
        });
    }
}
