/*
 * Starts the whole program through ProgramRun with the workplace commands installed, then checks
 * how the first start and the options action use the settings window. WhenSettingsWindowOpens
 * registers a callback that acts on the window once it opens. Each test therefore arranges its
 * clicks before the start or trigger that opens the window. Results are read from the sets table,
 * the main window's fields and title, and the captured messages.
 */
#include "workplaces/ui/WorkplaceCommands.h"
#include "directories/Directories.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"

#include "SettingsWindowSupport.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Expected first message when the program starts on a database whose sets row has no workplace
// name yet.
const QString FirstStartMessage =
    QStringLiteral("Это первый запуск программы или база данных не инициализирована.\r\n"
                   "Укажите в следующем окне наименование рабочего места (базы данных) \r\n"
                   "и где оно организовано - наименование страховой медицинской организации "
                   "или филиала TARVIS.");

// Adapter handed to run.start, which passes the main window to it.
void installCommands(TFormMain& window)
{
    InstallWorkplaceCommands(window);
}

class WorkplaceCommands : public ::testing::Test
{
protected:
    // Both before and after each test, ForgetDirectoryFiles is called; TearDown also clears the
    // file chooser.
    void SetUp() override { ForgetDirectoryFiles(); }
    void TearDown() override
    {
        SetDatabaseFileChooser({});
        ForgetDirectoryFiles();
    }

    ProgramRun run;
};

// On a fresh database the row already has a key and version 0.98 when the window opens. Cancel
// makes start return false after a second message. CLIENT stays empty, and coalesce turns a null
// into empty text for the comparison.
TEST_F(WorkplaceCommands, CancellingTheSettingsWindowAtTheFirstStartEndsTheProgram)
{
    WhenSettingsWindowOpens settings([](TFormSets& form) {
        EXPECT_EQ(form.EditVer->text(), QStringLiteral("0.98"));
        EXPECT_FALSE(form.EditGuid->text().isEmpty()) << "the row has its key before the window opens";
        QTest::mouseClick(form.ButtonCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(run.start(installCommands));

    EXPECT_TRUE(settings.opened);
    ASSERT_EQ(run.messages().shown().size(), 2);
    EXPECT_EQ(run.messages().texts()[0], FirstStartMessage);
    EXPECT_EQ(run.messages().texts()[1],
              QStringLiteral("Вы не указали наименование рабочего места. Программа будет закрыта"));
    EXPECT_EQ(run.scalar(QStringLiteral("select coalesce(CLIENT, '') from sets")).toString(), QString());
}

// Picks the first active insurer. Its expected code is found through the name's position in the
// full name list, because the code list follows that list rather than the active one. With an
// operator name, the title joins workplace and operator with a comma.
TEST_F(WorkplaceCommands, TheFirstStartSetsTheWorkplaceUpInTheSettingsWindow)
{
    WhenSettingsWindowOpens settings([](TFormSets& form) {
        chooseItem(form.ComboBoxSmo, InsurerKind);
        chooseItem(form.ComboBoxSmoName, 0);
        typeText(form.EditClient, QStringLiteral("Офис на Садовой"));
        typeText(form.EditOperFIO, QStringLiteral("Иванова"));
        QTest::mouseClick(form.ButtonOk, Qt::LeftButton);
    });
    ASSERT_TRUE(run.start(installCommands));
    EXPECT_TRUE(settings.opened);

    const QString company = ActiveCompanyNames().value(0);
    EXPECT_EQ(run.scalar(QStringLiteral("select CLIENT from sets")).toString(),
              QStringLiteral("Офис на Садовой"));
    EXPECT_EQ(run.scalar(QStringLiteral("select SMONAME from sets")).toString(), company);
    EXPECT_EQ(run.scalar(QStringLiteral("select SMO_ID from sets")).toInt(),
              CompanyIds().value(CompanyNames().indexOf(company)));
    EXPECT_EQ(run.scalar(QStringLiteral("select SMO from sets")).toInt(), 1);
    TFormMain& window = *run.window();
    EXPECT_EQ(window.WorkplaceName, QStringLiteral("Офис на Садовой"));
    EXPECT_EQ(window.CompanyName, company);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Орвела [версия 0.98] Офис на Садовой, Иванова"));
}

// A program started on a workplace that is set up.
class OptionsCommand : public WorkplaceCommands
{
protected:
    // The prepared row is already set up as fund unit 0, so start opens no first-start window.
    // Messages from start are cleared so each test sees only its own.
    void SetUp() override
    {
        WorkplaceCommands::SetUp();
        run.prepareDatabase([](QSqlDatabase db) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral(
                "insert into sets (GUID_, CLIENT, VER, SMO, SMONAME) "
                "values ('{0A1B2C3D-0000-4000-8000-00000000ABCD}', 'Приемная', '0.98', 0, ?)"));
            query.addBindValue(FundUnits()[0]);
            ASSERT_TRUE(query.exec());
        });
        ASSERT_TRUE(run.start(installCommands));
        run.messages().clear();
    }
    // Finds the options action by its object name on the main window.
    QAction* options() { return run.window()->Action(QStringLiteral("ActionOptions")); }
};

// Fund unit 0 shows as index 0. Choosing territory 0 and a unit lets OK pass, and SMO_ID 1 is
// index 0 plus one. With a unit, the title puts a period before it rather than the comma used with
// an operator.
TEST_F(OptionsCommand, OkIdentifiesTheWorkplaceAgain)
{
    EXPECT_EQ(run.window()->windowTitle(), QStringLiteral("Орвела [версия 0.98] Приемная"));
    ASSERT_TRUE(options()->isEnabled());
    WhenSettingsWindowOpens settings([](TFormSets& form) {
        EXPECT_EQ(form.ComboBoxSmoName->currentIndex(), 0);
        chooseItem(form.ComboBoxTerrName, 0);
        typeText(form.EditClient, QStringLiteral("Отдел обращений"));
        typeText(form.EditOperName, QStringLiteral("Юридический отдел"));
        QTest::mouseClick(form.ButtonOk, Qt::LeftButton);
    });
    options()->trigger();

    EXPECT_TRUE(settings.opened);
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.scalar(QStringLiteral("select CLIENT from sets")).toString(),
              QStringLiteral("Отдел обращений"));
    EXPECT_EQ(run.scalar(QStringLiteral("select SMO_ID from sets")).toInt(), 1);
    EXPECT_EQ(run.window()->WorkplaceName, QStringLiteral("Отдел обращений"));
    EXPECT_EQ(run.window()->windowTitle(),
              QStringLiteral("Орвела [версия 0.98] Отдел обращений. Юридический отдел"));
}

