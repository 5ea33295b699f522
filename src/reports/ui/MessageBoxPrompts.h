#pragma once

#include "reports/ReportPrompts.h"

class QWidget;

// The report engine's questions and messages as the program's message boxes.
class MessageBoxPrompts : public ReportPrompts
{
public:
    explicit MessageBoxPrompts(QWidget* owner = nullptr) : m_owner(owner) {}
    Answer AskYesNoCancel(const QString& caption, const QString& text) override;
    void ShowError(const QString& text) override;

private:
    QWidget* m_owner;
};
