/*
 * Runs the program's MDI main window. It creates the commands, menus and toolbars from the given
 * command groups, starts the program and hosts the register and card child windows. Start covers
 * the program folder, settings, local and central databases, the workplace and the database
 * upgrade. Every command runs through a handler stored by name, and runCommand turns exceptions
 * into error boxes. UpdateActions recomputes which commands are enabled from the connection, the
 * workplace, the active child and the open registers' rows; scheduleUpdate merges many change
 * notices into one deferred call. A timer watches for the reindex marker and ends the program when
 * it appears.
 */
#include "shell/ui/TFormMain.h"

#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "framework/sLog.h"
#include "framework/sSettings.h"
#include "framework/ui/ChildRoles.h"
#include "framework/ui/WindowPlacement.h"
#include "framework/ui/sMsg.h"
#include "shell/MainCaption.h"
#include "shell/Maintenance.h"
#include "shell/TDM.h"
#include "shell/Workplace.h"
#include "shell/ui/LayoutReset.h"
#include "shell/ui/ProgramIcon.h"
#include "shell/ui/TFormAbout.h"
#include "shell/ui/TFormNews.h"
#include "shell/ui/TFormProcess.h"
#include "upgrade/UpgradeChain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QUrl>

// Set by the constructor and cleared by the destructor only while it still points at that
// instance; the layout resets without a window argument use it.
TFormMain* FormMain = nullptr;

namespace {

// Settings group under which the main window's geometry is stored as Base64 text.
const QString MainWindowGroup = QStringLiteral("TFormMain");

// A register whose rows cannot be read counts as having none.
bool registerHasRows(RegisterChild* reg)
{
    DataSet* dataSet = reg ? reg->RegisterDataSet() : nullptr;
    try {
        // A negative recNo counts as no current row, and any std::exception thrown while reading
        // gives false, so UpdateActions never fails on a register.
        return dataSet && dataSet->isOpen() && !dataSet->isEmpty() && dataSet->recNo() >= 0;
    } catch (const std::exception&) {
        return false;
    }
}

// The main window's own commands on the active register or card.
const QStringList& cardCommands()
{
    // Built once on first use; these five are denied together whenever no workplace is ready.
    static const QStringList names{QStringLiteral("ActionComplIns"), QStringLiteral("ActionComplEdit"),
                                   QStringLiteral("ActionComplDel"), QStringLiteral("ActionComplEditOk"),
                                   QStringLiteral("ActionComplEditCancel")};
    return names;
}

} // namespace

// Delegates with the installed command groups, so the default window offers every installed
// feature.
TFormMain::TFormMain(QWidget* parent) : TFormMain(InstalledCommandGroups(), parent) {}

TFormMain::TFormMain(const QList<CommandGroup>& features, QWidget* parent)
    : QMainWindow(parent), m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(ProgramTitle);
    InstallProgramIcon();
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    createCommands(features);
    createMenus(features);
    createToolbars(features);
    // Must follow createCommands: SetCommandHandler ignores any name not yet in m_commands.
    installOwnHandlers();

    // The designed size and the toolbar state captured here exist before Start restores any stored
    // geometry, so they remain the layout to return to.
    m_designedSize = QSize(1024, 720);
    resize(m_designedSize);
    m_designedState = saveState();

    // Interval in milliseconds: the marker is checked every five seconds once Start has started
    // the timer.
    m_reindexTimer.setInterval(5000);
    connect(&m_reindexTimer, &QTimer::timeout, this, &TFormMain::CheckReindexMarker);
    // The commands follow the children's own changes, never a timer: an idle program does nothing.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TFormMain::onSubWindowActivated);

    m_registerProgress = new TFormProcess(this);
    m_operationProgress = new TFormProcess(this);
    SetSharedProgress(m_registerProgress, m_operationProgress);

    FormMain = this;
    UpdateActions();
}

