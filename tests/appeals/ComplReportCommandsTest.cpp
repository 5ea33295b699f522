/*
 * Drives the report commands of the main window through their dialogs. Each test queues one step
 * on user for each window the command shows: the workplaces list, then the period dialog, then for
 * reports by reason the reasons dialog. It then calls RunComplReportCommand with a report number
 * and this workplace. user.seen records the window classes met, opened holds the paths of the
 * files the command opened, and messages scripts the answers to message boxes and keeps their
 * texts. The opened workbook is read back to check what the report wrote.
 */
#include "appeals/ui/ComplReportCommands.h"
#include "ComplReportsFixture.h"
#include "appeals/ui/TFormEditComplReas.h"
#include "framework/ui/TFormEditDbDeTerrLpu.h"
#include "reports/XlsxReadBack.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"
#include "workplaces/ui/TFormDirSets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

class ComplReportCommandsTest : public ComplReportsFixture
{
protected:
    // Chooses the current workplace of the list with Enter.
    void chooseWorkplace()
    {
        user.then([](QWidget* window) {
            auto* list = qobject_cast<TFormDirSets*>(window);
            ASSERT_NE(list, nullptr);
            // Return in the grid accepts the highlighted row, which starts on this workplace.
            QTest::keyClick(list->DBGrid1, Qt::Key_Return);
        });
    }
    void choosePeriod(const QString& begin, const QString& end)
    {
        user.then([begin, end](QWidget* window) {
            auto* dialog = qobject_cast<TFormEditDbDeTerrLpu*>(window);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->LabelTitle->text(), QStringLiteral("Укажите период регистрации обращений"));
            // Dates are typed as eight digits, day, month, year, into the begin and end fields. F9
            // in the end field then accepts the dialog.
            TypeDate(dialog->EditDb, begin);
            TypeDate(dialog->EditDe, end);
            QTest::keyClick(dialog->EditDe, Qt::Key_F9);
        });
    }

    // Steps for the windows the command shows, run in the order they appear.
    ModalSteps user;
    // Paths the command asked to open.
    OpenedFiles opened;
    // Scripted answers for message boxes and the texts those boxes showed.
    MessageScript messages;
};

// The report for the chosen period lists the March appeal but not the one of 1 April. It is saved
// under reports with both dates in its file name and opened once.
TEST_F(ComplReportCommandsTest, TheListReportIsBuiltForTheChosenWorkplaceAndPeriodAndOpened)
{
    addAppeal({{"in_dat", "2024-03-04"}, {"in_numb", 1}, {"d_name", "Петров"}, {"c_type", 3}, {"c_mode", 0}});
    addAppeal({{"in_dat", "2024-04-01"}, {"in_numb", 2}, {"d_name", "Позже"}, {"c_type", 3}, {"c_mode", 0}});
    chooseWorkplace();
    choosePeriod(QStringLiteral("01032024"), QStringLiteral("01042024"));

    RunComplReportCommand(nullptr, 1, guid);

    EXPECT_EQ(user.seen, (QStringList{"TFormDirSets", "TFormEditDbDeTerrLpu"}));
    ASSERT_EQ(opened.paths.size(), 1);
    EXPECT_TRUE(
        opened.paths[0].endsWith(QStringLiteral("/reports/Отчет о работе с обращениями с 01.03.2024 по "
                                                "01.04.2024.xlsx")));
    const ReadSheet sheet = ReadXlsx(opened.paths[0]).sheets.value(0);
    EXPECT_TRUE(sheet.sheetXml.contains(QStringLiteral("за март 2024 г.")));
    EXPECT_TRUE(sheet.sheetXml.contains(QStringLiteral("Тестовое рабочее место")));
    EXPECT_TRUE(sheet.sheetXml.contains(QStringLiteral("Петров")));
    EXPECT_FALSE(sheet.sheetXml.contains(QStringLiteral("Позже")));
}

