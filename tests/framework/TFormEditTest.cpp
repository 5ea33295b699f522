/*
 * Exercises the TFormEdit base card through TestCard, a small subclass, covering key handlers and
 * focus moves, the date mask and digits rule, the modified mark and discard question, the calendar
 * panel, stored size and placement, closing inside MDI sub-windows, and the handlers of a
 * TFrameCapt frame. Each TFormEditTest fixture loads a name, shows the card and waits until it is
 * the active window, so QTest key clicks reach its focused control. MessageScript gives the answer
 * a test sets before an action and records every box shown, and the tests assert on that record.
 */
#include "framework/ui/TFormEdit.h"
#include "framework/sDate.h"
#include "framework/sSettings.h"
#include "framework/ui/TFrameCapt.h"
#include "support/TestEnv.h"
#include "support/WindowDriving.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A small card with one control of each kind, wired as real cards wire theirs.
class TestCard : public TFormEdit
{
public:
    // The controls are created in this order, and Qt's default tab order follows creation order.
    // KeyHandlersMoveInTabOrder depends on exactly this sequence, so adding or moving a control
    // changes its expectations.
    TestCard()
    {
        auto* layout = new QVBoxLayout(PanelMain);
        EditName = add<QLineEdit>(layout, "EditName");
        EditDate = add<QLineEdit>(layout, "EditDate");
        ComboKind = add<QComboBox>(layout, "ComboKind");
        ComboKind->addItems({QStringLiteral(""), QStringLiteral("устное"), QStringLiteral("письменное")});
        MemoNote = add<QPlainTextEdit>(layout, "MemoNote");
        ListReasons = add<QListWidget>(layout, "ListReasons");
        ListReasons->addItems({QStringLiteral("первая"), QStringLiteral("вторая")});
        ButtonFill = add<QPushButton>(layout, "ButtonFill");
        EditCount = add<QLineEdit>(layout, "EditCount");

        setKeyDown(EditName, &TFormEdit::KeyDownProcess);
        // setupDateEdit gives the edit the date mask and the calendar button that the calendar
        // tests trigger as its first action.
        setupDateEdit(EditDate);
        setKeyDown(ComboKind, &TFormEdit::KeyDownProcessCombo);
        setKeyDown(MemoNote, &TFormEdit::KeyDownProcessMemo);
        setKeyDown(ListReasons, &TFormEdit::KeyDownProcessListBox);
        setKeyDown(ButtonFill, &TFormEdit::KeyDownProcessBtn);
        setKeyDown(EditCount, &TFormEdit::KeyDownProcess);
        // The Digits rule drops every non-digit, so typing "1a2,3" leaves "123".
        SetEditRule(EditCount, EditRule::Digits);
        // ListReasons and ButtonFill are not watched, so only the edits, the combo and the memo
        // set the modified mark.
        for (QWidget* control :
             std::initializer_list<QWidget*>{EditName, EditDate, ComboKind, MemoNote, EditCount})
            watchChanges(control);
    }

    // Loading a record does not count as a change.
    void Load(const QString& name)
    {
        EditName->setText(name);
        // setText is caught by watchChanges and marks the card changed. Clearing the mark
        // afterwards makes a freshly loaded card count as unchanged.
        SetModified(false);
    }

    QLineEdit* EditName;
    QLineEdit* EditDate;
    QComboBox* ComboKind;
    QPlainTextEdit* MemoNote;
    QListWidget* ListReasons;
    QPushButton* ButtonFill;
    QLineEdit* EditCount;

private:
    // Each control is parented to PanelMain, so Qt deletes it with the card, and the object name
    // is what findChild and focused() match on.
    template <class T> T* add(QVBoxLayout* layout, const char* name)
    {
        auto* control = new T(PanelMain);
        control->setObjectName(QString::fromLatin1(name));
        layout->addWidget(control);
        return control;
    }
};

class TFormEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        card.Load(QStringLiteral("Иванов"));
        card.show();
        card.activateWindow();
        // Without an active window, key clicks go nowhere. The ASSERT stops the test here instead
        // of failing on each key check.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
    }

    // An empty name when nothing has focus makes a comparison fail with a message instead of
    // dereferencing null.
    QString focused() const { return card.focusWidget() ? card.focusWidget()->objectName() : QString(); }

    TestProgramFolder folder;
    MessageScript messages;
    // Declared after folder and messages, the card is built after them and destroyed before them.
    TestCard card;
};

TEST_F(TFormEditTest, TypingDigitsIntoAnEmptyDateEditGivesTheDate)
{
    EXPECT_EQ(DateEditText(card.EditDate), EmptyDateMask);
    card.EditDate->setFocus();
    card.EditDate->setCursorPosition(0);
    QTest::keyClicks(card.EditDate, QStringLiteral("12032024"));
    EXPECT_EQ(DateEditText(card.EditDate), QStringLiteral("12.03.2024"));
    // Eight digits plus the two dots skipped over leave the cursor at 10, the end of "dd.mm.yyyy".
    EXPECT_EQ(card.EditDate->cursorPosition(), 10);
}

TEST_F(TFormEditTest, BackspaceRightAfterADotClearsTheDigitBeforeIt)
{
    card.EditDate->setText(QStringLiteral("12.03.2024"));
    // In "12.03.2024", position 6 is just after the second dot. Backspace skips the dot, clears
    // index 4 (the '3') and leaves the cursor at 4.
    card.EditDate->setCursorPosition(6);
    QTest::keyClick(card.EditDate, Qt::Key_Backspace);
    EXPECT_EQ(DateEditText(card.EditDate), QStringLiteral("12.0_.2024"));
    EXPECT_EQ(card.EditDate->cursorPosition(), 4);
    // The next digit replaces the cleared one and jumps over the dot again.
    QTest::keyClick(card.EditDate, Qt::Key_4);
    EXPECT_EQ(DateEditText(card.EditDate), QStringLiteral("12.04.2024"));
    EXPECT_EQ(card.EditDate->cursorPosition(), 6);
}

TEST_F(TFormEditTest, LettersNeverReachADateOrDigitsEdit)
{
    card.EditDate->setCursorPosition(0);
    // The 'x' is dropped, so the '1' lands at index 0 and the rest of the mask stays blank.
    QTest::keyClicks(card.EditDate, QStringLiteral("x1"));
    EXPECT_EQ(DateEditText(card.EditDate), QStringLiteral("1_.__.____"));
    QTest::keyClicks(card.EditCount, QStringLiteral("1a2,3"));
    EXPECT_EQ(card.EditCount->text(), QStringLiteral("123"));
}

