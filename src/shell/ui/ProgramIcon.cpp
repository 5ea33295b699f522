/*
 * Loads the program icon from an embedded resource and sets it as the application-wide window
 * icon.
 */
#include "shell/ui/ProgramIcon.h"

#include <QApplication>

QIcon ProgramIcon()
{
    return QIcon(QStringLiteral(":/orvela/orvela.svg"));
}

void InstallProgramIcon()
{
    QApplication::setWindowIcon(ProgramIcon());
}
