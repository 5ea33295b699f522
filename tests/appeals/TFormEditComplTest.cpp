/*
 * End-to-end tests of the appeal card and its register, driven through keys, mouse clicks and the
 * main window's actions. CardTest starts the program with an insurer's workplace whose facility
 * table is replaced by two rows, shows the register, and opens cards from it with the add key or
 * with Enter on the grid. Each test types into the card, saves with F9 or ActionComplEditOk, or
 * cancels with ActionComplEditCancel, and then checks three things: the rows of the compl table
 * read back by SQL, the register's DataSet, and the messages that run records and answers.
 * CentralCardTest adds a central register on a test server before the program starts, and the last
 * tests follow a saved card's values into two appeal reports.
 */
#include "appeals/ui/TFormEditCompl.h"
#include "appeals/ComplForms.h"
#include "appeals/ComplReportSql.h"
#include "appeals/ComplReports.h"
#include "appeals/ui/AppealCommands.h"
#include "appeals/ui/TFormDirCompl.h"
#include "framework/CardFields.h"
#include "framework/DataSet.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "framework/sSettings.h"
#include "registerclient/PersonLookup.h"
#include "reports/TFormReportXls2k.h"
#include "reports/XlsxReadBack.h"
#include "shell/ui/TFormMain.h"
#include "support/CardPersons.h"
#include "support/CentralRegister.h"
#include "support/PgServer.h"
#include "support/ProgramRun.h"
#include "support/ReportFixture.h"
#include "support/WindowDriving.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The workplace id handed to prepareInsurer. addAppeal writes it into guid_, saved rows are
// expected to carry it, and the report request is limited to it.
const QString Guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

// The program with the appeals commands, a workplace of an insurer and a facility directory of one
// territory; today is 15 March 2025.
class CardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The facility table is rewritten before the program starts, so only 501 ГБ №1 and 502
        // Поликлиника №2 exist, both in the territory Город; the tests rely on these numbers and
        // names.
        run.prepareInsurer(Guid, [](QSqlDatabase db) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("delete from lpu"));
            query.exec(QStringLiteral(
                "insert into lpu (Npp, TerrName, TerrFullName, Name) values "
                "(501, 'Город', 'Город', 'ГБ №1'), (502, 'Город', 'Город', 'Поликлиника №2')"));
        });
        // The appeals commands are installed in the start callback, before ActionDirCompl is
        // looked up to show the register.
        ASSERT_TRUE(run.start([](TFormMain& w) { InstallAppealCommands(w); }));
        // qobject_cast yields null if the action opened anything other than the register, and the
        // ASSERT then stops the test before reg is used.
        reg = qobject_cast<TFormDirCompl*>(run.showAndRun(QStringLiteral("ActionDirCompl")));
        ASSERT_TRUE(reg);
    }

    TFormMain& main() { return *run.window(); }

    // Null whenever the active child is not a card, which is how the tests see that a card has
    // closed.
    TFormEditCompl* activeCard() { return qobject_cast<TFormEditCompl*>(main().ActiveChild()); }

    // "Добавить (F2)" in the register's grid.
    TFormEditCompl* addCard()
    {
        run.pressInRegister(reg);
        return activeCard();
    }

    // Ctrl and a key as one press with a time stamp of its own, as the keyboard gives it.
    void pressCtrl(QWidget* control, Qt::Key key)
    {
        // Static, so stamps keep growing across every call in the process, starting at 1001, and
        // no two presses share a stamp.
        static ulong stamp = 1000;
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        press.setTimestamp(++stamp);
        // sendEvent delivers the press synchronously to the given control; no release event
        // follows.
        QApplication::sendEvent(control, &press);
    }

    // Ticks a box with the space key.
    void tick(QCheckBox* box)
    {
        box->setFocus();
        // Going through the key handling, rather than setChecked, lets the card react to the tick
        // just as it would for a user.
        QTest::keyClick(box, Qt::Key_Space);
    }

    QVariant stored(const QString& column)
    {
        // The newest row by compl_id is the one just saved or edited. The column name is pasted
        // into the SQL, and only literals from these tests are passed.
        return run.scalar(QStringLiteral("select ") + column +
                          QStringLiteral(" from compl order by compl_id desc limit 1"));
    }

    int storedCount() { return run.scalar(QStringLiteral("select count(*) from compl")).toInt(); }

    void addAppeal(const QString& columns, const QString& values)
    {
        QSqlQuery query(run.dm().Local());
        // values is raw SQL, so callers quote their own strings; guid_ always comes first and is
        // filled with Guid.
        ASSERT_TRUE(query.exec(QStringLiteral("insert into compl (guid_, ") + columns +
                               QStringLiteral(") values ('") + Guid + QStringLiteral("', ") + values +
                               QStringLiteral(")")));
    }

    // What every complaint needs, typed into a new card: applicant, territory, facility and a reason.
    void fillComplaint(TFormEditCompl* card, const QString& name)
    {
        // Leaves the card on the reasons page, reached by Ctrl+Down, with cr_7 ticked, which is
        // the minimum the card's checks accept, as the save tests show.
        TypeInto(card->EditDName, name);
        TypeInto(card->ComboBoxTerr->lineEdit(), QStringLiteral("город"));
        TypeInto(card->ComboBoxLpu->lineEdit(), QStringLiteral("гб №1"));
        pressCtrl(card->ComboBoxLpu->lineEdit(), Qt::Key_Down);
        tick(card->ReasonBoxes.value(QStringLiteral("cr_7")));
    }

    // "Сохранить (F9)" typed in a control of the card.
    void pressF9(QWidget* control)
    {
        // The main window is made active and the control focused, so that the F9 press reaches the
        // card's shortcut; processEvents then lets a deferred close of the card finish.
        QApplication::setActiveWindow(&main());
        control->setFocus();
        QTest::keyClick(control, Qt::Key_F9);
        QCoreApplication::processEvents();
    }

    // A new complaint about a facility saved with F9 from the register's add key; the card's date is
    // kept unless one is given.
    void addAndSave(const QString& name, const QString& date = QString())
    {
        TFormEditCompl* card = addCard();
        ASSERT_TRUE(card);
        // With no date given, the card's own default stays, which is today's date.
        if (!date.isEmpty())
            card->EditInDat->setText(date);
        TypeInto(card->EditDName, name);
        TypeInto(card->ComboBoxTerr->lineEdit(), QStringLiteral("город"));
        TypeInto(card->ComboBoxLpu->lineEdit(), QStringLiteral("гб №1"));
        pressCtrl(card->ComboBoxLpu->lineEdit(), Qt::Key_Down);
        tick(card->ReasonBoxes.value(QStringLiteral("cr_7")));
        // F9 goes to the reason box that tick left focused.
        QTest::keyClick(card->ReasonBoxes.value(QStringLiteral("cr_7")), Qt::Key_F9);
        QCoreApplication::processEvents();
        // A card still open means the save was refused; the recorded messages are printed to show
        // why.
        ASSERT_FALSE(activeCard()) << run.messages().texts().join(QLatin1Char('|')).toStdString();
    }

    // The applicants of the register's rows, in the register's order.
    QStringList shownNames()
    {
        QStringList names;
        // Rows are read by index over the whole DataSet, so the register's current row is not
        // moved.
        DataSet* rows = reg->GetDataSet();
        const int column = rows->fieldIndex(QStringLiteral("d_name"));
        for (int row = 0; row < rows->recordCount(); ++row)
            names << rows->value(row, column).toString();
        return names;
    }

    // Types a value into the search box and presses Enter there.
    void search(int kind, const QString& value)
    {
        // Kind 0 with an empty value shows the whole of the chosen year, as the tests below
        // expect.
        reg->ComboBoxFind->setCurrentIndex(kind);
        TypeInto(reg->EditFind->lineEdit(), value);
        // The box is cleared as well, so that no text from an earlier search is left behind.
        if (value.isEmpty())
            reg->EditFind->lineEdit()->clear();
        QTest::keyClick(reg->EditFind->lineEdit(), Qt::Key_Return);
    }

    ProgramRun run;
    TFormDirCompl* reg = nullptr;
};

