#pragma once

class TFormMain;

// Gives the main window its appeals commands: "Реестр обращений" (ActionDirCompl) opens the
// appeals register once and shows it again on a second call.
void InstallAppealCommands(TFormMain& mainWindow);
