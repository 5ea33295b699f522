#pragma once

#include <QString>

class QWidget;
class TFormMain;

// Gives the main window the questionnaire report commands (ActionRepForm1 ... ActionRepForm59).
// Each asks for the questions (the per-question reports; the question chosen last is offered
// again), the workplaces (the list in select mode) and the period; then builds the workbooks with
// the progress window and opens them.
void InstallQuestReportCommands(TFormMain& mainWindow);

// Runs the report of the number: the dialogs, the progress, the results opened. `currentWorkplace`
// is the workplace the list starts on. Database errors and a period without questionnaires are
// raised as Error (the main window shows them).
void RunQuestReportCommand(QWidget* owner, int number, const QString& currentWorkplace);