TFormMain::~TFormMain()
{
    // The child windows go while this is still a whole main window: their signals reach its slots.
    // A closed one whose deletion is still pending is among them too.
    qDeleteAll(m_mdi->viewport()->findChildren<QMdiSubWindow*>(Qt::FindDirectChildrenOnly));
    // Both progress windows are children of this window and are deleted after this body, so the
    // global registration is cleared first.
    if (m_progressSet)
        ::SetSharedProgress(nullptr, nullptr);
    if (FormMain == this)
        FormMain = nullptr;
}

// ---- start-up ----

bool TFormMain::Start()
{
    // 1. The program folder holds everything the program reads and writes; a first start with an
    // empty folder gets the connection file, the database template and the directory files.
    ProvisionProgramFolder();
    LogFileName = UpdateLogPath();
    // Stored geometry replaces the designed size before the window is first shown; showEvent then
    // fits it to the screen.
    restoreWindowLayout();

    // 2.
    loadToolbarCustomisation();
    // mkpath also creates missing parents and does nothing for a folder that already exists.
    QDir(ProgramFolder()).mkpath(QStringLiteral("templates"));
    QDir(ProgramFolder()).mkpath(QStringLiteral("reports"));

    // 3.
    DM->Settings.Read();

    // 4.
    if (!DM->OpenLocalDatabase())
        ErrorBox(DM->LocalConnectError, QMessageBox::Ok, this);

    // 5.
    connectCentral();

    // 6.
    if (!IdentifyWorkplace())
        return false;

    // 7.
    showArchiveCopyCaption();

    // The marker is watched only after a successful start; when the workplace cannot be
    // identified, Start returns false and the timer never runs.
    m_reindexTimer.start();
    UpdateActions();
    return true;
}

void TFormMain::connectCentral()
{
    m_centralVisible = false;
    m_exportToOracleVisible = false;
    try {
        DM->OpenCentral();
    } catch (...) {
        // A central database that cannot be reached is simply not used.
    }
    // Visibility follows the connection state after the attempt, whether or not OpenCentral threw;
    // the upload commands also need the export setting to be "1".
    m_centralVisible = DM->CentralConnected();
    m_exportToOracleVisible = m_centralVisible && DM->Settings.ExportToOracle == QLatin1String("1");
    // UpdateActions turns the two flags into the visibility of the central-only and upload
    // commands.
    UpdateActions();
}

bool TFormMain::IdentifyWorkplace()
{
    // The identity is cleared up front, so every early return or failure leaves the window without
    // a workplace, which UpdateActions reads as not ready.
    WorkplaceGuid.clear();
    WorkplaceName.clear();
    CompanyName.clear();
    // Without a local connection there is nothing to identify: the start still succeeds, and only
    // the caption tells the user.
    if (!DM->LocalConnected()) {
        setWindowTitle(NotConnectedCaption());
        UpdateActions();
        return true;
    }
    try {
        OpenWorkplaceRow();
        // The upgrade runs after the workplace row is opened but before its fields are read; a
        // false result makes Start fail.
        if (!upgradeDatabase())
            return false;
        if (WorkplaceNeedsSetup()) {
            InfoBox(QStringLiteral("Это первый запуск программы или база данных не инициализирована.\r\n"
                                   "Укажите в следующем окне наименование рабочего места (базы данных) \r\n"
                                   "и где оно организовано - наименование страховой медицинской организации "
                                   "или филиала TARVIS."),
                    QMessageBox::Ok, this);
            setupFirstStartWorkplace();
            // The setup may be cancelled or left blank; a workplace still without CLIENT makes
            // Start fail, as the message says.
            if (WorkplaceField(QStringLiteral("CLIENT")).isEmpty()) {
                ErrorBox(QStringLiteral("Вы не указали наименование рабочего места. Программа будет закрыта"),
                         QMessageBox::Ok, this);
                return false;
            }
        }
        WorkplaceGuid = WorkplaceField(QStringLiteral("GUID_"));
        FixWorkplaceSmo();
        WorkplaceName = WorkplaceField(QStringLiteral("CLIENT"));
        CompanyName = WorkplaceField(QStringLiteral("SMONAME"));
        setWindowTitle(WorkplaceCaption(DM->CentralConnected(), WorkplaceName, DM->Settings.OperName,
                                        DM->Settings.OperFIO));
    } catch (const std::exception& e) {
        // The program stays open without a workplace: the data commands are disabled until
        // "Параметры" identifies it again or the next start.
        WorkplaceGuid.clear();
        WorkplaceName.clear();
        CompanyName.clear();
        setWindowTitle(CaptionPrefix());
        ErrorBox(errorText(e), QMessageBox::Ok, this);
    }
    UpdateActions();
    // Reached on success and after a caught error alike; only a false upgrade or a missing
    // workplace name makes Start fail.
    return true;
}

