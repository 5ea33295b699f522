#pragma once

class TFormMain;

// Gives the main window the command "Перенести данные из базы Access..." (ActionMigrateJet): the
// old database file is chosen, its data moved into a new database of the program folder with the
// protocol in the information window, and, when the new database is complete and the user agrees,
// the connection file is pointed at it and the program works on with it.
void InstallMigrationCommands(TFormMain& mainWindow);
