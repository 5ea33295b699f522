#include "questionnaires/ui/FormCommands.h"

#include "questionnaires/ui/TFormDirForm.h"
#include "shell/ui/TFormMain.h"

void InstallFormCommands(TFormMain& mainWindow)
{
    for (int kind = 1; kind <= 12; ++kind)
        mainWindow.SetCommandHandler(QStringLiteral("ActionDirForm") + QString::number(kind),
                                     [&mainWindow, kind] { OpenFormRegister(mainWindow, kind); });
}
