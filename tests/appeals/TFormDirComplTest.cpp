/*
 * Drives the appeals register window, and the commands that open it, with keys and clicks as a
 * user would, and checks what it lists, shows and stores. RegisterTest adds three 2015 and three
 * 2025 appeals. Its helpers show the window, read each row's d_name from the window's DataSet, and
 * choose a search kind by emitting activated as the list does. search() types a value ended by
 * Return, and messages records and answers message boxes. FundRegisterTest starts the program as a
 * fund's branch with the appeals and exchange commands, imports an exchange file and drives the
 * register through its menu command and keys.
 */
#include "appeals/ui/TFormDirCompl.h"
#include "appeals/ui/AppealCommands.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ui/ExchangeCommands.h"
#include "framework/DataSet.h"
#include "framework/sSettings.h"
#include "framework/ui/DirGrid.h"
#include "framework/ui/DirGridHeader.h"
#include "shell/ui/TFormMain.h"
#include "shell/ui/TFormMemo.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"
#include "workplaces/ui/TFormDirSets.h"

#include "AppealsFixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QSqlQuery>
#include <QTest>

namespace {

class RegisterTest : public AppealsFixture
{
protected:
    // The 2015 rows are an examined complaint, an answered consultation and an unexamined
    // complaint with aw_3_1 set. The 2025 rows are an examined complaint, an unexamined one and a
    // consultation without an answer; the colour and flag tests rely on this mix.
    void SetUp() override
    {
        AppealsFixture::SetUp();
        addAppeal({{"d_name", "ЯНВАРЬ 2015"},
                   {"in_dat", "2015-01-31"},
                   {"in_numb", 1},
                   {"c_type", 0},
                   {"c_valid", 1}});
        addAppeal({{"d_name", "ФЕВРАЛЬ 2015"},
                   {"in_dat", "2015-02-10"},
                   {"in_numb", 2},
                   {"c_type", 3},
                   {"ares_2", "Дано разъяснение о полисе"}});
        addAppeal({{"d_name", "МАРТ 2015"},
                   {"in_dat", "2015-03-01"},
                   {"in_numb", 3},
                   {"c_type", 0},
                   {"c_valid", 2},
                   {"aw_3_1", "1"}});
        addAppeal({{"d_name", "ЖАЛОБА 2025"},
                   {"in_dat", "2025-03-01"},
                   {"in_numb", 1},
                   {"c_type", 0},
                   {"c_valid", 1}});
        addAppeal({{"d_name", "НЕРАССМОТРЕННАЯ 2025"},
                   {"in_dat", "2025-03-02"},
                   {"in_numb", 2},
                   {"c_type", 0},
                   {"c_valid", 2}});
        addAppeal({{"d_name", "КОНСУЛЬТАЦИЯ 2025"}, {"in_dat", "2025-03-03"}, {"in_numb", 3}, {"c_type", 3}});
    }

