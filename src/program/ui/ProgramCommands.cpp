/*
 * Installs each subsystem's command handlers into the main window in a fixed order and then
 * assembles the program. Most installers take the window; the grid export is installed without it.
 */
#include "program/ui/ProgramCommands.h"

#include "appeals/ui/AppealCommands.h"
#include "appeals/ui/ComplReportCommands.h"
#include "central/ui/CentralCommands.h"
#include "directories/ui/DirectoryCommands.h"
#include "exchange/ui/ExchangeCommands.h"
#include "help/ui/HelpCommands.h"
#include "mee/ui/MeeCommands.h"
#include "migration/ui/MigrationCommands.h"
#include "program/ProgramAssembly.h"
#include "questionnaires/ui/FormCommands.h"
#include "questionnaires/ui/QuestReportCommands.h"
#include "reports/ui/GridExportCommand.h"
#include "workplaces/ui/WorkplaceCommands.h"

void InstallProgramCommands(TFormMain& mainWindow)
{
    InstallWorkplaceCommands(mainWindow);
    InstallDirectoryCommands(mainWindow);
    InstallAppealCommands(mainWindow);
    InstallMeeCommands(mainWindow);
    InstallFormCommands(mainWindow);
    InstallExchangeCommands(mainWindow);
    InstallComplReportCommands(mainWindow);
    InstallQuestReportCommands(mainWindow);
    InstallCentralCommands(mainWindow);
    InstallMigrationCommands(mainWindow);
    InstallHelpCommands(mainWindow);
    InstallGridExport();
    // Runs after every handler is installed, so the command rows and maintenance steps are added
    // last.
    AssembleProgram();
}
