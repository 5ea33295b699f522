/*
 * Drives the MEE act register window and the main window's print commands with simulated
 * keystrokes against a seeded local database, then checks what the register lists and which
 * printouts are written and opened. MeeRegisterWindowTest adds a second workplace, three exchange
 * files and four acts spread over two years. It then tests the year box, the workplaces search and
 * the files search; the choice windows those searches open are answered by ModalSteps callbacks
 * queued before each search runs. PrintCommandsTest sets the Russian default locale for each test,
 * runs commands through print(), and reads the workbooks back with ReadXlsx to check file names,
 * folders, cell texts and underlining.
 */
#include "MeeWindowsFixture.h"

#include "appeals/ui/TFormDirCompl.h"
#include "framework/sSettings.h"
#include "framework/ui/DirGrid.h"
#include "mee/MeeCodes.h"
#include "mee/MeeSearch.h"
#include "reports/XlsxReadBack.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>

namespace {

// A second workplace key, different from the fixture's Guid, so acts and sets rows of the two
// workplaces can be told apart.
const QString OtherGuid = QStringLiteral("{22222222-3333-4444-5555-666666666666}");

// The act register's own boxes: the year box, and the searches that ask in a window of their own.
class MeeRegisterWindowTest : public MeeWindowsTest
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first: it starts the program and opens the register, so
        // run.dm().Local() below is the database the window reads.
        MeeWindowsTest::SetUp();
        QSqlQuery query(run.dm().Local());
        ASSERT_TRUE(
            query.exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME) values ('") +
                       OtherGuid + QStringLiteral("', 'Филиал', '0.98', 2, 'СК Здоровье')")));
        // Files 2 and 3 are of type 'mee' and get acts below, while file 1 is 'compl' and gets
        // none; that is why the files search later offers only two rows.
        ASSERT_TRUE(
            query.exec(QStringLiteral("insert into files (file_id, in_dat, name, file_type, loaded) values "
                                      "(1, '2025-03-02 10:00:00', '/obmen/compl.xml', 'compl', 1),"
                                      "(2, '2025-03-03 10:00:00', '/obmen/mee_2.xml', 'mee', 1),"
                                      "(3, '2025-03-04 10:00:00', '/obmen/mee_3.xml', 'mee', 1)")));
        // One act falls in 2024 and three in 2025. With the year at 2025 only the three 2025 acts
        // list, and with no year all four do. The last act alone belongs to OtherGuid and to file
        // 3, so choosing either of those lists just that act.
        insertAct({{"d_name", "МЕСТНЫЙ 2024"}, {"in_dat", "2024-11-05"}, {"in_numb", "5"}});
        insertAct({{"d_name", "МЕСТНЫЙ 2025"}, {"in_dat", "2025-02-01"}, {"in_numb", "1"}});
        insertAct({{"d_name", "ИЗ ФАЙЛА 2"}, {"in_dat", "2025-02-02"}, {"in_numb", "2"}, {"file_id", 2}});
        insertAct({{"d_name", "ФИЛИАЛ ИЗ ФАЙЛА 3"},
                   {"in_dat", "2025-02-03"},
                   {"in_numb", "1"},
                   {"file_id", 3},
                   {"guid_", OtherGuid}});
    }

    // Moves down the choice window's list to the row whose field has the value and marks it.
    static void markRow(TFormDirEh* list, const QString& field, const QString& value)
    {
        // Ctrl+Home starts from the first row, so marking does not depend on where the choice
        // window put its cursor or where an earlier markRow left it.
        QTest::keyClick(list->DBGrid1, Qt::Key_Home, Qt::ControlModifier);
        // At most ten Down presses; if the value is not reached, the assertion below fails the
        // test instead of looping forever.
        for (int step = 0; step < 10 && list->GetStr(field) != value; ++step)
            QTest::keyClick(list->DBGrid1, Qt::Key_Down);
        ASSERT_EQ(list->GetStr(field), value);
        // Space marks the row without closing the window, so several calls can mark several rows
        // before Return confirms them.
        QTest::keyClick(list->DBGrid1, Qt::Key_Space);
    }

    void typeYear(const QString& year)
    {
        // Selecting all first makes the typed text replace the box's text: typing "2024" over
        // "2025" gives "2024", not "20252024".
        reg->ComboBoxYear->lineEdit()->selectAll();
        QTest::keyClicks(reg->ComboBoxYear->lineEdit(), year);
        // Processing events lets the box react to the typed text, such as re-running the search,
        // before the test reads the list.
        QCoreApplication::processEvents();
    }
};

