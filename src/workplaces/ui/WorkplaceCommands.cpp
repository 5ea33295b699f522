#include "workplaces/ui/WorkplaceCommands.h"

#include "framework/ui/sMsg.h"
#include "shell/TDM.h"
#include "shell/ui/TFormMain.h"
#include "workplaces/ui/TFormDirSets.h"
#include "workplaces/ui/TFormSets.h"

namespace {

// The settings window, modal; whether it closed with OK and whether it wrote a new connection file.
struct SettingsResult
{
    bool saved = false;
    bool connectionChanged = false;
};

SettingsResult runSettingsWindow(QWidget* parent)
{
    TFormSets form(parent);
    form.LoadLocalWorkplace();
    const bool saved = form.exec() == QDialog::Accepted;
    return {saved, form.ConnectionChanged()};
}

} // namespace

bool SwitchLocalDatabase(TFormMain& mainWindow)
{
    if (DM->LocalConnected()) {
        if (!mainWindow.CloseChildren() || !mainWindow.ChildWindows().isEmpty()) {
            ErrorBox(QStringLiteral("Сначала закройте все окна"), QMessageBox::Ok, &mainWindow);
            return false;
        }
        DM->CloseLocalDatabase();
    }
    if (!DM->OpenLocalDatabase())
        ErrorBox(DM->LocalConnectError, QMessageBox::Ok, &mainWindow);
    return true;
}

namespace {

// "Параметры": after a new connection the chosen database is opened; after OK, or after the
// connection changed, the workplace is identified again.
void runOptionsCommand(TFormMain& mainWindow)
{
    const SettingsResult result = runSettingsWindow(&mainWindow);
    bool identify = result.saved;
    if (result.connectionChanged && SwitchLocalDatabase(mainWindow))
        identify = true;
    if (identify && !mainWindow.IdentifyWorkplace())
        mainWindow.TerminateNow();
}

// "Рабочие места": the list of workplaces on this workplace's row. An edit of this workplace's own
// row there identifies the workplace again, so that its name and company shown are the stored ones.
void runWorkplacesCommand(TFormMain& mainWindow)
{
    if (ShowWorkplaces(&mainWindow, mainWindow.WorkplaceGuid) && !mainWindow.IdentifyWorkplace())
        mainWindow.TerminateNow();
}

} // namespace

bool ShowWorkplaceSettings(QWidget* parent)
{
    return runSettingsWindow(parent).saved;
}

void InstallWorkplaceCommands(TFormMain& mainWindow)
{
    mainWindow.SetWorkplaceSetup([&mainWindow] { ShowWorkplaceSettings(&mainWindow); });
    mainWindow.SetCommandHandler(QStringLiteral("ActionOptions"),
                                 [&mainWindow] { runOptionsCommand(mainWindow); });
    mainWindow.SetCommandHandler(QStringLiteral("ActionDirSets"),
                                 [&mainWindow] { runWorkplacesCommand(mainWindow); });
}
