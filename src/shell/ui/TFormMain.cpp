#include "shell/ui/TFormMain.h"

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Орвела"));
}

bool TFormMain::Start()
{
    return true;
}
