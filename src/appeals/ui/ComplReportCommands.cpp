#include "appeals/ui/ComplReportCommands.h"

#include "appeals/ComplOverview.h"
#include "appeals/ComplReports.h"
#include "appeals/ui/TFormDirCompl.h"
#include "appeals/ui/TFormEditComplReas.h"
#include "appeals/ui/TFormOverview.h"
#include "framework/Progress.h"
#include "framework/ui/TFormEditDbDeTerrLpu.h"
#include "reports/ReportClient.h"
#include "reports/TFormReportXls2k.h"
#include "reports/ui/MessageBoxPrompts.h"
#include "reports/ui/OpenResult.h"
#include "shell/TDM.h"
#include "shell/Workplace.h"
#include "shell/ui/TFormMain.h"
#include "workplaces/ui/TFormDirSets.h"

#include <QLabel>

#include <memory>

namespace {

// The workplaces: the marked ones (the current one when none is marked); false on Cancel.
bool chooseWorkplaces(QWidget* owner, const QString& current, ComplReportRequest& request)
{
    std::unique_ptr<TFormDirSets> list(SelectWorkplace(owner, current));
    if (list->exec() != QDialog::Accepted)
        return false;
    const QString keys = list->GetSelectedValues(QStringLiteral("GUID_"), QStringLiteral("\n"));
    request.workplaces = keys.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (request.workplaces.isEmpty())
        return false;
    request.client = ReportClientText(DM->Local(), request.workplaces);
    return true;
}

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
    request.reasons = TFormEditComplReas::Letters();
    request.reasonsCompany = TFormEditComplReas::Company();
    return true;
}

// The workplace the list starts on: the appeals register's current row's, else this workplace.
QString startWorkplace(TFormMain& mainWindow)
{
    for (QWidget* child : mainWindow.ChildWindows()) {
        if (auto* appeals = dynamic_cast<TFormDirCompl*>(child)) {
            const QString key = appeals->GetStr(QStringLiteral("GUID_"));
            if (!key.isEmpty())
                return key;
        }
    }
    return WorkplaceField(QStringLiteral("GUID_"));
}

} // namespace

void RunComplReportCommand(QWidget* owner, int number, const QString& currentWorkplace)
{
    ComplReportRequest request;
    request.number = number;
    if (!chooseWorkplaces(owner, currentWorkplace, request) || !choosePeriod(owner, request))
        return;
    if (ComplReportNeedsReasons(number) && !chooseReasons(owner, request))
        return;

    MessageBoxPrompts prompts(owner);
    TFormReportXls2k engine(prompts);
    const ComplReportFiles files = ComplReportFilesFor(engine, request);
    bool goOn = true;
    QString opened = files.result;
    engine.ConfirmOverwrite(files.result, goOn, opened, 0);
    if (!goOn) {
        OpenResult(opened, {}, owner);
        return;
    }
    SetStopFlag(false);
    Progress& progress = OperationProgress();
    ComplReportOutcome outcome = ComplReportOutcome::Stopped;
    {
        ProgressGuard finish(progress);
        outcome = RunComplReport(engine, request, files, progress);
    }
    if (outcome == ComplReportOutcome::Saved)
        OpenResult(files.result, {}, owner);
}

void RunOverviewCommand(TFormMain& mainWindow, const QString& currentWorkplace)
{
    ComplReportRequest request;
    if (!chooseWorkplaces(&mainWindow, currentWorkplace, request) || !choosePeriod(&mainWindow, request))
        return;
    auto* window = new TFormOverview(request, ComplOverview(request),
                                     [&mainWindow](const SqlCondition& appeals, const TerrLpuFilter& filter) {
                                         ShowAppealsRegister(mainWindow)->ShowAppeals(appeals, filter);
                                     });
    mainWindow.AddChild(window);
}

void InstallComplReportCommands(TFormMain& mainWindow)
{
    mainWindow.SetCommandHandler(QStringLiteral("ActionOverview"), [&mainWindow] {
        RunOverviewCommand(mainWindow, startWorkplace(mainWindow));
    });
    for (const ComplReportDef& def : ComplReportDefs()) {
        const int number = def.number;
        mainWindow.SetCommandHandler(def.action, [&mainWindow, number] {
            RunComplReportCommand(&mainWindow, number, startWorkplace(mainWindow));
        });
    }
}
