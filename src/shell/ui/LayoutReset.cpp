/*
 * Implements both layout resets. Each first closes the main window's children and stops if any of
 * them stays open; otherwise it deletes the stored layouts. The forms without a parameter act on
 * the global FormMain.
 */
#include "shell/ui/LayoutReset.h"

#include "framework/ui/sMsg.h"
#include "shell/LayoutSettings.h"
#include "shell/ui/TFormMain.h"

namespace {

bool closeChildWindows(TFormMain* mainWindow)
{
    // A null main window counts as having nothing open, so the stored layouts are still deleted.
    if (!mainWindow || mainWindow->CloseChildren())
        return true;
    WarningBox(QStringLiteral("Сначала закройте все окна"), QMessageBox::Ok, mainWindow);
    return false;
}

} // namespace

void ResetWindowLayouts(TFormMain* mainWindow)
{
    if (!closeChildWindows(mainWindow))
        return;
    DeleteWindowLayouts();
    if (mainWindow)
        mainWindow->RestoreDesignedLayout();
}

void ResetWindowLayouts()
{
    ResetWindowLayouts(FormMain);
}

void ResetColumnLayouts(TFormMain* mainWindow)
{
    if (!closeChildWindows(mainWindow))
        return;
    DeleteColumnLayouts();
}

void ResetColumnLayouts()
{
    ResetColumnLayouts(FormMain);
}
