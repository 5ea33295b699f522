#pragma once

class TFormMain;

// Gives the main window its appeals commands: "Реестр обращений" (ActionDirCompl) opens the
// appeals register once and shows it again on a second call; the register's "Добавить" and
// "Открыть" open the appeal card.
void InstallAppealCommands(TFormMain& mainWindow);