namespace {

// The upgrade chain's messages as message boxes over the main window.
class WindowUpgradePrompts : public UpgradePrompts
{
public:
    // Keeps the window only as the parent of the message boxes.
    explicit WindowUpgradePrompts(TFormMain* window) : m_window(window) {}
    void Warn(const QString& text) override { WarningBox(text, QMessageBox::Ok, m_window); }
    void Inform(const QString& text) override
    {
        ShowMessageBox(QMessageBox::NoIcon, ProgramTitle, text, QMessageBox::Ok, m_window);
    }
    void ShowError(const QString& text) override { ErrorBox(text, QMessageBox::Ok, m_window); }
    // A column reset requested by the upgrade goes through the same close-children check as the
    // menu command.
    void ResetColumns() override { ResetColumnLayouts(m_window); }

private:
    TFormMain* m_window;
};

} // namespace

bool TFormMain::upgradeDatabase()
{
    WindowUpgradePrompts prompts(this);
    return UpgradeLocalDatabase(DM->Local(), *DM->ADOQuerySets, prompts, OperationProgress());
}

void TFormMain::setupFirstStartWorkplace()
{
    // The settings window is placed over the main window: the main window is shown first.
    if (!isVisible())
        show();
    // PrepareWorkplaceRow runs before the setup and OpenWorkplaceRow after it, so
    // IdentifyWorkplace then reads the fields the setup wrote.
    PrepareWorkplaceRow();
    // An installed setup (SetWorkplaceSetup) replaces the built-in name prompt.
    if (m_workplaceSetup)
        m_workplaceSetup();
    else
        askWorkplaceName();
    OpenWorkplaceRow();
}

void TFormMain::askWorkplaceName()
{
    QString name;
    // Cancelling writes nothing, and neither does a blank or all-space name, so the CLIENT check
    // that follows fails.
    if (!AskText(QStringLiteral("Рабочее место"),
                 QStringLiteral("Наименование рабочего места (базы данных):"), name, false, this))
        return;
    name = name.trimmed();
    if (!name.isEmpty())
        SetWorkplaceClient(name);
}

void TFormMain::SetWorkplaceSetup(std::function<void()> setup)
{
    // An empty function brings back the built-in prompt, since setupFirstStartWorkplace tests it
    // before calling.
    m_workplaceSetup = std::move(setup);
}

void TFormMain::showArchiveCopyCaption()
{
    try {
        QString line;
        // The caption changes only when a line is read; otherwise the workplace caption stays.
        if (ReadArchiveCopyLine(ProgramFolder(), line))
            setWindowTitle(ArchiveCopyCaption(line));
    } catch (...) {
        // The caption of an archive copy is a hint only.
    }
}

void TFormMain::SetSharedProgress(Progress* registers, Progress* operations)
{
    ::SetSharedProgress(registers, operations);
    // Marks that this window registered the shared progress windows, so the destructor clears the
    // registration.
    m_progressSet = true;
}

