#pragma once

#include <QString>

class QWidget;
class TFormMain;

// Gives the main window the twelve appeal report commands (ActionRep1 ... ActionRep3). Each asks
// for the workplaces (the list in select mode), the period with its filters and, for the reports by
// reason, the reasons; then builds the report with the progress window and opens the result.
void InstallComplReportCommands(TFormMain& mainWindow);

// "Обзор за период": asks for the workplaces and the period as the reports do, then opens the
// charts' window; a bar or a slice clicked opens the appeals register on the appeals it counts.
void RunOverviewCommand(TFormMain& mainWindow, const QString& currentWorkplace);

// Runs the report of the number: the dialogs, the overwrite question, the progress, the result
// opened. `currentWorkplace` is the workplace the list starts on. Database errors and the check of
// the old ПГ 1.1 are raised as Error (the main window shows them).
void RunComplReportCommand(QWidget* owner, int number, const QString& currentWorkplace);
