#pragma once

#include <QString>

class QWidget;

// A window's position, size and state kept in the settings group named after it (by convention the
// window's class name): Left, Top, Width, Height, WindowState (0 normal, 2 maximized) and
// PixelsPerInch.
void SaveWindowLayout(const QWidget* window, const QString& group);
// Applies what was saved; a position that lies on no screen is not applied. False when nothing was
// saved.
bool RestoreWindowLayout(QWidget* window, const QString& group);