// With several workplaces the header names this workplace (the one making the report) and how many
// workplaces the report covers; with one it names that one.
TEST_F(ComplReportCommandsTest, TheHeaderNamesTheChosenWorkplaceOrThisOneWithTheNumberCovered)
{
    addAppeal({{"in_dat", "2024-03-04"}, {"d_name", "Петров"}, {"c_type", 3}});
    const struct
    {
        // The keys pressed in the workplaces list, whose first row (this workplace) is highlighted.
        QList<Qt::Key> keys;
        QString header;
    } cases[] = {
        {{Qt::Key_Space, Qt::Key_Space},
         QStringLiteral("Тестовое рабочее место (сводный отчет по 2 рабочим местам)")},
        {{Qt::Key_Down, Qt::Key_Space, Qt::Key_Up}, QStringLiteral("Филиал фонда")},
    };
    // Each step captures c by reference, which is valid because the cases array outlives every
    // run. opened.paths is cleared so that each case sees only its own file.
    for (const auto& c : cases) {
        user.then([&c](QWidget* window) {
            auto* list = qobject_cast<TFormDirSets*>(window);
            ASSERT_NE(list, nullptr);
            for (const Qt::Key key : c.keys)
                QTest::keyClick(list->DBGrid1, key);
            QTest::keyClick(list->DBGrid1, Qt::Key_Return);
        });
        choosePeriod(QStringLiteral("01032024"), QStringLiteral("01042024"));
        opened.paths.clear();

        RunComplReportCommand(nullptr, 1, guid);

        ASSERT_EQ(opened.paths.size(), 1);
        EXPECT_EQ(ReadXlsx(opened.paths[0]).sheets.value(0).text(QStringLiteral("A2")), c.header);
    }
}

// Escape in the period dialog ends the command after two windows, with nothing opened and no
// message shown.
TEST_F(ComplReportCommandsTest, CancelInThePeriodDialogEndsTheReportSilently)
{
    chooseWorkplace();
    user.then([](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); });

    RunComplReportCommand(nullptr, 2, guid);

    EXPECT_EQ(user.seen, (QStringList{"TFormDirSets", "TFormEditDbDeTerrLpu"}));
    EXPECT_TRUE(opened.paths.isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty());
}

// Report 11 shows the reasons dialog after the period dialog. With every box cleared and only cr_3
// checked, only the appeal carrying cr_3 is listed, along with that reason's caption.
TEST_F(ComplReportCommandsTest, TheReportsByReasonAskForTheReasons)
{
    addAppeal({{"in_dat", "2024-03-04"}, {"d_name", "С причиной"}, {"c_type", 3}, {"cr_3", 1}});
    addAppeal({{"in_dat", "2024-03-05"}, {"d_name", "Без причины"}, {"c_type", 3}, {"cr_4", 1}});
    chooseWorkplace();
    choosePeriod(QStringLiteral("01032024"), QStringLiteral("01042024"));
    user.then([](QWidget* window) {
        auto* dialog = qobject_cast<TFormEditComplReas*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Укажите причины обращений"));
        // Clearing every box first means the Space press turns cr_3 on whatever its starting
        // state.
        dialog->UncheckAll();
        QCheckBox* box = dialog->Box(QStringLiteral("cr_3"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        QTest::keyClick(box, Qt::Key_F9);
    });

    RunComplReportCommand(nullptr, 11, guid);

    ASSERT_EQ(opened.paths.size(), 1);
    const QString xml = ReadXlsx(opened.paths[0]).sheets.value(0).sheetXml;
    EXPECT_TRUE(xml.contains(QStringLiteral("С причиной")));
    EXPECT_TRUE(xml.contains(QStringLiteral("Выбор врача")));
    EXPECT_FALSE(xml.contains(QStringLiteral("Без причины")));
}

// When the result file already exists and the user answers No, the command opens that file as it
// is. The appeal added after the first build never reaches it: the bytes stay those read before,
// and the first message is the question about the existing report.
TEST_F(ComplReportCommandsTest, AnExistingReportIsOpenedWhenTheUserAnswersNo)
{
    QString path;
    // The first build goes through the fixture so the file is on disk before the command runs.
    ASSERT_EQ(run(request(1, QDate(2024, 3, 1), QDate(2024, 4, 1)), &path), ComplReportOutcome::Saved);
    const QByteArray before = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    addAppeal({{"in_dat", "2024-03-04"}, {"d_name", "Новое"}, {"c_type", 3}});
    messages.answer(QMessageBox::No);
    chooseWorkplace();
    choosePeriod(QStringLiteral("01032024"), QStringLiteral("01042024"));

    RunComplReportCommand(nullptr, 1, guid);

    EXPECT_EQ(opened.paths, QStringList{path});
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(file.readAll(), before);
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_TRUE(messages.texts().first().startsWith(QStringLiteral("Данный отчет уже существует:")));
}

// Installing the commands in a started main window gives the action for template rep_pg1_1 a
// report property of 2. The batch help pairs that same number with that template.
TEST(ComplReportCommandsInstalled, EachCommandCarriesTheNumberOfItsReport)
{
    ProgramRun run;
    run.prepareInsurer(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    ASSERT_TRUE(run.start([](TFormMain& window) { InstallComplReportCommands(window); }));
    EXPECT_EQ(run.window()->Action(QStringLiteral("ActionRep_Pg1_1"))->property("report").toInt(), 2);
}

} // namespace
