#pragma once

#include "shell/ui/TFormMemo.h"

// "Что нового?": the program's release notes, newest first, in the program's own font, scrolled to
// the top whenever shown, in the middle of the desktop.
class TFormNews : public TFormMemo
{
    Q_OBJECT

public:
    explicit TFormNews(QWidget* parent = nullptr);

protected:
    void FormShow() override;
};

// The main window's "Что нового?": shows the release notes modally.
void ShowNews(QWidget* parent);