// ---- the shutdown marker and the end of the program ----

void TFormMain::CheckReindexMarker()
{
    // Skipped once termination has begun and while no local database is connected; the marker is
    // looked up by the expanded connection string.
    if (m_terminating || !DM || !DM->LocalConnected())
        return;
    if (ReindexMarkerPresent(DM->ExpandedConnectionString()))
        TerminateNow();
}

void TFormMain::TerminateNow()
{
    // The guard keeps a second marker hit or a failed re-identification from closing twice or
    // emitting Terminated again.
    if (m_terminating)
        return;
    // Set before close so closeEvent accepts at once, skipping the child checks and the settings
    // writes of a normal close.
    m_terminating = true;
    m_reindexTimer.stop();
    close();
    Q_EMIT Terminated();
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A size kept from a larger screen, or a designed size larger than this one, still shows the
    // whole window.
    if (!m_shownOnce) {
        // Only the first show is fitted, so later show events keep whatever the user did with the
        // window.
        m_shownOnce = true;
        FitWithinArea(this);
    }
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    if (m_terminating) {
        event->accept();
        return;
    }
    // A card the user keeps open cancels the whole exit, and nothing is saved.
    if (!CloseChildren()) {
        event->ignore();
        return;
    }
    m_reindexTimer.stop();
    DM->Settings.Write(QCoreApplication::applicationFilePath());
    DM->CloseLocalDatabase();
    RegWriteString(QStringLiteral("DB"), QStringLiteral("ConnectionString"), DM->ConnectionString);
    saveToolbarCustomisation();
    saveWindowLayout();
    RegSync();
    event->accept();
}

