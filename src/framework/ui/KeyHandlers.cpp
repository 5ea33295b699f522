/*
 * Gives forms keyboard navigation: arrows, Enter and Tab move the focus along the focus chain
 * within the window. Each kind of control has its own rules: edits, date fields, buttons, combo
 * boxes, memos and lists. KeyHandlerFilter sends each registered control's key presses to its
 * handler. WindowKeyPreview lets a window see its widgets' keys first. The HandleKeyDown functions
 * return true when they consume a key, and they leave keys with Ctrl, Alt or Meta to shortcuts.
 */
#include "framework/ui/KeyHandlers.h"

#include "framework/sDate.h"
#include "framework/ui/EditRules.h"
#include "framework/ui/sMsg.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace {

constexpr Qt::KeyboardModifiers ShortcutModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isShortcut(Qt::KeyboardModifiers shift)
{
    // Shift is not among these, so Shift+Tab still reaches the handlers and counts as backward.
    return shift & ShortcutModifiers;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isTab(int key)
{
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

bool isBackward(int key, Qt::KeyboardModifiers shift)
{
    return key == Qt::Key_Up || key == Qt::Key_Backtab || (key == Qt::Key_Tab && (shift & Qt::ShiftModifier));
}

// The window or MDI sub-window within which the focus moves.
QWidget* focusScope(QWidget* control)
{
    QWidget* scope = control;
    while (scope->parentWidget() && !scope->isWindow() && scope->windowType() != Qt::SubWindow)
        scope = scope->parentWidget();
    return scope;
}

bool takesTabFocus(QWidget* widget, QWidget* scope)
{
    // A candidate must be another widget with no focus proxy. It must be enabled, accept Tab
    // focus, lie inside the scope and be visible relative to it.
    return widget != scope && !widget->focusProxy() && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && scope->isAncestorOf(widget) &&
           widget->isVisibleTo(scope);
}

bool textCursorCanMove(QWidget* memo, QTextCursor::MoveOperation move)
{
    QTextCursor cursor;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(memo))
        cursor = plain->textCursor();
    else if (auto* rich = qobject_cast<QTextEdit*>(memo))
        cursor = rich->textCursor();
    else
        return true;
    // An empty document cannot move, so an arrow in an empty memo always leaves it.
    if (cursor.document()->isEmpty())
        return false;
    cursor.clearSelection();
    // The cursor is a copy, so moving it leaves the widget untouched. Up fails on the first line
    // and Down on the last.
    return cursor.movePosition(move);
}

} // namespace

KeyHandlerFilter::KeyHandlerFilter(QObject* parent) : QObject(parent) {}

void KeyHandlerFilter::setKeyDown(QWidget* control, KeyDownHandler handler)
{
    // Only the first registration installs the filter and the cleanup on destruction; later calls
    // just replace the handler.
    if (!m_handlers.contains(control)) {
        control->installEventFilter(this);
        connect(control, &QObject::destroyed, this, [this](QObject* gone) { m_handlers.remove(gone); });
    }
    m_handlers[control] = std::move(handler);
}

bool KeyHandlerFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto found = m_handlers.constFind(watched);
    if (found == m_handlers.constEnd() || !found.value())
        return false;
    // A copy: a handler may rewire or destroy controls.
    const KeyDownHandler handler = found.value();
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    int key = keyEvent->key();
    handler(static_cast<QWidget*>(watched), key, keyEvent->modifiers());
    // The event is consumed only when key is 0 after the handler returns; otherwise the control
    // processes it.
    return key == 0;
}

WindowKeyPreview::WindowKeyPreview(QWidget* window, Preview preview)
    : QObject(window), m_window(window), m_preview(std::move(preview))
{
    watch(window);
}

void WindowKeyPreview::watch(QWidget* widget)
{
    widget->removeEventFilter(this); // once per widget
    widget->installEventFilter(this);
    for (QObject* child : widget->children()) {
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
            watch(static_cast<QWidget*>(child));
    }
}

bool WindowKeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildPolished) {
        // A widget added to the window is polished before it is first shown.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
            watch(static_cast<QWidget*>(child));
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Every widget up the parent chain carries this filter, so an unaccepted key is seen again at
    // each parent. Type and timestamp are compared as well as the address, since a later event may
    // reuse it.
    if (event == m_lastEvent && event->type() == m_lastType && key->timestamp() == m_lastStamp)
        return false; // on its way up from the control it was sent to
    m_lastEvent = event;
    m_lastType = event->type();
    m_lastStamp = key->timestamp();
    // A disabled window previews nothing. A key the preview takes is accepted and filtered out, so
    // the control never gets it.
    if (!m_window->isEnabled() || !m_preview(static_cast<QWidget*>(watched), key))
        return false;
    event->accept();
    return true;
}

QWidget* NextControl(QWidget* control, bool forward)
{
    QWidget* scope = focusScope(control);
    QWidget* found = nullptr;
    // The focus chain is circular: the first candidate after the control is the next one, the last
    // candidate before coming back to it is the previous one.
    for (QWidget* w = control->nextInFocusChain(); w && w != control; w = w->nextInFocusChain()) {
        if (!takesTabFocus(w, scope))
            continue;
        found = w;
        if (forward)
            break;
    }
    return found;
}

