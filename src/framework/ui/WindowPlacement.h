#pragma once

#include <QString>

class QWidget;

// A window's position, size and state in a settings section, as the values "Left", "Top", "Width",
// "Height", "PixelsPerInch" and "WindowState" (0 normal, 1 minimized, 2 maximized). For a window
// inside an MDI area pass its sub-window.
void StoreWindowPlacement(QWidget* window, const QString& section);
// Restores what is stored (a stored maximized state included, a minimized one not); sizes stored at
// another screen resolution are scaled. False when nothing is stored.
bool RestoreWindowPlacement(QWidget* window, const QString& section);
// The stored window state: 0, 1 or 2; 0 when nothing is stored.
int StoredWindowState(const QString& section);
