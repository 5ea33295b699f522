#include "mee/ui/MeeCommands.h"

#include "mee/ui/TFormDirMee.h"
#include "shell/ui/TFormMain.h"

void InstallMeeCommands(TFormMain& mainWindow)
{
    mainWindow.SetCommandHandler(QStringLiteral("ActionDirMee"),
                                 [&mainWindow] { ShowMeeRegister(mainWindow); });
}
