/*
 * Exercises the questionnaire report menu commands in the running main window. Each test queues
 * handlers for the modal windows a command opens, triggers the command's action, then checks three
 * things: which windows were handled, which files were handed to the desktop to open, and which
 * messages were shown. SetUp fills the database with this workplace, two kind-7 questions and one
 * questionnaire answering 7111. It then starts the program with InstallQuestReportCommands and
 * clears the start-up messages. The handlers queued with steps.then are taken in the order they
 * were queued.
 */
#include "questionnaires/ui/QuestReportCommands.h"
#include "framework/sSettings.h"
#include "framework/ui/TFormEditDbDe.h"
#include "questionnaires/ui/TFormDirQuest.h"
#include "reports/XlsxReadBack.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"
#include "workplaces/ui/TFormDirSets.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace {

// This workplace's key. SetUp gives it the client "Страховая компания", which headers for a single
// workplace show.
const QString LocalGuid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

class QuestReportCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        run.prepareDatabase([](QSqlDatabase db) {
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(
                QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME, SMO_ID) values ('") +
                LocalGuid + QStringLiteral("', 'Страховая компания', '0.98', 1, 'СМО', 5)")));
            // Two kind-7 questions, 7103 numbered 30 and 7111 numbered 110. In the first test a
            // Down from 7103 reaches 7111.
            for (const auto& [id, numb, name] :
                 {std::tuple{7103, 30, "3. Организация"}, std::tuple{7111, 110, "9. В целом"}}) {
                query.prepare(
                    QStringLiteral("insert into quest (QUEST_ID, F_TYPE, NUMB, NAME, SUBNAME, ALLANSW, "
                                   "DEFANSW) values (?, 7, ?, ?, '', '1. Да|2. Нет', '1. Да')"));
                query.addBindValue(id);
                query.addBindValue(numb);
                query.addBindValue(QString::fromUtf8(name));
                ASSERT_TRUE(query.exec());
            }
            // One questionnaire of this workplace, dated 5 March 2024, inside the period the tests
            // type.
            ASSERT_TRUE(
                query.exec(QStringLiteral("insert into form (form_id, guid_, f_type, f_subtype, in_dat, "
                                          "Terr, Lpu) values (1, '") +
                           LocalGuid + QStringLiteral("', 7, 1, '2024-03-05', 'Альфа', 'Поликлиника')")));
            // It answers only 7111, with "Нет". 7103 has no answers unless a test adds one.
            ASSERT_TRUE(query.exec(QStringLiteral(
                "insert into form_quest (FORM_ID, QUEST_ID, ANSW) values (1, 7111, '2. Нет')")));
        });
        ASSERT_TRUE(run.start([](TFormMain& window) { InstallQuestReportCommands(window); }));
        // Start-up messages are dropped so each test sees only the messages its own command shows.
        run.messages().clear();
    }
    // Puts back the C locale so the Russian one set in SetUp does not carry into later tests.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The period dialog answered with the dates typed in.
    void choosePeriod(const QString& begin, const QString& end)
    {
        // Queues the handler for the next period dialog. It types both dates as digits and
        // confirms with F9, the same keys the first test presses by hand.
        steps.then<TFormEditDbDe>([begin, end](TFormEditDbDe& dialog) {
            TypeDate(dialog.EditDb, begin);
            TypeDate(dialog.EditDe, end);
            QTest::keyClick(dialog.EditDe, Qt::Key_F9);
        });
    }

    // The program under test, with its database, main window and shown messages.
    ProgramRun run;
    // Handlers for modal windows, used in the order queued; seen records the class name of each
    // window handled.
    ModalSteps steps;
    OpenedFiles opened;
};

