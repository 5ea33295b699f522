/*
 * Ties the main window's exchange commands to an interactive export or import.
 * InstallExchangeCommands binds each command row to ExportRecords or ImportFilesInteractive. These
 * ask through dialogs for the workplaces, the period and the file names, then call the export or
 * import on the local database. File dialogs and the log viewer go through the replaceable hooks
 * in Desktop(). The stop flag is cleared just before the work starts, so a progress check sees
 * only a cancel made during this run.
 */
#include "exchange/ui/ExchangeCommands.h"

#include "exchange/CheckLog.h"
#include "exchange/ExchangeCommandRows.h"
#include "exchange/ExchangeExport.h"
#include "exchange/ExchangeImport.h"
#include "framework/Error.h"
#include "framework/ImportProtocol.h"
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "framework/sSettings.h"
#include "framework/ui/FileDialogs.h"
#include "framework/ui/TFormEditDbDe.h"
#include "framework/ui/sMsg.h"
#include "shell/TDM.h"
#include "shell/ui/TFormMain.h"
#include "shell/ui/TFormMemo.h"
#include "workplaces/ui/TFormDirSets.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace {

const QString FileFilter = QStringLiteral("Файлы XML (*.xml);;Файлы данных (*.dat);;Все файлы (*)");
const QString SaveDialogGroup = QStringLiteral("ExportSaveDialog");

QString lastSaveFolder()
{
    // The folder is written below, only after a save that is not split.
    return RegReadString(SaveDialogGroup, QStringLiteral("Folder"));
}

