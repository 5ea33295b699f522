#pragma once

// Every subsystem's steps of maintenance ("Профилактика") added, in the order they run within each
// stage: the appeals, the questionnaires, the MEE acts, the directories. Adding them again replaces
// them.
void AddProgramMaintenance();
