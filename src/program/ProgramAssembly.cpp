/*
 * Registers, once for the run, what the subsystems share: a provider of directory lists, every
 * subsystem's maintenance steps and the questionnaires' and exchange's command rows.
 */
#include "program/ProgramAssembly.h"

#include "appeals/ComplMaintenance.h"
#include "directories/Directories.h"
#include "directories/DirectoryLoads.h"
#include "exchange/ExchangeCommandRows.h"
#include "mee/MeeMaintenance.h"
#include "questionnaires/FormCommandRows.h"
#include "questionnaires/FormMaintenance.h"
#include "shell/TDM.h"

void AssembleProgram()
{
    // The provider is called later, so it asks DM each time and yields an invalid database while
    // DM is absent.
    ProvideDirectoryLists([] { return DM ? DM->Local() : QSqlDatabase(); });
    AddAppealMaintenance();
    AddFormMaintenance();
    AddMeeMaintenance();
    AddDirectoryMaintenance();
    AddFormCommandRows();
    AddExchangeCommandRows();
}
