/*
 * Routes every message box and text prompt of the program through one place. ShowMessageBox and
 * AskText first consult a process-wide handler and show a real dialog only when none is set. The
 * handlers live in function-local statics that SetMessageHandler and SetPromptHandler replace, so
 * tests can answer without a user. Setting an empty function brings the dialogs back. ErrorBox,
 * InfoBox, WarningBox and AskYesNo only choose the icon and caption and forward to ShowMessageBox.
 */
#include "framework/ui/sMsg.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace {

MessageHandler& messageHandler()
{
    // A function-local static is built on first use, so a handler can be set before any box is
    // shown.
    static MessageHandler handler;
    return handler;
}

PromptHandler& promptHandler()
{
    static PromptHandler handler;
    return handler;
}

} // namespace

void SetMessageHandler(MessageHandler handler)
{
    messageHandler() = std::move(handler);
}

void SetPromptHandler(PromptHandler handler)
{
    promptHandler() = std::move(handler);
}

QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon icon, const QString& caption,
                                           const QString& text, QMessageBox::StandardButtons buttons,
                                           QWidget* owner)
{
    // An empty std::function tests false. The handler receives no owner, only what the box would
    // show.
    if (messageHandler())
        return messageHandler()(MessageRecord{icon, caption, text, buttons});
    // With no owner the box is parented to the active window; when no window is active that is
    // null and the box has no parent.
    QMessageBox box(icon, caption, text, buttons, owner ? owner : QApplication::activeWindow());
    return QMessageBox::StandardButton(box.exec());
}

QMessageBox::StandardButton ErrorBox(const QString& text, QMessageBox::StandardButtons buttons,
                                     QWidget* owner)
{
    // An error box never stands empty: the callers that know what failed say it (the commands do).
    const QString shown =
        text.trimmed().isEmpty() ? QStringLiteral("Операция не выполнена: причина ошибки неизвестна") : text;
    return ShowMessageBox(QMessageBox::Critical, QStringLiteral("Ошибка"), shown, buttons, owner);
}

QMessageBox::StandardButton InfoBox(const QString& text, QMessageBox::StandardButtons buttons, QWidget* owner)
{
    return ShowMessageBox(QMessageBox::Information, QStringLiteral("Информация"), text, buttons, owner);
}

QMessageBox::StandardButton WarningBox(const QString& text, QMessageBox::StandardButtons buttons,
                                       QWidget* owner)
{
    return ShowMessageBox(QMessageBox::Warning, QStringLiteral("Внимание"), text, buttons, owner);
}

bool AskYesNo(const QString& text, QMessageBox::Icon icon, QWidget* owner)
{
    // Closing the box or pressing No both give something other than Yes, so the answer is false.
    return ShowMessageBox(icon, QStringLiteral("Внимание"), text, QMessageBox::Yes | QMessageBox::No,
                          owner) == QMessageBox::Yes;
}

bool AskText(const QString& caption, const QString& prompt, QString& text, bool secret, QWidget* owner)
{
    // The handler edits `text` in place and its result is returned unchanged.
    if (promptHandler())
        return promptHandler()(caption, prompt, text);
    bool ok = false;
    const QString answer =
        QInputDialog::getText(owner ? owner : QApplication::activeWindow(), caption, prompt,
                              secret ? QLineEdit::Password : QLineEdit::Normal, text, &ok);
    // On cancel `text` keeps the value it came in with, which the dialog also showed as its
    // initial text.
    if (ok)
        text = answer;
    return ok;
}
