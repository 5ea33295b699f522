/*
 * Drives the main window through ProgramRun, a per-test program folder and database with recorded
 * message boxes. The tests cover first start, version checks, index upgrades, the caption, the
 * command table and which commands are enabled, child windows, closing, the reindex marker, menus
 * clicked with the mouse, toolbar customisation, maintenance and the Russian locale. The classes
 * in window_fakes implement RegisterChild or CardChild and count each call made on them, so a test
 * can see which command the window sent to the active child. addWorkplace writes a sets row before
 * start so the first-start prompt is skipped, and WorkingProgram wraps that setup with start for
 * most tests.
 */
#include "directories/ui/DirectoryCommands.h"
#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/ProgramFolder.h"
#include "framework/sSettings.h"
#include "framework/ui/ChildRoles.h"
#include "shell/MainCaption.h"
#include "shell/RussianLocale.h"
#include "shell/Schema.h"
#include "shell/Workplace.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <gtest/gtest.h>

// Stand-ins for the registers and cards: the main window knows them by their roles.
namespace window_fakes {

// Each record action only increments its counter, and CanInsert is always true, so the commands'
// availability depends on the window's rules alone. The DataSet pointer is stored without being
// deleted; the caller keeps the rows alive.
class FakeRegister : public QWidget, public RegisterChild
{
    Q_OBJECT

public:
    explicit FakeRegister(DataSet* dataSet) : m_dataSet(dataSet) {}
    DataSet* RegisterDataSet() const override { return m_dataSet; }
    bool CanInsert() const override { return true; }
    void InsertRecord() override { ++inserted; }
    void EditRecord() override { ++edited; }
    void DeleteRecords() override { ++deleted; }
    void FocusSearch() override { ++searchFocused; }

    int inserted = 0;
    int edited = 0;
    int deleted = 0;
    int searchFocused = 0;

private:
    DataSet* m_dataSet;
};

class TFormDirCompl : public FakeRegister
{
    Q_OBJECT

public:
    using FakeRegister::FakeRegister;
    QStringList RecordCommands() const override { return {QStringLiteral("ActionRepCard")}; }
    bool HeldWhileACardIsActive() const override { return true; }
};

class TFormDirMee : public FakeRegister
{
    Q_OBJECT

public:
    using FakeRegister::FakeRegister;
    QStringList RecordCommands() const override { return {QStringLiteral("ActionRepCardMee")}; }
    bool HeldWhileACardIsActive() const override { return true; }
};

class FakeCard : public QWidget, public CardChild
{
    Q_OBJECT

public:
    bool IsModified() const override { return modified; }
    void SaveCard() override { ++saved; }
    void CancelCard() override { ++cancelled; }
    void RefreshControls() override { ++refreshed; }

    bool modified = false;
    bool refuseClose = false;
    int saved = 0;
    int cancelled = 0;
    int refreshed = 0;

    int closeAsked = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeAsked;
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};

// A distinct subclass, so the appeals card and the questionnaire card are different types while
// sharing FakeCard's counters and close handling.
class TFormEditCompl : public FakeCard
{
    Q_OBJECT
};

// A questionnaire card: not of the appeals.
class TFormEditForm : public FakeCard
{
    Q_OBJECT
};

// An appeals register that, closing, closes its open card first and stays while the card stays.
class TFormDirComplWithCard : public TFormDirCompl
{
    Q_OBJECT

public:
    using TFormDirCompl::TFormDirCompl;
    // QPointer becomes null if the card is deleted, so closeEvent never touches a destroyed
    // widget.
    QPointer<QWidget> card;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Short-circuit order: a missing or hidden card is skipped. Otherwise the card's own close
        // runs, and only its refusal makes the register ignore its close.
        if (card && card->isVisible() && !card->close())
            event->ignore();
        else
            event->accept();
    }
};

} // namespace window_fakes

namespace {

const QString WorkplaceGuid = QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000ABCD}");

// The default version matches the running program's version shown in the captions, so start
// accepts the database. A failing ASSERT_TRUE here returns only from this helper, not from the
// calling test.
void addWorkplace(QSqlDatabase db, const QString& version = QStringLiteral("0.98"),
                  const QString& client = QStringLiteral("Приемная филиала"))
{
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME) values (?, ?, ?, 2, ?)"));
    query.addBindValue(WorkplaceGuid);
    query.addBindValue(client);
    query.addBindValue(version);
    query.addBindValue(QStringLiteral("Страховая компания"));
    ASSERT_TRUE(query.exec());
}

// A started program with its workplace set up.
struct WorkingProgram : ProgramRun
{
    // The insert runs before start; tests check started with ASSERT_TRUE before they use w().
    WorkingProgram()
    {
        prepareDatabase([](QSqlDatabase db) { addWorkplace(db); });
        started = start();
    }
    TFormMain& w() { return *window(); }
    // Dereferences the action, so the name must be a command the window actually has.
    bool enabled(const char* name) { return w().Action(QString::fromUtf8(name))->isEnabled(); }
    bool started = false;
};

// Matches the menu by its visible caption and returns nullptr when none matches; several callers
// dereference the result straight away.
QMenu* topMenu(TFormMain& window, const QString& title)
{
    for (QAction* action : window.menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// Opens a menu of the menu bar with the mouse and clicks one of its items.
void clickMenu(TFormMain& window, const QString& menuTitle, const QString& itemText)
{
    QMenu* menu = topMenu(window, menuTitle);
    ASSERT_NE(menu, nullptr) << menuTitle.toStdString();
    QMenuBar* bar = window.menuBar();
    // Clicks the centre of the title's rectangle on the menu bar, as a user would.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    // The popup opens through the event loop, so the test waits for it instead of checking at
    // once.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << menuTitle.toStdString();
    QAction* item = nullptr;
    for (QAction* action : menu->actions()) {
        // There is no break, so if two items have the same text, the last one is clicked.
        if (action->text() == itemText)
            item = action;
    }
    ASSERT_NE(item, nullptr) << itemText.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    // Closing the popup confirms the click reached an item and not empty space.
    EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }));
}

