#pragma once

#include <QIcon>

// The program's own icon (a resource of the shell's windows).
QIcon ProgramIcon();

// Makes it the application's window icon: every window that sets none of its own shows it, the
// main window's children and the dialogs included (an MDI child without one would show the
// toolkit's logo in its title bar).
void InstallProgramIcon();
