#pragma once

#include <QString>

// The questions and messages of the report engine. A window implements them with message boxes;
// tests and the batch program answer them without windows.
class ReportPrompts
{
public:
    enum Answer { Yes, No, Cancel };
    virtual ~ReportPrompts() = default;
    // A Yes/No/Cancel question with the information icon.
    virtual Answer AskYesNoCancel(const QString& caption, const QString& text) = 0;
    // An error message ("Ошибка", error icon).
    virtual void ShowError(const QString& text) = 0;
};
