#include "framework/ui/WindowPlacement.h"

#include "framework/sSettings.h"

#include <QScreen>
#include <QWidget>

namespace {

int readInt(const QString& section, const QString& name, bool* ok)
{
    return RegReadString(section, name).trimmed().toInt(ok);
}

} // namespace

void StoreWindowPlacement(QWidget* window, const QString& section)
{
    if (!window || section.isEmpty())
        return;
    const QRect normal = window->isWindow() ? window->normalGeometry() : window->geometry();
    const QRect rect = normal.isValid() ? normal : window->geometry();
    RegWriteString(section, QStringLiteral("Left"), QString::number(rect.x()));
    RegWriteString(section, QStringLiteral("Top"), QString::number(rect.y()));
    RegWriteString(section, QStringLiteral("Width"), QString::number(rect.width()));
    RegWriteString(section, QStringLiteral("Height"), QString::number(rect.height()));
    RegWriteString(section, QStringLiteral("PixelsPerInch"), QString::number(window->logicalDpiY()));
    const int state = window->isMaximized() ? 2 : window->isMinimized() ? 1 : 0;
    RegWriteString(section, QStringLiteral("WindowState"), QString::number(state));
}

int StoredWindowState(const QString& section)
{
    bool ok = false;
    const int state = readInt(section, QStringLiteral("WindowState"), &ok);
    return ok ? state : 0;
}

bool RestoreWindowPlacement(QWidget* window, const QString& section)
{
    if (!window || section.isEmpty())
        return false;
    bool okLeft = false, okTop = false, okWidth = false, okHeight = false, okPpi = false;
    const int left = readInt(section, QStringLiteral("Left"), &okLeft);
    const int top = readInt(section, QStringLiteral("Top"), &okTop);
    int width = readInt(section, QStringLiteral("Width"), &okWidth);
    int height = readInt(section, QStringLiteral("Height"), &okHeight);
    const int ppi = readInt(section, QStringLiteral("PixelsPerInch"), &okPpi);
    if (!okWidth || !okHeight || width <= 0 || height <= 0)
        return false;
    if (okPpi && ppi > 0 && ppi != window->logicalDpiY()) {
        width = width * window->logicalDpiY() / ppi;
        height = height * window->logicalDpiY() / ppi;
    }
    QRect rect(okLeft ? left : window->x(), okTop ? top : window->y(), width, height);
    if (window->isWindow()) {
        // A position from another screen layout must not put the window out of reach.
        const QScreen* screen = window->screen();
        const QRect available = screen ? screen->availableGeometry() : QRect();
        if (available.isValid() && !available.intersects(rect))
            rect.moveTopLeft(available.topLeft());
    }
    window->setGeometry(rect);
    if (StoredWindowState(section) == 2)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}