TEST_F(TFormEditTest, PastedTextObeysTheSameRuleAsTypedText)
{
    card.EditCount->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("4a"));
    QTest::keyClick(card.EditCount, Qt::Key_V, Qt::ControlModifier);
    // One bad character rejects the whole paste. The text stays empty and the card stays
    // unmodified.
    EXPECT_EQ(card.EditCount->text(), QString()); // letters are refused, with the digits pasted beside them
    EXPECT_FALSE(card.Modified());
    QApplication::clipboard()->setText(QStringLiteral("42"));
    QTest::keyClick(card.EditCount, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(card.EditCount->text(), QStringLiteral("42"));
    EXPECT_TRUE(card.Modified());

    // A date pasted into a date edit fills the pattern; letters leave it as it was.
    card.EditDate->setFocus();
    // Selecting everything lets the paste replace the full mask.
    card.EditDate->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("05.02.2024"));
    QTest::keyClick(card.EditDate, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(DateEditText(card.EditDate), QStringLiteral("05.02.2024"));
    card.EditDate->setCursorPosition(0);
    QApplication::clipboard()->setText(QStringLiteral("ab"));
    QTest::keyClick(card.EditDate, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(DateEditText(card.EditDate), QStringLiteral("05.02.2024"));
}

TEST_F(TFormEditTest, ChangesShowTheMarkAndLoadingClearsIt)
{
    EXPECT_FALSE(card.Modified());
    EXPECT_EQ(card.StatusBarPanel0->text(), QString());
    QTest::keyClicks(card.EditName, QStringLiteral("x"));
    EXPECT_TRUE(card.Modified());
    EXPECT_EQ(card.StatusBarPanel0->text(), QStringLiteral("ИЗМ"));
    // Loading another record clears both the flag and the status-bar mark.
    card.Load(QStringLiteral("Петров"));
    EXPECT_FALSE(card.IsModified());
    EXPECT_EQ(card.StatusBarPanel0->text(), QString());
}

TEST_F(TFormEditTest, CancelOnAnUnchangedCardClosesWithoutAQuestion)
{
    card.EditName->setFocus();
    QTest::keyClick(card.EditName, Qt::Key_Escape);
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_FALSE(card.isVisible());
    EXPECT_EQ(card.result(), QDialog::Rejected);
}

TEST_F(TFormEditTest, CancelAfterAChangeAsksAndNoKeepsTheCard)
{
    card.EditName->setFocus();
    QTest::keyClicks(card.EditName, QStringLiteral("x"));
    // The answer is set before the Esc that raises the question.
    messages.answer(QMessageBox::No);
    QTest::keyClick(card.EditName, Qt::Key_Escape);
    ASSERT_EQ(messages.shown().size(), 1);
    const MessageRecord& question = messages.shown().front();
    EXPECT_EQ(question.text, QStringLiteral("Изменения будут потеряны. Продолжить?"));
    EXPECT_EQ(question.caption, QStringLiteral("Внимание"));
    EXPECT_EQ(question.icon, QMessageBox::Warning);
    EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(card.isVisible());
    // Answering No leaves the card and its typed text untouched.
    EXPECT_EQ(card.EditName->text(), QStringLiteral("Ивановx"));

    messages.answer(QMessageBox::Yes);
    // Cancel raises the same question as Esc. This is the second box shown in this test.
    QTest::mouseClick(card.ButtonCancel, Qt::LeftButton);
    EXPECT_EQ(messages.shown().size(), 2);
    EXPECT_FALSE(card.isVisible());
    EXPECT_EQ(card.result(), QDialog::Rejected);
}

TEST_F(TFormEditTest, TheWindowCloseButtonOfAChangedCardAsksToo)
{
    // DoIsChange marks the card changed without typing into it.
    card.DoIsChange();
    messages.answer(QMessageBox::No);
    // close() returns false when the close was refused, and the card stays shown.
    EXPECT_FALSE(card.close());
    EXPECT_TRUE(card.isVisible());
    EXPECT_TRUE(messages.contains(TFormEdit::DiscardQuestion));
}

TEST_F(TFormEditTest, F9SavesAndClosesWithOk)
{
    EXPECT_EQ(card.ButtonOk->text(), QStringLiteral("Сохранить (F9)"));
    EXPECT_EQ(card.ButtonCancel->text(), QStringLiteral("Отмена (Esc)"));
    card.EditName->setFocus();
    QTest::keyClicks(card.EditName, QStringLiteral("x"));
    // F9 saves even when the card has changes, with no question asked.
    QTest::keyClick(card.EditName, Qt::Key_F9);
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_FALSE(card.isVisible());
    EXPECT_EQ(card.result(), QDialog::Accepted);
}

TEST_F(TFormEditTest, EnterInAnEditWithoutHandlerDoesNotSave)
{
    // The edit gets no setKeyDown handler, so Return in it must neither move on nor save the card.
    auto* plain = new QLineEdit(card.PanelMain);
    card.PanelMain->layout()->addWidget(plain);
    plain->show();
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_Return);
    EXPECT_TRUE(card.isVisible());
    // Enter on a focused button presses it.
    card.ButtonOk->setFocus();
    QTest::keyClick(card.ButtonOk, Qt::Key_Return);
    EXPECT_FALSE(card.isVisible());
    EXPECT_EQ(card.result(), QDialog::Accepted);
}

