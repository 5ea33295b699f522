#pragma once

class QWidget;
class TFormMain;

// The settings window of this workplace, modal: filled from the local row of sets and the settings
// in memory; true after "Сохранить (F9)" saved it.
bool ShowWorkplaceSettings(QWidget* parent);

// Gives the main window its workplace commands: the settings window at the first start, the
// command "Параметры" (ActionOptions), after whose OK the workplace is identified again, and the
// command "Рабочие места" (ActionDirSets), the list of workplaces.
void InstallWorkplaceCommands(TFormMain& mainWindow);
