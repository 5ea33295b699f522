#pragma once

// What the subsystems hand the layers below them for the whole run, before any window opens: the
// directory lists that the framework's dialogs offer, and every subsystem's steps of maintenance
// ("Профилактика"), added in the order they run within each stage (the appeals, the
// questionnaires, the MEE acts, the directories), and the subsystems' rows of the main window's
// commands, which the main window is made with. Running it again changes nothing.
void AssembleProgram();
