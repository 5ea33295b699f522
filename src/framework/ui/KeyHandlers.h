#pragma once

#include <QChar>
#include <QHash>
#include <QObject>
#include <functional>

class QWidget;

// The key handlers of cards and frames, wired to their controls. A key-down handler sees every key
// pressed in its control and consumes it by setting `key` to 0; a key-press handler sees the typed
// character (Backspace as character 8, Enter as 13) and swallows it by setting it to a null QChar.
// Shortcut combinations with Ctrl, Alt or Meta and the Tab keys never reach key-press handlers.
using KeyDownHandler = std::function<void(QWidget* sender, int& key, Qt::KeyboardModifiers shift)>;
using KeyPressHandler = std::function<void(QWidget* sender, QChar& key)>;

// Calls the handlers wired to controls before the controls see the key.
class KeyHandlerFilter : public QObject
{
public:
    explicit KeyHandlerFilter(QObject* parent = nullptr);
    void setKeyDown(QWidget* control, KeyDownHandler handler);
    void setKeyPress(QWidget* control, KeyPressHandler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Handlers
    {
        KeyDownHandler down;
        KeyPressHandler press;
    };
    Handlers& handlersOf(QWidget* control);

    QHash<QObject*, Handlers> m_handlers;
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
// Key-press filters: false when the character must be swallowed.
bool PassOnlyDigits(QChar key);
bool PassNumbers(QWidget* sender, QChar key);
bool PassPhones(QChar key);
// Types the character into a date edit (a QLineEdit) itself.
void TypeDateKey(QWidget* sender, QChar key);

// The question asked when a date edit is left with a text that is not a date.
inline const QString InvalidDateQuestion = QStringLiteral("Введена неверная дата. Очистить поле ввода?");
