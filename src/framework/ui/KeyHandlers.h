#pragma once

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class QKeyEvent;
class QWidget;

// The key handlers of cards and frames, wired to their controls, for the keys that mean something
// (Enter, the arrows, the page keys, Space in a list): a handler sees every key pressed in its control
// and consumes it by setting `key` to 0. What may be typed into a field is not a key handler's
// business: the field's rule (EditRules.h) holds for typed and pasted text alike.
using KeyDownHandler = std::function<void(QWidget* sender, int& key, Qt::KeyboardModifiers shift)>;

// Calls the handlers wired to controls before the controls see the key.
class KeyHandlerFilter : public QObject
{
public:
    explicit KeyHandlerFilter(QObject* parent = nullptr);
    void setKeyDown(QWidget* control, KeyDownHandler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<QObject*, KeyDownHandler> m_handlers;
};

// Shows a window the keys pressed in it before its controls see them. It watches the window's own
// widgets only (those made later too, once they are shown), never the application, so the keys and
// events of other windows never pass through it. `preview` returns true when it consumed the key; it
// sees a key once, at the control it was sent to, and also its shortcut-override step, where
// consuming it keeps the key from triggering a shortcut.
class WindowKeyPreview : public QObject
{
public:
    using Preview = std::function<bool(QWidget* control, QKeyEvent* event)>;
    WindowKeyPreview(QWidget* window, Preview preview);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget);

    QWidget* m_window;
    Preview m_preview;
    // The key event last previewed: it travels up from the control to its parents.
    const QEvent* m_lastEvent = nullptr;
    QEvent::Type m_lastType = QEvent::None;
    quint64 m_lastStamp = 0;
};

// The control after (or before) `control` in tab order within its window, skipping hidden and
// disabled controls and those that take no keyboard focus; wraps around. None when there is none.
QWidget* NextControl(QWidget* control, bool forward);
// Moves the focus there; false when there is no such control.
bool FocusNextControl(QWidget* control, bool forward);

// The behaviour behind the handler family, shared by the card and the frame. Each returns true when
// it handled the key, which the caller then consumes.
enum class KeyHandlerVariant {
    Card,  // the card window's handlers
    Frame, // a frame's handlers: an empty date counts as invalid; Space in a list combo does not wrap
};
bool HandleKeyDownProcess(QWidget* sender, int key, Qt::KeyboardModifiers shift);
bool HandleKeyDownMask(QWidget* sender, int key, Qt::KeyboardModifiers shift, KeyHandlerVariant variant,
                       QWidget* owner);
bool HandleKeyDownBtn(QWidget* sender, int key, Qt::KeyboardModifiers shift);
bool HandleKeyDownCombo(QWidget* sender, int key, Qt::KeyboardModifiers shift, KeyHandlerVariant variant);
bool HandleKeyDownMemo(QWidget* sender, int key, Qt::KeyboardModifiers shift);
bool HandleKeyDownListBox(QWidget* sender, int key, Qt::KeyboardModifiers shift);

// The question asked when a date edit is left with a text that is not a date.
inline const QString InvalidDateQuestion = QStringLiteral("Введена неверная дата. Очистить поле ввода?");