TEST_F(CardTest, KeysFromAddToTheSavedRowInTheRegister)
{
    TFormEditCompl* card = addCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->windowTitle(), QStringLiteral("Учетная карточка"));
    // The register stays disabled for as long as its card is open, and is enabled again once the
    // save closes the card.
    EXPECT_FALSE(reg->isEnabled()) << "the register waits for its card";
    EXPECT_EQ(card->EditInDat->text(), QStringLiteral("15.03.2025"));
    EXPECT_EQ(card->focusWidget(), card->ComboBoxDType);
    // A new card is not Modified until something is typed; the first typed field makes it so.
    EXPECT_FALSE(card->Modified());

    TypeInto(card->EditDName, QStringLiteral("иванов иван"));
    TypeInto(card->ComboBoxTerr->lineEdit(), QStringLiteral("город"));
    TypeInto(card->ComboBoxLpu->lineEdit(), QStringLiteral("гб №1"));
    EXPECT_TRUE(card->Modified());
    // The reasons page by Ctrl+Down, the quality of care ticked with the space key.
    pressCtrl(card->ComboBoxLpu->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(card->CurrentPage(), 1);
    tick(card->ReasonBoxes.value(QStringLiteral("cr_7")));
    QTest::keyClick(card->ReasonBoxes.value(QStringLiteral("cr_7")), Qt::Key_F9);
    QCoreApplication::processEvents();

    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(activeCard());
    EXPECT_TRUE(reg->isEnabled());
    ASSERT_EQ(storedCount(), 1);
    // The name was typed in lower case and is stored in upper case.
    EXPECT_EQ(stored(QStringLiteral("d_name")).toString(), QStringLiteral("ИВАНОВ ИВАН"));
    // The first appeal of an empty table gets number 1.
    EXPECT_EQ(stored(QStringLiteral("in_numb")).toInt(), 1);
    EXPECT_EQ(stored(QStringLiteral("in_dat")).toString(), QStringLiteral("2025-03-15"));
    EXPECT_EQ(stored(QStringLiteral("Terr")).toString(), QStringLiteral("Город"));
    EXPECT_EQ(stored(QStringLiteral("Lpu")).toString(), QStringLiteral("ГБ №1"));
    EXPECT_EQ(stored(QStringLiteral("LpuNpp")).toInt(), 501);
    EXPECT_EQ(stored(QStringLiteral("cr_7")).toInt(), 1);
    EXPECT_EQ(stored(QStringLiteral("guid_")).toString(), Guid);
    // No validity was chosen on the card, so 2 is the value a new card stores by itself.
    EXPECT_EQ(stored(QStringLiteral("c_valid")).toInt(), 2);
    // The register shows the saved row.
    DataSet* rows = reg->GetDataSet();
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->fieldText(QStringLiteral("d_name")), QStringLiteral("ИВАНОВ ИВАН"));
}

