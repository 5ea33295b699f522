#pragma once

class TFormMain;

// "Восстановить окна" and "Восстановить столбцы": every child window of the main window is closed
// first; while the appeals card or the appeals register stays open (it refused to close) the user
// is told "Сначала закройте все окна" and nothing is forgotten. Without a main window only the
// stored layouts are forgotten.

// Forgets the stored positions and sizes of the windows and the toolbar layout; the main window
// returns to its designed layout.
void ResetWindowLayouts(TFormMain* mainWindow);
void ResetWindowLayouts();

// Forgets the stored column lists of the registers; their other values stay.
void ResetColumnLayouts(TFormMain* mainWindow);
void ResetColumnLayouts();