TEST(MainWindowStart, FirstStartOnAnEmptyDatabaseCreatesTheWorkplace)
{
    ProgramRun run;
    run.messages().answerPrompt(QStringLiteral("  Отдел защиты прав застрахованных  "));
    ASSERT_TRUE(run.start());

    EXPECT_EQ(run.scalar(QStringLiteral("select count(*) from sets")).toInt(), 1);
    // A new workplace takes its version from bdinfo's Original_version row.
    EXPECT_EQ(run.scalar(QStringLiteral("select VER from sets")).toString(),
              run.scalar(QStringLiteral("select ParamValue from bdinfo where ParamName='Original_version'"))
                  .toString());
    const QString guid = run.scalar(QStringLiteral("select GUID_ from sets")).toString();
    // Braced, upper-case hexadecimal groups of 8-4-4-4-12 digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                    .match(guid)
                    .hasMatch())
        << guid.toStdString();
    EXPECT_EQ(run.scalar(QStringLiteral("select CLIENT from sets")).toString(),
              QStringLiteral("Отдел защиты прав застрахованных"));
    EXPECT_EQ(run.scalar(QStringLiteral("select SMO from sets")).toInt(), 1);

    // The only message is the information shown before the name prompt.
    ASSERT_EQ(run.messages().shown().size(), 1);
    const MessageRecord& first = run.messages().shown().first();
    EXPECT_EQ(first.caption, QStringLiteral("Информация"));
    EXPECT_EQ(first.text,
              QStringLiteral("Это первый запуск программы или база данных не инициализирована.\r\n"
                             "Укажите в следующем окне наименование рабочего места (базы данных) \r\n"
                             "и где оно организовано - наименование страховой медицинской организации "
                             "или филиала TARVIS."));

    TFormMain& window = *run.window();
    EXPECT_EQ(window.WorkplaceGuid, guid);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Орвела [версия 0.98] Отдел защиты прав застрахованных"));
    EXPECT_TRUE(QDir(run.file(QStringLiteral("templates"))).exists());
    EXPECT_TRUE(QDir(run.file(QStringLiteral("reports"))).exists());
}

// The directory tables start empty in a new database, and start fills them from their files; the
// questionnaire table gets exactly 450 questions.
TEST(MainWindowStart, EveryEmptyDirectoryTableIsFilledFromItsFile)
{
    ProgramRun run;
    run.messages().answerPrompt(QStringLiteral("Рабочее место"));
    ASSERT_TRUE(run.start());
    EXPECT_GT(run.scalar(QStringLiteral("select count(*) from lpu")).toInt(), 100);
    EXPECT_GT(run.scalar(QStringLiteral("select count(*) from mkb")).toInt(), 2000);
    EXPECT_EQ(run.scalar(QStringLiteral("select count(*) from quest")).toInt(), 450)
        << "a new workplace's questionnaire cards have their questions";
    EXPECT_GT(run.scalar(QStringLiteral("select count(*) from mareas")).toInt(), 10);
}