QString defaultSaveFileName(QWidget* parent, const QString& proposed)
{
    // The dialog opens in the folder of the proposed path with its file name preselected; xml is
    // added when the user types no suffix.
    ProgramFileDialog dialog(parent, QStringLiteral("Сохранить"), QFileInfo(proposed).path(), FileFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.selectFile(QFileInfo(proposed).fileName());
    // A cancel, or an accept that selects no file, gives an empty name, which ExportRecords treats
    // as stopping.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QStringList defaultOpenFileNames(QWidget* parent)
{
    ProgramFileDialog dialog(parent, QStringLiteral("Открыть"), {}, FileFilter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void defaultShowTextFile(const QString& path)
{
    // The path is handed to the desktop's default handler for its file type.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString periodTitle(const QString& kind)
{
    // Any other kind, such as "mee", gets the general title.
    if (kind == QLatin1String("compl"))
        return QStringLiteral("Укажите период регистрации обращений");
    if (kind == QLatin1String("form"))
        return QStringLiteral("Укажите период регистрации анкет");
    return QStringLiteral("Укажите период");
}

// The workplace keys chosen in the list, in marking order (the current row when none is marked);
// empty when the list was cancelled.
QStringList chooseWorkplaces(TFormMain& mainWindow)
{
    // The list opens at the main window's current workplace; unique_ptr deletes the dialog on
    // every return.
    std::unique_ptr<TFormDirSets> list(SelectWorkplace(&mainWindow, mainWindow.WorkplaceGuid));
    if (list->exec() != QDialog::Accepted)
        return {};
    // SkipEmptyParts turns an empty selection into an empty list instead of one empty key.
    return list->GetSelectedValues(QStringLiteral("GUID_"), QStringLiteral("\n"))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void exportOne(TFormMain& mainWindow, ExportRequest request)
{
    // The target folder is created first, since the user may have typed a path into a folder that
    // does not exist.
    QDir().mkpath(QFileInfo(request.path).absolutePath());
    const ExportOutcome outcome = ExportToFile(DM->Local(), request, OperationProgress());
    if (outcome.cancelled)
        return;
    const QString text = ExportResultText(request.path, outcome);
    // Zero exported records is reported as a warning and not as information; a cancel reports
    // nothing.
    if (outcome.count == 0)
        WarningBox(text, QMessageBox::Ok, &mainWindow);
    else
        InfoBox(text, QMessageBox::Ok, &mainWindow);
}

// One archived file per fund unit in the folder of the chosen file.
void exportSplit(ExportRequest request)
{
    // The units and their file paths come from the kind, the chosen file's folder and the period.
    const QList<SplitUnit> units =
        SplitUnits(request.kind, QFileInfo(request.path).absolutePath(), request.begin, request.end);
    Progress& progress = OperationProgress();
    progress.Start(int(units.size()), QString());
    // The guard ends the progress on every exit, including a stop or a cancel part way through.
    ProgressGuard finish(progress);
    // The shared progress counts units here, so each file's export runs with showProgress off.
    request.showProgress = false;
    for (int i = 0; i < units.size(); ++i) {
        const SplitUnit& unit = units[i];
        progress.SetText(unit.path);
        progress.SetPosition(i);
        progress.ProcessEvents();
        // A stop is checked before each unit; files already written and packed stay where they
        // are.
        if (StopRequested())
            return;
        QDir().mkpath(QFileInfo(unit.path).absolutePath());
        request.path = unit.path;
        request.territories = unit.territories;
        const ExportOutcome outcome = ExportToFile(DM->Local(), request, progress);
        if (outcome.cancelled)
            return;
        // A file of an earlier period under the same name is never packed in place of this one.
        if (outcome.count > 0)
            ZipFile(unit.path, unit.path.chopped(4) + QStringLiteral(".zip"));
    }
}

} // namespace

ExchangeDesktop& Desktop()
{
    // One static instance; tests replace its members, and later calls see the replacements.
    static ExchangeDesktop desktop{defaultSaveFileName, defaultOpenFileNames, defaultShowTextFile};
    return desktop;
}

void ExportRecords(TFormMain& mainWindow, const QString& kind, const QString& set)
{
    const bool appeals = kind == QLatin1String("compl");
    // The appeals check log is started again before any dialog, even if the user then cancels.
    if (appeals)
        RestartCheckLog(ExportCheckLogPath());
    bool check = false;
    // The destructor runs on every return. It binds check by reference, so the value set after the
    // period dialog counts, and a return before that leaves the log unshown.
    struct ShowLog
    {
        const bool& check;
        bool appeals;
        ~ShowLog()
        {
            if (appeals && check)
                Desktop().showTextFile(ExportCheckLogPath());
        }
    } showLog{check, appeals};

    ExportRequest request;
    request.kind = kind;
    request.set = set;
    request.workplaces = chooseWorkplaces(mainWindow);
    if (request.workplaces.isEmpty())
        return;

    TFormEditDbDe period(&mainWindow);
    period.LabelTitle->setText(periodTitle(kind));
    period.SetDoCheckVisible(appeals);
    if (period.exec() != QDialog::Accepted)
        return;
    request.begin = period.Begin();
    request.end = period.End();
    // Only appeals can ask for the check; the box is hidden for other kinds.
    check = appeals && period.DoCheck();
    if (check)
        request.checkLog = ExportCheckLogPath();

    // The question is asked only for appeals at the fund's central office, since && stops at the
    // first false.
    const bool split = appeals && IsFundCentralOffice(DM->Local()) &&
                       AskYesNo(QStringLiteral("Разбить на отдельные файлы по территориям?"),
                                QMessageBox::Question, &mainWindow);
    // Split files go to the outbox; a single file goes to the folder last saved to, or else the
    // program's "out" folder.
    QString folder = split ? OutboxFolder() : lastSaveFolder();
    if (folder.isEmpty())
        folder = ProgramPath(QStringLiteral("out"));
    const QString proposed = QDir(folder).filePath(
        ProposedExportFileName(kind, mainWindow.WorkplaceName, request.begin, request.end));
    const QString chosen = Desktop().saveFileName(&mainWindow, proposed);
    if (chosen.isEmpty())
        return;
    request.path = QFileInfo(chosen).absoluteFilePath();
    // A split run leaves the remembered folder unchanged.
    if (!split)
        RegWriteString(SaveDialogGroup, QStringLiteral("Folder"), QFileInfo(request.path).absolutePath());
    SetStopFlag(false);
    if (split)
        exportSplit(request);
    else
        exportOne(mainWindow, request);
}

void ImportFilesInteractive(TFormMain& mainWindow, const QString& kind, bool addMode)
{
    const ImportMode mode = addMode ? ImportMode::Add : ImportMode::Replace;
    const QStringList files = Desktop().openFileNames(&mainWindow);
    if (files.isEmpty())
        return;
    SetStopFlag(false);
    // One information window for the run of the program.
    ImportProtocol protocol;
    // The information window follows the protocol while the files load. The main window is
    // disabled and the window is enabled so that it stays usable during the run.
    const QPointer<TFormMemo> memo = TFormMemo::ShowProtocol(&mainWindow, protocol);
    mainWindow.setEnabled(false);
    memo->setEnabled(true);
    // The destructor re-enables the main window and shows the protocol modally, even when
    // ImportFiles throws. QPointer skips the window if it has already been deleted.
    struct Finish
    {
        TFormMain& mainWindow;
        QPointer<TFormMemo> memo;
        ~Finish()
        {
            mainWindow.setEnabled(true);
            if (memo) {
                // Hiding first lets exec show the same window again as a modal dialog.
                memo->hide();
                memo->exec();
            }
        }
    } finish{mainWindow, memo};
    // The result is not used here; the protocol in the window reports each file's outcome.
    ImportFiles(DM->Local(), kind, files, mode, ImportOptionsOf(DM->Settings), protocol, OperationProgress());
    // A log path is returned only after an appeals import in replace mode.
    if (const QString log = ImportCheckLogToShow(kind, mode); !log.isEmpty())
        Desktop().showTextFile(log);
}

namespace {

// The lines are joined with CR LF into one warning text for the add commands.
const QString AddQuestion =
    QStringList{
        QStringLiteral("Данная операция проводит ДОБАВЛЕНИЕ обращений из файла"),
        QStringLiteral("без удаления старых обращений этого же клиента за этот же период."),
        QStringLiteral("Клиент идентифицируется т.н. ключом базы (см. Параметры)."),
        QStringLiteral("Процедуру добавления имеет смысл использовать только в том КРАЙНЕМ случае,"),
        QStringLiteral("если была произведена некорректная установка программы и один и тот же"),
        QStringLiteral("ключ прописан в разных базах данных, и требуется объединить эти две базы."),
        QStringLiteral("Если вы не знаете, для чего нужен этот пункт меню, НЕ ИСПОЛЬЗУЙТЕ его,"),
        QStringLiteral("поскольку есть риск создания дублей записей."),
        QStringLiteral("Вместо него запустите \"Импорт данных об обращениях\"!"),
        QStringLiteral("Начать процедуру добавления?"),
    }
        .join(QStringLiteral("\r\n"));

} // namespace

void InstallExchangeCommands(TFormMain& mainWindow)
{
    // The handlers keep this pointer, so they rely on the main window outliving them.
    TFormMain* window = &mainWindow;
    for (const ExchangeCommand& command : ExchangeCommands()) {
        // Copies of kind and variant are captured, so each handler keeps its own command's values.
        const QString table = command.kind;
        const QString variant = command.variant;
        if (command.isExport)
            mainWindow.SetCommandHandler(
                command.name, [window, table, variant] { ExportRecords(*window, table, variant); });
        else if (variant == QLatin1String("add"))
            mainWindow.SetCommandHandler(command.name, [window, table] {
                // The add variant asks for confirmation with a warning icon and imports only on
                // yes.
                if (AskYesNo(AddQuestion, QMessageBox::Warning, window))
                    ImportFilesInteractive(*window, table, true);
            });
        else
            mainWindow.SetCommandHandler(command.name,
                                         [window, table] { ImportFilesInteractive(*window, table, false); });
    }
}
