/*
 * Adds the four subsystems' maintenance steps in a fixed order: appeals, questionnaires, MEE acts,
 * directories.
 */
#include "program/ProgramMaintenance.h"

#include "appeals/ComplMaintenance.h"
#include "mee/MeeMaintenance.h"
#include "questionnaires/FormMaintenance.h"
#include "shell/DirectoryLoads.h"

void AddProgramMaintenance()
{
    AddAppealMaintenance();
    AddFormMaintenance();
    AddMeeMaintenance();
    AddDirectoryMaintenance();
}
