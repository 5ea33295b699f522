#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// The standard message boxes: "Ошибка" with the error icon, "Информация", "Внимание".
// Each returns the button pressed.
QMessageBox::StandardButton ErrorBox(const QString& text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                     QWidget* owner = nullptr);
QMessageBox::StandardButton InfoBox(const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QWidget* owner = nullptr);
QMessageBox::StandardButton WarningBox(const QString& text,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       QWidget* owner = nullptr);
// A Yes/No question captioned "Внимание" with the given icon; true on Yes.
bool AskYesNo(const QString& text, QMessageBox::Icon icon = QMessageBox::Question, QWidget* owner = nullptr);

// Any box: every message of the program passes through here.
QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon icon, const QString& caption,
                                           const QString& text, QMessageBox::StandardButtons buttons,
                                           QWidget* owner = nullptr);

// A line of text asked from the user; false when cancelled. With `secret` the text is not shown.
bool AskText(const QString& caption, const QString& prompt, QString& text, bool secret = false,
             QWidget* owner = nullptr);

// Tests answer the boxes and prompts instead of a user: while a handler is set, no box is shown and
// the handler's answer is returned.
struct MessageRecord
{
    QMessageBox::Icon icon;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
};
using MessageHandler = std::function<QMessageBox::StandardButton(const MessageRecord&)>;
using PromptHandler = std::function<bool(const QString& caption, const QString& prompt, QString& text)>;
void SetMessageHandler(MessageHandler handler);
void SetPromptHandler(PromptHandler handler);
