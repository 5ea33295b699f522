#include "program/ProgramAssembly.h"
#include "program/ui/ProgramCommands.h"
#include "shell/RussianLocale.h"
#include "shell/TDM.h"
#include "shell/ui/TFormMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarvis"));
    QApplication::setApplicationName(QStringLiteral("Orvela"));
    InstallRussianLocale(app);

    TDM dataModule;
    DM = &dataModule;
    int result = 0;
    {
        // The subsystems hand in their commands before the main window is made with them.
        AssembleProgram();
        TFormMain mainWindow;
        // The shutdown marker ends the program at once, modal windows included.
        QObject::connect(&mainWindow, &TFormMain::Terminated, &app, [] { QCoreApplication::exit(0); });
        InstallProgramCommands(mainWindow);
        if (mainWindow.Start()) {
            mainWindow.show();
            result = QApplication::exec();
        }
    }
    DM = nullptr;
    return result;
}
