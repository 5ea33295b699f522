#include "framework/ui/WindowPlacement.h"

#include "framework/sSettings.h"

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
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

// A size hint changed below `widget`: every layout from it up to `window` is asked again.
void invalidateUpTo(QWidget* widget, const QWidget* window)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->layout())
            w->layout()->invalidate();
        w->updateGeometry();
        if (w == window)
            break;
    }
}

// The area a window must lie in: the screen's available geometry, or an MDI area's viewport.
QRect fittingArea(const QWidget* window)
{
    return window->isWindow() ? screenArea(window) : OpeningArea(window);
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
    FitWithinArea(window);
    if (window->isWindow())
        CentreOnOwner(window);
}

QSize ControlsSize(QWidget* window)
{
    if (!window)
        return {};
    // While the window is measured some of its parts ask for more room than they have; each gets
    // back its minimum and its place afterwards (a larger minimum would have stretched it).
    struct Held
    {
        QPointer<QWidget> widget;
        QSize minimum;
        QRect geometry;
    };
    QList<Held> held;
    auto askFor = [&held, window](QWidget* widget, const QSize& size) {
        held.append({widget, widget->minimumSize(), widget->geometry()});
        widget->setMinimumSize(widget->minimumSize().expandedTo(size));
        invalidateUpTo(widget, window);
    };
    QSize size;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window); sub && sub->widget()) {
        // The sub-window's frame around what its child needs (the child's own minimum size would
        // stand for its controls otherwise).
        askFor(sub->widget(), ControlsSize(sub->widget()));
        size = sub->minimumSizeHint();
    } else {
        // A scroll area lets its window shrink to a sliver of what it holds: each one asks for the
        // whole of its contents, inner areas before the areas around them.
        const QList<QScrollArea*> areas = window->findChildren<QScrollArea*>();
        for (auto it = areas.crbegin(); it != areas.crend(); ++it) {
            if (QWidget* contents = (*it)->widget()) {
                const int frame = 2 * (*it)->frameWidth();
                askFor(*it, contents->sizeHint() + QSize(frame, frame));
            }
        }
        // The panes of a splitter keep the share the window or the user gave them (a page list as
        // wide as its names): only the room for the controls comes on top.
        for (QSplitter* splitter : window->findChildren<QSplitter*>()) {
            for (int i = 0; i < splitter->count(); ++i) {
                QWidget* pane = splitter->widget(i);
                if (pane->isHidden())
                    continue;
                const QSize least = pane->size().expandedTo(pane->minimumSizeHint());
                askFor(pane, splitter->orientation() == Qt::Horizontal ? QSize(least.width(), 0)
                                                                       : QSize(0, least.height()));
            }
        }
        size = window->minimumSizeHint();
    }
    for (auto it = held.crbegin(); it != held.crend(); ++it) {
        if (!it->widget)
            continue;
        it->widget->setMinimumSize(it->minimum);
        it->widget->setGeometry(it->geometry);
        invalidateUpTo(it->widget, window);
    }
    return size;
}

void FitWithinArea(QWidget* window)
{
    if (!window || window->isMaximized() || window->isMinimized() || window->isFullScreen())
        return;
    const QRect area = fittingArea(window);
    if (area.isEmpty())
        return;
    // The frame of a top-level window lies outside its size; a sub-window's frame is part of it.
    const QSize frame = window->isWindow() ? window->frameGeometry().size() - window->size() : QSize(0, 0);
    const QSize room = (area.size() - frame).expandedTo(QSize(1, 1));
    const QSize size = window->size().expandedTo(ControlsSize(window)).boundedTo(room);
    if (size != window->size())
        window->resize(size);
    const QRect outer(window->isWindow() ? window->frameGeometry().topLeft() : window->pos(), size + frame);
    const QRect within = keptWithin(outer, area);
    if (within.topLeft() != outer.topLeft())
        window->move(within.topLeft());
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
    // A size too small for the controls grows before it is applied, so that nothing in the window is
    // squeezed on the way (a splitter would keep a squeezed pane so).
    const QSize size = QSize(width, height).expandedTo(ControlsSize(window));
    QRect rect(okLeft ? left : window->x(), okTop ? top : window->y(), size.width(), size.height());
    if (window->isWindow()) {
        // A placement from another screen layout, or one that lay partly off the screen, is not
        // restored: the window keeps its size and is centred on its owner.
        const QRect available = screenArea(window);
        if (available.isValid() && !available.contains(rect)) {
            window->resize(rect.size().boundedTo(available.size()));
            FitWithinArea(window);
            CentreOnOwner(window);
            return false;
        }
    }
    window->setGeometry(rect);
    if (StoredWindowState(section) == 2)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    FitWithinArea(window);
    return true;
}