TEST(MainWindowStart, ADatabaseOfAnEarlierTemplateGainsTheIndexesAddedSince)
{
    // compl_overview_justified is a partial index: its condition comes along.
    const QStringList added{QStringLiteral("compl_npol"), QStringLiteral("compl_person"),
                            QStringLiteral("compl_name"), QStringLiteral("compl_overview"),
                            QStringLiteral("compl_overview_justified")};
    ProgramRun run;
    run.prepareDatabase([&added](QSqlDatabase db) {
        addWorkplace(db);
        // First confirms the template already holds every index, so the five drops below are what
        // start must repair.
        EXPECT_EQ(MissingIndexStatements(db), QStringList()) << "the template has every index";
        QSqlQuery query(db);
        for (const QString& index : added)
            ASSERT_TRUE(query.exec(QStringLiteral("drop index ") + index));
    });
    ASSERT_TRUE(run.start());
    const QString present = QStringLiteral(
        "select count(*) from sqlite_master where type='index' and name in "
        "('compl_npol', 'compl_person', 'compl_name', 'compl_overview', 'compl_overview_justified')");
    EXPECT_EQ(run.scalar(present).toInt(), 5);
    // A partial index is recreated with its where condition, not as a plain index.
    EXPECT_TRUE(
        run.scalar(QStringLiteral("select sql from sqlite_master where name='compl_overview_justified'"))
            .toString()
            .endsWith(QStringLiteral(" where c_type=0 and c_valid=1")));
    // Each recreated index is written to the update log as the SQL statement that made it.
    QFile log(run.file(QStringLiteral("Orvela_upd.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    for (const QString& index : added)
        EXPECT_TRUE(logged.contains(QStringLiteral("SQL: create index if not exists ") + index))
            << index.toStdString();
}

TEST(MainWindowCommands, DirectoryLoadsReportWhenDone)
{
    ProgramRun run;
    run.messages().answerPrompt(QStringLiteral("Рабочее место"));
    // InstallDirectoryCommands is passed to start and supplies the import commands triggered
    // below.
    ASSERT_TRUE(run.start(InstallDirectoryCommands));
    // Clearing the start messages leaves only the import's report to compare.
    run.messages().clear();
    run.window()->findChild<QAction*>(QStringLiteral("ActionQuestDirImport"))->trigger();
    EXPECT_EQ(run.messages().texts(),
              QStringList{QStringLiteral("Обновление справочника вопросов анкет завершено")});
    EXPECT_EQ(run.scalar(QStringLiteral("select count(*) from quest")).toInt(), 450);
    run.window()->findChild<QAction*>(QStringLiteral("ActionMAreasImport"))->trigger();
    EXPECT_GT(run.scalar(QStringLiteral("select count(*) from mareas")).toInt(), 10);
}

TEST(MainWindowStart, NoWorkplaceNameEndsTheProgram)
{
    struct Case
    {
        const char* what;
        QString answer;
        bool ok;
    };
    // A cancelled prompt (ok false) and a blank answer (ok true, three spaces) must both end the
    // program the same way.
    for (const Case& c : {Case{"cancelled", QString(), false}, Case{"blank", QStringLiteral("   "), true}}) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        run.messages().answerPrompt(c.answer, c.ok);
        EXPECT_FALSE(run.start());
        EXPECT_EQ(run.messages().texts().last(),
                  QStringLiteral("Вы не указали наименование рабочего места. Программа будет закрыта"));
        EXPECT_EQ(run.messages().shown().last().caption, QStringLiteral("Ошибка"));
        // coalesce turns a null CLIENT into empty text, and a missing row also gives empty text,
        // so the check passes as long as no name was stored.
        EXPECT_EQ(run.scalar(QStringLiteral("select coalesce(CLIENT, '') from sets")).toString(), QString());
    }
}

// 0.39 is below the oldest version the upgrade starts from, and its message ends with the support
// contact from the settings. 0.99 is newer than the program. 0.975 starts the upgrade, which warns
// first and then fails, pointing to the log.
TEST(MainWindowStart, DatabasesOfOtherVersionsAreRefused)
{
    struct Case
    {
        QString version;
        QString caption;
        QString text;
        bool warned = false; // the upgrade's warning came first
    };
    // Replaced at comparison time by the run's update log path, which changes from run to run.
    const QString logFile = QStringLiteral("<log>");
    const Case cases[] = {
        {QStringLiteral("0.39"), QStringLiteral("Орвела"),
         QStringLiteral("У вас слишком старая версия программы.    \r\n"
                        "Необходимо прежде произвести              \r\n"
                        "промежуточное обновление программы        \r\n"
                        "до версии от 0.40, дистрибутив которой    \r\n"
                        "можно запросить по телефону техподдержки  \r\n"
                        "Фонд Северного округа, тел. 8 (000) 111-22-33")},
        {QStringLiteral("0.99"), QStringLiteral("Ошибка"),
         QStringLiteral("Запущено приложение версии 0.98\r\nВерcия базы данных 0.99\r\nОбновите программу")},
        // No step of the upgrade starts from a version of this form: it stays where it is.
        {QStringLiteral("0.975"), QStringLiteral("Ошибка"),
         QStringLiteral("Запущено приложение версии 0.98\r\nВерcия базы данных 0.975\r\n"
                        "Не прошло обновление базы данных до 0.98\r\nСм. лог ") +
             logFile,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        ProgramRun run;
        // Written before start, so the message for the oldest version ends with this contact.
        RegWriteString({}, QStringLiteral("SupportContact"),
                       QStringLiteral("Фонд Северного округа, тел. 8 (000) 111-22-33"));
        run.prepareDatabase([&c](QSqlDatabase db) { addWorkplace(db, c.version); });
        EXPECT_FALSE(run.start());
        // The warned case shows the upgrade's warning followed by the failure; the other cases
        // show only the failure.
        ASSERT_EQ(run.messages().shown().size(), c.warned ? 2 : 1);
        if (c.warned) {
            EXPECT_EQ(run.messages().shown().first().caption, QStringLiteral("Внимание"));
        }
        EXPECT_EQ(run.messages().shown().last().caption, c.caption);
        EXPECT_EQ(run.messages().texts().last(),
                  QString(c.text).replace(logFile, run.file(QStringLiteral("Orvela_upd.log"))));
        // A refused database keeps its version; nothing is upgraded.
        EXPECT_EQ(run.scalar(QStringLiteral("select VER from sets")).toString(), c.version)
            << "left as it was";
    }
    // The "c" of "Верcия" is the Latin letter, as the program has always shown it.
    EXPECT_EQ(QString(cases[1].text).mid(QStringLiteral("Запущено приложение версии 0.98\r\nВер").size(), 1),
              QStringLiteral("c"));
}

TEST(MainWindowCaption, WorkplaceCaptionParts)
{
    struct Case
    {
        bool central;
        QString operName;
        QString operFio;
        QString expected;
    };
    // The central flag inserts the connection part in brackets. The operator's department follows
    // the workplace after ". " and the operator's name follows after ", ".
    const Case cases[] = {
        {false, {}, {}, QStringLiteral("Орвела [версия 0.98] Приемная")},
        {true, {}, {}, QStringLiteral("Орвела [версия 0.98] [подкл. к базе TARVIS] Приемная")},
        {false, QStringLiteral("Отдел ОМС"), {}, QStringLiteral("Орвела [версия 0.98] Приемная. Отдел ОМС")},
        {false,
         {},
         QStringLiteral("Петрова А.И."),
         QStringLiteral("Орвела [версия 0.98] Приемная, Петрова А.И.")},
        {true, QStringLiteral("Отдел ОМС"), QStringLiteral("Петрова А.И."),
         QStringLiteral("Орвела [версия 0.98] [подкл. к базе TARVIS] Приемная. Отдел ОМС, Петрова А.И.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkplaceCaption(c.central, QStringLiteral("Приемная"), c.operName, c.operFio), c.expected);
}

TEST(MainWindowCaption, ThreeFormsOnARunningWindow)
{
    {
        SCOPED_TRACE("not connected");
        ProgramRun run;
        // The folder is prepared first, then the connection file points at a database file that
        // does not exist.
        ProvisionProgramFolder();
        run.writeFile(QStringLiteral("Orvela.udl"), "Provider=SQLite;Data Source=missing/none.db\n");
        ASSERT_TRUE(run.start()) << "the program stays open so that the connection can be fixed";
        EXPECT_EQ(run.window()->windowTitle(),
                  QStringLiteral("Орвела [версия 0.98] Отсутствует подключение к базе данных"));
        ASSERT_EQ(run.messages().shown().size(), 1);
        EXPECT_EQ(run.messages().shown().first().caption, QStringLiteral("Ошибка"));
        // The error text is the one the data module recorded when its connection failed.
        EXPECT_EQ(run.messages().texts().first(), run.dm().LocalConnectError);
    }
    {
        SCOPED_TRACE("working, with the operator");
        ProgramRun run;
        RegWriteString({}, QStringLiteral("OperName"), QStringLiteral("Отдел ОМС"));
        RegWriteString({}, QStringLiteral("OperFIO"), QStringLiteral("Петрова А.И."));
        run.prepareDatabase([](QSqlDatabase db) { addWorkplace(db); });
        ASSERT_TRUE(run.start());
        EXPECT_EQ(run.window()->windowTitle(),
                  QStringLiteral("Орвела [версия 0.98] Приемная филиала. Отдел ОМС, Петрова А.И."));
        EXPECT_TRUE(run.messages().shown().isEmpty());
    }
    {
        SCOPED_TRACE("archive copy");
        ProgramRun run;
        run.prepareDatabase([](QSqlDatabase db) { addWorkplace(db); });
        // Only the marker file's first line goes into the title, in place of the workplace name.
        run.writeFile(QStringLiteral("archbd.txt"), "Архив за 2015 год\r\nвторая строка\r\n");
        ASSERT_TRUE(run.start());
        EXPECT_EQ(run.window()->windowTitle(), QStringLiteral("Орвела [версия 0.98] Архив за 2015 год"));
    }
    {
        SCOPED_TRACE("empty archive marker");
        ProgramRun run;
        run.prepareDatabase([](QSqlDatabase db) { addWorkplace(db); });
        // An empty marker file changes nothing, and the workplace name stays in the title.
        run.writeFile(QStringLiteral("archbd.txt"), "");
        ASSERT_TRUE(run.start());
        EXPECT_EQ(run.window()->windowTitle(), QStringLiteral("Орвела [версия 0.98] Приемная филиала"));
    }
}

TEST(MainWindowCommands, NamedAsTheCommandTableWithCaptionsAndMenus)
{
    WorkingProgram program;
    ASSERT_TRUE(program.started);
    TFormMain& w = program.w();
    const std::pair<const char*, const char*> samples[] = {
        {"aFileExit", "Выход"},
        {"ActionDirCompl", "Реестр обращений"},
        {"ActionDirForm6", "Реестр анкет пациентов скорой медпомощи"},
        {"ActionRep_Pg2_3", "Форма ПГ 2.3"},
        {"ActionRepFormAll2", "Удовлетворенность медпомощью (по всем анкетам)"},
        {"ActionComplImport2", "Добавление данных об обращениях"},
        {"ActionExportToOracle", "Передать данные в программный комплекс Kelvo"},
        {"ActionCustomize", "Настройка..."},
        {"ActionNews", "Что нового?"},
    };
    for (const auto& [name, caption] : samples) {
        QAction* action = w.findChild<QAction*>(QString::fromUtf8(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->text(), QString::fromUtf8(caption)) << name;
    }
    QStringList titles;
    for (QAction* action : w.menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles,
              QStringList({"Данные", "Отчеты", "Экспорт", "Импорт", "Сервис", "Вид", "Окно", "Справка"}));
    // Each questionnaire register's command carries its form number in the "kind" property.
    EXPECT_EQ(w.Action(QStringLiteral("ActionDirForm11"))->property("kind").toInt(), 11);
    for (const char* bar : {"ToolbarStandard", "ToolbarStyles", "ToolbarCustom", "ToolbarForms"})
        EXPECT_NE(w.findChild<QToolBar*>(QString::fromUtf8(bar)), nullptr) << bar;
}

TEST(MainWindowCommands, CommandsOfLaterPartsStayDisabledUntilGivenAHandler)
{
    WorkingProgram program;
    ASSERT_TRUE(program.started);
    EXPECT_FALSE(program.enabled("ActionDirCompl"));
    EXPECT_FALSE(program.enabled("ActionRep1"));
    EXPECT_FALSE(program.enabled("ActionOptions"));
    // Exit works without a handler; the other commands wait for one.
    EXPECT_TRUE(program.enabled("aFileExit"));

    int opened = 0;
    // Setting a handler is enough to enable the command; triggering it calls the handler once.
    program.w().SetCommandHandler(QStringLiteral("ActionDirCompl"), [&opened] { ++opened; });
    EXPECT_TRUE(program.enabled("ActionDirCompl"));
    program.w().Action(QStringLiteral("ActionDirCompl"))->trigger();
    EXPECT_EQ(opened, 1);
}

TEST(MainWindowCommands, ErrorsOfACommandGoToTheErrorBox)
{
    WorkingProgram program;
    ASSERT_TRUE(program.started);
    // The thrown Error is caught by the window and its text is shown in an error box instead of
    // escaping the trigger.
    program.w().SetCommandHandler(QStringLiteral("ActionRep1"),
                                  [] { throw Error(QStringLiteral("Нет шаблона")); });
    program.w().Action(QStringLiteral("ActionRep1"))->trigger();
    ASSERT_EQ(program.messages().shown().size(), 1);
    EXPECT_EQ(program.messages().shown().first().caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(program.messages().texts().first(), QStringLiteral("Нет шаблона"));
}

// Gives every command without a handler an empty one, so that only the availability rules decide
// what is enabled. Handlers already set are kept.
void giveEveryCommandAHandler(TFormMain& window)
{
    for (const QString& name : window.CommandNames()) {
        if (!window.HasCommandHandler(name))
            window.SetCommandHandler(name, [] {});
    }
}

TEST(MainWindowCommands, HelpAndHomePageOpenTheConfiguredAddresses)
{
    WorkingProgram program;
    ASSERT_TRUE(program.started);
    QList<QUrl> opened;
    {
        // The browser object collects the opened addresses only while it exists, so they are
        // copied out before the block ends.
        OpenedAddresses browser;
        RegWriteString({}, QStringLiteral("HelpPage"), QStringLiteral("https://help.fund.example/orvela"));
        program.w().Action(QStringLiteral("ActionHelp"))->trigger();
        program.w().Action(QStringLiteral("ActionHomePage"))->trigger();
        opened = browser.urls;
    }
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://help.fund.example/orvela")));
    // ActionHomePage has no setting of its own here, so the default address is opened.
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("https")) << "a default address when none is set";
}

TEST(MainWindowAvailability, WithoutADatabaseTheDataCommandsAreDisabled)
{
    ProgramRun run;
    ProvisionProgramFolder();
    run.writeFile(QStringLiteral("Orvela.udl"), "Provider=SQLite;Data Source=missing/none.db\n");
    ASSERT_TRUE(run.start());
    TFormMain& w = *run.window();
    giveEveryCommandAHandler(w);
    // Enablement is recalculated only when UpdateActions is called, so it is called after the
    // handlers are set.
    w.UpdateActions();
    for (const char* menu : {"Данные", "Отчеты", "Экспорт", "Импорт"})
        EXPECT_FALSE(topMenu(w, QString::fromUtf8(menu))->menuAction()->isEnabled()) << menu;
    for (const char* name :
         {"ActionReindex", "ActionDirSets", "ActionDirCompl", "ActionDirMee", "ActionDirForm1",
          "ActionDirForm6", "ActionComplIns", "ActionComplEditOk", "ActionDirForm9", "ActionRep1",
          "ActionComplExport", "ActionLPUMKBimport", "ActionQuestDirImport", "ActionMAreasImport"})
        EXPECT_FALSE(w.Action(QString::fromUtf8(name))->isEnabled()) << name;
    for (const char* name : {"ActionOptions", "aFileExit", "ActionHelp", "ActionAbout"})
        EXPECT_TRUE(w.Action(QString::fromUtf8(name))->isEnabled()) << name;
}

TEST(MainWindowAvailability, WithADatabaseAndAWorkplaceTheRegistersAreAvailable)
{
    WorkingProgram program;
    ASSERT_TRUE(program.started);
    TFormMain& w = program.w();
    giveEveryCommandAHandler(w);
    for (const char* menu : {"Данные", "Отчеты", "Экспорт", "Импорт"})
        EXPECT_TRUE(topMenu(w, QString::fromUtf8(menu))->menuAction()->isEnabled()) << menu;
    for (const char* name : {"ActionDirCompl", "ActionDirMee", "ActionDirForm4", "ActionDirForm12",
                             "ActionReindex", "ActionDirSets", "ActionRep1", "ActionComplImport"})
        EXPECT_TRUE(program.enabled(name)) << name;
    // These commands act on an open register or card, and no child is open yet.
    for (const char* name : {"ActionComplIns", "ActionComplEdit", "ActionComplDel", "ActionComplEditOk",
                             "ActionComplEditCancel", "ActionRepCard", "ActionRepCardMee"})
        EXPECT_FALSE(program.enabled(name)) << name << ": no register or card is open";
    for (const char* name : {"ActionSaveDirs", "ActionImportDRAndPolFromOracle", "ActionExportToOracle"}) {
        // These commands need the central connection; without it they are hidden as well as
        // disabled.
        EXPECT_FALSE(w.Action(QString::fromUtf8(name))->isVisible()) << name << ": no central connection";
        EXPECT_FALSE(program.enabled(name)) << name;
    }
}

TEST(MainWindowAvailability, CardCommandsFollowTheActiveChild)
{
    WorkingProgram program;
    ASSERT_TRUE(program.started);
    TFormMain& w = program.w();
    giveEveryCommandAHandler(w);

    // The register reads these rows; the DataSet stays alive until the end of the test.
    DataSet rows(TDM::LocalConnection);
    rows.setSql(QStringLiteral("select * from sets"));
    rows.open();
    auto* appeals = new window_fakes::TFormDirCompl(&rows);
    w.AddChild(appeals);
    w.UpdateActions();
    EXPECT_TRUE(program.enabled("ActionComplIns"));
    EXPECT_TRUE(program.enabled("ActionComplEdit"));
    EXPECT_TRUE(program.enabled("ActionComplDel"));
    EXPECT_TRUE(program.enabled("ActionRepCard"));
    // Only ActionRepCard is listed in this register's record commands.
    EXPECT_FALSE(program.enabled("ActionRepCardMee"));
    EXPECT_FALSE(program.enabled("ActionComplEditOk"));
    w.Action(QStringLiteral("ActionComplIns"))->trigger();
    w.Action(QStringLiteral("ActionComplEdit"))->trigger();
    // Closing the card with a register active moves the focus to the register's search field
    // instead.
    w.Action(QStringLiteral("ActionComplEditCancel"))->trigger();
    EXPECT_EQ(appeals->inserted, 1);
    EXPECT_EQ(appeals->edited, 1);
    EXPECT_EQ(appeals->searchFocused, 1) << "\"Закрыть карточку\" on a register moves to its search field";

    // Once an appeals card is active, the register and record commands below are disabled until it
    // closes.
    auto* card = new window_fakes::TFormEditCompl;
    w.AddChild(card);
    w.UpdateActions();
    for (const char* name : {"ActionDirCompl", "ActionDirMee", "ActionDirForm1", "ActionDirForm2",
                             "ActionDirForm3", "ActionDirForm4", "ActionDirForm6", "ActionComplIns",
                             "ActionComplEdit", "ActionComplDel", "ActionComplEditOk"})
        EXPECT_FALSE(program.enabled(name)) << name << " with a card active";
    for (const char* name : {"ActionDirForm5", "ActionDirForm7", "ActionDirQuest", "ActionComplEditCancel"})
        EXPECT_TRUE(program.enabled(name)) << name << " with a card active";
    EXPECT_FALSE(appeals->isEnabled()) << "the appeals register takes no input while a card is active";
    // UpdateActions tells the active card to refresh its controls.
    EXPECT_GT(card->refreshed, 0);

    // A modified card is what enables the save command.
    card->modified = true;
    w.UpdateActions();
    EXPECT_TRUE(program.enabled("ActionComplEditOk"));
    w.Action(QStringLiteral("ActionComplEditOk"))->trigger();
    w.Action(QStringLiteral("ActionComplEditCancel"))->trigger();
    EXPECT_EQ(card->saved, 1);
    EXPECT_EQ(card->cancelled, 1);

    // The card sits inside the frame AddChild made for it; closing that frame takes the card out
    // of the window.
    card->parentWidget()->close();
    w.UpdateActions();
    EXPECT_TRUE(appeals->isEnabled()) << "enabled again once no card is open";
    EXPECT_TRUE(program.enabled("ActionDirCompl"));

    w.AddChild(new window_fakes::TFormDirMee(&rows));
    w.UpdateActions();
    EXPECT_TRUE(program.enabled("ActionRepCardMee")) << "an open MEE register with a current act";
}

// The items of a menu as the user reads them: captions, "-" for a separator, and a submenu's title
// with its items in brackets.
QStringList menuItems(const QMenu* menu)
{
    QStringList items;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            items << QStringLiteral("-");
        else if (action->menu())
            items << action->text() + QStringLiteral(" [") +
                         menuItems(action->menu()).join(QStringLiteral(", ")) + QStringLiteral("]");
        else
            items << action->text();
    }
    return items;
}

QStringList toolbarButtons(const TFormMain& window, const QString& toolbar)
{
    QStringList names;
    // The toolbar must exist, because findChild's result is dereferenced without a check.
    for (QAction* action : window.findChild<QToolBar*>(toolbar)->actions())
        names << action->objectName();
    return names;
}

TEST(MainWindowCommands, SubsystemsCommandsAreInTheirMenuPlacesOnlyWhenInstalled)
{
    ProgramRun run;
    run.prepareDatabase([](QSqlDatabase db) { addWorkplace(db); });
    QList<CommandGroup> installed;
    // Keeps only the questionnaire group and the groups whose names start with "exchange", which
    // must come to three.
    for (const CommandGroup& group : InstalledCommandGroups()) {
        if (group.name == QLatin1String("questionnaires") || group.name.startsWith(QLatin1String("exchange")))
            installed << group;
    }
    ASSERT_EQ(installed.size(), 3) << "the program installs the questionnaires' and the exchange commands";
    {
        SCOPED_TRACE("without the questionnaires and the exchange");
        // Built directly with an empty group list instead of through run.start, so only the main
        // window's own commands exist.
        TFormMain w(QList<CommandGroup>{});
        ASSERT_TRUE(w.Start());
        EXPECT_EQ(w.Action(QStringLiteral("ActionDirForm7")), nullptr);
        EXPECT_EQ(w.Action(QStringLiteral("ActionDirQuest")), nullptr);
        const QStringList data = menuItems(topMenu(w, QStringLiteral("Данные")));
        EXPECT_TRUE(data.contains(QStringLiteral("Реестр обращений")))
            << "the main window's own commands stay";
        EXPECT_TRUE(data.contains(QStringLiteral("Добавить карточку")));
        EXPECT_FALSE(data.join(QLatin1Char(' ')).contains(QStringLiteral("анкет")))
            << data.join(QLatin1Char('|')).toStdString();
        // Without the questionnaire group the survey toolbar is empty, and the Export and Import
        // menus have no items.
        EXPECT_TRUE(toolbarButtons(w, QStringLiteral("ToolbarForms")).isEmpty());
        EXPECT_TRUE(topMenu(w, QStringLiteral("Экспорт"))->actions().isEmpty());
        EXPECT_TRUE(topMenu(w, QStringLiteral("Импорт"))->actions().isEmpty());
        EXPECT_EQ(w.Action(QStringLiteral("ActionComplImport2")), nullptr);
        EXPECT_EQ(toolbarButtons(w, QStringLiteral("ToolbarStandard")),
                  QStringList({"ActionDirCompl", "ActionComplIns", "ActionComplDel", "ActionComplEdit",
                               "ActionComplEditOk", "ActionRepForm6"}));
    }
    // Resets the program's state between the two windows, so the second start does not see what
    // the first left.
    run.restart();
    TFormMain w(installed);
    ASSERT_TRUE(w.Start());
    EXPECT_EQ(
        menuItems(topMenu(w, QStringLiteral("Экспорт"))),
        QStringList({"Экспорт данных об обращениях", "-", "Экспорт старых анкет до 2016 года",
                     "Экспорт новых анкет опросов 1-го уровня",
                     "Экспорт новых анкет опросов 2-го уровня (поликлиника)",
                     "Экспорт новых анкет опросов 2-го уровня (дневные стационары)",
                     "Экспорт новых анкет опросов 2-го уровня (стационары)", "-", "Экспорт актов МЭЭ"}));
    EXPECT_EQ(menuItems(topMenu(w, QStringLiteral("Импорт"))),
              QStringList({"Импорт данных об обращениях", "Импорт данных анкет", "Импорт актов МЭЭ", "-",
                           "Дополнительно [Добавление данных об обращениях]"}));
    EXPECT_EQ(menuItems(topMenu(w, QStringLiteral("Данные"))),
              QStringList({"Реестр обращений", "Реестр актов МЭЭ страховых случаев", "-",
                           "Анкеты проведения опроса 1-го уровня в поликлинике",
                           "Анкеты проведения опроса 1-го уровня в дневном стационаре",
                           "Анкеты проведения опроса 1-го уровня в стационаре",
                           "Анкеты проведения опроса 2-го уровня в поликлинике",
                           "Анкеты проведения опроса 2-го уровня в дневном стационаре",
                           "Анкеты проведения опроса 2-го уровня в стационаре",
                           "Анкеты до 2016 года [Реестр анкет пациентов поликлиники, Реестр анкет пациентов "
                           "стационара, Реестр анкет пациентов скорой медпомощи, Старые анкеты [Реестр анкет "
                           "пациентов поликлиники, Реестр анкет пациентов стационара]]",
                           "Вопросы анкет", "-", "Добавить карточку", "Открыть карточку", "Удалить карточку",
                           "Сохранить изменения", "Закрыть карточку"}));
    const QStringList surveys{"ActionDirForm7",  "ActionDirForm8",  "ActionDirForm9",
                              "ActionDirForm10", "ActionDirForm11", "ActionDirForm12"};
    EXPECT_EQ(toolbarButtons(w, QStringLiteral("ToolbarForms")), surveys);
    // The standard toolbar ends with the six survey buttons once the questionnaire group is
    // installed.
    EXPECT_EQ(toolbarButtons(w, QStringLiteral("ToolbarStandard")),
              QStringList({"ActionDirCompl", "ActionComplIns", "ActionComplDel", "ActionComplEdit",
                           "ActionComplEditOk", "ActionRepForm6"}) +
                  surveys);
    for (int kind = 1; kind <= 12; ++kind) {
        QAction* action = w.Action(QStringLiteral("ActionDirForm") + QString::number(kind));
        ASSERT_NE(action, nullptr) << kind;
        EXPECT_EQ(action->property("kind").toInt(), kind);
        // Only forms 7 to 12 have an icon; forms 1 to 6 have none.
        EXPECT_EQ(action->icon().isNull(), kind < 7) << kind << ": the surveys have their labels as icons";
    }

    // The registers that work with cards wait while a card is active; the others do not.
    giveEveryCommandAHandler(w);
    w.UpdateActions();
    for (const char* name : {"ActionDirForm3", "ActionDirForm5", "ActionDirForm9", "ActionDirQuest"})
        EXPECT_TRUE(w.Action(QString::fromUtf8(name))->isEnabled()) << name;
    // An appeals card disables the registers that work with cards, and forms 5, 9 and the
    // questions directory stay enabled.
    w.AddChild(new window_fakes::TFormEditCompl);
    w.UpdateActions();
    for (const char* name :
         {"ActionDirForm1", "ActionDirForm2", "ActionDirForm3", "ActionDirForm4", "ActionDirForm6"})
        EXPECT_FALSE(w.Action(QString::fromUtf8(name))->isEnabled()) << name << " with a card active";
    for (const char* name : {"ActionDirForm5", "ActionDirForm9", "ActionDirQuest"})
        EXPECT_TRUE(w.Action(QString::fromUtf8(name))->isEnabled()) << name << " with a card active";
}

TEST(MainWindowClosing, AnAppealsCardThatRefusesKeepsTheProgramOpen)
{
    WorkingProgram program;
    ASSERT_TRUE(program.started);
    TFormMain& w = program.w();
    auto* card = new window_fakes::TFormEditCompl;
    card->refuseClose = true;
    w.AddChild(card);
    w.show();

    // The refusing card stops the close before anything else runs: the connection stays open and
    // the connection setting is not saved.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(program.dm().LocalConnected());
    EXPECT_FALSE(RegValueExists(QStringLiteral("DB"), QStringLiteral("ConnectionString")));

    card->refuseClose = false;
    // Once the card accepts, closing disconnects and writes the connection, the version, the path,
    // the toolbar state and the geometry.
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(program.dm().LocalConnected());
    EXPECT_EQ(RegReadString(QStringLiteral("DB"), QStringLiteral("ConnectionString")),
              QStringLiteral("FILE NAME=Orvela.udl"));
    EXPECT_EQ(RegReadString({}, QStringLiteral("Ver")), QStringLiteral("0.98"));
    EXPECT_FALSE(RegReadString({}, QStringLiteral("Path")).isEmpty());
    EXPECT_TRUE(RegValueExists(QStringLiteral("VisualSettings"), QStringLiteral("ToolbarState")));
    EXPECT_TRUE(RegValueExists(QStringLiteral("TFormMain"), QStringLiteral("Geometry")));
}

TEST(MainWindowClosing, ACardKeptOpenIsAskedOnceAndKeepsTheProgramOpen)
{
    WorkingProgram program;
    ASSERT_TRUE(program.started);
    TFormMain& w = program.w();
    w.show();

    // A questionnaire card whose changes the user keeps: the program does not end without them.
    auto* form = new window_fakes::TFormEditForm;
    form->refuseClose = true;
    w.AddChild(form);
    // A refused close leaves both the main window and the card visible.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(form->isVisible());
    form->refuseClose = false;
    // With the card now accepting, closing all children succeeds.
    EXPECT_TRUE(w.CloseChildren());

    // The appeals register closes its card first: the card is asked once, not once more by it.
    DataSet rows(TDM::LocalConnection);
    auto* appeals = new window_fakes::TFormDirComplWithCard(&rows);
    auto* card = new window_fakes::TFormEditCompl;
    card->refuseClose = true;
    appeals->card = card;
    w.AddChild(appeals);
    // Both widgets are children of the main window, but the register closes its card itself.
    w.AddChild(card);
    EXPECT_FALSE(w.CloseChildren());
    // The card refused once through the register, and CloseChildren did not ask it a second time.
    EXPECT_EQ(card->closeAsked, 1);
    EXPECT_TRUE(appeals->isVisible());
    EXPECT_TRUE(card->isVisible());
}

TEST(MainWindowShutdownMarker, ReindexFileEndsARunningProgramAtOnce)
{
    WorkingProgram program;
    ASSERT_TRUE(program.started);
    TFormMain& w = program.w();
    auto* card = new window_fakes::TFormEditCompl;
    card->refuseClose = true; // would refuse an ordinary close
    w.AddChild(card);
    w.show();
    QSignalSpy terminated(&w, &TFormMain::Terminated);

    // Without the marker file nothing happens.
    w.CheckReindexMarker();
    EXPECT_EQ(terminated.count(), 0);
    EXPECT_TRUE(w.isVisible());

    program.writeFile(QStringLiteral("reindex.txt"), "");
    // With the marker present the window ends at once, even though the card would refuse a close.
    // It asks nothing, hides and skips the saving done on an ordinary close.
    w.CheckReindexMarker();
    EXPECT_EQ(terminated.count(), 1);
    EXPECT_TRUE(w.Terminating());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(program.messages().shown().isEmpty()) << "nobody is asked";
    EXPECT_FALSE(RegValueExists(QStringLiteral("DB"), QStringLiteral("ConnectionString")))
        << "the closing sequence does not run";
}

TEST(MainWindowShutdownMarker, MarkerIsLookedForBesideTheDatabase)
{
    TestProgramFolder folder;
    QDir(folder.path()).mkpath(QStringLiteral("data base"));
    // The folder name contains a space, so the path is read from the connection string as it
    // stands.
    const QString database = folder.file(QStringLiteral("data base/orvela.db"));
    const QString expanded =
        QStringLiteral("Provider=SQLite;data source=") + database + QStringLiteral(";Mode=rw");
    EXPECT_FALSE(ReindexMarkerPresent(expanded));
    folder.writeFile(QStringLiteral("reindex.txt"), "");
    // Only the folder of the database given in the connection string counts.
    EXPECT_FALSE(ReindexMarkerPresent(expanded)) << "beside the program is not beside the database";
    folder.writeFile(QStringLiteral("data base/reindex.txt"), "");
    EXPECT_TRUE(ReindexMarkerPresent(expanded));
    // A connection string with no data source, only a connection file name, never finds the
    // marker.
    EXPECT_FALSE(ReindexMarkerPresent(QStringLiteral("FILE NAME=Orvela.udl")));
}

TEST(MainWindowMenus, AFreshFolderStartsAndTheMenusWork)
{
    ProgramRun run;
    run.messages().answerPrompt(QStringLiteral("Приемная"));
    ASSERT_TRUE(run.start());
    TFormMain& w = *run.window();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    auto* surveys = w.findChild<QToolBar*>(QStringLiteral("ToolbarForms"));
    ASSERT_TRUE(surveys->isVisible());
    // The View menu item toggles the survey toolbar.
    clickMenu(w, QStringLiteral("Вид"), QStringLiteral("Анкетирование"));
    EXPECT_FALSE(surveys->isVisible());

    auto* first = new QWidget;
    auto* second = new QWidget;
    // AddChild returns the frame it made, and sizing it gives both windows a known starting size
    // before tiling.
    w.AddChild(first)->resize(200, 150);
    w.AddChild(second)->resize(200, 150);
    clickMenu(w, QStringLiteral("Окно"), QStringLiteral("Сверху вниз"));
    const QRect area = w.MdiArea()->viewport()->rect();
    const QList<QMdiSubWindow*> windows = w.MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->geometry().width(), area.width());
    EXPECT_EQ(windows[1]->geometry().width(), area.width());
    // QRect's bottom() is top + height - 1, so a window starting right under another begins at
    // bottom() + 1. For example, a first window with top 0 and height 150 has bottom 149, so the
    // second starts at 150.
    EXPECT_EQ(windows[1]->geometry().top(), windows[0]->geometry().bottom() + 1);
    clickMenu(w, QStringLiteral("Окно"), QStringLiteral("Слева направо"));
    EXPECT_EQ(windows[0]->geometry().height(), area.height());
    EXPECT_EQ(windows[1]->geometry().left(), windows[0]->geometry().right() + 1);

    // Exit from the Service menu closes the window and disconnects the database.
    clickMenu(w, QStringLiteral("Сервис"), QStringLiteral("Выход"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(run.dm().LocalConnected());

    // The next start finds the toolbars as they were left.
    run.restart();
    ASSERT_TRUE(run.start());
    auto* surveysAgain = run.window()->findChild<QToolBar*>(QStringLiteral("ToolbarForms"));
    // The toolbar hidden from the View menu is still hidden after the restart, and the standard
    // toolbar is still shown.
    EXPECT_TRUE(surveysAgain->isHidden());
    EXPECT_FALSE(run.window()->findChild<QToolBar*>(QStringLiteral("ToolbarStandard"))->isHidden());
}

TEST(MainWindowMenus, CustomisedToolbarButtonsAreKept)
{
    WorkingProgram program;
    ASSERT_TRUE(program.started);
    TFormMain& w = program.w();
    auto* custom = w.findChild<QToolBar*>(QStringLiteral("ToolbarCustom"));
    EXPECT_TRUE(custom->actions().isEmpty());

    bool answered = false;
    QTimer::singleShot(0, [&answered] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* toolbars = dialog->findChild<QComboBox*>(QStringLiteral("ToolbarBox"));
        // Selects the customisable toolbar by its caption, then ticks the single report button the
        // test expects to be added.
        toolbars->setCurrentIndex(toolbars->findText(QStringLiteral("Настраиваемая")));
        auto* buttons = dialog->findChild<QListWidget*>(QStringLiteral("ButtonList"));
        for (int row = 0; row < buttons->count(); ++row) {
            if (buttons->item(row)->text() == QStringLiteral("Форма ПГ 1.1"))
                buttons->item(row)->setCheckState(Qt::Checked);
        }
        answered = true;
        // Set before the click, because the click closes the dialog and trigger returns
        // afterwards.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    w.Action(QStringLiteral("ActionCustomize"))->trigger();
    ASSERT_TRUE(answered);
    ASSERT_EQ(custom->actions().size(), 1);
    EXPECT_EQ(custom->actions().first()->objectName(), QStringLiteral("ActionRep_Pg1_1"));

    // Closing saves the toolbar contents, and the restarted program must show the same single
    // button.
    ASSERT_TRUE(w.close());
    program.restart();
    ASSERT_TRUE(program.start());
    auto* customAgain = program.window()->findChild<QToolBar*>(QStringLiteral("ToolbarCustom"));
    ASSERT_EQ(customAgain->actions().size(), 1);
    EXPECT_EQ(customAgain->actions().first()->objectName(), QStringLiteral("ActionRep_Pg1_1"));
}

} // namespace

#include "MainWindowTest.moc"

namespace {

// Runs on the data module's local connection and returns an invalid QVariant when the query fails
// or yields no row.
QVariant localScalar(const QString& sql)
{
    QSqlQuery query(DM->Local());
    if (!query.exec(sql) || !query.next())
        return {};
    return query.value(0);
}

// A working program whose database holds one appeal marked deleted, which maintenance purges.
struct ProgramWithADeletedAppeal : WorkingProgram
{
    ProgramWithADeletedAppeal()
    {
        // Uses the workplace's GUID for the appeal; EXPECT_TRUE lets construction go on, so a
        // failed insert shows up as a failed count later.
        QSqlQuery insert(DM->Local());
        insert.prepare(QStringLiteral("insert into compl (GUID_, DELETED) values (?, 1)"));
        insert.addBindValue(WorkplaceGuid);
        EXPECT_TRUE(insert.exec());
    }
};

} // namespace

TEST(MainWindowMaintenance, RunsWhenNoWindowIsOpenAndEndsWithItsMessage)
{
    ProgramWithADeletedAppeal program;
    ASSERT_TRUE(program.started);
    // The first question asks about compaction; answering No skips it and leaves only the closing
    // report.
    program.messages().answer(QMessageBox::No); // no compaction
    program.w().Action(QStringLiteral("ActionReindex"))->trigger();

    ASSERT_EQ(program.messages().shown().size(), 2) << program.messages().texts().join('\n').toStdString();
    EXPECT_EQ(program.messages().shown()[0].caption, QStringLiteral("Внимание"));
    EXPECT_EQ(
        program.messages().texts()[0],
        QStringLiteral("Выполнить сжатие базы данных? Для этого все пользователи должны быть отключены."));
    EXPECT_EQ(program.messages().shown()[1].caption, QStringLiteral("Информация"));
    EXPECT_EQ(program.messages().texts()[1], QStringLiteral("Профилактика завершена"));
    EXPECT_TRUE(program.dm().LocalConnected());
    // The appeal marked deleted is gone after maintenance.
    EXPECT_EQ(localScalar(QStringLiteral("select count(*) from compl")).toInt(), 0);
    // Maintenance reconnects and identifies the workplace again from the database.
    EXPECT_EQ(program.w().WorkplaceGuid, WorkplaceGuid) << "the workplace was identified again";
}

TEST(MainWindowMaintenance, RefusedWhileAWindowStaysOpen)
{
    ProgramWithADeletedAppeal program;
    ASSERT_TRUE(program.started);
    auto* card = new window_fakes::TFormEditCompl;
    card->refuseClose = true;
    program.w().AddChild(card);
    program.w().Action(QStringLiteral("ActionReindex"))->trigger();
    // A child that refuses to close stops maintenance before it starts, with a single error.
    ASSERT_EQ(program.messages().shown().size(), 1);
    EXPECT_EQ(program.messages().shown().first().caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(program.messages().texts().first(), QStringLiteral("Сначала закройте все окна"));
    EXPECT_EQ(localScalar(QStringLiteral("select count(*) from compl")).toInt(), 1) << "nothing was purged";
    // Reset so the card can close when the program is torn down.
    card->refuseClose = false;
}

TEST(MainWindowCommands, WithoutABrowserTheAddressIsShown)
{
    WorkingProgram program;
    ASSERT_TRUE(program.started);
    // The offscreen platform opens no browser.
    RegWriteString({}, QStringLiteral("HelpPage"), QStringLiteral("https://help.fund.example/orvela"));
    program.w().Action(QStringLiteral("ActionHelp"))->trigger();
    ASSERT_EQ(program.messages().shown().size(), 1);
    EXPECT_TRUE(
        program.messages().texts().first().endsWith(QStringLiteral("https://help.fund.example/orvela")))
        << program.messages().texts().first().toStdString();
}

TEST(MainWindowCommands, AnErrorWithoutATextNamesTheCommand)
{
    WorkingProgram program;
    ASSERT_TRUE(program.started);
    // An Error with empty text is replaced by a message that names the command's caption.
    program.w().SetCommandHandler(QStringLiteral("ActionRep1"), [] { throw Error(QString()); });
    program.w().Action(QStringLiteral("ActionRep1"))->trigger();
    ASSERT_EQ(program.messages().shown().size(), 1);
    EXPECT_EQ(program.messages().texts().first(),
              QStringLiteral("Не удалось выполнить команду \"Отчет о работе с обращениями граждан\""));
}

TEST(MainWindowLocale, StandardButtonsSpeakRussian)
{
    const QLocale before;
    ASSERT_TRUE(InstallRussianLocale(*qApp))
        << "qt6-translations-l10n is installed by scripts/install-deps.sh";
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QStringList texts;
    for (QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        texts << box.button(button)->text().remove(QLatin1Char('&'));
    EXPECT_EQ(texts, QStringList({QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")}));
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    // Removes and deletes the installed translators and restores the previous default locale, so
    // later tests see the original language.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QLocale::setDefault(before);
}

TEST(MainWindowStart, TheFirstStartSettingsOpenOverTheShownMainWindow)
{
    ProgramRun run;
    bool mainWindowShown = false;
    ASSERT_TRUE(run.start([&mainWindowShown](TFormMain& window) {
        // Replaces the workplace prompt: it records whether the window was already visible when
        // setup ran, then names the client so start succeeds.
        window.SetWorkplaceSetup([&mainWindowShown, &window] {
            mainWindowShown = window.isVisible();
            SetWorkplaceClient(QStringLiteral("Приемная"));
        });
    }));
    EXPECT_TRUE(mainWindowShown) << "the settings window is centred on a main window the user sees";
}