TEST_F(QuestReportCommandsTest, TheReportMenuBuildsTheChosenQuestionsReportAndRemembersTheQuestion)
{
    // The registry value TFormDirQuest51/QUEST_ID holds the question last chosen for report 51.
    // Seeding it with 7103 checks that the list is offered at that row.
    RegWriteString(QStringLiteral("TFormDirQuest51"), QStringLiteral("QUEST_ID"), QStringLiteral("7103"));
    QString offered;
    steps.then<TFormDirQuest>([&](TFormDirQuest& list) {
        offered = list.GetStr(QStringLiteral("QUEST_ID"));
        // Down moves from 7103 to 7111 and Return takes it, so the report is built for question 9.
        QTest::keyClick(list.DBGrid1, Qt::Key_Down);
        QTest::keyClick(list.DBGrid1, Qt::Key_Return);
    });
    // Return with only the first row highlighted chooses this workplace alone.
    steps.then<TFormDirSets>([](TFormDirSets& list) { QTest::keyClick(list.DBGrid1, Qt::Key_Return); });
    steps.then<TFormEditDbDe>([](TFormEditDbDe& dialog) {
        EXPECT_EQ(dialog.LabelTitle->text(), QStringLiteral("Укажите период регистрации анкет"));
        TypeDate(dialog.EditDb, QStringLiteral("01032024"));
        TypeDate(dialog.EditDe, QStringLiteral("01042024"));
        QTest::keyClick(dialog.EditDe, Qt::Key_F9);
    });

    // The menu action must be enabled. trigger runs the whole chain of dialogs before it returns,
    // so the checks below see its results.
    QAction* command = run.window()->Action(QStringLiteral("ActionRepForm51"));
    ASSERT_TRUE(command->isEnabled());
    command->trigger();

    EXPECT_EQ(steps.seen, (QStringList{"TFormDirQuest", "TFormDirSets", "TFormEditDbDe"}));
    EXPECT_EQ(offered, QStringLiteral("7103")) << "the question chosen last time";
    // Exactly one workbook must be handed to the desktop. On failure, the shown messages tell why.
    ASSERT_EQ(opened.paths.size(), 1) << run.messages().texts().join('\n').toStdString();
    // The workbook goes to the reports folder, named after question number 9 and the typed period.
    EXPECT_TRUE(
        opened.paths[0].endsWith(QStringLiteral("/reports/Поликлиника 9 с 01.03.2024 по 01.04.2024.xlsx")));
    const ReadSheet sheet = ReadXlsx(opened.paths[0]).sheets.value(0);
    // With a single workplace, the header is its client name with no count.
    EXPECT_EQ(sheet.text(QStringLiteral("A2")), QStringLiteral("Страховая компания"));
    EXPECT_EQ(sheet.text(QStringLiteral("A8")), QStringLiteral("Поликлиника"));
    // The choice just made, 7111, replaces 7103 in the registry.
    EXPECT_EQ(RegReadString(QStringLiteral("TFormDirQuest51"), QStringLiteral("QUEST_ID")),
              QStringLiteral("7111"));
}

// With several workplaces the header names this workplace (the one making the report) and how many
// workplaces the report covers; with one it names that one, whichever row is highlighted.
TEST_F(QuestReportCommandsTest, TheHeaderNamesTheChosenWorkplaceOrThisOneWithTheNumberCovered)
{
    // A second workplace, of the fund, whose own questionnaire answers 7111 with "Да", so both
    // workplaces have data.
    const QString fundGuid = QStringLiteral("{99999999-8888-7777-6666-555555555555}");
    run.exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME, SMO_ID) values (?, "
                            "'Филиал фонда', '0.98', 0, 'Фонд', 0)"),
             {fundGuid});
    run.exec(QStringLiteral("insert into form (form_id, guid_, f_type, f_subtype, in_dat, Terr, Lpu) values "
                            "(2, ?, 7, 1, '2024-03-06', 'Альфа', 'Поликлиника')"),
             {fundGuid});
    run.exec(QStringLiteral("insert into form_quest (FORM_ID, QUEST_ID, ANSW) values (2, 7111, '1. Да')"));
    // Seeding 7111 makes Return in the question list take it without moving.
    RegWriteString(QStringLiteral("TFormDirQuest51"), QStringLiteral("QUEST_ID"), QStringLiteral("7111"));
    // In the first case the fund row is marked and the highlight returns to this workplace, yet
    // the header names the fund. Two Spaces from the first row cover both workplaces. No keys
    // leaves the highlighted row alone.
    const struct
    {
        // The keys pressed in the workplaces list, whose first row (this workplace) is highlighted.
        QList<Qt::Key> keys;
        QString header;
    } cases[] = {
        {{Qt::Key_Down, Qt::Key_Space, Qt::Key_Up}, QStringLiteral("Филиал фонда")},
        {{Qt::Key_Space, Qt::Key_Space},
         QStringLiteral("Страховая компания (сводный отчет по 2 рабочим местам)")},
        {{}, QStringLiteral("Страховая компания")},
    };
    // The three handlers are queued afresh for each case. c is captured by reference, which holds
    // because trigger runs the handlers within the same iteration.
    for (const auto& c : cases) {
        steps.then<TFormDirQuest>([](TFormDirQuest& list) { QTest::keyClick(list.DBGrid1, Qt::Key_Return); });
        steps.then<TFormDirSets>([&c](TFormDirSets& list) {
            for (const Qt::Key key : c.keys)
                QTest::keyClick(list.DBGrid1, key);
            QTest::keyClick(list.DBGrid1, Qt::Key_Return);
        });
        choosePeriod(QStringLiteral("01032024"), QStringLiteral("01042024"));
        // Clears the previous case's paths so each case checks only its own workbook.
        opened.paths.clear();
        run.window()->Action(QStringLiteral("ActionRepForm51"))->trigger();
        ASSERT_EQ(opened.paths.size(), 1) << run.messages().texts().join('\n').toStdString();
        EXPECT_EQ(ReadXlsx(opened.paths[0]).sheets.value(0).text(QStringLiteral("A2")), c.header);
    }
}

