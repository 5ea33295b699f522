#pragma once

class TFormMain;

// Every subsystem's command handlers installed into the main window, as the program's entry point
// puts it together: the registers, cards, reports, exchange, directories, central commands,
// migration, the grid export and the help; with them, the program assembled (AssembleProgram). The
// window is made after AssembleProgram, which hands it the subsystems' command rows. Also used by
// the tools that drive the whole program (the guide's screenshots).
void InstallProgramCommands(TFormMain& mainWindow);