void TFormMain::restoreWindowLayout()
{
    const QByteArray geometry =
        QByteArray::fromBase64(RegReadString(MainWindowGroup, QStringLiteral("Geometry")).toLatin1());
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

void TFormMain::saveWindowLayout() const
{
    RegWriteString(MainWindowGroup, QStringLiteral("Geometry"),
                   QString::fromLatin1(saveGeometry().toBase64()));
}

// ---- child windows ----

QMdiSubWindow* TFormMain::AddChild(QWidget* child)
{
    QMdiSubWindow* window = m_mdi->addSubWindow(child);
    // The subwindow and its child are deleted on close; its destroyed signal schedules an update,
    // so the commands stop offering the gone child.
    window->setAttribute(Qt::WA_DeleteOnClose);
    watchChild(child);
    connect(window, &QObject::destroyed, this, &TFormMain::scheduleUpdate);
    child->show();
    window->show();
    // Placed by the area, or restored by the child: in either case wholly inside the area.
    FitWithinArea(window);
    m_mdi->setActiveSubWindow(window);
    scheduleUpdate();
    return window;
}

QWidget* TFormMain::ActiveChild() const
{
    QMdiSubWindow* window = m_mdi->currentSubWindow();
    return window ? window->widget() : nullptr;
}

QList<QWidget*> TFormMain::ChildWindows() const
{
    QList<QWidget*> children;
    for (QMdiSubWindow* window : m_mdi->subWindowList()) {
        // Hidden subwindows, such as a closed one whose deletion is pending, are skipped, so
        // CloseChildren can test for emptiness right after closing.
        if (window->widget() && !window->isHidden())
            children << window->widget();
    }
    return children;
}

bool TFormMain::CloseChildren()
{
    // The cards are asked first. One the user keeps open (its changes unsaved) ends the closing
    // there: its register would only ask about the same changes again, and a card left open must
    // not be lost with the program.
    for (QMdiSubWindow* window : m_mdi->subWindowList()) {
        // Each card is closed on its own and may refuse; cards already hidden are not asked again.
        if (dynamic_cast<CardChild*>(window->widget()) && !window->isHidden() && !window->close())
            return false;
    }
    // The rest, registers included, are asked together; any that refuses stays visible, so the
    // result is true only when none remains.
    m_mdi->closeAllSubWindows();
    return ChildWindows().isEmpty();
}

void TFormMain::watchChild(QWidget* child)
{
    // Only registers and cards report their changes; any other child updates the commands only
    // when it is activated or destroyed.
    ChildChanges* changes = nullptr;
    if (auto* reg = dynamic_cast<RegisterChild*>(child))
        changes = reg->Changes();
    else if (auto* card = dynamic_cast<CardChild*>(child))
        changes = card->Changes();
    if (changes)
        connect(changes, &ChildChanges::changed, this, &TFormMain::scheduleUpdate);
}

void TFormMain::onSubWindowActivated(QMdiSubWindow* window)
{
    // The window is null when no child is active any more; a card's controls are refreshed before
    // the commands are recomputed.
    if (auto* card = dynamic_cast<CardChild*>(window ? window->widget() : nullptr)) {
        try {
            card->RefreshControls();
        } catch (const std::exception&) {
            // A card shows its own errors when the user works with it.
        }
    }
    scheduleUpdate();
}

RegisterChild* TFormMain::activeRegister() const
{
    return dynamic_cast<RegisterChild*>(ActiveChild());
}

CardChild* TFormMain::activeCard() const
{
    return dynamic_cast<CardChild*>(ActiveChild());
}

// ---- commands ----

QAction* TFormMain::Action(const QString& name) const
{
    return command(name);
}

void TFormMain::SetCommandHandler(const QString& actionName, std::function<void()> handler)
{
    // Unknown names are ignored; a null handler removes the current one, which disables the
    // command in UpdateActions.
    if (!m_commands.contains(actionName))
        return;
    if (handler)
        m_handlers.insert(actionName, std::move(handler));
    else
        m_handlers.remove(actionName);
    UpdateActions();
}

bool TFormMain::HasCommandHandler(const QString& actionName) const
{
    return m_handlers.contains(actionName);
}

void TFormMain::runCommand(const QString& name)
{
    // Without a handler nothing runs; UpdateActions keeps such a command disabled anyway.
    const auto handler = m_handlers.value(name);
    if (!handler)
        return;
    // An error without a text still names what failed.
    const QString failed =
        QStringLiteral("Не удалось выполнить команду \"") + command(name)->text() + QStringLiteral("\"");
    try {
        handler();
    } catch (const std::exception& e) {
        const QString text = errorText(e).trimmed();
        // Example: an exception whose text is only spaces shows "Не удалось выполнить команду"
        // with the command's own text in quotes.
        ErrorBox(text.isEmpty() ? failed : text, QMessageBox::Ok, this);
    } catch (...) {
        ErrorBox(failed + QStringLiteral(": неизвестная ошибка"), QMessageBox::Ok, this);
    }
    // Availability is recomputed after every run, failed or not, since a command may have changed
    // the children or the data.
    scheduleUpdate();
}

void TFormMain::installOwnHandlers()
{
    SetCommandHandler(QStringLiteral("aFileExit"), [this] { close(); });
    SetCommandHandler(QStringLiteral("ActionComplIns"), [this] {
        if (RegisterChild* reg = activeRegister())
            reg->InsertRecord();
    });
    SetCommandHandler(QStringLiteral("ActionComplEdit"), [this] {
        if (RegisterChild* reg = activeRegister())
            reg->EditRecord();
    });
    SetCommandHandler(QStringLiteral("ActionComplDel"), [this] {
        if (RegisterChild* reg = activeRegister())
            reg->DeleteRecords();
    });
    SetCommandHandler(QStringLiteral("ActionComplEditOk"), [this] {
        if (CardChild* card = activeCard())
            card->SaveCard();
    });
    // Without an active card, Cancel moves the focus to the active register's search.
    SetCommandHandler(QStringLiteral("ActionComplEditCancel"), [this] {
        if (CardChild* card = activeCard())
            card->CancelCard();
        else if (RegisterChild* reg = activeRegister())
            reg->FocusSearch();
    });
    SetCommandHandler(QStringLiteral("ActionCustomize"), [this] { customiseToolbars(); });
    SetCommandHandler(QStringLiteral("WindowCascade"), [this] { m_mdi->cascadeSubWindows(); });
    // The horizontal tiling stacks windows one under another, so it passes Qt::Vertical; the
    // vertical tiling places them side by side.
    SetCommandHandler(QStringLiteral("WindowTileHorizontal"), [this] { tileStacked(Qt::Vertical); });
    SetCommandHandler(QStringLiteral("WindowTileVertical"), [this] { tileStacked(Qt::Horizontal); });
    SetCommandHandler(QStringLiteral("WindowMinimizeAll"), [this] {
        for (QMdiSubWindow* window : m_mdi->subWindowList())
            window->showMinimized();
    });
    SetCommandHandler(QStringLiteral("WindowArrange"), [this] { arrangeIcons(); });
    // The help and home addresses can be overridden in the settings; the literals here are only
    // defaults.
    SetCommandHandler(QStringLiteral("ActionHelp"), [this] {
        OpenAddress(QStringLiteral("HelpPage"), QStringLiteral("https://orvela.example/help/"));
    });
    SetCommandHandler(QStringLiteral("ActionHomePage"), [this] {
        OpenAddress(QStringLiteral("HomePage"), QStringLiteral("https://orvela.example/"));
    });
    SetCommandHandler(QStringLiteral("ActionNews"), [this] { ShowNews(this); });
    SetCommandHandler(QStringLiteral("ActionAbout"), [this] { ShowAbout(this); });
    SetCommandHandler(QStringLiteral("ActionReindex"), [this] { runMaintenance(); });
}

// "Профилактика": every child window is closed first; maintenance runs only when nothing but this
// window and its progress windows is open.
void TFormMain::runMaintenance()
{
    // The result is not used: the next check sees whether anything stayed open, including
    // top-level windows outside the MDI area.
    CloseChildren();
    if (!ChildWindows().isEmpty() || otherWindowOpen()) {
        ErrorBox(QStringLiteral("Сначала закройте все окна"), QMessageBox::Ok, this);
        return;
    }
    MaintenanceHooks hooks;
    hooks.confirm = [this](const QString& question) {
        return AskYesNo(question, QMessageBox::Question, this);
    };
    hooks.inform = [this](const QString& text) { InfoBox(text, QMessageBox::Ok, this); };
    hooks.warn = [this](const QString& text) { WarningBox(text, QMessageBox::Ok, this); };
    // If maintenance needs the workplace identified again and that fails, the program ends at once
    // through TerminateNow.
    hooks.identifyWorkplace = [this] {
        if (IdentifyWorkplace())
            return true;
        TerminateNow();
        return false;
    };
    // The stop flag is cleared before each run, so a stop left from earlier does not end this one.
    SetStopFlag(false);
    RunMaintenance(WorkplaceGuid, OperationProgress(), hooks);
    UpdateActions();
}

bool TFormMain::otherWindowOpen() const
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The two progress windows are top-level as well, but they belong to this window and never
        // block maintenance.
        if (!window->isVisible() || window == this || window == m_registerProgress ||
            window == m_operationProgress)
            continue;
        // Only plain windows and dialogs count; tool windows, popups and tooltips have other
        // window types.
        if (window->isWindow() && (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog))
            return true;
    }
    return false;
}