// Without a desktop program for the workbooks, a report over several questions names all its files
// in one message.
TEST_F(QuestReportCommandsTest, TheWorkbooksOfSeveralQuestionsAreNamedInOneMessage)
{
    // This workplace's questionnaire now also answers 7103, so both questions have data.
    run.exec(QStringLiteral("insert into form_quest (FORM_ID, QUEST_ID, ANSW) values (1, 7103, '1. Да')"));
    // With no file handler the workbooks cannot be opened, so the command names them in a message
    // instead.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    steps.then<TFormDirQuest>([](TFormDirQuest& list) {
        // Home goes to the first row, and the two Spaces mark two questions. The file names below
        // show they are questions 3 and 9.
        QTest::keyClick(list.DBGrid1, Qt::Key_Home);
        QTest::keyClick(list.DBGrid1, Qt::Key_Space);
        QTest::keyClick(list.DBGrid1, Qt::Key_Space);
        QTest::keyClick(list.DBGrid1, Qt::Key_Return);
    });
    steps.then<TFormDirSets>([](TFormDirSets& list) { QTest::keyClick(list.DBGrid1, Qt::Key_Return); });
    choosePeriod(QStringLiteral("01032024"), QStringLiteral("01042024"));

    run.window()->Action(QStringLiteral("ActionRepForm51"))->trigger();

    const QStringList texts = run.messages().texts();
    ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
    // One message lists both files, after a heading line that ends in CRLF.
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Файлы сохранены:\r\n"))) << texts[0].toStdString();
    for (const char* name :
         {"Поликлиника 3 с 01.03.2024 по 01.04.2024.xlsx", "Поликлиника 9 с 01.03.2024 по 01.04.2024.xlsx"}) {
        const QString path = run.file(QStringLiteral("reports/") + QString::fromUtf8(name));
        EXPECT_TRUE(QFile::exists(path)) << name;
        // The message shows each path with native separators.
        EXPECT_TRUE(texts[0].contains(QDir::toNativeSeparators(path))) << name;
    }
    // Registers opened again as the handler of file URLs, the one the other tests read.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
}

TEST_F(QuestReportCommandsTest, CancelInTheQuestionListEndsTheReportSilently)
{
    // Escape closes the question list without a choice.
    steps.then<TFormDirQuest>([](TFormDirQuest& list) { QTest::keyClick(list.DBGrid1, Qt::Key_Escape); });

    run.window()->Action(QStringLiteral("ActionRepForm51"))->trigger();

    // After the cancel, no further window opens and neither a file nor a message follows.
    EXPECT_EQ(steps.seen, QStringList{"TFormDirQuest"});
    EXPECT_TRUE(opened.paths.isEmpty());
    EXPECT_TRUE(run.messages().texts().isEmpty());
}

TEST_F(QuestReportCommandsTest, APeriodWithoutQuestionnairesShowsTheMessageAndOpensNothing)
{
    // Report 54 opens no question list; its first window is the workplaces list.
    steps.then<TFormDirSets>([](TFormDirSets& list) { QTest::keyClick(list.DBGrid1, Qt::Key_Return); });
    // May 2024 holds no questionnaire, since the only one is dated 5 March.
    choosePeriod(QStringLiteral("01052024"), QStringLiteral("01062024"));

    run.window()->Action(QStringLiteral("ActionRepForm54"))->trigger();

    EXPECT_EQ(steps.seen, (QStringList{"TFormDirSets", "TFormEditDbDe"}));
    EXPECT_TRUE(opened.paths.isEmpty());
    EXPECT_TRUE(run.messages().contains(QStringLiteral("В указанный период нет данных для отчета")))
        << run.messages().texts().join('\n').toStdString();
}

} // namespace