TEST_F(MeeRegisterWindowTest, TheYearBoxChoosesTheYearAndIsRemembered)
{
    QComboBox* year = reg->ComboBoxYear;
    // The box opens on the pinned clock's year, 2025, and offers the years from 2007 up to 2025.
    EXPECT_EQ(year->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(year->itemText(0), QStringLiteral("2007"));
    EXPECT_EQ(year->itemText(year->count() - 1), QStringLiteral("2025"));
    EXPECT_TRUE(listed().isEmpty()) << "the register opens empty";

    search(mskAll);
    // Only the 2025 acts are listed, in the register's order.
    EXPECT_EQ(listed(), (QStringList{"МЕСТНЫЙ 2025", "ИЗ ФАЙЛА 2", "ФИЛИАЛ ИЗ ФАЙЛА 3"}));
    typeYear(QStringLiteral("2024"));
    EXPECT_EQ(listed(), QStringList{"МЕСТНЫЙ 2024"}) << "four digits run the search again";
    // Two digits do not re-run the search, so the 2024 result stays listed.
    typeYear(QStringLiteral("20"));
    EXPECT_EQ(listed(), QStringList{"МЕСТНЫЙ 2024"}) << "not yet a year";
    // Clearing the text and pressing Return runs the search with no year, which lists the acts of
    // every year.
    year->lineEdit()->clear();
    QTest::keyClick(year->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(listed().size(), 4) << "no year: every year";
    typeYear(QStringLiteral("abcd"));
    EXPECT_EQ(year->currentText(), QString()) << "text that is no year is cleared";
    EXPECT_EQ(listed().size(), 4);

    // The year goes with the window and comes back with it.
    typeYear(QStringLiteral("2024"));
    // Closing the sub-window that holds the register, then reopening it through its action, checks
    // that the typed year is restored.
    reg->parentWidget()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(qobject_cast<TFormDirMee*>(main().ActiveChild()));
    // reg must be reassigned because the old window is gone; the helpers search() and listed() use
    // reg.
    reg = qobject_cast<TFormDirMee*>(run.showAndRun(QStringLiteral("ActionDirMee")));
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->ComboBoxYear->currentText(), QStringLiteral("2024"));
    search(mskAll);
    EXPECT_EQ(listed(), QStringList{"МЕСТНЫЙ 2024"});
}

TEST_F(MeeRegisterWindowTest, TheWorkplacesSearchListsTheChosenWorkplacesActs)
{
    QString locatedAt;
    ModalSteps user;
    // The callback is queued before the search. ModalSteps runs it when the modal choice window
    // appears and records the window's class name in user.seen.
    user.then<TFormDirEh>([&](TFormDirEh* list) {
        locatedAt = list->GetStr(QStringLiteral("GUID_"));
        markRow(list, QStringLiteral("GUID_"), OtherGuid);
        // Return confirms the marked rows and closes the choice window, which makes the search
        // run.
        QTest::keyClick(list->DBGrid1, Qt::Key_Return);
    });
    search(mskWorkplaces);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(user.seen, QStringList{"TFormDirSets"});
    EXPECT_EQ(locatedAt, Guid) << "the local workplace while the register has no row";
    EXPECT_EQ(listed(), QStringList{"ФИЛИАЛ ИЗ ФАЙЛА 3"});
    // With a single workplace chosen, that workplace's CLIENT value from the sets row goes into
    // the find box.
    EXPECT_EQ(reg->EditFind->currentText(), QStringLiteral("Филиал"));

    // Both workplaces marked, from the current row's workplace where the window starts.
    user.then<TFormDirEh>([&](TFormDirEh* list) {
        locatedAt = list->GetStr(QStringLiteral("GUID_"));
        // Both workplaces are marked. Each markRow restarts from the top, so the order in which
        // they are marked does not matter.
        markRow(list, QStringLiteral("GUID_"), Guid);
        markRow(list, QStringLiteral("GUID_"), OtherGuid);
        QTest::keyClick(list->DBGrid1, Qt::Key_Return);
    });
    search(mskWorkplaces);
    // The current register row is the OtherGuid act, so the choice window now opens on that
    // workplace.
    EXPECT_EQ(locatedAt, OtherGuid);
    // All three 2025 acts are listed: two of Guid and one of OtherGuid.
    EXPECT_EQ(listed().size(), 3);
    EXPECT_EQ(reg->EditFind->currentText(), QString()) << "no one name for two workplaces";

    // Cancel leaves the list as it was.
    user.then<TFormDirEh>([](TFormDirEh* list) { QTest::keyClick(list->DBGrid1, Qt::Key_Escape); });
    // Escape closes the choice window without a choice; the earlier result stays, and no message
    // box is shown.
    search(mskWorkplaces);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(listed().size(), 3);
    EXPECT_TRUE(run.messages().shown().isEmpty());
}

TEST_F(MeeRegisterWindowTest, TheFilesSearchListsTheActsOfTheChosenExchangeFiles)
{
    // The search lists the 2025 acts in register order; one Down from the first row lands on the
    // act of file 2.
    search(mskAll);
    reg->DBGrid1->setFocus();
    QTest::keyClick(reg->DBGrid1, Qt::Key_Down); // the act of file 2
    ASSERT_EQ(reg->GetStr(QStringLiteral("file_id")), QStringLiteral("2"));

    int files = 0;
    QString locatedAt;
    ModalSteps user;
    user.then<TFormDirEh>([&](TFormDirEh* list) {
        // files counts the choice window's rows. Only files 2 and 3 have acts, so file 1, of type
        // 'compl', is left out.
        files = list->GetDataSet()->recordCount();
        // The choice window opens on the file of the register's current row, which is file 2.
        locatedAt = list->GetStr(QStringLiteral("file_id"));
        markRow(list, QStringLiteral("file_id"), QStringLiteral("3"));
        QTest::keyClick(list->DBGrid1, Qt::Key_Return);
    });
    search(mskFiles);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(user.seen, QStringList{"TFormDirFiles"});
    EXPECT_EQ(files, 2) << "the acts' files only";
    EXPECT_EQ(locatedAt, QStringLiteral("2"));
    EXPECT_EQ(listed(), QStringList{"ФИЛИАЛ ИЗ ФАЙЛА 3"});
    // The chosen file's name goes into the find box, as the workplace name did in the workplaces
    // search.
    EXPECT_EQ(reg->EditFind->currentText(), QStringLiteral("/obmen/mee_3.xml"));

    // Escape after a successful files search leaves that search's single act listed.
    user.then<TFormDirEh>([](TFormDirEh* list) { QTest::keyClick(list->DBGrid1, Qt::Key_Escape); });
    search(mskFiles);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(listed(), QStringList{"ФИЛИАЛ ИЗ ФАЙЛА 3"}) << "cancel changes nothing";
}

// The printouts from the main window's commands.
class PrintCommandsTest : public MeeWindowsTest
{
protected:
    void SetUp() override
    {
        MeeWindowsTest::SetUp();
        // The Russian locale makes numbers use a decimal comma, so 2500.5 is shown and printed as
        // "2500,50". TearDown restores the C locale so later tests do not inherit it.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void TearDown() override
    {
        // The locale is reset before the base TearDown so the clock and the program are released
        // under the default locale.
        QLocale::setDefault(QLocale::c());
        MeeWindowsTest::TearDown();
    }

    // Runs the command as the menu does, after the main window has brought its commands up to date.
    bool print(const QString& command)
    {
        // Making the main window active and calling UpdateActions refreshes each command's enabled
        // state for the current child window and row, as the menu would before showing.
        QApplication::setActiveWindow(&main());
        main().UpdateActions();
        QAction* action = main().Action(command);
        // A disabled command returns false without being triggered; tests use this to check that
        // nothing can be printed, for example while the register is empty.
        if (!action->isEnabled())
            return false;
        action->trigger();
        // Processing events lets the triggered print finish, so its messages and opened files can
        // be read right away.
        QCoreApplication::processEvents();
        return true;
    }

    // Collects the first sheet's cell texts that still contain '#', joined with '|'. Tests expect
    // an empty string, meaning no such cell is left.
    static QString placeholdersLeft(const QString& path)
    {
        QStringList left;
        for (const ReadCell& cell : ReadXlsx(path).sheets.value(0).cells) {
            if (cell.text.contains(QLatin1Char('#')))
                left << cell.text;
        }
        return left.join(QLatin1Char('|'));
    }

    // Tests read the printed workbooks from opened.paths and expect one path per successful print.
    OpenedFiles opened;
};

TEST_F(PrintCommandsTest, TheActOfTheCurrentRowIsPrintedAndOpened)
{
    // Before any act is inserted the register lists nothing, so the command is disabled.
    EXPECT_FALSE(print(QStringLiteral("ActionRepCardMee"))) << "no act listed";
    // LpuNpp 2742 and m_mkb X99.9 match the facility and diagnosis rows the fixture inserts, so
    // the printout can show the territory with the facility name and the diagnosis text.
    insertAct({{"d_name", "АКТОВ"},
               {"in_dat", "2025-03-01"},
               {"in_numb", "12"},
               {"Terr", "Велмарск"},
               {"LpuNpp", 2742},
               {"m_mkb", "X99.9"}});
    search(mskAll);
    ASSERT_TRUE(print(QStringLiteral("ActionRepCardMee")));
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(opened.paths.size(), 1);
    const QFileInfo result(opened.paths.front());
    // The file name joins number, date and name: in_numb 12, in_dat 2025-03-01 and d_name "АКТОВ"
    // give "МЭЭ 12 от 01.03.2025 АКТОВ.xlsx". The folder is named by year and month, here 2025_03.
    EXPECT_EQ(result.fileName(), QStringLiteral("МЭЭ 12 от 01.03.2025 АКТОВ.xlsx"));
    EXPECT_EQ(result.dir().dirName(), QStringLiteral("2025_03"));
    EXPECT_EQ(placeholdersLeft(result.filePath()), QString());
    // All first-sheet cell texts are joined by newlines, so the checks need not know which cell
    // holds which text.
    const QString everything = [&] {
        QStringList texts;
        for (const ReadCell& cell : ReadXlsx(result.filePath()).sheets.value(0).cells)
            texts << cell.text;
        return texts.join(QLatin1Char('\n'));
    }();
    EXPECT_TRUE(everything.contains(QStringLiteral("Велмарск. ") + Facility)) << everything.toStdString();
    EXPECT_TRUE(everything.contains(QStringLiteral("Тестовый диагноз")));
}

TEST_F(PrintCommandsTest, AnActWithoutItsEssentialsIsNotPrinted)
{
    struct Case
    {
        QVariantMap act;
        QString message;
    };
    // Each case leaves out one of the act's date, its number or the citizen's name, and expects
    // that case's critical message.
    const Case cases[] = {
        {{{"d_name", "БЕЗ ДАТЫ"}, {"in_numb", "1"}},
         QStringLiteral("Не указана дата акта.\r\nПечать невозможна.")},
        {{{"d_name", "БЕЗ НОМЕРА"}, {"in_dat", "2025-03-02"}},
         QStringLiteral("Не указан номер акта.\r\nПечать невозможна.")},
        {{{"in_dat", "2025-03-02"}, {"in_numb", "3"}},
         QStringLiteral("Не указано ФИО гражданина.\r\nПечать невозможна.")},
    };
    // SetYear(0) drops the year filter; the first case has no in_dat at all and would not be
    // listed under any year.
    reg->SetYear(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        run.messages().clear();
        const qlonglong key = insertAct(c.act);
        search(mskAll);
        // Locating the inserted act by its key makes the print use that row rather than whichever
        // row is current.
        ASSERT_TRUE(reg->GetDataSet()->locate({QStringLiteral("MEE_ID")}, {key}));
        // The command stays enabled for such an act; the missing field is found only when the
        // command runs, and that shows the message.
        ASSERT_TRUE(print(QStringLiteral("ActionRepCardMee")));
        EXPECT_EQ(run.messages().texts(), QStringList{c.message});
        EXPECT_EQ(run.messages().shown().value(0).icon, QMessageBox::Critical);
        EXPECT_TRUE(opened.paths.isEmpty());
        // Emptying mee leaves just one case's act in the register at a time.
        QSqlQuery(run.dm().Local()).exec(QStringLiteral("delete from mee"));
    }
}

TEST_F(PrintCommandsTest, TheOpenActIsSavedBeforeItIsPrinted)
{
    insertAct({{"d_name", "СТАРОЕ ИМЯ"},
               {"in_dat", "2025-03-01"},
               {"in_numb", "12"},
               {"Terr", "Велмарск"},
               {"LpuNpp", 2742},
               {"r_text", "заявл"},
               {"m_dat", "2025-02-01"}});
    search(mskAll);
    reg->DBGrid1->setFocus();
    // Return on the register row opens the act in its editor.
    QTest::keyClick(reg->DBGrid1, Qt::Key_Return);
    QCoreApplication::processEvents();
    TFormEditMee* editor = activeEditor();
    ASSERT_TRUE(editor);
    // The name is typed in lower case; the stored value and the file name below show it in upper
    // case.
    TypeInto(editor->EditDName, QStringLiteral("новое имя"));
    // Printing while the editor holds changes saves the card first, so both the stored name and
    // the printed file carry the new name.
    ASSERT_TRUE(print(QStringLiteral("ActionRepCardMee")));
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stored(QStringLiteral("d_name")).toString(), QStringLiteral("НОВОЕ ИМЯ"));
    ASSERT_EQ(opened.paths.size(), 1);
    EXPECT_EQ(QFileInfo(opened.paths.front()).fileName(),
              QStringLiteral("МЭЭ 12 от 01.03.2025 НОВОЕ ИМЯ.xlsx"));

    // A save the checks refuse prints nothing: the card stays with its changes.
    editor = activeEditor();
    // The editor may have closed after the save; if so, Return on the row opens it again.
    if (!editor) {
        QTest::keyClick(reg->DBGrid1, Qt::Key_Return);
        QCoreApplication::processEvents();
        editor = activeEditor();
    }
    ASSERT_TRUE(editor);
    // Clearing r_text makes the save fail its check, so the print writes nothing and opened.paths
    // keeps its single path.
    editor->EditRText->clear();
    TypeInto(editor->EditDAddr, QStringLiteral("улица"));
    ASSERT_TRUE(print(QStringLiteral("ActionRepCardMee")));
    EXPECT_EQ(run.messages().texts(),
              QStringList{QStringLiteral("Не указаны реквизиты документа, содержащего обращение")});
    EXPECT_EQ(opened.paths.size(), 1);
}

// A refund typed with a point is the sum: saved, shown with two decimals and printed so.
TEST_F(PrintCommandsTest, ARefundTypedWithAPointIsSavedShownAndPrintedAsTyped)
{
    TFormEditMee* editor = addAct();
    ASSERT_TRUE(editor);
    fillRequired(editor);
    editor->SetCurrentPage(mpQuestions);
    TypeInto(editor->EditQ3, QStringLiteral("2500.50"));
    // Under the Russian locale the typed point is shown as a comma, with two decimals.
    EXPECT_EQ(editor->EditQ3->text(), QStringLiteral("2500,50"));
    // F9 saves and closes the editor. An editor that is still active means the save failed, so the
    // messages are printed with the failure.
    pressF9(editor->EditQ3);
    ASSERT_FALSE(activeEditor()) << run.messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("q3")).toDouble(), 2500.5);

    reg->DBGrid1->setFocus();
    QTest::keyClick(reg->DBGrid1, Qt::Key_Return);
    QCoreApplication::processEvents();
    editor = activeEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->EditQ3->text(), QStringLiteral("2500,50"));
    // CancelCard closes the reopened editor, so the print reads the stored row and not the card.
    editor->CancelCard();
    QCoreApplication::processEvents();

    ASSERT_TRUE(print(QStringLiteral("ActionRepCardMee")));
    ASSERT_EQ(opened.paths.size(), 1);
    QStringList texts;
    for (const ReadCell& cell : ReadXlsx(opened.paths.front()).sheets.value(0).cells)
        texts << cell.text;
    EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(QStringLiteral("(руб.): 2500,50")))
        << texts.join(QLatin1Char('\n')).toStdString();
}

