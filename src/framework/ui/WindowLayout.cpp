/*
 * Saves a window's geometry and state as strings in a settings group through RegWriteString, and
 * restores it through RegReadString. Saving records the normal rectangle, the state and the
 * vertical logical DPI. Restoring needs a positive stored width and height, applies the size,
 * moves the window to a stored position that passes the screen check, then maximizes it again; the
 * stored DPI is not read here.
 */
#include "framework/ui/WindowLayout.h"

#include "framework/sSettings.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

const QString KeyLeft = QStringLiteral("Left");
const QString KeyTop = QStringLiteral("Top");
const QString KeyWidth = QStringLiteral("Width");
const QString KeyHeight = QStringLiteral("Height");
const QString KeyState = QStringLiteral("WindowState");
const QString KeyPixelsPerInch = QStringLiteral("PixelsPerInch");

constexpr int StateNormal = 0;
constexpr int StateMaximized = 2;

bool readInt(const QString& group, const QString& name, int& value)
{
    bool ok = false;
    // When the text is not a number, value is left unchanged, so the caller's default stays.
    const int read = RegReadString(group, name).toInt(&ok);
    if (ok)
        value = read;
    return ok;
}

bool onSomeScreen(const QRect& rect)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(rect))
            return true;
    return false;
}

} // namespace

void SaveWindowLayout(const QWidget* window, const QString& group)
{
    // For a maximized window the normal geometry is saved, so a restore gives back the size it had
    // before maximizing.
    const QRect frame = window->isMaximized() ? window->normalGeometry() : window->geometry();
    const QPoint position = window->isMaximized() ? frame.topLeft() : window->pos();
    RegWriteString(group, KeyLeft, QString::number(position.x()));
    RegWriteString(group, KeyTop, QString::number(position.y()));
    RegWriteString(group, KeyWidth, QString::number(frame.width()));
    RegWriteString(group, KeyHeight, QString::number(frame.height()));
    RegWriteString(group, KeyState, QString::number(window->isMaximized() ? StateMaximized : StateNormal));
    RegWriteString(group, KeyPixelsPerInch, QString::number(window->logicalDpiY()));
}

bool RestoreWindowLayout(QWidget* window, const QString& group)
{
    int width = 0;
    int height = 0;
    if (!readInt(group, KeyWidth, width) || !readInt(group, KeyHeight, height) || width <= 0 || height <= 0)
        return false;
    window->resize(width, height);
    int left = 0;
    int top = 0;
    const bool placed = readInt(group, KeyLeft, left) && readInt(group, KeyTop, top);
    // A sub-window lies inside its area; a top-level window must land on a screen that still exists.
    if (placed && (!window->isWindow() || onSomeScreen(QRect(left, top, width, height))))
        window->move(left, top);
    int state = StateNormal;
    if (readInt(group, KeyState, state) && state == StateMaximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}
