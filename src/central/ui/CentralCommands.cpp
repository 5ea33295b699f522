/*
 * Connects three main-window commands to the central operations and shows their results. The
 * statistics command asks for a period, uploads it and reports the row count. The fill-in command
 * runs under the operation-progress window with a temporary caption that a local guard restores.
 * The directory command gives RunDirectoryLoad a lambda that unloads and raises a flag when any
 * dBASE table failed. Every handler captures mainWindow by reference.
 */
#include "central/ui/CentralCommands.h"

#include "central/CentralFillIn.h"
#include "central/DirectoryUnload.h"
#include "central/StatisticsUpload.h"
#include "directories/ui/DirectoryCommands.h"
#include "framework/Progress.h"
#include "framework/ui/TFormEditDbDe.h"
#include "framework/ui/sMsg.h"
#include "registerclient/RegisterClient.h"
#include "shell/TDM.h"
#include "shell/ui/TFormMain.h"
#include "shell/ui/TFormProcess.h"

#include <QLabel>

void UploadStatisticsInteractive(TFormMain& mainWindow)
{
    // If the dialog is cancelled, nothing else happens: the stop flag and both databases are left
    // untouched.
    TFormEditDbDe period(&mainWindow);
    period.LabelTitle->setText(QStringLiteral("Укажите период"));
    if (period.exec() != QDialog::Accepted)
        return;
    // Cleared so that an earlier stop request does not end this upload at its first row.
    SetStopFlag(false);
    const StatisticsUploadOutcome outcome = UploadStatistics(
        DM->Local(), DM->Central(), StatisticsMonths(period.Begin(), period.End()), OperationProgress());
    // No box appears when nothing was inserted or the user stopped. Errors from UploadStatistics
    // propagate to the caller.
    if (outcome.inserted > 0 && !outcome.stopped)
        InfoBox(QStringLiteral("Загружено ") + QString::number(outcome.inserted) + QStringLiteral(" записей"),
                QMessageBox::Ok, &mainWindow);
}

void FillInFromCentralRegister(TFormMain& mainWindow)
{
    TFormProcess* window = mainWindow.OperationProgressWindow();
    FillInOutcome outcome;
    {
        // Sets the caption back in its destructor, so it is restored both on a normal exit and
        // when FillBirthDatesAndSex throws.
        struct RestoreCaption
        {
            TFormProcess* window;
            QString caption;
            ~RestoreCaption() { window->setWindowTitle(caption); }
        } restore{window, window->windowTitle()};
        // Declared after the caption: the progress is closed before its caption comes back.
        ProgressGuard finish(OperationProgress());
        window->setWindowTitle(FillInCaption);
        SetStopFlag(false);
        RegisterClient* server = nullptr;
        // The remote server is configured and passed only when the setting is exactly the text
        // "1"; otherwise a null server is passed.
        if (DM->Settings.ConnectToTarvis == QLatin1String("1")) {
            DM->SocketConnection1->setSettings(DM->RemoteServerSettings());
            server = DM->SocketConnection1;
        }
        outcome = FillBirthDatesAndSex(DM->Local(), DM->Central(), server, OperationProgress());
    }
    // Shown after the block ends, so the progress has closed and the caption is back before the
    // box appears.
    InfoBox(outcome.message, QMessageBox::Ok, &mainWindow);
}

void UnloadCentralDirectories(TFormMain& mainWindow)
{
    // Set inside the lambda and passed by address, so RunDirectoryLoad can tell whether any dBASE
    // table failed.
    bool problems = false;
    RunDirectoryLoad(
        &mainWindow,
        [&problems] {
            // The central connection is opened for the unload when it is closed.
            if (!DM->CentralConnected())
                DM->OpenCentral();
            const DirectoryUnloadOutcome outcome = RunUnloadDirectories(DM->Central());
            problems = !outcome.problems.isEmpty();
            return outcome.message;
        },
        &problems);
}

void InstallCentralCommands(TFormMain& mainWindow)
{
    mainWindow.SetCommandHandler(QStringLiteral("ActionExportToOracle"),
                                 [&mainWindow] { UploadStatisticsInteractive(mainWindow); });
    mainWindow.SetCommandHandler(QStringLiteral("ActionImportDRAndPolFromOracle"),
                                 [&mainWindow] { FillInFromCentralRegister(mainWindow); });
    mainWindow.SetCommandHandler(QStringLiteral("ActionSaveDirs"),
                                 [&mainWindow] { UnloadCentralDirectories(mainWindow); });
}