    void show(TFormDirCompl& window)
    {
        // Shown at a fixed size and made active, with events processed, so layout and focus are
        // settled before keys and clicks are sent.
        window.resize(1280, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }

    QStringList names(TFormDirCompl& window)
    {
        QStringList result;
        // The window's own DataSet, so the names are those of the last search it ran, in its
        // order.
        DataSet* rows = window.GetDataSet();
        const int column = rows->fieldIndex(QStringLiteral("d_name"));
        for (int row = 0; row < rows->recordCount(); ++row)
            result << rows->value(row, column).toString();
        return result;
    }

    void chooseKind(TFormDirCompl& window, int kind)
    {
        // setCurrentIndex alone does not emit activated. The signal is what a user's pick sends,
        // and it makes the window run the search.
        window.ComboBoxFind->setCurrentIndex(kind);
        Q_EMIT window.ComboBoxFind->activated(kind);
    }

    // Types a value into the search box and presses Enter there.
    void search(TFormDirCompl& window, int kind, const QString& value)
    {
        // The kind is set without activated, so only the Return in the box runs the search.
        window.ComboBoxFind->setCurrentIndex(kind);
        window.EditFind->setFocus();
        // The old text is selected so the typed value replaces it.
        window.EditFind->lineEdit()->selectAll();
        QTest::keyClicks(window.EditFind->lineEdit(), value);
        QTest::keyClick(window.EditFind->lineEdit(), Qt::Key_Return);
    }

    // A click on the box itself, at its left (the middle of a wide box is beside its caption).
    void clickBox(QCheckBox* box)
    {
        // x = 6 falls on the indicator at the box's left, and height / 2 on its vertical middle.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    MessageScript messages;
};

TEST_F(RegisterTest, OpensEmptyWithItsColumnsForTheCurrentYear)
{
    TFormDirCompl window;
    show(window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Реестр обращений граждан"));
    // The window opens without running a search, so the grid stays empty until a kind is chosen.
    EXPECT_EQ(window.GetDataSet()->recordCount(), 0);
    EXPECT_EQ(window.ComboBoxYear->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(window.ComboBoxYear->itemText(0), QStringLiteral("2007"));
    // The year list runs from 2007 to the current 2025.
    EXPECT_EQ(window.ComboBoxYear->itemText(window.ComboBoxYear->count() - 1), QStringLiteral("2025"));
    EXPECT_EQ(window.ComboBoxFind->count(), 22);
    DirGridModel* model = window.DBGrid1->gridModel();
    const QList<int> columns = window.DBGrid1->visibleColumns();
    ASSERT_EQ(columns.size(), 69);
    // Titles and fields are checked at fixed places among the 69 visible columns, the last being
    // compl_id.
    EXPECT_EQ(model->columnTitle(columns[3]), QStringLiteral("Обращение|Вид"));
    EXPECT_EQ(model->columnTitle(columns[19]),
              QStringLiteral("Причины жалоб/консультаций|Обеспечение полисами"));
    EXPECT_EQ(model->columnField(columns[68]), QStringLiteral("compl_id"));
    // The designed width 148 is scaled by DesignedWidthScale for the grid's font.
    EXPECT_EQ(window.DBGrid1->columnWidth(columns[0]),
              qRound(148 * DesignedWidthScale(window.DBGrid1->font())))
        << "the designed width, grown with the grid font";
    EXPECT_EQ(window.DBGrid1->rowHeightSetting(), 45);
    EXPECT_TRUE(window.LabelHint->isVisible());
    EXPECT_EQ(window.LabelHint->text(), QStringLiteral("Синим шрифтом выделены нерассмотренные обращения"));
    EXPECT_FALSE(window.ActionInsert->isEnabled()) << "no card yet";
    EXPECT_FALSE(window.ActionEdit->isEnabled());
    // Delete stays enabled even with no rows.
    EXPECT_TRUE(window.ActionDelete->isEnabled());

    // All appeals with the default year lists only the three 2025 ones.
    chooseKind(window, skAll);
    EXPECT_EQ(names(window),
              (QStringList{QStringLiteral("ЖАЛОБА 2025"), QStringLiteral("НЕРАССМОТРЕННАЯ 2025"),
                           QStringLiteral("КОНСУЛЬТАЦИЯ 2025")}));
}

TEST_F(RegisterTest, DerivedDatesAreShownLikeTheOtherDates)
{
    addAppeal({{"d_name", "ПИСЬМЕННАЯ 2025"},
               {"in_dat", "2025-04-01"},
               {"in_numb", 4},
               {"c_type", 0},
               {"c_mode", 1},
               {"ForRprtDate", "2025-04-02"},
               {"out_dat", "2025-04-20"}});
    TFormDirCompl window;
    show(window);
    // Only the added appeal has in_numb 4.
    search(window, skInNumber, QStringLiteral("4"));
    ASSERT_EQ(names(window), QStringList{QStringLiteral("ПИСЬМЕННАЯ 2025")});
    DirGridModel* model = window.DBGrid1->gridModel();
    QHash<QString, QString> shown;
    for (int column = 0; column < model->columnCount(); ++column)
        shown.insert(model->columnField(column), model->data(model->index(0, column)).toString());
    // The report date and answer date are derived by the select, yet shown in the same
    // day.month.year form as in_dat.
    EXPECT_EQ(shown.value(QStringLiteral("in_dat")), QStringLiteral("01.04.2025"));
    EXPECT_EQ(shown.value(QStringLiteral("ComplDate")), QStringLiteral("02.04.2025"));
    EXPECT_EQ(shown.value(QStringLiteral("answer_dat")), QStringLiteral("20.04.2025"));
}

TEST_F(RegisterTest, DatePeriodSwitchesTheYear)
{
    TFormDirCompl window;
    show(window);
    // The period lies in 2015, so the search moves the year box from 2025 to 2015 and lists the
    // one February appeal.
    search(window, skInDate, QStringLiteral("01.02.2015 01.03.2015"));
    EXPECT_EQ(names(window), QStringList{QStringLiteral("ФЕВРАЛЬ 2015")});
    EXPECT_EQ(window.ComboBoxYear->currentText(), QStringLiteral("2015"));
    EXPECT_TRUE(messages.shown().isEmpty());

    // A 32nd day gives one message and leaves the earlier list in place.
    search(window, skInDate, QStringLiteral("32.01.2015"));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().constFirst().startsWith(QStringLiteral("Указан некорректный формат даты")));
    EXPECT_EQ(names(window), QStringList{QStringLiteral("ФЕВРАЛЬ 2015")}) << "nothing searched";
}

// A period typed with a dash is refused with a message that says what the box takes: two dates
// separated by a blank, the second one not included.
TEST_F(RegisterTest, AnUnreadablePeriodIsAnsweredWithTheFormItTakes)
{
    TFormDirCompl window;
    show(window);
    // A dash between the dates is refused.
    search(window, skInDate, QStringLiteral("01.03.2025-31.03.2025"));
    ASSERT_EQ(messages.texts().size(), 1);
    const QString text = messages.texts().constFirst();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Указан некорректный формат даты"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("две даты через пробел"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ДД.ММ.ГГГГ ДД.ММ.ГГГГ"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Вторая дата в период не включается"))) << text.toStdString();
    // The window opened empty and stays empty.
    EXPECT_EQ(names(window), QStringList{}) << "nothing searched";

    // The form the message shows finds the period.
    search(window, skInDate, QStringLiteral("01.03.2025 03.03.2025"));
    // The end day is left out, so the 3 March consultation is not listed.
    EXPECT_EQ(names(window),
              (QStringList{QStringLiteral("ЖАЛОБА 2025"), QStringLiteral("НЕРАССМОТРЕННАЯ 2025")}));
    EXPECT_EQ(messages.texts().size(), 1) << "no second message";
}

TEST_F(RegisterTest, APolicyNumberWithLettersIsFoundAsTypedInAnyCaseAndByItsBeginning)
{
    // Two 2025 appeals get policy numbers that differ in the last digit before the letters.
    db.exec(QStringLiteral("update compl set d_npol='77001122AB' where d_name='КОНСУЛЬТАЦИЯ 2025'"));
    db.exec(QStringLiteral("update compl set d_npol='77001123AB' where d_name='ЖАЛОБА 2025'"));
    TFormDirCompl window;
    show(window);
    // Each form of the full number, and its digits alone, finds only its own appeal, not the
    // neighbour.
    for (const char* typed : {"77001122AB", "77001122ab", "77001122"}) {
        search(window, skPolicy, QString::fromLatin1(typed));
        EXPECT_EQ(names(window), QStringList{QStringLiteral("КОНСУЛЬТАЦИЯ 2025")}) << typed;
    }
    // One digit shorter, the beginning reaches both.
    search(window, skPolicy, QStringLiteral("7700112"));
    EXPECT_EQ(names(window),
              (QStringList{QStringLiteral("ЖАЛОБА 2025"), QStringLiteral("КОНСУЛЬТАЦИЯ 2025")}));
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(RegisterTest, YearBoxRerunsTheSearchAndAnEmptyYearListsEveryYear)
{
    TFormDirCompl window;
    show(window);
    chooseKind(window, skAll);
    window.ComboBoxYear->lineEdit()->selectAll();
    // Typing the year reruns the search without Return: 2015 has three appeals.
    QTest::keyClicks(window.ComboBoxYear->lineEdit(), QStringLiteral("2015"));
    EXPECT_EQ(names(window).size(), 3);
    window.ComboBoxYear->lineEdit()->clear();
    // An empty year, confirmed with Return, lists all six.
    QTest::keyClick(window.ComboBoxYear->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(names(window).size(), 6);
    // Text that is no year is cleared from the box, and the list stays as it was.
    window.ComboBoxYear->lineEdit()->setText(QStringLiteral("abcd"));
    EXPECT_EQ(window.ComboBoxYear->currentText(), QString()) << "text that is no year is cleared";
    EXPECT_EQ(names(window).size(), 6);
}

TEST_F(RegisterTest, AYearIsTypedDigitByDigitWhereTheFocusIs)
{
    TFormDirCompl window;
    show(window);
    chooseKind(window, skAll);
    window.ComboBoxYear->setFocus();
    window.ComboBoxYear->lineEdit()->selectAll();
    // Each key goes where the user's keys go: a search run halfway must not take them elsewhere.
    for (const char digit : {'2', '0', '1', '5'})
        QTest::keyClick(QApplication::focusWidget(), digit);
    // EditFind stays empty, so none of the digits went to the search box.
    EXPECT_EQ(window.ComboBoxYear->currentText(), QStringLiteral("2015"));
    EXPECT_EQ(window.EditFind->currentText(), QString());
    EXPECT_EQ(names(window).size(), 3);
}

TEST_F(RegisterTest, TheYearIsRememberedAtClose)
{
    {
        TFormDirCompl window;
        show(window);
        // The year set before closing is what a new window opens with.
        window.SetYear(2015);
        window.close();
    }
    TFormDirCompl again;
    EXPECT_EQ(again.ComboBoxYear->currentText(), QStringLiteral("2015"));
}

TEST_F(RegisterTest, OnlyComplaintsAndSubstantiatedGoTogether)
{
    TFormDirCompl window;
    show(window);
    chooseKind(window, skAll);
    // Substantiated is shown only while only-complaints is checked.
    EXPECT_FALSE(window.CheckBoxSubstantiated->isVisible());
    clickBox(window.CheckBoxOnlyComplaints);
    // Only the complaints of 2025: two of the three.
    EXPECT_EQ(names(window).size(), 2);
    ASSERT_TRUE(window.CheckBoxSubstantiated->isVisible());
    QCoreApplication::processEvents(); // the box gets its place in the row
    // Substantiated narrows them to c_valid 1.
    clickBox(window.CheckBoxSubstantiated);
    EXPECT_EQ(names(window), QStringList{QStringLiteral("ЖАЛОБА 2025")});
    // Unchecking only-complaints hides and unchecks substantiated, so the list returns to all
    // three.
    clickBox(window.CheckBoxOnlyComplaints);
    EXPECT_FALSE(window.CheckBoxSubstantiated->isVisible());
    EXPECT_FALSE(window.CheckBoxSubstantiated->isChecked());
    EXPECT_EQ(names(window).size(), 3) << "neither condition stays in force";
}

TEST_F(RegisterTest, UnexaminedAppealsAreBlue)
{
    TFormDirCompl window;
    show(window);
    window.SetYear(2015);
    chooseKind(window, skAll);
    DirGridModel* model = window.DBGrid1->gridModel();
    // Colour of a row's first cell, read from the model's ForegroundRole.
    auto colour = [&](int row) {
        return model->data(model->index(row, 0), Qt::ForegroundRole).value<QColor>();
    };
    // In 2015 none is blue, not even the unexamined complaint with aw_3_1 set. In 2025 the
    // unexamined complaint and the unanswered consultation are blue.
    EXPECT_NE(colour(0), QColor(Qt::blue)) << "examined complaint";
    EXPECT_NE(colour(1), QColor(Qt::blue)) << "answered consultation";
    EXPECT_NE(colour(2), QColor(Qt::blue)) << "forwarded by competence";
    window.SetYear(2025);
    chooseKind(window, skAll);
    EXPECT_NE(colour(0), QColor(Qt::blue));
    EXPECT_EQ(colour(1), QColor(Qt::blue));
    EXPECT_EQ(colour(2), QColor(Qt::blue));
}

TEST_F(RegisterTest, DeletesTheMarkedAppealsTogether)
{
    TFormDirCompl window;
    show(window);
    chooseKind(window, skAll);
    // Rows 0 and 2 of the 2025 list, the complaint and the consultation, are marked, and Yes
    // confirms the deletion.
    window.DBGrid1->toggleRowMark(0);
    window.DBGrid1->toggleRowMark(2);
    messages.answer(QMessageBox::Yes);
    window.ActionDelete->trigger();
    EXPECT_EQ(names(window), QStringList{QStringLiteral("НЕРАССМОТРЕННАЯ 2025")});
    // Six less two: the rows are removed from compl, not only hidden.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from compl")).toInt(), 4);

    // A failure part-way deletes nothing.
    db.exec(QStringLiteral(
        "create trigger refuse before delete on compl when old.in_numb=2 and old.in_dat='2015-02-10'"
        " begin select raise(abort, 'запрещено'); end"));
    // The trigger aborts the delete of the February 2015 appeal. With all three 2015 rows marked,
    // none is deleted, so the marked appeals go together or not at all.
    window.SetYear(2015);
    chooseKind(window, skAll);
    window.DBGrid1->selectAllRows();
    messages.answer(QMessageBox::Yes);
    window.ActionDelete->trigger();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from compl")).toInt(), 4);
    // The list still shows all three 2015 appeals.
    EXPECT_EQ(names(window).size(), 3);
}

TEST_F(RegisterTest, FacilitySearchWithoutTerritoryShowsNothing)
{
    db.exec(QStringLiteral("update compl set Terr='Северный', Lpu='Больница 1' where d_name='ЖАЛОБА 2025'"));
    TFormDirCompl window;
    show(window);
    chooseKind(window, skAll);
    // Choosing the facility kind without activated shows the territory box and fills both boxes
    // from the current row, the first of the list.
    window.ComboBoxFind->setCurrentIndex(skLpu);
    EXPECT_TRUE(window.EditFindAux->isVisible());
    EXPECT_EQ(window.EditFindAux->currentText(), QStringLiteral("Северный"))
        << "pre-filled from the current row";
    EXPECT_EQ(window.EditFind->currentText(), QStringLiteral("Больница 1"));
    // activated then runs the search with those values.
    Q_EMIT window.ComboBoxFind->activated(skLpu);
    EXPECT_EQ(names(window), QStringList{QStringLiteral("ЖАЛОБА 2025")});
    // Emptying the territory empties the facility, and the search then lists nothing.
    window.EditFindAux->setEditText(QString());
    EXPECT_EQ(window.EditFind->currentText(), QString()) << "typing a territory empties the facility";
    window.ActionFind->trigger();
    EXPECT_TRUE(names(window).isEmpty());
    // Other kinds hide the territory box.
    window.ComboBoxFind->setCurrentIndex(skName);
    EXPECT_FALSE(window.EditFindAux->isVisible());
}

TEST(AppealCommandsTest, TheCommandOpensTheRegisterOnce)
{
    ProgramRun run;
    // The database gets a row in sets before the program starts.
    run.prepareDatabase([](QSqlDatabase db) {
        QSqlQuery query(db);
        query.exec(
            QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME) values"
                           " ('{11111111-2222-3333-4444-555555555555}', 'Приемная', '0.98', 2, 'СК')"));
    });
    ASSERT_TRUE(run.start([](TFormMain& w) { InstallAppealCommands(w); }));
    TFormMain& w = *run.window();
    QAction* command = w.Action(QStringLiteral("ActionDirCompl"));
    ASSERT_TRUE(command->isEnabled());
    // Triggered twice, the command leaves one register, and that register is the active child.
    command->trigger();
    command->trigger();
    QCoreApplication::processEvents();
    int registers = 0;
    for (QWidget* child : w.ChildWindows())
        registers += qobject_cast<TFormDirCompl*>(child) != nullptr;
    EXPECT_EQ(registers, 1);
    EXPECT_TRUE(qobject_cast<TFormDirCompl*>(w.ActiveChild()));
    // With the register active, the add command is enabled.
    w.UpdateActions();
    EXPECT_TRUE(w.Action(QStringLiteral("ActionComplIns"))->isEnabled()) << "the card adds appeals";
}

} // namespace

namespace {

// The guid of the fund's own workplace, given to prepareInsurer.
const QString FundGuid = QStringLiteral("{0F0F0F0F-0000-4000-8000-00000000F0F0}");

// The fund's program: its own workplace (a unit of the fund) and the commands of the appeals and of
// the exchange.
class FundRegisterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Desktop() is saved before its hooks are replaced and restored in TearDown, so later
        // tests see it unchanged.
        saved = Desktop();
        // Showing a text file is stubbed to do nothing.
        Desktop().showTextFile = [](const QString&) {};
        run.prepareInsurer(FundGuid, [](QSqlDatabase db) {
            QSqlQuery query(db);
            // Every sets row gets SMO 0, SMO_ID 3 and the branch's client name.
            query.exec(QStringLiteral("update sets set SMO=0, SMO_ID=3, CLIENT='Филиал фонда'"));
        });
        ASSERT_TRUE(run.start([](TFormMain& w) {
            InstallAppealCommands(w);
            InstallExchangeCommands(w);
        }));
        run.showMain();
    }
    void TearDown() override { Desktop() = saved; }

    // "Импорт данных об обращениях" of a file, its protocol closed with Esc.
    void importFile(const QString& file)
    {
        // The open-file dialog returns the given file, and a queued step closes the protocol
        // window with Esc, so the import runs without stopping.
        Desktop().openFileNames = [file](QWidget*) { return QStringList{file}; };
        steps.then<TFormMemo>([](TFormMemo& memo) { QTest::keyClick(&memo, Qt::Key_Escape); });
        run.window()->Action(QStringLiteral("ActionComplImport"))->trigger();
        QCoreApplication::processEvents();
    }

    TFormDirCompl* openRegister()
    {
        run.window()->Action(QStringLiteral("ActionDirCompl"))->trigger();
        QCoreApplication::processEvents();
        // The cast gives nullptr when the active child is no register, which the tests check with
        // ASSERT_TRUE.
        return qobject_cast<TFormDirCompl*>(run.window()->ActiveChild());
    }

    // The search kind chosen in its list with the keyboard, as the user does: the list opened with
    // F4 and the kind picked with the arrows and Enter.
    static void chooseKindWithKeys(TFormDirCompl& reg, int kind)
    {
        QComboBox* kinds = reg.ComboBoxFind;
        QApplication::setActiveWindow(reg.window());
        kinds->setFocus();
        // The popup is opened, its current item set and Return pressed on the list, which emits
        // activated as a user's choice does.
        kinds->showPopup();
        QAbstractItemView* list = kinds->view();
        list->setCurrentIndex(list->model()->index(kind, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    static QStringList names(TFormDirCompl& reg)
    {
        QStringList result;
        DataSet* rows = reg.GetDataSet();
        for (int row = 0; row < rows->recordCount(); ++row)
            result << rows->value(row, rows->fieldIndex(QStringLiteral("d_name"))).toString();
        return result;
    }

    // run owns the started program, steps holds the actions for modal windows, and saved keeps
    // Desktop() until TearDown.
    ProgramRun run;
    ModalSteps steps;
    ExchangeDesktop saved;
};

// At the fund the register's "...все" lists every appeal of the year, those of the workplaces whose
// files were loaded included.
TEST_F(FundRegisterTest, AllAppealsOfTheYearIncludeTheLoadedWorkplaces)
{
    // An appeal of the fund's own workplace, received 2 March 2025.
    run.exec(QStringLiteral("insert into compl (guid_, in_dat, in_numb, d_name) values (?, '2025-03-02', 1, "
                            "'СВОЕ')"),
             {FundGuid});
    TFormDirCompl* reg = openRegister();
    ASSERT_TRUE(reg);
    chooseKindWithKeys(*reg, skAll);
    // Before the import only the fund's own appeal is listed.
    ASSERT_EQ(names(*reg), QStringList{QStringLiteral("СВОЕ")});

    const QString file = run.file(QStringLiteral("in.xml"));
    // The file carries one appeal of another workplace, OtherGuid, received 1 March 2025.
    WriteBytes(file, ExchangeDocument(QStringLiteral("COMPLAINT_DOC"), QStringLiteral("COMPLAINT"),
                                      {Appeal(OtherGuid, QStringLiteral("01.03.2025"),
                                              {{QStringLiteral("d_name"), QStringLiteral("ЧУЖОЕ")}})}));
    importFile(file);
    // The import must have stored it; if not, the messages shown are printed.
    ASSERT_EQ(run.scalar(QStringLiteral("select count(*) from compl where guid_=?"), {OtherGuid}).toInt(), 1)
        << run.messages().texts().join(QLatin1Char('\n')).toStdString();

    chooseKindWithKeys(*reg, skAll);
    // All lists both appeals, the loaded one first, and both fall within this month.
    EXPECT_EQ(names(*reg), (QStringList{QStringLiteral("ЧУЖОЕ"), QStringLiteral("СВОЕ")}));
    chooseKindWithKeys(*reg, skThisMonth);
    EXPECT_EQ(names(*reg), (QStringList{QStringLiteral("ЧУЖОЕ"), QStringLiteral("СВОЕ")}));

    // The loaded workplace chosen in the workplaces list (the current row's is marked): its appeal.
    steps.then<TFormDirSets>([](TFormDirSets& list) { QTest::keyClick(list.DBGrid1, Qt::Key_Return); });
    // Choosing workplaces opens the workplaces list. The queued step presses Return on its grid,
    // taking the current row, and done() confirms the list appeared.
    chooseKindWithKeys(*reg, skWorkplaces);
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(names(*reg), QStringList{QStringLiteral("ЧУЖОЕ")});
    // Back on all, the workplace choice no longer limits the list.
    chooseKindWithKeys(*reg, skAll);
    EXPECT_EQ(names(*reg), (QStringList{QStringLiteral("ЧУЖОЕ"), QStringLiteral("СВОЕ")}));

    // The register's parent window is closed and a fresh register opened, which still lists both
    // appeals.
    reg->parentWidget()->close();
    QCoreApplication::processEvents();
    reg = openRegister();
    ASSERT_TRUE(reg);
    chooseKindWithKeys(*reg, skAll);
    EXPECT_EQ(names(*reg), (QStringList{QStringLiteral("ЧУЖОЕ"), QStringLiteral("СВОЕ")}));
}

} // namespace
