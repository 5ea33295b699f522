#pragma once

#include <QString>
#include <functional>

class QWidget;
class TFormMain;

// Runs a load or unload of directories under the operation progress, which closes whatever happens,
// and shows the message it returns: as a warning when `warn` is set by then, else as information.
void RunDirectoryLoad(QWidget* owner, const std::function<QString()>& load, const bool* warn = nullptr);

// Gives the main window the directory loads: "Обновление справочников ЛПУ, МКБ"
// (ActionLPUMKBimport), "Обновление справочника вопросов анкет" (ActionQuestDirImport) and
// "Обновление справочника муниципальных районов" (ActionMAreasImport).
void InstallDirectoryCommands(TFormMain& mainWindow);
