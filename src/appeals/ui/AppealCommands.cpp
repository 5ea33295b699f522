#include "appeals/ui/AppealCommands.h"

#include "appeals/ui/TFormDirCompl.h"
#include "appeals/ui/TFormEditCompl.h"
#include "shell/ui/TFormMain.h"

void InstallAppealCommands(TFormMain& mainWindow)
{
    InstallAppealCard();
    mainWindow.SetCommandHandler(QStringLiteral("ActionDirCompl"),
                                 [&mainWindow] { ShowAppealsRegister(mainWindow); });
}