// The printed act says when the application came: of "до расчета / после расчета" the words that
// apply, and they alone, are underlined in the saved workbook.
TEST_F(PrintCommandsTest, ThePrintedActUnderlinesWhetherItCameBeforeOrAfterTheSettlement)
{
    // after_pay 1 underlines "после расчета". Both 0 and a null value underline "до расчета", so a
    // missing value is printed as before the settlement.
    const struct
    {
        QVariant afterPay;
        QString underlined;
    } cases[] = {{1, QStringLiteral("после расчета")},
                 {0, QStringLiteral("до расчета")},
                 {QVariant(), QStringLiteral("до расчета")}};
    reg->SetYear(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.underlined.toStdString());
        // Each case starts with an empty mee table and no opened paths, so opened.paths.front() is
        // this case's workbook.
        QSqlQuery(run.dm().Local()).exec(QStringLiteral("delete from mee"));
        opened.paths.clear();
        insertAct({{"d_name", "АКТОВ"},
                   {"in_dat", "2025-03-01"},
                   {"in_numb", "12"},
                   {"Terr", "Велмарск"},
                   {"LpuNpp", 2742},
                   {"after_pay", c.afterPay}});
        search(mskAll);
        ASSERT_TRUE(print(QStringLiteral("ActionRepCardMee")));
        ASSERT_EQ(opened.paths.size(), 1);
        const ReadSheet sheet = ReadXlsx(opened.paths.front()).sheets.value(0);
        // Exactly one underlined run is expected in A6, while the cell still holds the whole
        // phrase with both choices.
        EXPECT_EQ(UnderlinedIn(sheet, QStringLiteral("A6")), QStringList{c.underlined});
        EXPECT_TRUE(sheet.text(QStringLiteral("A6")).contains(QStringLiteral("до расчета / после расчета")));
    }
}