// Child windows one under another (Qt::Vertical) or side by side (Qt::Horizontal), filling the
// area; minimised windows stay where they are.
void TFormMain::tileStacked(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : m_mdi->subWindowList()) {
        // Minimised windows keep their icon places and are left out of the division.
        if (!window->isHidden() && !window->isMinimized())
            windows << window;
    }
    if (windows.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows[i];
        // A maximised window is made normal first, so that the tiled geometry applies to a normal
        // window.
        if (window->isMaximized())
            window->showNormal();
        QRect place;
        if (orientation == Qt::Vertical) {
            // Each edge is area * i / count, so neighbours share edges and the last one ends at
            // the area's edge. With a height of 700 and three windows, the tops are 0, 233 and 466
            // and the heights 233, 233 and 234.
            const int top = area.height() * i / count;
            place = QRect(0, top, area.width(), area.height() * (i + 1) / count - top);
        } else {
            const int left = area.width() * i / count;
            place = QRect(left, 0, area.width() * (i + 1) / count - left, area.height());
        }
        window->setGeometry(place);
    }
}

// Minimised child windows in a row along the bottom of the area.
void TFormMain::arrangeIcons()
{
    const QRect area = m_mdi->viewport()->rect();
    int left = 0;
    // bottom is one past the last pixel row: on an area 600 high (bottom 599), an icon 30 high is
    // moved to y 570.
    int bottom = area.bottom() + 1;
    for (QMdiSubWindow* window : m_mdi->subWindowList()) {
        if (!window->isMinimized() || window->isHidden())
            continue;
        // A row wraps when the next icon would pass the right edge, unless it is the first in its
        // row. The new row sits above by the height of the icon that wraps.
        if (left > 0 && left + window->width() > area.width()) {
            left = 0;
            bottom -= window->height();
        }
        window->move(left, bottom - window->height());
        left += window->width();
    }
}