TEST_F(CardTest, ANewComplaintCountsFromTheRegistrationDateTyped)
{
    // A letter of last month registered today: it counts in last month's reports.
    addAndSave(QStringLiteral("петров"), QStringLiteral("28.02.2025"));
    // The date typed on the card drives both in_dat and ForRprtDate: 28.02.2025 is stored as
    // 2025-02-28 in each, even though today is in March.
    EXPECT_EQ(stored(QStringLiteral("in_dat")).toString(), QStringLiteral("2025-02-28"));
    EXPECT_EQ(stored(QStringLiteral("ForRprtDate")).toString(), QStringLiteral("2025-02-28"));
}

TEST_F(CardTest, EveryPageFitsTheWidthOfASmallScreen)
{
    TFormEditCompl* card = addCard();
    ASSERT_TRUE(card);
    // Maximized in a main window of 1024 pixels.
    card->parentWidget()->resize(1020, 650);
    for (int page = 0; page < card->Pages->count(); ++page) {
        card->SetCurrentPage(page);
        QCoreApplication::processEvents();
        auto* area = qobject_cast<QScrollArea*>(card->Pages->currentWidget());
        ASSERT_TRUE(area);
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << "page " << page;
    }
    EXPECT_EQ(card->ListPages->horizontalScrollBar()->maximum(), 0) << "every page name is read whole";
}

TEST_F(CardTest, AFailedCheckTurnsToItsPageAndKeepsTheCardOpen)
{
    TFormEditCompl* card = addCard();
    ASSERT_TRUE(card);
    TypeInto(card->EditDName, QStringLiteral("петров"));
    // Starting from page 6 makes the card's turn to page 1 visible in the check below.
    card->SetCurrentPage(6);
    // The date is blanked as well, but the missing reason is still reported first; only after a
    // reason is ticked does the date message appear, on page 0 with EditInDat focused.
    card->EditInDat->setText(EmptyDateMask);
    QTest::keyClick(card->EditDName, Qt::Key_F9);
    // No reason is the first failure of a complaint.
    ASSERT_EQ(run.messages().texts(), QStringList{QStringLiteral("Не указаны причины жалобы")});
    EXPECT_EQ(run.messages().shown().first().icon, QMessageBox::Critical);
    EXPECT_EQ(card->CurrentPage(), 1);
    EXPECT_EQ(card->focusWidget(), card->ReasonBoxes.value(QStringLiteral("cr_1")));
    run.messages().clear();
    tick(card->ReasonBoxes.value(QStringLiteral("cr_7")));
    QTest::keyClick(card->EditDName, Qt::Key_F9);
    ASSERT_EQ(run.messages().texts(), QStringList{QStringLiteral("Не указана дата обращения")});
    EXPECT_EQ(card->CurrentPage(), 0);
    EXPECT_EQ(card->focusWidget(), card->EditInDat);
    EXPECT_EQ(activeCard(), card);
    // Nothing typed is lost: the name keeps its upper-case form and the card stays Modified.
    EXPECT_EQ(card->EditDName->text(), QStringLiteral("ПЕТРОВ"));
    EXPECT_TRUE(card->Modified());
    EXPECT_EQ(storedCount(), 0);
}

TEST_F(CardTest, AWriteThatFailsLosesNothing)
{
    {
        QSqlQuery query(run.dm().Local());
        // An SQLite trigger aborts every insert into compl with its own text, which is expected at
        // the end of the card's message.
        ASSERT_TRUE(query.exec(QStringLiteral(
            "create trigger refuse before insert on compl begin select raise(abort, 'отказ'); end")));
    }
    TFormEditCompl* card = addCard();
    ASSERT_TRUE(card);
    TypeInto(card->EditDName, QStringLiteral("сидоров"));
    card->ReasonBoxes.value(QStringLiteral("cr_7"))->setChecked(true);
    // The main window's actions are refreshed for the active card before one is triggered
    // directly.
    main().UpdateActions();
    main().Action(QStringLiteral("ActionComplEditOk"))->trigger();
    // The database's own text follows, as on the other cards.
    EXPECT_EQ(run.messages().texts(), QStringList{QStringLiteral("Ошибка сохранения данных: отказ")});
    EXPECT_EQ(activeCard(), card);
    EXPECT_EQ(card->EditDName->text(), QStringLiteral("СИДОРОВ"));
    // No in_numb was filled in by the failed save, so the retry after the trigger is dropped still
    // stores number 1.
    EXPECT_EQ(card->EditInNumb->text(), QString()) << "no number was taken";
    EXPECT_TRUE(card->Modified());
    // The register's DataSet stays in insert state, so the same card can save again without being
    // reopened.
    EXPECT_EQ(reg->GetDataSet()->state(), DataSet::dsInsert);

    {
        QSqlQuery query(run.dm().Local());
        ASSERT_TRUE(query.exec(QStringLiteral("drop trigger refuse")));
    }
    run.messages().clear();
    main().Action(QStringLiteral("ActionComplEditOk"))->trigger();
    EXPECT_TRUE(run.messages().shown().isEmpty());
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(stored(QStringLiteral("d_name")).toString(), QStringLiteral("СИДОРОВ"));
    EXPECT_EQ(stored(QStringLiteral("in_numb")).toInt(), 1);
}