TEST_F(PrintCommandsTest, TheAppealCardOfTheAppealsRegistersRowIsPrinted)
{
    // Two appeals of the local workplace: one with a name and one whose name is only spaces, to
    // check that a blank name is refused.
    QSqlQuery query(run.dm().Local());
    ASSERT_TRUE(
        query.exec(QStringLiteral("insert into compl (guid_, in_dat, in_numb, d_name, d_type) values ('") +
                   Guid + QStringLiteral("', '2025-02-14', 5, 'ПЕТРОВ ПЕТР', 0), ('") + Guid +
                   QStringLiteral("', '2025-02-15', 6, '  ', 0)")));
    auto* appeals = qobject_cast<TFormDirCompl*>(run.showAndRun(QStringLiteral("ActionDirCompl")));
    ASSERT_TRUE(appeals);
    // The appeals register lists nothing until a search runs, so the command is disabled.
    EXPECT_FALSE(print(QStringLiteral("ActionRepCard"))) << "nothing listed yet";
    appeals->ComboBoxFind->setCurrentIndex(skAll);
    // skAll with Return lists both appeals; the first row becomes current.
    QTest::keyClick(appeals->EditFind->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(appeals->GetDataSet()->recordCount(), 2);

    ASSERT_TRUE(print(QStringLiteral("ActionRepCard")));
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(opened.paths.size(), 1);
    // An appeal card's file is named after d_name alone and saved in the year and month folder of
    // in_dat, 2025_02.
    EXPECT_EQ(QFileInfo(opened.paths.front()).fileName(), QStringLiteral("ПЕТРОВ ПЕТР.xlsx"));
    EXPECT_EQ(QFileInfo(opened.paths.front()).dir().dirName(), QStringLiteral("2025_02"));
    EXPECT_EQ(placeholdersLeft(opened.paths.front()), QString());

    appeals->DBGrid1->setFocus();
    // Down moves to the appeal whose name is only spaces. Printing it shows the message and writes
    // no file, so one path remains.
    QTest::keyClick(appeals->DBGrid1, Qt::Key_Down);
    ASSERT_TRUE(print(QStringLiteral("ActionRepCard")));
    EXPECT_EQ(run.messages().texts(),
              QStringList{QStringLiteral(
                  "Не указано ФИО гражданина или наименование юр. лица.\r\nПечать карточки невозможна.")});
    EXPECT_EQ(opened.paths.size(), 1);
}

} // namespace
