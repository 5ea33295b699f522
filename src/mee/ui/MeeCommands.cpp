/*
 * Binds the MEE commands of the main window and prints the current row of a register. Both
 * printouts take the same path. The active card is saved first, and the register is then found
 * among the main window's child windows. Its current row is read through a field accessor and
 * checked. If the check passes, the row goes to the spreadsheet report engine and the resulting
 * file is opened.
 */
#include "mee/ui/MeeCommands.h"

#include "appeals/ui/TFormDirCompl.h"
#include "framework/DataSet.h"
#include "framework/Progress.h"
#include "framework/ui/ChildRoles.h"
#include "framework/ui/sMsg.h"
#include "mee/MeePrintouts.h"
#include "mee/ui/TFormDirMee.h"
#include "reports/TFormReportXls2k.h"
#include "reports/ui/MessageBoxPrompts.h"
#include "reports/ui/OpenResult.h"
#include "shell/ui/TFormMain.h"

namespace {

// "Сохранить изменения" of the active card first; false when the card refused to save and stays
// open with its changes (the printout would show the row without them).
bool saveActiveCard(TFormMain& mainWindow)
{
    auto* card = dynamic_cast<CardChild*>(mainWindow.ActiveChild());
    // No active card, or one without changes, needs no saving.
    if (!card || !card->IsModified())
        return true;
    card->SaveCard();
    // A card still modified after SaveCard did not save, and printing stops.
    return !card->IsModified();
}

template <class Register> Register* openRegister(TFormMain& mainWindow)
{
    // The first child window of the wanted class is returned. With none open, the result is null
    // and printCurrentRow does nothing.
    for (QWidget* child : mainWindow.ChildWindows()) {
        if (auto* reg = qobject_cast<Register*>(child))
            return reg;
    }
    return nullptr;
}

// The printout of a register's current row: the active card saved, the row checked, the form built
// and opened.
void printCurrentRow(TFormMain& mainWindow, TFormDirEh* reg, QString (*check)(const RowField&),
                     PrintoutContent (*contentOf)(const RowField&))
{
    if (!saveActiveCard(mainWindow))
        return;
    DataSet* rows = reg ? reg->GetDataSet() : nullptr;
    if (!rows || !rows->isOpen() || rows->isEmpty())
        return;
    // A column the data set lacks reads as an invalid QVariant instead of failing.
    const RowField row = [rows](const QString& column) {
        return rows->hasField(column) ? rows->fieldValue(column) : QVariant();
    };
    // The check returns an empty text for a printable row; otherwise its text is shown and nothing
    // is built.
    if (const QString problem = check(row); !problem.isEmpty()) {
        ErrorBox(problem, QMessageBox::Ok, &mainWindow);
        return;
    }
    QString result;
    {
        MessageBoxPrompts prompts(&mainWindow);
        TFormReportXls2k engine(prompts);
        result = BuildPrintout(engine, contentOf(row), OperationProgress());
    }
    // An empty result path opens nothing.
    if (!result.isEmpty())
        OpenResult(result, {}, &mainWindow);
}

} // namespace

void PrintMeeAct(TFormMain& mainWindow)
{
    printCurrentRow(mainWindow, openRegister<TFormDirMee>(mainWindow), MeeActPrintCheck, MeeActPrintout);
}

void PrintComplCard(TFormMain& mainWindow)
{
    printCurrentRow(mainWindow, openRegister<TFormDirCompl>(mainWindow), ComplCardPrintCheck,
                    ComplCardPrintout);
}

void InstallMeeCommands(TFormMain& mainWindow)
{
    // The handlers capture the main window by reference, so they may run only while it lives.
    mainWindow.SetCommandHandler(QStringLiteral("ActionDirMee"),
                                 [&mainWindow] { ShowRegister<TFormDirMee>(mainWindow); });
    mainWindow.SetCommandHandler(QStringLiteral("ActionRepCardMee"),
                                 [&mainWindow] { PrintMeeAct(mainWindow); });
    mainWindow.SetCommandHandler(QStringLiteral("ActionRepCard"),
                                 [&mainWindow] { PrintComplCard(mainWindow); });
}
