#pragma once

class QWidget;
class TFormMain;

// The settings window of this workplace, modal: filled from the local row of sets and the settings
// in memory; true after "Сохранить (F9)" saved it.
bool ShowWorkplaceSettings(QWidget* parent);

// A new connection file takes effect at once: the windows over the database in use close and the
// database the connection file names is opened in its place. False when a window refused to close;
// the program then goes on with the database in use.
bool SwitchLocalDatabase(TFormMain& mainWindow);

// Gives the main window its workplace commands: the settings window at the first start, the
// command "Параметры" (ActionOptions), after whose OK the workplace is identified again, and the
// command "Рабочие места" (ActionDirSets), the list of workplaces.
void InstallWorkplaceCommands(TFormMain& mainWindow);
