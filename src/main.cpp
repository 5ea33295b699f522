#include "appeals/ui/AppealCommands.h"
#include "appeals/ui/ComplReportCommands.h"
#include "central/ui/CentralCommands.h"
#include "exchange/ui/ExchangeCommands.h"
#include "mee/ui/MeeCommands.h"
#include "migration/ui/MigrationCommands.h"
#include "questionnaires/ui/FormCommands.h"
#include "reports/ui/GridExportCommand.h"
#include "reports/ui/QuestReportCommands.h"
#include "shell/RussianLocale.h"
#include "shell/TDM.h"
#include "shell/ui/TFormMain.h"
#include "workplaces/ui/WorkplaceCommands.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarvis"));
    QApplication::setApplicationName(QStringLiteral("Orvela"));
    InstallRussianLocale(app);

    TDM dataModule;
    DM = &dataModule;
    int result = 0;
    {
        TFormMain mainWindow;
        // The shutdown marker ends the program at once, modal windows included.
        QObject::connect(&mainWindow, &TFormMain::Terminated, &app, [] { QCoreApplication::exit(0); });
        InstallWorkplaceCommands(mainWindow);
        InstallAppealCommands(mainWindow);
        InstallMeeCommands(mainWindow);
        InstallFormCommands(mainWindow);
        InstallExchangeCommands(mainWindow);
        InstallComplReportCommands(mainWindow);
        InstallQuestReportCommands(mainWindow);
        InstallCentralCommands(mainWindow);
        InstallMigrationCommands(mainWindow);
        InstallGridExport();
        if (mainWindow.Start()) {
            mainWindow.show();
            result = QApplication::exec();
        }
    }
    DM = nullptr;
    return result;
}