TEST_F(CardTest, ASaveThatMeetsABusyDatabaseSaysSoAndKeepsTheCard)
{
    // The busy timeout is kept short so that the save meets the held lock quickly rather than
    // waiting for it.
    run.exec(QStringLiteral("pragma busy_timeout=200"));
    TFormEditCompl* card = addCard();
    ASSERT_TRUE(card);
    TypeInto(card->EditDName, QStringLiteral("сидоров"));
    card->ReasonBoxes.value(QStringLiteral("cr_7"))->setChecked(true);
    {
        // The write lock on Orvela.db is held only within these braces; the retry below runs after
        // it has been released.
        DatabaseWriteLock importing(run.file(QStringLiteral("Orvela.db")));
        main().UpdateActions();
        main().Action(QStringLiteral("ActionComplEditOk"))->trigger();
    }
    ASSERT_EQ(run.messages().texts().size(), 1);
    EXPECT_TRUE(run.messages().texts()[0].startsWith(QStringLiteral("База данных занята другой операцией")))
        << run.messages().texts()[0].toStdString();
    EXPECT_EQ(activeCard(), card);
    EXPECT_EQ(card->EditDName->text(), QStringLiteral("СИДОРОВ"));
    EXPECT_TRUE(card->Modified());
    EXPECT_EQ(storedCount(), 0);

    run.messages().clear();
    main().Action(QStringLiteral("ActionComplEditOk"))->trigger();
    EXPECT_TRUE(run.messages().shown().isEmpty());
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(stored(QStringLiteral("d_name")).toString(), QStringLiteral("СИДОРОВ"));
}

TEST_F(CardTest, AnExistingAppealOpensUnchangedAndSavesItsChange)
{
    // in_dat 2025-02-01 and out_dat 2025-03-05 lie 32 days apart (28 days of February plus 4),
    // which the card shows as a late answer; aw_2_4 holds facility number 502 as text.
    addAppeal(
        QStringLiteral("in_dat, in_numb, d_name, c_type, c_type2, c_mode, out_dat, out_numb, prolonged, "
                       "aw_2_4, ares_1_2, dateins"),
        QStringLiteral("'2025-02-01', 7, 'ОРГАНИЗАЦИЯ', 2, 2, 1, '2025-03-05', '12', 0, '502', "
                       "'Полис заменен', '2025-02-01 09:00:00'"));
    reg->ComboBoxFind->setCurrentIndex(0);
    // The row added by SQL only shows in the register after a search is run.
    reg->ActionFind->trigger();
    ASSERT_EQ(reg->GetDataSet()->recordCount(), 1);
    QApplication::setActiveWindow(&main());
    reg->DBGrid1->setFocus();
    // Enter on the grid opens the current row in a card.
    QTest::keyClick(reg->DBGrid1, Qt::Key_Return);
    QCoreApplication::processEvents();
    TFormEditCompl* card = activeCard();
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->Modified()) << "loading and refreshing are not changes";
    EXPECT_EQ(card->ComboBoxKind->currentIndex(), 1);
    EXPECT_EQ(card->ComboBoxSubKind->currentText(), QStringLiteral("о замене СМО"));
    EXPECT_TRUE(card->CheckBoxAw24->isChecked());
    // The stored number 502 is shown through the facility table as its territory and its name.
    EXPECT_EQ(card->ComboBoxAw24Terr->currentText(), QStringLiteral("Город"));
    EXPECT_EQ(card->ComboBoxAw24Lpu->currentText(), QStringLiteral("Поликлиника №2"));
    EXPECT_EQ(card->ComboBoxAnswer->currentText(), QStringLiteral("нарушены сроки ответа")) << "32 days";
    EXPECT_EQ(card->LabelDateIns->text(), QStringLiteral("Добавлено 01.02.2025 09:00:00"));

    tick(card->CheckBoxProlonged);
    // Ticking prolonged turns the same 32 days into an answer given in time.
    EXPECT_EQ(card->ComboBoxAnswer->currentText(), QStringLiteral("в срок"));
    TypeInto(card->EditPrReason, QStringLiteral("запрос"));
    QTest::keyClick(card->EditPrReason, Qt::Key_F9);
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(stored(QStringLiteral("prolonged")).toInt(), 1);
    EXPECT_EQ(stored(QStringLiteral("prreason")).toString(), QStringLiteral("запрос"));
    EXPECT_EQ(stored(QStringLiteral("answer")).toInt(), 0);
    // out_dat's date appears in aw_4 as 05.03.2025, a text date in day.month.year order.
    EXPECT_EQ(stored(QStringLiteral("aw_4")).toString(), QStringLiteral("05.03.2025")) << "9.4 ticked";
    EXPECT_EQ(stored(QStringLiteral("aw_2_4")).toString(), QStringLiteral("502"));
    // Fields left alone in the card keep their stored values, dateins included.
    EXPECT_EQ(stored(QStringLiteral("in_numb")).toInt(), 7);
    EXPECT_EQ(stored(QStringLiteral("c_type")).toInt(), 2);
    EXPECT_EQ(stored(QStringLiteral("dateins")).toString(), QStringLiteral("2025-02-01 09:00:00"));
}