void TFormMain::OpenAddress(const QString& settingName, const QString& defaultAddress)
{
    // The setting, read with an empty group, overrides the built-in address.
    const QString address = RegReadString({}, settingName, defaultAddress);
    // When no browser opens, the address is shown so the user can copy it.
    if (!QDesktopServices::openUrl(QUrl(address)))
        InfoBox(QStringLiteral("Не удалось открыть браузер. Откройте в браузере адрес:\r\n") + address,
                QMessageBox::Ok, this);
}

// ---- availability ----

void TFormMain::scheduleUpdate()
{
    // Many changes in one event-loop pass lead to a single UpdateActions: the flag stays set until
    // the zero-delay timer runs.
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    // With this window as context, the deferred update runs after the scheduling change has
    // finished, and never after the window is destroyed.
    QTimer::singleShot(0, this, [this] {
        m_updateScheduled = false;
        UpdateActions();
    });
}

QStringList TFormMain::commandsWith(unsigned use) const
{
    QStringList names;
    for (const QString& name : m_commandNames) {
        // use is a bit mask, and a command matches on any shared bit: NeedsWorkplace |
        // OpensCardRegister selects commands with either one.
        if (m_commandUses.value(name) & use)
            names << name;
    }
    return names;
}

// The registers that take no input while a card is active are disabled while one is, and enabled
// again once no card is open. A register's search box may take the focus as it is disabled, which
// would bring that register over the active card: the active window and its focus are kept.
void TFormMain::holdRegistersForCard(bool cardActive, bool anyCardOpen)
{
    // QPointer guards against the window or the focused widget being destroyed while the registers
    // are disabled.
    const QPointer<QMdiSubWindow> activeWindow = m_mdi->currentSubWindow();
    const QPointer<QWidget> focused = QApplication::focusWidget();
    for (QWidget* child : ChildWindows()) {
        auto* reg = dynamic_cast<RegisterChild*>(child);
        if (!reg || !reg->HeldWhileACardIsActive())
            continue;
        // Activating a register while a card is still open does not re-enable the held registers;
        // they wait until no card is open at all.
        if (cardActive)
            child->setEnabled(false);
        else if (!anyCardOpen)
            child->setEnabled(true);
    }
    if (activeWindow && m_mdi->currentSubWindow() != activeWindow) {
        m_mdi->setActiveSubWindow(activeWindow);
        if (focused && activeWindow->isAncestorOf(focused))
            focused->setFocus();
    }
}

