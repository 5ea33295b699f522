#include "framework/ui/WindowPlacement.h"

#include "framework/sSettings.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

int readInt(const QString& section, const QString& name, bool* ok)
{
    return RegReadString(section, name).trimmed().toInt(ok);
}

// The share of its opening area a window takes at first, in tenths.
constexpr int FirstShareTenths = 9;

QRect screenArea(const QWidget* window)
{
    const QScreen* screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

// The rectangle moved by the least amount that puts it within the area (its top-left corner when
// it is larger).
QRect keptWithin(QRect rect, const QRect& area)
{
    rect.moveLeft(std::max(area.left(), std::min(rect.left(), area.right() + 1 - rect.width())));
    rect.moveTop(std::max(area.top(), std::min(rect.top(), area.bottom() + 1 - rect.height())));
    return rect;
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

void CentreOnOwner(QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    const QRect available = screenArea(window);
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QRect around = owner && owner->isVisible() ? owner->frameGeometry() : available;
    if (!around.isValid())
        return;
    QRect rect(QPoint(0, 0), window->frameGeometry().size());
    rect.moveCenter(around.center());
    if (available.isValid())
        rect = keptWithin(rect, available);
    window->move(rect.topLeft());
}

int StoredWindowState(const QString& section)
{
    bool ok = false;
    const int state = readInt(section, QStringLiteral("WindowState"), &ok);
    return ok ? state : 0;
}

bool HasStoredPlacement(const QString& section)
{
    bool okWidth = false;
    bool okHeight = false;
    const int width = readInt(section, QStringLiteral("Width"), &okWidth);
    const int height = readInt(section, QStringLiteral("Height"), &okHeight);
    return okWidth && okHeight && width > 0 && height > 0;
}

QRect OpeningArea(const QWidget* window)
{
    if (const auto* sub = qobject_cast<const QMdiSubWindow*>(window); sub && sub->mdiArea())
        return sub->mdiArea()->viewport()->rect();
    const QRect available = screenArea(window);
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return available;
    const QRect ownerArea = owner->geometry();
    return available.isValid() ? available.intersected(ownerArea) : ownerArea;
}

void GiveFirstSize(QWidget* window)
{
    if (!window)
        return;
    const QRect area = OpeningArea(window);
    if (area.isEmpty())
        return;
    // The frame of a top-level window lies outside its size; once shown its extent is known.
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize room = (area.size() - frame).expandedTo(QSize(1, 1));
    const QSize share(room.width() * FirstShareTenths / 10, room.height() * FirstShareTenths / 10);
    const QSize size = window->sizeHint().expandedTo(share).boundedTo(room);
    window->resize(size);
    if (window->isWindow())
        CentreOnOwner(window);
    else
        window->move(keptWithin(window->geometry(), area).topLeft());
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
        // A placement from another screen layout, or one that lay partly off the screen, is not
        // restored: the window keeps its size and is centred on its owner.
        const QRect available = screenArea(window);
        if (available.isValid() && !available.contains(rect)) {
            window->resize(rect.size().boundedTo(available.size()));
            CentreOnOwner(window);
            return false;
        }
    }
    window->setGeometry(rect);
    if (StoredWindowState(section) == 2)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}