TEST_F(CardTest, ARestoredCardStillAsksBeforeLosingItsChanges)
{
    TFormEditCompl* card = addCard();
    ASSERT_TRUE(card);
    TypeInto(card->EditDName, QStringLiteral("кузнецов"));
    auto* sub = qobject_cast<QMdiSubWindow*>(card->parentWidget());
    ASSERT_TRUE(sub);
    // Minimising and restoring the subwindow must not reset Modified.
    sub->showMinimized();
    QCoreApplication::processEvents();
    sub->showNormal();
    QCoreApplication::processEvents();
    EXPECT_TRUE(card->Modified());
    // The recorded answer is given to the next question box; Cancel here keeps the card open.
    run.messages().answer(QMessageBox::Cancel);
    main().Action(QStringLiteral("ActionComplEditCancel"))->trigger();
    ASSERT_EQ(run.messages().texts(), QStringList{TFormEditCompl::CloseQuestion});
    EXPECT_EQ(activeCard(), card) << "Cancel keeps the card";
    // No closes the card without saving, and the new row that was never saved leaves the
    // register's DataSet.
    run.messages().answer(QMessageBox::No);
    main().Action(QStringLiteral("ActionComplEditCancel"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(activeCard());
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(reg->GetDataSet()->state(), DataSet::dsBrowse);
    EXPECT_EQ(reg->GetDataSet()->recordCount(), 0) << "the unsaved new row is discarded";
}

TEST_F(CardTest, YesToTheClosingQuestionSavesOrKeepsTheCard)
{
    TFormEditCompl* card = addCard();
    ASSERT_TRUE(card);
    TypeInto(card->EditDName, QStringLiteral("орлов"));
    card->EditInDat->setText(EmptyDateMask);
    // Yes attempts the save; it fails on the missing reason, so only that message follows the
    // question and the card stays open.
    run.messages().answer(QMessageBox::Yes);
    main().Action(QStringLiteral("ActionComplEditCancel"))->trigger();
    EXPECT_EQ(run.messages().texts(),
              (QStringList{TFormEditCompl::CloseQuestion, QStringLiteral("Не указаны причины жалобы")}));
    EXPECT_EQ(activeCard(), card);
}

TEST_F(CardTest, TheRegisterClosesOnlyAfterItsCard)
{
    TFormEditCompl* card = addCard();
    ASSERT_TRUE(card);
    TypeInto(card->EditDName, QStringLiteral("волков"));
    auto* registerWindow = qobject_cast<QMdiSubWindow*>(reg->parentWidget());
    ASSERT_TRUE(registerWindow);
    run.messages().answer(QMessageBox::Cancel);
    // Closing the register first asks its card's question; Cancel makes close return false and
    // leaves both windows shown.
    EXPECT_FALSE(registerWindow->close());
    EXPECT_EQ(run.messages().texts(), QStringList{TFormEditCompl::CloseQuestion});
    EXPECT_TRUE(reg->isVisible());
    EXPECT_TRUE(card->isVisible());

    run.messages().answer(QMessageBox::No);
    // No closes the card and then the register, leaving the main window with no child windows.
    EXPECT_TRUE(registerWindow->close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(main().ChildWindows().isEmpty());
}

// How the controls follow the kind, the mode and the complaint's result.
TEST_F(CardTest, DependentControlsFollowKindModeAndResult)
{
    TFormEditCompl* card = addCard();
    ASSERT_TRUE(card);
    // One row per combination of kind, mode, validity and result, and which controls it expects to
    // be shown.
    struct Row
    {
        const char* what;
        int kind;
        int mode;
        int cValid;
        int cres;
        bool subKind;
        bool hotline;
        bool internet;
        bool reasons;
        bool results;
        bool lawsuit;
        bool unsubstantiated;
        bool answer;
    };
    const Row rows[] = {
        {"oral complaint, not examined", 0, 0, 2, 0, false, true, false, true, false, false, false, false},
        {"written complaint in court", 0, 1, 1, 1, false, false, true, true, false, true, false, true},
        {"unsubstantiated complaint", 0, 0, 0, 0, false, true, false, true, false, false, true, false},
        {"written statement", 1, 1, 2, 0, true, false, true, false, true, false, false, true},
        {"oral consultation", 2, 0, 2, 0, false, true, false, true, true, false, false, false},
        {"proposal", 3, 1, 2, 0, false, false, true, false, true, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        card->ComboBoxKind->setCurrentIndex(row.kind);
        card->ComboBoxMode->setCurrentIndex(row.mode);
        card->ComboBoxCValid->setCurrentIndex(row.cValid);
        card->ComboBoxCres->setCurrentIndex(row.cres);
        // isHidden reads each control's own hidden flag, so the checks hold whichever page is in
        // front.
        EXPECT_EQ(!card->ComboBoxSubKind->isHidden(), row.subKind);
        EXPECT_EQ(!card->CheckBoxHotline->isHidden(), row.hotline);
        EXPECT_EQ(!card->CheckBoxInternet->isHidden(), row.internet);
        EXPECT_EQ(!card->PanelReasons->isHidden(), row.reasons);
        EXPECT_EQ(!card->PanelResults->isHidden(), row.results);
        EXPECT_EQ(!card->PanelLawsuit->isHidden(), row.lawsuit);
        EXPECT_EQ(!card->PanelUnsubstantiated->isHidden(), row.unsubstantiated);
        EXPECT_EQ(!card->PanelAnswer->isHidden(), row.answer);
        // CheckBoxAw4 is enabled exactly when the answer panel is shown.
        EXPECT_EQ(card->CheckBoxAw4->isEnabled(), row.answer);
        // The do-not-report box shows only for kind 0.
        EXPECT_EQ(!card->CheckBoxDontRprt->isHidden(), row.kind == 0);
    }
}

TEST_F(CardTest, ChoicesThatExcludeEachOther)
{
    TFormEditCompl* card = addCard();
    ASSERT_TRUE(card);
    // A statement's sub-kind is filled again when it becomes a statement.
    card->ComboBoxKind->setCurrentIndex(1);
    // The choice made here is not kept: hidden, the list is emptied, and refilled it shows the
    // entry expected below.
    card->ComboBoxSubKind->setCurrentIndex(4);
    card->ComboBoxKind->setCurrentIndex(0);
    EXPECT_TRUE(card->ComboBoxSubKind->isHidden());
    EXPECT_EQ(card->ComboBoxSubKind->count(), 0);
    card->ComboBoxKind->setCurrentIndex(1);
    EXPECT_EQ(card->ComboBoxSubKind->currentText(),
              QStringLiteral("о выделении средств для оплаты мед. помощи в рамках террпрограммы"));

    // One reason for a consultation, a part keeps its whole.
    card->ComboBoxKind->setCurrentIndex(2);
    tick(card->ReasonBoxes.value(QStringLiteral("cr_7")));
    // With kind 2, ticking cr_3 unticks cr_7, so only one reason is ticked.
    tick(card->ReasonBoxes.value(QStringLiteral("cr_3")));
    EXPECT_FALSE(card->ReasonBoxes.value(QStringLiteral("cr_7"))->isChecked());
    EXPECT_TRUE(card->ReasonBoxes.value(QStringLiteral("cr_3"))->isChecked());
    tick(card->ReasonBoxes.value(QStringLiteral("cr_8_3")));
    // Two parts of cr_8 may be ticked together, and ticking them unticks cr_3.
    tick(card->ReasonBoxes.value(QStringLiteral("cr_8_4")));
    EXPECT_TRUE(card->ReasonBoxes.value(QStringLiteral("cr_8_3"))->isChecked());
    EXPECT_TRUE(card->ReasonBoxes.value(QStringLiteral("cr_8_4"))->isChecked());
    EXPECT_FALSE(card->ReasonBoxes.value(QStringLiteral("cr_3"))->isChecked());

    // The two internet channels.
    card->ComboBoxMode->setCurrentIndex(1);
    tick(card->CheckBoxInternet);
    // Ticking the office channel unticks the internet one.
    tick(card->CheckBoxInternetOffice);
    EXPECT_FALSE(card->CheckBoxInternet->isChecked());

    // An organisation has no sex and no policy number.
    card->ComboBoxDPol->setCurrentIndex(1);
    // Switching to type 1 clears the sex that was chosen, hides the policy number and renames the
    // name field.
    card->ComboBoxDType->setCurrentIndex(1);
    EXPECT_EQ(card->ComboBoxDPol->currentIndex(), -1);
    EXPECT_TRUE(card->EditDNpol->isHidden());
    EXPECT_EQ(card->LabelDName->text(), QStringLiteral("Наименование"));

    // The series typed first goes last when the number edit is left.
    card->ComboBoxDType->setCurrentIndex(0);
    TypeInto(card->EditDNpol, QStringLiteral("АБ 123456"));
    card->EditDName->setFocus();
    // The series is moved after the number when focus leaves the edit: "АБ 123456" becomes "123456
    // АБ".
    EXPECT_EQ(card->EditDNpol->text(), QStringLiteral("123456 АБ"));
}

// The card connected to the central register of the test's own server.
class CentralCardTest : public CardTest
{
protected:
    void SetUp() override
    {
        // The central register may skip the test; SetUp then returns before the program is
        // connected or started.
        StartCentralRegister(server, QStringLiteral("central_fill"));
        if (IsSkipped() || HasFatalFailure())
            return;
        ConnectProgramToCentral(server, run);
        // The program is connected to the central register before CardTest::SetUp starts it.
        CardTest::SetUp();
    }

    void TearDown() override { RemoveCentralConnection(QStringLiteral("central_fill")); }

    PgServer server;
};

TEST_F(CentralCardTest, EnterInThePolicyNumberFillsThePersonOrSaysItIsNotFound)
{
    ASSERT_TRUE(run.dm().CentralConnected());
    TFormEditCompl* card = addCard();
    ASSERT_TRUE(card);
    // A shared helper fills the card from policy numbers that are found and not found in the
    // central register.
    ExpectAppealCardFillsPersons(card, run);
    EXPECT_EQ(card->EditDWork->text(), QString()) << "ЛЕБЕДЕВ ОЛЕГ ИВАНОВИЧ is not working";
}

TEST_F(CardTest, WithoutTheCentralConnectionTheButtonSaysSo)
{
    TFormEditCompl* card = addCard();
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->ButtonPersData->isEnabled());
    TypeInto(card->EditDNpol, QStringLiteral("1234567890"));
    // Without a central connection the button is disabled, and Enter in the policy field only
    // moves focus on.
    QTest::keyClick(card->EditDNpol, Qt::Key_Return);
    EXPECT_TRUE(run.messages().shown().isEmpty()) << "Enter only moves on";
    // The register server is allowed but its login is not set up: the message names the server and
    // says what is missing, and nothing goes out to the network.
    run.dm().Settings.ConnectToTarvis = QStringLiteral("1");
    run.dm().Settings.ServerIP = QStringLiteral("10.10.1.11");
    run.dm().Settings.ServerPort = QStringLiteral("211");
    // The card reads the settings again here, so the button becomes enabled.
    card->RefreshControls();
    EXPECT_TRUE(card->ButtonPersData->isEnabled());
    card->ButtonPersData->click();
    EXPECT_EQ(run.messages().texts(),
              QStringList{QStringLiteral("Не удалось найти полис в реестре застрахованных: Сервер реестра "
                                         "10.10.1.11:211: не указано имя пользователя сервера (Параметры, "
                                         "страница \"Соединение\")")});
}

TEST_F(CardTest, AppealsAddedInARowIntoAnEmptyRegisterAreAllShown)
{
    ASSERT_EQ(reg->GetDataSet()->recordCount(), 0);
    // The first of another year: a register that showed nothing shows it all the same.
    addAndSave(QStringLiteral("анохин"), QStringLiteral("20.12.2024"));
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("АНОХИН")});
    addAndSave(QStringLiteral("белов"));
    addAndSave(QStringLiteral("волков"));
    EXPECT_EQ(shownNames(),
              (QStringList{QStringLiteral("АНОХИН"), QStringLiteral("БЕЛОВ"), QStringLiteral("ВОЛКОВ")}));
    EXPECT_EQ(reg->GetDataSet()->fieldText(QStringLiteral("d_name")), QStringLiteral("ВОЛКОВ"))
        << "the register stands on the last saved appeal";
    // The year combo stays on 2025 after the saves.
    EXPECT_EQ(reg->ComboBoxYear->currentText(), QStringLiteral("2025"));

    // The year still holds for the search: all of the year leaves out the appeal of 2024.
    search(0, QString());
    // A search of the whole year then shows only the two appeals of 2025.
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("БЕЛОВ"), QStringLiteral("ВОЛКОВ")}));
}

