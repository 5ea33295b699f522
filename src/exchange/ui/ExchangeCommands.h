#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TFormMain;

// Gives the main window its exchange commands (ExchangeCommands, installed by
// AddExchangeCommandRows): each export or import of the kind and variant the command carries.
void InstallExchangeCommands(TFormMain& mainWindow);

// The interactive export of a kind ("compl", "form", "mee") and questionnaire set: the workplaces,
// the period, the file name, then the file (or one archived file per fund unit at the fund's
// central office).
void ExportRecords(TFormMain& mainWindow, const QString& kind, const QString& set);

// The interactive import of a kind: the files, then each loaded with its protocol in the
// information window, which is shown modally at the end.
void ImportFilesInteractive(TFormMain& mainWindow, const QString& kind, bool addMode);

// What the exchange asks the desktop for: the file dialogs and the viewer of the check logs. Tests
// replace them; the defaults show the dialogs and hand the log to the desktop.
struct ExchangeDesktop
{
    // The file to save to, starting with the proposed path; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& proposed)> saveFileName;
    // The files to load; empty when cancelled.
    std::function<QStringList(QWidget* parent)> openFileNames;
    std::function<void(const QString& path)> showTextFile;
};
ExchangeDesktop& Desktop();
