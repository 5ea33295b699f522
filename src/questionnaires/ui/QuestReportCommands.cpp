/*
 * Drives a questionnaire report from its menu command to its opened workbooks.
 * RunQuestReportCommand looks up the report definition by number, then asks in turn for the
 * questions (only when the definition names a question kind), the workplaces and the period. Any
 * cancelled dialog ends the run with nothing built. The collected QuestReportRequest is then built
 * under the progress window by a spreadsheet engine that prompts through message boxes, and the
 * result files are opened. The question last chosen is kept in the settings, one group per report
 * number.
 */
#include "questionnaires/ui/QuestReportCommands.h"

#include "framework/DataSet.h"
#include "framework/Progress.h"
#include "framework/sSettings.h"
#include "framework/ui/TFormDirEh.h"
#include "framework/ui/TFormEditDbDe.h"
#include "questionnaires/QuestReports.h"
#include "questionnaires/ui/TFormDirQuest.h"
#include "reports/TFormReportXls2k.h"
#include "reports/ui/MessageBoxPrompts.h"
#include "reports/ui/OpenResult.h"
#include "shell/ui/TFormMain.h"
#include "workplaces/ui/ReportWorkplaces.h"

#include <QAction>
#include <QLabel>

#include <memory>

namespace {

// The settings group keeping the question last chosen for a report.
QString questionGroup(int number)
{
    // For report 7 the group is TFormDirQuest7, so each report remembers its own question.
    return QStringLiteral("TFormDirQuest") + QString::number(number);
}

// The questions of the report's kind that have answers to count; false on Cancel or when none is
// chosen. The current question is remembered for the report.
bool chooseQuestions(QWidget* owner, const QuestReportDef& def, QuestReportRequest& request)
{
    const QString group = questionGroup(def.number);
    // With nothing stored, the list starts on question 1.
    const int remembered = RegReadString(group, QStringLiteral("QUEST_ID"), QStringLiteral("1")).toInt();
    // Only questions of the report's kind with a nonempty default answer are listed; the condition
    // begins with " and " so that it extends the list's own "where 1=1".
    std::unique_ptr<TFormDirQuest> list(OpenQuestionList(
        owner, QStringLiteral("QUEST_ID"), remembered, QStringLiteral(" and DefAnsw<>'' and F_TYPE=:F_TYPE"),
        {{QStringLiteral("F_TYPE"), def.questionKind}}));
    list->SetMultiSelect(true);
    if (list->exec() != QDialog::Accepted)
        return false;
    // The selected ids come joined by newlines and empty pieces are skipped, so selecting nothing
    // leaves the list empty and the check below returns false.
    const QString chosen = list->GetSelectedValues(QStringLiteral("QUEST_ID"), QStringLiteral("\n"));
    for (const QString& id : chosen.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        request.questions << id.toInt();
    if (request.questions.isEmpty())
        return false;
    // Only the current row's id is stored, not the whole selection.
    RegWriteString(group, QStringLiteral("QUEST_ID"), list->GetStr(QStringLiteral("QUEST_ID")));
    return true;
}

bool choosePeriod(QWidget* owner, QuestReportRequest& request)
{
    TFormEditDbDe dialog(owner);
    dialog.LabelTitle->setText(QStringLiteral("Укажите период регистрации анкет"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    request.begin = dialog.Begin();
    request.end = dialog.End();
    return true;
}

} // namespace

void RunQuestReportCommand(QWidget* owner, int number, const QString& currentWorkplace)
{
    const QuestReportDef* def = QuestReportByNumber(number);
    if (!def)
        return;
    QuestReportRequest request;
    request.number = number;
    // A definition with question kind 0 skips the question dialog.
    if (def->questionKind != 0 && !chooseQuestions(owner, *def, request))
        return;
    if (!ChooseReportWorkplaces(owner, currentWorkplace, request.workplaces, request.client) ||
        !choosePeriod(owner, request))
        return;

    MessageBoxPrompts prompts(owner);
    TFormReportXls2k engine(prompts);
    // The engine and its prompts live on this stack and are captured by reference; the build
    // finishes inside this call, which returns its result files.
    const QStringList results = RunUnderOperationProgress(
        [&](Progress& progress) { return BuildQuestionnaireReport(engine, request, progress); });
    OpenResults(results, owner);
}

void InstallQuestReportCommands(TFormMain& mainWindow)
{
    for (const QuestReportDef& def : QuestReportDefs()) {
        const int number = def.number;
        // The command carries the number of its report.
        if (QAction* action = mainWindow.Action(def.action))
            action->setProperty("report", number);
        // The start workplace is read each time the command fires, not when it is installed.
        mainWindow.SetCommandHandler(def.action, [&mainWindow, number] {
            RunQuestReportCommand(&mainWindow, number, ReportStartWorkplace(mainWindow));
        });
    }
}