TEST_F(CardTest, ANewSearchEndsFollowingTheSavedAppeals)
{
    addAndSave(QStringLiteral("анохин"));
    addAndSave(QStringLiteral("белов"));
    // After a new search, only the rows it finds are shown; the saved appeals are no longer
    // followed.
    search(4, QStringLiteral("белов"));
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("БЕЛОВ")});
}

TEST_F(CardTest, ARegisterOfSeveralRowsKeepsItsYear)
{
    addAppeal(QStringLiteral("in_dat, in_numb, d_name, c_type"),
              QStringLiteral("'2025-02-01', 1, 'ГРОМОВ', 0"));
    addAppeal(QStringLiteral("in_dat, in_numb, d_name, c_type"),
              QStringLiteral("'2025-02-02', 2, 'ДРОЗДОВ', 0"));
    addAppeal(QStringLiteral("in_dat, in_numb, d_name, c_type"),
              QStringLiteral("'2024-06-01', 1, 'ЕГОРОВ', 0"));
    // The search shows only the two appeals of 2025; the one of 2024 is left out.
    search(0, QString());
    ASSERT_EQ(shownNames(), (QStringList{QStringLiteral("ГРОМОВ"), QStringLiteral("ДРОЗДОВ")}));
    // The saved appeal is added after the rows that were shown, and the year does not change.
    addAndSave(QStringLiteral("жуков"));
    EXPECT_EQ(shownNames(),
              (QStringList{QStringLiteral("ГРОМОВ"), QStringLiteral("ДРОЗДОВ"), QStringLiteral("ЖУКОВ")}));
    EXPECT_EQ(reg->ComboBoxYear->currentText(), QStringLiteral("2025"));
}

