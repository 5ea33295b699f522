/*
 * Maps the report engine's prompts onto the program's message boxes, parented to the owner widget.
 */
#include "reports/ui/MessageBoxPrompts.h"

#include "framework/ui/sMsg.h"

ReportPrompts::Answer MessageBoxPrompts::AskYesNoCancel(const QString& caption, const QString& text)
{
    switch (ShowMessageBox(QMessageBox::Information, caption, text,
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_owner)) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    // Any result other than Yes or No, such as Cancel, answers Cancel.
    default:
        return Cancel;
    }
}

void MessageBoxPrompts::ShowError(const QString& text)
{
    ErrorBox(text, QMessageBox::Ok, m_owner);
}
