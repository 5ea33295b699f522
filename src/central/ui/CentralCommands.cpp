#include "central/ui/CentralCommands.h"

#include "central/StatisticsUpload.h"
#include "framework/Progress.h"
#include "framework/ui/TFormEditDbDe.h"
#include "framework/ui/sMsg.h"
#include "shell/TDM.h"
#include "shell/ui/TFormMain.h"

#include <QLabel>

void UploadStatisticsInteractive(TFormMain& mainWindow)
{
    TFormEditDbDe period(&mainWindow);
    period.LabelTitle->setText(QStringLiteral("Укажите период"));
    if (period.exec() != QDialog::Accepted)
        return;
    SetStopFlag(false);
    const StatisticsUploadOutcome outcome = UploadStatistics(
        DM->Local(), DM->Central(), StatisticsMonths(period.Begin(), period.End()), OperationProgress());
    if (outcome.inserted > 0 && !outcome.stopped)
        InfoBox(QStringLiteral("Загружено ") + QString::number(outcome.inserted) + QStringLiteral(" записей"),
                QMessageBox::Ok, &mainWindow);
}

void InstallCentralCommands(TFormMain& mainWindow)
{
    mainWindow.SetCommandHandler(QStringLiteral("ActionExportToOracle"),
                                 [&mainWindow] { UploadStatisticsInteractive(mainWindow); });
}