// Cancel leaves the title as it was and raises no message.
TEST_F(OptionsCommand, CancelChangesNothing)
{
    WhenSettingsWindowOpens settings(
        [](TFormSets& form) { QTest::mouseClick(form.ButtonCancel, Qt::LeftButton); });
    options()->trigger();
    EXPECT_TRUE(settings.opened);
    EXPECT_EQ(run.window()->windowTitle(), QStringLiteral("Орвела [версия 0.98] Приемная"));
    EXPECT_TRUE(run.messages().shown().isEmpty());
}

// Makes a second database from a copy of the empty template, holding one row with its own key. The
// connection is opened and closed inside the block, so the program can open the file on its own.
TEST_F(OptionsCommand, ChoosingAnotherDatabaseSwitchesTheProgramToIt)
{
    // Another workplace's database beside the one in use, made from the empty template.
    const QString other = run.file(QStringLiteral("archive.db"));
    ASSERT_TRUE(QFile::copy(run.file(QStringLiteral("Orvela.md_")), other));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("archive"));
        db.setDatabaseName(other);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(
            QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO) "
                           "values ('{0A1B2C3D-0000-4000-8000-00000000FFFF}', 'Архив', '0.98', 1)")));
        query.finish();
        db.close();
    }
    // removeDatabase comes after the block because no QSqlDatabase or QSqlQuery on that connection
    // may still exist when it is called.
    QSqlDatabase::removeDatabase(QStringLiteral("archive"));

    SetDatabaseFileChooser([other](QWidget*, const QString&) { return other; });
    WhenSettingsWindowOpens settings([](TFormSets& form) {
        // The connection file is written at once; the window's other fields stay as they were.
        QTest::mouseClick(form.ButtonConnection, Qt::LeftButton);
        QTest::mouseClick(form.ButtonCancel, Qt::LeftButton);
    });
    // Even when the window is cancelled after choosing, the program reconnects to the chosen file.
    // It then takes the key, name and title from that file's row.
    options()->trigger();

    EXPECT_TRUE(settings.opened);
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(run.dm().LocalConnected());
    QSqlQuery query(run.dm().Local());
    ASSERT_TRUE(query.exec(QStringLiteral("select CLIENT from sets")) && query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("Архив")) << "the program works with the chosen file";
    EXPECT_EQ(run.window()->WorkplaceGuid, QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000FFFF}"));
    EXPECT_EQ(run.window()->windowTitle(), QStringLiteral("Орвела [версия 0.98] Архив"));
}

// The connection file names a missing database, so start succeeds with no local connection.
// Choosing the prepared file through the options window connects the program and loads the
// workplace name.
TEST(WorkplaceCommandsWithoutDatabase, ChoosingTheDatabaseConnectsTheProgram)
{
    ProgramRun run;
    ForgetDirectoryFiles();
    // The connection file names a database that does not exist.
    run.prepareDatabase([](QSqlDatabase db) {
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(
            QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO) "
                           "values ('{0A1B2C3D-0000-4000-8000-00000000ABCD}', 'Архив', '0.98', 1)")));
    });
    run.writeFile(QStringLiteral("Orvela.udl"), "Provider=SQLite;Data Source=nowhere.db\n");
    ASSERT_TRUE(run.start(installCommands));
    ASSERT_FALSE(run.dm().LocalConnected());
    run.messages().clear();

    SetDatabaseFileChooser(
        [&run](QWidget*, const QString&) { return run.file(QStringLiteral("Orvela.db")); });
    WhenSettingsWindowOpens settings([](TFormSets& form) {
        QTest::mouseClick(form.ButtonConnection, Qt::LeftButton);
        QTest::mouseClick(form.ButtonCancel, Qt::LeftButton);
    });
    run.window()->Action(QStringLiteral("ActionOptions"))->trigger();
    // Cleared right away because the chooser captures run by reference and this test has no
    // fixture TearDown to reset it.
    SetDatabaseFileChooser({});

    EXPECT_TRUE(settings.opened);
    EXPECT_TRUE(run.dm().LocalConnected());
    EXPECT_EQ(run.window()->WorkplaceName, QStringLiteral("Архив"));
    EXPECT_EQ(run.window()->windowTitle(), QStringLiteral("Орвела [версия 0.98] Архив"));
    ForgetDirectoryFiles();
}

} // namespace