TEST_F(CardTest, SavingWithOkAsksNothingOnClosing)
{
    TFormEditCompl* card = addCard();
    ASSERT_TRUE(card);
    TypeInto(card->EditDName, QStringLiteral("орлов"));
    TypeInto(card->ComboBoxTerr->lineEdit(), QStringLiteral("город"));
    TypeInto(card->ComboBoxLpu->lineEdit(), QStringLiteral("гб №1"));
    pressCtrl(card->ComboBoxLpu->lineEdit(), Qt::Key_Down);
    tick(card->ReasonBoxes.value(QStringLiteral("cr_7")));
    // Something is typed into a second field before F9, and still no question is asked as the card
    // closes after the save.
    TypeInto(card->ComboBoxEx[1]->lineEdit(), QStringLiteral("Проверяющий"));
    QTest::keyClick(card->ReasonBoxes.value(QStringLiteral("cr_7")), Qt::Key_F9);
    QCoreApplication::processEvents();
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(activeCard());
    EXPECT_EQ(storedCount(), 1);
}

// A sum typed with a point, as a keypad or another locale gives it, is the sum: shown with a comma,
// stored, and counted by the reports.
TEST_F(CardTest, ASumTypedWithAPointIsTheSumSavedAndReported)
{
    TFormEditCompl* card = addCard();
    ASSERT_TRUE(card);
    fillComplaint(card, QStringLiteral("зайцев"));
    card->SetCurrentPage(cpComplaint);
    // The two indexes are those named in the comments on the right; ticking a refund enables the
    // sum fields.
    card->ComboBoxCValid->setCurrentIndex(1); // "обоснованная"
    card->ComboBoxCres->setCurrentIndex(0); // "удовлетворена в досудебном порядке"
    tick(card->CheckBoxRefund);
    QCoreApplication::processEvents();
    ASSERT_TRUE(card->EditAmount[0]->isEnabled());
    TypeInto(card->EditAmount[0], QStringLiteral("1500.75"));
    TypeInto(card->EditAmount[1], QStringLiteral("2500.5"));
    // Sums typed with a point are shown with a comma, for example 1500.75 becomes 1500,75.
    EXPECT_EQ(card->EditAmount[0]->text(), QStringLiteral("1500,75"));
    EXPECT_EQ(card->EditAmount[1]->text(), QStringLiteral("2500,5"));
    pressF9(card->EditAmount[1]);
    ASSERT_FALSE(activeCard()) << run.messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("cres_1_1")).toDouble(), 1500.75);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("cres_1_1s")).toDouble(), 2500.5);

    // Opened again, the card shows both sums with two decimals.
    QApplication::setActiveWindow(&main());
    reg->DBGrid1->setFocus();
    QTest::keyClick(reg->DBGrid1, Qt::Key_Return);
    QCoreApplication::processEvents();
    card = activeCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->EditAmount[0]->text(), QStringLiteral("1500,75"));
    // Reopened, each sum is shown with two decimals, so 2500.5 becomes 2500,50.
    EXPECT_EQ(card->EditAmount[1]->text(), QStringLiteral("2500,50"));
    // The card was not changed, so CancelCard closes it without a question.
    card->CancelCard();
    QCoreApplication::processEvents();

    // ПГ 2.1 adds up the refunds to the kopeck; the appeals list totals them in whole roubles.
    ComplReportRequest request;
    request.filter.Begin = QDate(2025, 3, 1);
    request.filter.End = QDate(2025, 4, 1);
    request.workplaces = {Guid};
    request.client = QStringLiteral("Приемная");
    request.number = 4;
    NullProgress progress;
    const QList<QVariantList> pg21 = ComplFormValues(run.dm().Local(), ComplFormDefinition(4, true), request,
                                                     BuildComplReportConditions(request), progress);
    // Three rows are returned, and the total is the last of them.
    ASSERT_EQ(pg21.size(), 3);
    const QVariantList& total = pg21[2]; // label, code, c3 .. c7
    // With the label and the code in front, c5 is at index 2+2 = 4, c6 at index 5 and c7 at index
    // 6.
    EXPECT_EQ(total[2 + 2].toLongLong(), 1) << "one complaint settled with money";
    EXPECT_DOUBLE_EQ(ReadAmount(total[2 + 3].toString()).value_or(-1), 1500.75);
    EXPECT_DOUBLE_EQ(ReadAmount(total[2 + 4].toString()).value_or(-1), 2500.5);

    // Number 1 is the appeals list, written to an xlsx file and read back.
    request.number = 1;
    RecordingPrompts prompts;
    TFormReportXls2k engine(prompts);
    const ComplReportFiles files = ComplReportFilesFor(engine, request);
    ASSERT_EQ(RunComplReport(run.dm().Local(), engine, request, files, progress), ComplReportOutcome::Saved)
        << prompts.errors.join(QLatin1Char('|')).toStdString();
    const ReadSheet sheet = ReadXlsx(files.result).sheets.value(0);
    QStringList totals; // the eleventh total is the sum refunded out of court
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
        // Only the number cells of column H are collected.
        if (it.key().startsWith(QLatin1Char('H')) && it.value().kind == QLatin1String("number"))
            totals << it.value().text;
    }
    // 1500.75 + 2500.5 = 4001.25, which the list shows as 4001 whole roubles; 400125 would be the
    // same sum with its decimal point dropped.
    EXPECT_TRUE(totals.contains(QStringLiteral("4001"))) << totals.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(totals.contains(QStringLiteral("400125")));
}