void TFormMain::UpdateActions()
{
    QSet<QString> denied;
    const auto deny = [&denied](const QStringList& names) {
        for (const QString& name : names)
            denied << name;
    };
    const bool connected = DM && DM->LocalConnected();
    // Ready needs a local connection and an identified workplace; IdentifyWorkplace leaves
    // WorkplaceName empty on every failure.
    const bool ready = connected && !WorkplaceName.isEmpty();
    for (QMenu* menu : std::as_const(m_dataMenus))
        menu->menuAction()->setEnabled(ready);

    if (!ready) {
        // Without a database and a workplace nothing that reads or writes data can run; the
        // commands of the data menus are disabled on the toolbars too.
        for (QMenu* menu : std::as_const(m_dataMenus)) {
            // Nested submenus are walked breadth-first; every named leaf action is denied, so its
            // toolbar copy is disabled too.
            QList<QMenu*> pending{menu};
            while (!pending.isEmpty()) {
                for (QAction* action : pending.takeFirst()->actions()) {
                    if (action->menu())
                        pending << action->menu();
                    else if (!action->objectName().isEmpty())
                        denied << action->objectName();
                }
            }
        }
        deny(commandsWith(NeedsWorkplace | OpensCardRegister));
        // Commands that need only the database stay enabled when it is connected but no workplace
        // is identified.
        if (!connected)
            deny(commandsWith(NeedsDatabase));
        deny(cardCommands());
    } else {
        QWidget* active = ActiveChild();
        CardChild* card = dynamic_cast<CardChild*>(active);
        RegisterChild* reg = dynamic_cast<RegisterChild*>(active);
        // While a card is active, nothing may open another card or register.
        if (card)
            deny(commandsWith(OpensCardRegister));

        bool anyCardOpen = false;
        QSet<QString> offered; // the record commands of the open registers that have a current row
        for (QWidget* child : ChildWindows()) {
            anyCardOpen = anyCardOpen || dynamic_cast<CardChild*>(child);
            auto* childRegister = dynamic_cast<RegisterChild*>(child);
            // A record command stays offered while any open register with a current row offers it,
            // not only the active register.
            if (childRegister && registerHasRows(childRegister)) {
                for (const QString& name : childRegister->RecordCommands())
                    offered << name;
            }
        }
        holdRegistersForCard(card != nullptr, anyCardOpen);

        // Example: an active register that has rows but cannot insert allows Edit and Delete, but
        // not Insert.
        if (card || !reg || !reg->CanInsert())
            denied << QStringLiteral("ActionComplIns");
        if (card || !reg || !registerHasRows(reg))
            denied << QStringLiteral("ActionComplEdit") << QStringLiteral("ActionComplDel");
        // Save needs an active card with changes, while Cancel works for an active card or
        // register.
        if (!card || !card->IsModified())
            denied << QStringLiteral("ActionComplEditOk");
        if (!card && !reg)
            denied << QStringLiteral("ActionComplEditCancel");
        for (const QString& name : commandsWith(OnRegisterRecord)) {
            if (!offered.contains(name))
                denied << name;
        }
    }

    // A command marked as an upload follows the export flag, even if it is also marked
    // central-only; the others follow the connection flag. A hidden command is also disabled.
    for (const QString& name : commandsWith(CentralOnly | CentralUpload)) {
        QAction* action = command(name);
        action->setVisible((m_commandUses.value(name) & CentralUpload) ? m_exportToOracleVisible
                                                                       : m_centralVisible);
        if (!action->isVisible())
            denied << name;
    }

    // Each command ends up enabled exactly when it has a handler and no rule above denied it.
    for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it)
        it.value()->setEnabled(m_handlers.contains(it.key()) && !denied.contains(it.key()));
}
