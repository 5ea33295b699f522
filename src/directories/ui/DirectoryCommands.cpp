/*
 * Runs the directory loads from main-window commands. Each installed command loads into the local
 * database inside RunDirectoryLoad, which keeps the operation progress open only while the load
 * runs and then shows the message the load returned.
 */
#include "directories/ui/DirectoryCommands.h"

#include "directories/DirectoryLoads.h"
#include "framework/Progress.h"
#include "framework/ui/sMsg.h"
#include "shell/TDM.h"
#include "shell/ui/TFormMain.h"

void RunDirectoryLoad(QWidget* owner, const std::function<QString()>& load, const bool* warn)
{
    QString message;
    {
        // The guard has its own block so the progress closes before the message box opens, and
        // also when the load throws.
        ProgressGuard finish(OperationProgress());
        message = load();
    }
    // `warn` is read only after the load, so the load itself can set it.
    if (warn && *warn)
        WarningBox(message, QMessageBox::Ok, owner);
    else
        InfoBox(message, QMessageBox::Ok, owner);
}

void InstallDirectoryCommands(TFormMain& mainWindow)
{
    const auto install = [&mainWindow](const char* command, QString (*load)(const QSqlDatabase&)) {
        mainWindow.SetCommandHandler(QString::fromLatin1(command), [&mainWindow, load] {
            RunDirectoryLoad(&mainWindow, [load] { return load(DM->Local()); });
        });
    };
    install("ActionLPUMKBimport", RunLpuMkbImport);
    install("ActionQuestDirImport", RunQuestDirImport);
    install("ActionMAreasImport", RunMAreasImport);
}
