#pragma once

#include <QList>
#include <QString>

// The exchange commands of the main window: the export commands, the whole menu "Экспорт", and the
// import commands, the whole menu "Импорт" (the adding import of appeals in its submenu
// "Дополнительно").
struct ExchangeCommand
{
    QString name;    // the command's name
    QString caption; // its menu caption
    QString kind;    // the kind of exchange file it carries: "compl", "form", "mee"
    QString variant; // a questionnaire set of the export, "add" for the adding import, or empty
    bool isExport = false;
};

// The exchange commands in the order of their menus.
const QList<ExchangeCommand>& ExchangeCommands();

// Installs the exchange commands' rows and menus for the main window.
void AddExchangeCommandRows();
