/*
 * Adds the Access migration command to the main window. The handler asks for a source file and
 * runs MigrateFile with the shared progress and a protocol shown in an information window. It
 * reports the outcome and, when the user agrees, rewrites the connection string and switches the
 * program to the new database. While the migration runs, the main window is disabled and only the
 * protocol window stays enabled.
 */
#include "migration/ui/MigrationCommands.h"

#include "framework/ImportProtocol.h"
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "framework/ui/FileDialogs.h"
#include "framework/ui/sMsg.h"
#include "migration/Migration.h"
#include "shell/TDM.h"
#include "shell/ui/TFormMain.h"
#include "shell/ui/TFormMemo.h"
#include "workplaces/LocalConnectionSetup.h"
#include "workplaces/ui/WorkplaceCommands.h"

#include <QDir>

namespace {

QString chooseSource(QWidget* parent)
{
    return ProgramFileDialog::OpenFileName(
        parent, QStringLiteral("Перенести данные из базы Access"), {},
        QStringLiteral("Базы данных Access (*.mdb *.accdb);;Все файлы (*)"));
}

// Points the connection file at the new database and opens it in place of the one in use.
void connectTo(TFormMain& mainWindow, const QString& database)
{
    // Switching is refused while the program is connected to the old database and a child window
    // either cannot be closed or is still open afterwards; the connection string is then left as
    // it was.
    if (DM->LocalConnected() && (!mainWindow.CloseChildren() || !mainWindow.ChildWindows().isEmpty())) {
        ErrorBox(QStringLiteral("Сначала закройте все окна. Программа подключена к прежней базе данных."),
                 QMessageBox::Ok, &mainWindow);
        return;
    }
    DM->ConnectionString = WriteLocalConnection(DM->ConnectionString, database);
    // A switch that succeeds but whose workplace cannot be identified ends the program at once.
    if (SwitchLocalDatabase(mainWindow) && !mainWindow.IdentifyWorkplace())
        mainWindow.TerminateNow();
}

void runMigration(TFormMain& mainWindow)
{
    const QString source = chooseSource(&mainWindow);
    // An empty path ends the command before the stop flag or the protocol is touched.
    if (source.isEmpty())
        return;
    // Cleared before the run, so a stop left over from an earlier operation does not halt this
    // one.
    SetStopFlag(false);
    ImportProtocol protocol;
    TFormMemo* memo = TFormMemo::ShowProtocol(&mainWindow, protocol);

    mainWindow.setEnabled(false);
    memo->setEnabled(true);
    const MigrationOutcome outcome = MigrateFile(source, ProgramFolder(), OperationProgress(), protocol);
    OperationProgress().Finish();
    mainWindow.setEnabled(true);

    if (!outcome.completed) {
        ErrorBox(outcome.message, QMessageBox::Ok, &mainWindow);
        return;
    }
    // A completed migration whose result is not a program database is only a warning, and no
    // connection is offered.
    if (!outcome.programDatabase) {
        WarningBox(outcome.message, QMessageBox::Ok, &mainWindow);
        return;
    }
    if (AskYesNo(outcome.message + QStringLiteral("\r\n\r\nПодключить программу к новой базе данных?"),
                 QMessageBox::Question, &mainWindow))
        connectTo(mainWindow, outcome.databasePath);
}

} // namespace

void InstallMigrationCommands(TFormMain& mainWindow)
{
    mainWindow.SetCommandHandler(QStringLiteral("ActionMigrateJet"),
                                 [&mainWindow] { runMigration(mainWindow); });
}