bool FocusNextControl(QWidget* control, bool forward)
{
    QWidget* next = NextControl(control, forward);
    if (!next)
        return false;
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool HandleKeyDownProcess(QWidget* sender, int key, Qt::KeyboardModifiers shift)
{
    if (isShortcut(shift))
        return false;
    // Enter and Down go forward and Up goes back. Tab and every other key are left to the control.
    if (isEnter(key) || key == Qt::Key_Down)
        return FocusNextControl(sender, true);
    if (key == Qt::Key_Up)
        return FocusNextControl(sender, false);
    return false;
}

bool HandleKeyDownMask(QWidget* sender, int key, Qt::KeyboardModifiers shift, KeyHandlerVariant variant,
                       QWidget* owner)
{
    auto* edit = qobject_cast<QLineEdit*>(sender);
    if (!edit || (isShortcut(shift)))
        return false;
    if (!isTab(key) && !isEnter(key) && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    // In the Card variant, a field whose shown text is empty first gets the empty mask, so it
    // passes as empty below.
    if (variant == KeyHandlerVariant::Card && DateEditText(edit).isEmpty())
        edit->setText(EmptyDateMask);
    const QString text = DateEditText(edit);
    // An empty field or a date that ParseDisplayDate accepts lets the focus go. It goes backward
    // for Up, Backtab and Shift+Tab.
    if (text == EmptyDateMask || ParseDisplayDate(text).isValid()) {
        FocusNextControl(edit, !isBackward(key, shift));
        return true;
    }
    // A wrong date never leaves the field silently: cleared on Yes, kept on No; the focus stays.
    if (AskYesNo(InvalidDateQuestion, QMessageBox::Warning, owner))
        edit->setText(EmptyDateMask);
    return true;
}

bool HandleKeyDownBtn(QWidget* sender, int key, Qt::KeyboardModifiers shift)
{
    if (isShortcut(shift))
        return false;
    if (key == Qt::Key_Down)
        return FocusNextControl(sender, true);
    if (key == Qt::Key_Up)
        return FocusNextControl(sender, false);
    return false;
}

bool HandleKeyDownCombo(QWidget* sender, int key, Qt::KeyboardModifiers shift, KeyHandlerVariant variant)
{
    auto* combo = qobject_cast<QComboBox*>(sender);
    // While the drop-down list is open, every key is left to it.
    if (!combo || isShortcut(shift) || (combo->view() && combo->view()->isVisible()))
        return false;
    if (isEnter(key) || key == Qt::Key_Down)
        return FocusNextControl(combo, true);
    if (key == Qt::Key_Up)
        return FocusNextControl(combo, false);
    const int count = combo->count();
    const int index = combo->currentIndex();
    // Space steps through a non-editable list. For example, with 3 items at index 2, the Card
    // variant wraps to 0 and others stay at 2. An empty list swallows the key.
    if (key == Qt::Key_Space && !combo->isEditable()) {
        if (count == 0)
            return true;
        if (index + 1 < count)
            combo->setCurrentIndex(index + 1);
        else if (variant == KeyHandlerVariant::Card)
            combo->setCurrentIndex(0);
        return true;
    }
    // Page keys move one item and stop at either end, in editable combo boxes too.
    if (key == Qt::Key_PageDown) {
        if (index + 1 < count)
            combo->setCurrentIndex(index + 1);
        return true;
    }
    if (key == Qt::Key_PageUp) {
        if (index > 0)
            combo->setCurrentIndex(index - 1);
        return true;
    }
    return false;
}

bool HandleKeyDownMemo(QWidget* sender, int key, Qt::KeyboardModifiers shift)
{
    if (isShortcut(shift))
        return false;
    // Arrows move the caret inside the text and leave the memo only from its first or last line.
    if (key == Qt::Key_Up && !textCursorCanMove(sender, QTextCursor::Up))
        return FocusNextControl(sender, false);
    if (key == Qt::Key_Down && !textCursorCanMove(sender, QTextCursor::Down))
        return FocusNextControl(sender, true);
    return false;
}

bool HandleKeyDownListBox(QWidget* sender, int key, Qt::KeyboardModifiers shift)
{
    auto* list = qobject_cast<QAbstractItemView*>(sender);
    if (!list || !list->model() || isShortcut(shift))
        return false;
    const int rows = list->model()->rowCount(list->rootIndex());
    // With no current item the row is -1. Then Up never leaves, and Down leaves only from an empty
    // list.
    const int row = list->currentIndex().isValid() ? list->currentIndex().row() : -1;
    if (key == Qt::Key_Up && rows > 0 && row == 0)
        return FocusNextControl(sender, false);
    // With 5 rows, Down on row 4 moves the focus on; an empty list passes Down on at once but
    // keeps Up.
    if (key == Qt::Key_Down && (rows == 0 || row == rows - 1))
        return FocusNextControl(sender, true);
    return false;
}
