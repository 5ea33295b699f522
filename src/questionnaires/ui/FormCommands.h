#pragma once

class TFormMain;

// Gives the main window its questionnaire commands: ActionDirForm1 .. ActionDirForm12 open the
// register of the kind of their number (once; a second call shows the open one);
// ActionDirQuest shows the questions directory modally.
void InstallFormCommands(TFormMain& mainWindow);