struct MoveCase
{
    const char* from;
    Qt::Key key;
    const char* to;
};

TEST_F(TFormEditTest, KeyHandlersMoveInTabOrder)
{
    // A valid date here keeps the moves out of EditDate from raising the wrong-date question,
    // which the last check confirms.
    card.EditDate->setText(QStringLiteral("01.02.2024"));
    const MoveCase cases[] = {
        {"EditName", Qt::Key_Return, "EditDate"},
        {"EditName", Qt::Key_Down, "EditDate"},
        {"EditName", Qt::Key_Up, "ButtonCancel"}, // wraps round to the last control
        {"EditDate", Qt::Key_Return, "ComboKind"},
        {"EditDate", Qt::Key_Tab, "ComboKind"},
        {"EditDate", Qt::Key_Up, "EditName"},
        {"ComboKind", Qt::Key_Return, "MemoNote"},
        {"ComboKind", Qt::Key_Down, "MemoNote"},
        {"ComboKind", Qt::Key_Up, "EditDate"},
        {"MemoNote", Qt::Key_Down, "ListReasons"}, // an empty memo
        {"MemoNote", Qt::Key_Up, "ComboKind"},
        {"ButtonFill", Qt::Key_Down, "EditCount"},
        {"ButtonFill", Qt::Key_Up, "ListReasons"},
        {"EditCount", Qt::Key_Return, "ButtonOk"}, // the buttons come after the card's controls
    };
    // Each case focuses its start control afresh, so the cases do not depend on one another.
    for (const MoveCase& c : cases) {
        auto* from = card.findChild<QWidget*>(QString::fromLatin1(c.from));
        ASSERT_TRUE(from) << c.from;
        from->setFocus();
        QTest::keyClick(from, c.key);
        EXPECT_EQ(focused(), QString::fromLatin1(c.to)) << c.from << " key " << c.key;
    }
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(TFormEditTest, MemoAndListMoveOnOnlyAtTheirEnds)
{
    card.MemoNote->setPlainText(QStringLiteral("первая строка\nвторая строка"));
    card.MemoNote->setFocus();
    card.MemoNote->moveCursor(QTextCursor::Start);
    // The first Down only moves the cursor to the memo's second line. The second Down, from the
    // last line, moves the focus on.
    QTest::keyClick(card.MemoNote, Qt::Key_Down);
    EXPECT_EQ(focused(), QStringLiteral("MemoNote"));
    EXPECT_EQ(card.MemoNote->textCursor().blockNumber(), 1);
    QTest::keyClick(card.MemoNote, Qt::Key_Down);
    EXPECT_EQ(focused(), QStringLiteral("ListReasons"));

    card.ListReasons->setCurrentRow(0);
    QTest::keyClick(card.ListReasons, Qt::Key_Down);
    EXPECT_EQ(focused(), QStringLiteral("ListReasons"));
    EXPECT_EQ(card.ListReasons->currentRow(), 1);
    QTest::keyClick(card.ListReasons, Qt::Key_Down);
    EXPECT_EQ(focused(), QStringLiteral("ButtonFill"));

    card.ListReasons->setFocus();
    card.ListReasons->setCurrentRow(0);
    // Up on the list's first row moves the focus back to the memo.
    QTest::keyClick(card.ListReasons, Qt::Key_Up);
    EXPECT_EQ(focused(), QStringLiteral("MemoNote"));
}

TEST_F(TFormEditTest, ComboSpaceAndPageKeysChooseItems)
{
    card.ComboKind->setFocus();
    card.ComboKind->setCurrentIndex(1);
    QTest::keyClick(card.ComboKind, Qt::Key_Space);
    EXPECT_EQ(card.ComboKind->currentIndex(), 2);
    // Space on the last item (index 2) wraps to index 0. PageUp at index 0 stays there.
    QTest::keyClick(card.ComboKind, Qt::Key_Space); // after the last item, the first
    EXPECT_EQ(card.ComboKind->currentIndex(), 0);
    QTest::keyClick(card.ComboKind, Qt::Key_PageDown);
    EXPECT_EQ(card.ComboKind->currentIndex(), 1);
    QTest::keyClick(card.ComboKind, Qt::Key_PageUp);
    EXPECT_EQ(card.ComboKind->currentIndex(), 0);
    QTest::keyClick(card.ComboKind, Qt::Key_PageUp);
    EXPECT_EQ(card.ComboKind->currentIndex(), 0);
    EXPECT_EQ(focused(), QStringLiteral("ComboKind"));
}

TEST_F(TFormEditTest, AWrongDateAsksToClearAndKeepsTheFocus)
{
    card.EditDate->setFocus();
    // February has no 31st, so leaving the edit asks whether to clear it.
    card.EditDate->setText(QStringLiteral("31.02.2024"));
    messages.answer(QMessageBox::No);
    QTest::keyClick(card.EditDate, Qt::Key_Return);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().front().text, QStringLiteral("Введена неверная дата. Очистить поле ввода?"));
    EXPECT_EQ(messages.shown().front().caption, QStringLiteral("Внимание"));
    EXPECT_EQ(messages.shown().front().icon, QMessageBox::Warning);
    EXPECT_EQ(DateEditText(card.EditDate), QStringLiteral("31.02.2024"));
    EXPECT_EQ(focused(), QStringLiteral("EditDate"));

    messages.answer(QMessageBox::Yes);
    // With the answer Yes, the edit is reset to the mask, but the focus still stays so a date can
    // be typed.
    QTest::keyClick(card.EditDate, Qt::Key_Down);
    EXPECT_EQ(DateEditText(card.EditDate), EmptyDateMask);
    EXPECT_EQ(focused(), QStringLiteral("EditDate"));

    // An emptied edit becomes the empty pattern and may be left.
    card.EditDate->clear();
    QTest::keyClick(card.EditDate, Qt::Key_Return);
    EXPECT_EQ(DateEditText(card.EditDate), EmptyDateMask);
    EXPECT_EQ(focused(), QStringLiteral("ComboKind"));
    EXPECT_EQ(messages.shown().size(), 2);
}

