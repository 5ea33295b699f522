/*
 * Registers one command per form kind from 1 to LastFormKind, each opening or showing that kind's
 * register. It also adds ActionDirQuest, which shows the questions list modally and deletes it
 * when the dialog closes.
 */
#include "questionnaires/ui/FormCommands.h"

#include "questionnaires/FormKinds.h"
#include "questionnaires/ui/TFormDirForm.h"
#include "questionnaires/ui/TFormDirQuest.h"
#include "shell/ui/TFormMain.h"

#include <memory>

void InstallFormCommands(TFormMain& mainWindow)
{
    for (int kind = 1; kind <= LastFormKind; ++kind)
        mainWindow.SetCommandHandler(QStringLiteral("ActionDirForm") + QString::number(kind),
                                     [&mainWindow, kind] { OpenFormRegister(mainWindow, kind); });
    mainWindow.SetCommandHandler(QStringLiteral("ActionDirQuest"), [&mainWindow] {
        std::unique_ptr<TFormDirQuest> list(OpenQuestionList(&mainWindow));
        list->exec();
    });
}
