/*
 * Binds the main window's ActionDirCompl command to opening or showing the appeals register.
 */
#include "appeals/ui/AppealCommands.h"

#include "appeals/ui/TFormDirCompl.h"
#include "shell/ui/TFormMain.h"

void InstallAppealCommands(TFormMain& mainWindow)
{
    mainWindow.SetCommandHandler(QStringLiteral("ActionDirCompl"),
                                 [&mainWindow] { ShowAppealsRegister(mainWindow); });
}
