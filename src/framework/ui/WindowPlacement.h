#pragma once

#include <QRect>
#include <QSize>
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
// True when the section holds a stored size.
bool HasStoredPlacement(const QString& section);

// The area a window opens in: for a window inside an MDI area (its sub-window) the area's viewport,
// in the viewport's coordinates; for a top-level window the screen's available geometry, narrowed
// to the owner's window when that is shown.
QRect OpeningArea(const QWidget* window);
// The least size at which a window shows all of its controls: what its layouts need, with every
// scroll area in it counted at the full size of its contents. For a window inside an MDI area pass
// its sub-window.
QSize ControlsSize(QWidget* window);
// Puts a window wholly within the available screen (a window inside an MDI area: within the area)
// at a size that shows its controls: one smaller than ControlsSize grows to it, one larger than
// the room there is shrinks to it, and one lying partly or wholly outside moves in by the least
// amount. A maximized or minimized window is left as it is. Every window passes here when it opens
// or is restored, so that a placement stored on another screen or a window opened small never hides
// a part of it.
void FitWithinArea(QWidget* window);
// Gives a window opened with nothing stored its first size: the larger of its size hint and nine
// tenths of its opening area, capped at that area, so that a register shows enough columns at once
// and never lies off the main window or the screen. A sub-window is moved into the area, a top-level
// window centred on its owner.
void GiveFirstSize(QWidget* window);