// A date that is no day, in any date field of the card, is named, its page shown and the field
// focused; nothing is written.
TEST_F(CardTest, ADateThatIsNoDayIsNamedOnItsPageAndFocused)
{
    struct Case
    {
        const char* caption;
        int page;
        // A pointer to the edit's member, read from each new card with ->*.
        QLineEdit* TFormEditCompl::*edit;
        std::function<void(TFormEditCompl*)> show; // makes the field one the card writes
    };
    const auto none = [](TFormEditCompl*) {};
    const auto lawsuit = [](TFormEditCompl* card) {
        card->ComboBoxCValid->setCurrentIndex(1);
        card->ComboBoxCres->setCurrentIndex(1);
        // With these three choices the lawsuit dates are fields the card writes, so they are
        // checked.
        card->ComboBoxCres22->setCurrentIndex(1); // "удовлетворено": the decision date is written
    };
    const Case cases[] = {
        {"1. Дата обращения", cpGeneral, &TFormEditCompl::EditInDat, none},
        {"Дата рождения", cpGeneral, &TFormEditCompl::EditDDr, none},
        {"Дата учета жалобы", cpGeneral, &TFormEditCompl::EditForRprtDate, none},
        {"9.5. Заявителю дано устное разъяснение (дата ответа)", cpAppeal, &TFormEditCompl::EditAw5, none},
        {"Дата подачи иска", cpComplaint, &TFormEditCompl::EditActIn, lawsuit},
        {"Дата рассмотрения", cpComplaint, &TFormEditCompl::EditActOut, lawsuit},
        {"Дата исходящего документа", cpExamined, &TFormEditCompl::EditOutDat,
         [](TFormEditCompl* card) { card->ComboBoxMode->setCurrentIndex(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        run.messages().clear();
        TFormEditCompl* card = addCard();
        ASSERT_TRUE(card);
        fillComplaint(card, QStringLiteral("лисицын"));
        c.show(card);
        QLineEdit* edit = card->*c.edit;
        card->SetCurrentPage(c.page);
        QCoreApplication::processEvents();
        // 31022026 is typed as 31.02.2026, a day that February never has.
        TypeDate(edit, QStringLiteral("31022026"));
        // Saved from another page.
        const bool general = c.page == cpGeneral;
        // Fields on the general page are saved from the examined page with EditCresNote focused,
        // and all the others from the general page with EditDName focused.
        card->SetCurrentPage(general ? cpExamined : cpGeneral);
        pressF9(general ? static_cast<QWidget*>(card->EditCresNote) : card->EditDName);
        EXPECT_EQ(run.messages().texts(),
                  QStringList{FieldDateMessage(QString::fromUtf8(c.caption), QStringLiteral("31.02.2026"))});
        EXPECT_EQ(card->CurrentPage(), c.page);
        EXPECT_EQ(card->focusWidget(), edit);
        EXPECT_EQ(DateEditText(edit), QStringLiteral("31.02.2026")) << "what was typed stays";
        EXPECT_EQ(storedCount(), 0);
        // No, given to the closing question, lets CancelCard close the card without saving, so the
        // next case starts with no card.
        run.messages().answer(QMessageBox::No);
        card->CancelCard();
        QCoreApplication::processEvents();
        // ASSERT stops the loop if a card stays open, because the next addCard would otherwise
        // start with a card already open.
        ASSERT_FALSE(activeCard());
    }
}

} // namespace
