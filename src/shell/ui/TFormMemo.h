#pragma once

#include "framework/ui/TFormEdit.h"

class ImportProtocol;
class QPlainTextEdit;

// "Информация": one read-only text. Callers clear it, add lines and show it (imports show it beside
// the main window while they write their log).
class TFormMemo : public TFormEdit
{
    Q_OBJECT

public:
    explicit TFormMemo(QWidget* parent = nullptr);

    void Clear();
    void AddLine(const QString& line);
    QString Text() const;
    void SetText(const QString& text);
    // Shows the protocol as it grows, the last line in view.
    void Follow(ImportProtocol& protocol);
    // The information window of the run (made at its first use, over `owner`), emptied, shown over
    // the other windows and following the protocol.
    static TFormMemo* ShowProtocol(QWidget* owner, ImportProtocol& protocol);

    QPlainTextEdit* Memo1;
};