TEST_F(TFormEditTest, CalendarOpensBesideTheEditAndWritesTheChosenDate)
{
    // Fixing the clock makes "today" 17 May 2024, the date the calendar opens on for a blank edit.
    SetClockOverride(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
    card.EditDate->setText(QStringLiteral("__.__.____"));
    card.ActionSelectDateExecute(card.EditDate);
    ASSERT_TRUE(card.PanelCalendar->isVisible());
    EXPECT_EQ(card.CalendarEdit(), card.EditDate);
    EXPECT_EQ(card.MonthCalendar1->selectedDate(), QDate(2024, 5, 17)); // not a date: today
    const QPoint edit = card.EditDate->mapTo(&card, QPoint(0, 0));
    // The panel sits 4 px right of the edit. Its bottom lines up with the edit's bottom unless its
    // top would then be above 8. For example, an edit at y 30 and 24 high with a 200-high panel
    // gives top -146, so the panel's top is set to 30 instead.
    EXPECT_EQ(card.PanelCalendar->x(), edit.x() + card.EditDate->width() + 4);
    const int top = edit.y() + card.EditDate->height() - card.PanelCalendar->height();
    EXPECT_EQ(card.PanelCalendar->y(), top < 8 ? edit.y() : top);

    card.MonthCalendar1->setSelectedDate(QDate(2024, 2, 5));
    QWidget* days = card.MonthCalendar1->findChild<QAbstractItemView*>();
    ASSERT_TRUE(days);
    // The calendar's day grid is a QAbstractItemView child, and Return on it picks the selected
    // day.
    QTest::keyClick(days, Qt::Key_Return); // the same as a double click on the day
    EXPECT_EQ(DateEditText(card.EditDate), QStringLiteral("05.02.2024"));
    EXPECT_FALSE(card.PanelCalendar->isVisible());
    EXPECT_EQ(focused(), QStringLiteral("EditDate"));
    EXPECT_EQ(card.CalendarEdit(), nullptr);
}

TEST_F(TFormEditTest, CalendarOpensOnTheEditsDateAndHidesWhenLeft)
{
    card.EditDate->setText(QStringLiteral("10.11.2023"));
    // The calendar button added by setupDateEdit is the edit's first action.
    QAction* button = card.EditDate->actions().value(0);
    ASSERT_TRUE(button);
    button->trigger();
    ASSERT_TRUE(card.PanelCalendar->isVisible());
    EXPECT_EQ(card.MonthCalendar1->selectedDate(), QDate(2023, 11, 10));
    // Moving the focus away hides the panel and leaves the edit's date as it was.
    card.EditName->setFocus();
    EXPECT_FALSE(card.PanelCalendar->isVisible());
    EXPECT_EQ(DateEditText(card.EditDate), QStringLiteral("10.11.2023"));

    // Esc closes the calendar and leaves the card open.
    button->trigger();
    QWidget* days = card.MonthCalendar1->findChild<QAbstractItemView*>();
    QTest::keyClick(days, Qt::Key_Escape);
    EXPECT_FALSE(card.PanelCalendar->isVisible());
    EXPECT_TRUE(card.isVisible());
}

TEST_F(TFormEditTest, TheLayoutIsKeptUnderTheClassName)
{
    card.resize(700, 400);
    // Cancelling an unchanged card closes it and stores its size, and a TestCard built afterwards
    // in the same program folder opens at that size.
    card.ActionCancelExecute();
    TestCard again;
    again.show();
    EXPECT_EQ(again.size(), QSize(700, 400));
}

// A new card in a sub-window of the shown area; the sub-window is kept when closed, to be looked at.
template <class Card> Card* openInArea(QMdiArea& area)
{
    area.resize(900, 700);
    area.show();
    auto* card = new Card;
    QMdiSubWindow* sub = area.addSubWindow(card);
    // The sub-window is kept after closing, so the card and sub-window pointers stay valid for the
    // isVisible() and result() checks. The area deletes them when it is destroyed.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->show();
    return card;
}

TEST(TFormEditMdi, AChildCardClosesItsSubWindow)
{
    TestProgramFolder folder;
    MessageScript messages;
    QMdiArea area;
    TestCard* card = openInArea<TestCard>(area);
    auto* sub = qobject_cast<QMdiSubWindow*>(card->parentWidget());

    card->DoIsChange();
    messages.answer(QMessageBox::No);
    // The sub-window's own close goes through the card's discard question, and the answer No
    // refuses it.
    EXPECT_FALSE(sub->close()); // the sub-window's close button asks like Cancel
    EXPECT_TRUE(sub->isVisible());

    // Saving closes the changed card without a second box.
    card->ActionOkExecute(); // a saved card closes without a question
    EXPECT_EQ(messages.shown().size(), 1);
    EXPECT_FALSE(sub->isVisible());
    EXPECT_EQ(card->result(), QDialog::Accepted);
}

// A card that can save on closing, as the appeal, MEE and questionnaire cards do: its own question
// with Yes/No/Cancel in place of the discard question.
class SavingCard : public TestCard
{
public:
    static inline const QString Question = QStringLiteral("Сохранить изменения?");
    bool saveSucceeds = true;
    int saves = 0;

protected:
    // AskToSaveBeforeClose asks Question in place of the discard question. The lambda counts every
    // save attempt, clears the mark only when the save succeeds, and returns whether it did, so a
    // failed save keeps the card open and changed.
    bool MayClose() override
    {
        return AskToSaveBeforeClose(Question, [this] {
            ++saves;
            if (saveSucceeds)
                SetModified(false);
            return saveSucceeds;
        });
    }
};

struct CloseWay
{
    const char* name;
    std::function<void(SavingCard&, QMdiSubWindow&)> close;
};

struct CloseAnswer
{
    const char* name;
    QMessageBox::StandardButton answer;
    bool saveSucceeds;
    // These fields give whether the sub-window should end hidden and how many saves should have
    // run.
    bool closes;
    int saves;
};

TEST(TFormEditMdi, EscCancelAndTheCloseButtonAskTheCardsOwnQuestionOnce)
{
    TestProgramFolder folder;
    MessageScript messages;
    const CloseWay ways[] = {
        {"Esc",
         [](SavingCard& card, QMdiSubWindow&) {
             // The card's window is made active so the Esc key event reaches the focused edit
             // inside the sub-window.
             QApplication::setActiveWindow(card.window());
             card.EditName->setFocus();
             QTest::keyClick(card.EditName, Qt::Key_Escape);
         }},
        {"Отмена",
         [](SavingCard& card, QMdiSubWindow&) { QTest::mouseClick(card.ButtonCancel, Qt::LeftButton); }},
        {"close button", [](SavingCard&, QMdiSubWindow& sub) { sub.close(); }},
    };
    // Cancel closes nothing, No closes without saving, and Yes saves once. A failed save leaves
    // the card open with its changes.
    const CloseAnswer answers[] = {
        {"Cancel", QMessageBox::Cancel, true, false, 0},
        {"No", QMessageBox::No, true, true, 0},
        {"Yes", QMessageBox::Yes, true, true, 1},
        {"Yes", QMessageBox::Yes, false, false, 1}, // the save failed: the card stays with its changes
    };
    for (const CloseWay& way : ways) {
        for (const CloseAnswer& expected : answers) {
            SCOPED_TRACE(::testing::Message() << way.name << ", answer " << expected.name << ", save "
                                              << (expected.saveSucceeds ? "succeeds" : "fails"));
            // Each case gets its own area, destroyed at the end of the pass along with its
            // sub-window and card.
            QMdiArea area;
            SavingCard* card = openInArea<SavingCard>(area);
            auto* sub = qobject_cast<QMdiSubWindow*>(card->parentWidget());
            card->saveSucceeds = expected.saveSucceeds;
            // setText is caught by watchChanges. The ASSERT guards that the card really counts as
            // changed before closing.
            card->EditName->setText(QStringLiteral("Петров"));
            ASSERT_TRUE(card->Modified());

            messages.clear();
            messages.answer(expected.answer);
            way.close(*card, *sub);
            // Pending events are delivered before the checks so that any close still queued has
            // finished.
            QCoreApplication::processEvents();

            // Asked once: a card closing after its save asks nothing more.
            EXPECT_EQ(messages.texts(), QStringList{SavingCard::Question});
            EXPECT_EQ(card->saves, expected.saves);
            EXPECT_EQ(sub->isVisible(), !expected.closes);
            // The card stays modified exactly when it stays open.
            EXPECT_EQ(card->Modified(), !expected.closes);
        }
    }
}

// A frame on a card: its handlers count an empty date as wrong and stop Space at the last item.
class TestFrame : public TFrameCapt
{
public:
    explicit TestFrame(QWidget* parent) : TFrameCapt(QStringLiteral("Период"), parent)
    {
        // The row is cast to QHBoxLayout without a check, so Panel1 must already have a horizontal
        // layout.
        auto* row = static_cast<QHBoxLayout*>(Panel1->layout());
        EditDate = new QLineEdit(Panel1);
        EditDate->setObjectName(QStringLiteral("FrameDate"));
        ComboKind = new QComboBox(Panel1);
        ComboKind->setObjectName(QStringLiteral("FrameCombo"));
        ComboKind->addItems({QStringLiteral("a"), QStringLiteral("b")});
        row->addWidget(EditDate);
        row->addWidget(ComboKind);
        // The frame uses TFrameBase's handlers, which the test below shows differ from the card's.
        setKeyDown(EditDate, &TFrameBase::KeyDownProcessMask);
        setKeyDown(ComboKind, &TFrameBase::KeyDownProcessCombo);
    }
    QLineEdit* EditDate;
    QComboBox* ComboKind;
};

TEST_F(TFormEditTest, FrameHandlersDifferFromTheCards)
{
    auto* frame = new TestFrame(card.PanelMain);
    card.PanelMain->layout()->addWidget(frame);
    frame->show();
    EXPECT_TRUE(frame->LabelCaption->isVisible());
    EXPECT_EQ(frame->LabelCaption->toolTip(), QStringLiteral("Период"));

    frame->EditDate->setFocus();
    messages.answer(QMessageBox::No);
    // Unlike the card's date edit, the frame's edit counts an empty date as wrong. With No it
    // stays empty and keeps the focus.
    QTest::keyClick(frame->EditDate, Qt::Key_Return);
    EXPECT_TRUE(messages.contains(QStringLiteral("Введена неверная дата. Очистить поле ввода?")));
    EXPECT_EQ(frame->EditDate->text(), QString());
    EXPECT_EQ(focused(), QStringLiteral("FrameDate"));

    frame->EditDate->setText(QStringLiteral("01.01.2024"));
    QTest::keyClick(frame->EditDate, Qt::Key_Down);
    EXPECT_EQ(focused(), QStringLiteral("FrameCombo"));

    frame->ComboKind->setCurrentIndex(1);
    // Space on the last item stays at index 1 instead of wrapping to the first.
    QTest::keyClick(frame->ComboKind, Qt::Key_Space);
    EXPECT_EQ(frame->ComboKind->currentIndex(), 1);

    // An empty caption both hides and disables the label.
    frame->SetCaption(QString());
    EXPECT_FALSE(frame->LabelCaption->isVisible());
    EXPECT_FALSE(frame->LabelCaption->isEnabled());
}

} // namespace

