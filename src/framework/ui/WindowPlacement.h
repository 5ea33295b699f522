#pragma once

#include <QString>

class QWidget;

// A window's position, size and state in a settings section, as the values "Left", "Top", "Width",
// "Height", "PixelsPerInch" and "WindowState" (0 normal, 1 minimized, 2 maximized). For a window
// inside an MDI area pass its sub-window.
void StoreWindowPlacement(QWidget* window, const QString& section);
// Restores what is stored (a stored maximized state included, a minimized one not); sizes stored at
// another screen resolution are scaled. A placement that does not lie wholly on the screen is not
// restored: the window keeps the stored size and is centred on its owner. False when nothing is
// stored or the placement was not restored.
bool RestoreWindowPlacement(QWidget* window, const QString& section);
// Centres a top-level window on the window of its parent when that is shown, else on the screen, and
// keeps it on the screen.
void CentreOnOwner(QWidget* window);
// The stored window state: 0, 1 or 2; 0 when nothing is stored.
int StoredWindowState(const QString& section);
