#pragma once

#include "framework/ui/ChildRoles.h"
#include "shell/CommandRows.h"

#include <QByteArray>
#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <functional>

class Progress;
class QActionGroup;
class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

// The main window: an MDI window whose menus and toolbars start every register, card, report,
// exchange and maintenance command; registers and cards open as its children.
//
// Every command is a QAction named as in the command table ("ActionDirCompl", "aFileExit", ...):
// the main window's own rows, and at their places the rows the subsystems installed
// (shell/CommandRows.h), which the window is made with. A command runs the handler given to it with
// SetCommandHandler; a command without a handler stays disabled, and the availability rules (UpdateActions,
// run after every command, child activation and change a child reports) apply on top of that. Errors a
// handler raises are shown in the standard error box.
class TFormProcess;

class TFormMain : public QMainWindow, public ChildHost
{
    Q_OBJECT

public:
    // What the command table says of a command, for the rules of availability; the rules know no
    // command by name.
    using enum CommandUse;

    // The main window with the commands of the subsystems installed for the run (AddCommandGroup),
    // or with the given groups alone.
    explicit TFormMain(QWidget* parent = nullptr);
    explicit TFormMain(const QList<CommandGroup>& features, QWidget* parent = nullptr);
    ~TFormMain() override;

    // The start-up sequence: program folder, settings, local database, central connection,
    // workplace identification, caption. False when the program must end.
    bool Start();

    // Reads the workplace row, checks the database version and, at the first start, has the
    // workplace set up; then sets the caption. Run at start and again after "Параметры".
    // False when the program must end.
    bool IdentifyWorkplace();

    // Ends the program at once, without the closing questions of the child windows and without
    // writing the settings (the "reindex.txt" marker, a refused database).
    void TerminateNow();
    bool Terminating() const { return m_terminating; }

    // Enables, disables, shows and hides the commands by the state of the database and of the
    // active child window. Scheduled by the children's changes; callable at any time.
    void UpdateActions();

    // The commands.
    QAction* Action(const QString& name) const;
    QStringList CommandNames() const { return m_commandNames; }
    void SetCommandHandler(const QString& actionName, std::function<void()> handler);
    bool HasCommandHandler(const QString& actionName) const;

    // What the first start runs to have the workplace set up (the settings window). It must leave
    // the name in sets.CLIENT; the default asks for the name alone.
    void SetWorkplaceSetup(std::function<void()> setup);

    // The two shared progress displays (registers; every other long operation), owned by this
    // window for the whole run.
    void SetSharedProgress(Progress* registers, Progress* operations);
    // The window of the operation progress, whose caption a long operation may change for its run.
    TFormProcess* OperationProgressWindow() const { return m_operationProgress; }

    // Child windows.
    QMdiArea* MdiArea() const { return m_mdi; }
    QMdiSubWindow* AddChild(QWidget* child) override; // shown as an MDI child, deleted when closed
    QWidget* ActiveChild() const;
    QList<QWidget*> ChildWindows() const override;
    // Asks every child to close, the cards first; false when any stays open (a card keeping its
    // changes, or a register that keeps its open card).
    bool CloseChildren();

    // Back to the designed size, position and toolbars (after the window layouts were forgotten).
    void RestoreDesignedLayout();

    // Opens the address of a setting (or the default) in the desktop's browser; says so when it
    // cannot.
    void OpenAddress(const QString& settingName, const QString& defaultAddress);

    // The local workplace, known after IdentifyWorkplace.
    QString WorkplaceGuid; // stamped on every new record
    QString WorkplaceName; // sets.CLIENT; empty = not configured
    QString CompanyName;   // sets.SMONAME
    QString LogFileName;   // the operations log

public Q_SLOTS:
    // The shutdown marker: ends the program when "reindex.txt" lies beside the database.
    void CheckReindexMarker();

Q_SIGNALS:
    // The program must end now (the entry point leaves the event loop).
    void Terminated();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct ToolbarDesign
    {
        QToolBar* bar;
        QStringList designed;  // the buttons as designed
        QStringList available; // what the customisation dialog offers
    };

    // Building (TFormMainCommands.cpp).
    void createCommands(const QList<CommandGroup>& features);
    void createMenus(const QList<CommandGroup>& features);
    void createToolbars(const QList<CommandGroup>& features);
    void createStyleChoice();
    QAction* command(const QString& name) const;
    QMenu* addCommandMenu(QMenu* parent, const QString& title, const QStringList& names);
    void addCommands(QMenu* menu, const QStringList& names);
    void addMenuItems(QMenu* menu, const std::vector<CommandMenuItem>& items);
    void fillWindowList();
    void setToolbarButtons(ToolbarDesign& toolbar, const QStringList& names);
    void loadToolbarCustomisation();
    void saveToolbarCustomisation() const;
    void customiseToolbars();
    void applyStyle(const QString& name);

    // Built-in commands.
    void installOwnHandlers();
    void runCommand(const QString& name);
    RegisterChild* activeRegister() const;
    CardChild* activeCard() const;
    void tileStacked(Qt::Orientation orientation);
    void arrangeIcons();
    void runMaintenance();
    bool otherWindowOpen() const;

    // Start-up and closing.
    void connectCentral();
    bool upgradeDatabase();
    void setupFirstStartWorkplace();
    void askWorkplaceName();
    void showArchiveCopyCaption();
    void restoreWindowLayout();
    void saveWindowLayout() const;
    void scheduleUpdate();
    QStringList commandsWith(unsigned use) const;
    void holdRegistersForCard(bool cardActive, bool anyCardOpen);
    // The children's own changes schedule the update of the commands.
    void watchChild(QWidget* child);
    void onSubWindowActivated(QMdiSubWindow* window);

    QMdiArea* m_mdi;
    QHash<QString, QAction*> m_commands;
    QStringList m_commandNames;
    QHash<QString, unsigned> m_commandUses; // CommandUse flags by command name
    QHash<QString, std::function<void()>> m_handlers;
    std::function<void()> m_workplaceSetup;
    QList<QMenu*> m_dataMenus; // "Данные", "Отчеты", "Экспорт", "Импорт"
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_windowListActions;
    QList<ToolbarDesign> m_toolbars;
    QToolBar* m_stylesBar = nullptr;
    QComboBox* m_styleBox = nullptr;
    QActionGroup* m_styleGroup = nullptr;
    QByteArray m_designedState;
    QSize m_designedSize;
    QTimer m_reindexTimer;
    bool m_updateScheduled = false;
    bool m_centralVisible = false;
    bool m_exportToOracleVisible = false;
    bool m_terminating = false;
    bool m_shownOnce = false;
    bool m_progressSet = false;
    // The two progress windows kept for the whole run: one for registers opening data and deleting
    // marked rows, one for every other long operation and report.
    TFormProcess* m_registerProgress = nullptr;
    TFormProcess* m_operationProgress = nullptr;
};

// The main window of the run; null before it exists and after it is gone.
extern TFormMain* FormMain;