// A card shown as a dialog of its owner is placed at its stored Left/Top only when its whole
// stored rectangle lies on the available screen. Otherwise it is centred over the owner. In every
// case the card must end up fully on the screen.
TEST(CardPlacement, ADialogOpensOverItsOwnerUnlessItsPlacementLiesOnTheScreen)
{
    TestProgramFolder folder;
    QWidget owner;
    ASSERT_TRUE(ShowExposed(owner, QRect(120, 90, 520, 440)));
    const QRect screen = owner.screen()->availableGeometry();

    struct Case
    {
        const char* what;
        QString left;
        QString top;
        bool restored;
    };
    const Case cases[] = {
        {"nothing stored", QString(), QString(), false},
        {"off the screen", QStringLiteral("5000"), QStringLiteral("40"), false},
        {"partly off the screen", QStringLiteral("-200"), QStringLiteral("10"), false},
        {"on the screen", QStringLiteral("3"), QStringLiteral("4"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Deleting the key first leaves no values from an earlier case or card.
        RegDeleteKey(QStringLiteral("TFormEdit"));
        if (!c.left.isEmpty()) {
            RegWriteString(QStringLiteral("TFormEdit"), QStringLiteral("Left"), c.left);
            RegWriteString(QStringLiteral("TFormEdit"), QStringLiteral("Top"), c.top);
            // With a 300x260 size, a left of 5000 is wholly off the screen and -200 is partly off,
            // so only 3,4 is restored.
            RegWriteString(QStringLiteral("TFormEdit"), QStringLiteral("Width"), QStringLiteral("300"));
            RegWriteString(QStringLiteral("TFormEdit"), QStringLiteral("Height"), QStringLiteral("260"));
        }
        TestCard card;
        // Qt::Dialog keeps the card a top-level window while the owner is its parent.
        card.setParent(&owner, Qt::Dialog);
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        if (c.restored) {
            EXPECT_EQ(card.geometry().topLeft(), QPoint(3, 4));
        } else {
            // The centres of the card and the owner may differ by at most 4 pixels of Manhattan
            // distance.
            EXPECT_LE((card.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 4)
                << card.frameGeometry().center().x() << "," << card.frameGeometry().center().y();
        }
        EXPECT_TRUE(screen.contains(card.frameGeometry()));
        // Each pass hides its card before the next case deletes the key and builds a new one.
        card.hide();
    }
}
