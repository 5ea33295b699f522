/*
 * Drives the period dialog through its own widgets the way a user would, then checks its captions,
 * which periods it refuses with an error box, and what an accepted period leaves for the next
 * dialog. The fixture's enterPeriod helper types into both date edits and clicks the OK button.
 * Because gtest builds a new fixture for each test, every test gets its own TestProgramFolder and
 * MessageScript, and the message checks read back what that MessageScript recorded.
 */
#include "framework/ui/TFormEditDbDe.h"
#include "framework/sDate.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TFormEditDbDeTest : public ::testing::Test
{
protected:
    // Opens a dialog as a caller does, types the period and presses "Далее (F9)".
    void enterPeriod(TFormEditDbDe& dialog, const QString& begin, const QString& end)
    {
        dialog.show();
        for (auto [edit, text] : {std::pair{dialog.EditDb, begin}, std::pair{dialog.EditDe, end}}) {
            edit->setFocus();
            // The edit is reset to the bare mask with the cursor at 0, so the typed digits fill
            // the pattern from its start. An empty string therefore leaves the bare mask, which is
            // how the tests enter a missing date.
            edit->setText(EmptyDateMask);
            edit->setCursorPosition(0);
            QTest::keyClicks(edit, text);
        }
        // The dialog only checks the period when OK is pressed, so every refusal and acceptance
        // below follows this click.
        QTest::mouseClick(dialog.ButtonOk, Qt::LeftButton);
    }

    // Fixture members are built before the test body runs and destroyed after it, so both outlive
    // every dialog a test creates.
    TestProgramFolder folder;
    MessageScript messages;
};

TEST_F(TFormEditDbDeTest, ShowsThePeriodControls)
{
    TFormEditDbDe dialog;
    EXPECT_EQ(dialog.ButtonOk->text(), QStringLiteral("Далее (F9)"));
    EXPECT_EQ(dialog.LabelTitle->text(), QStringLiteral("Укажите период"));
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Период с"));
    EXPECT_EQ(dialog.Label2->text(), QStringLiteral("по"));
    EXPECT_EQ(dialog.Label3->text(), QStringLiteral("(не включая)"));
    EXPECT_EQ(DateEditText(dialog.EditDb), EmptyDateMask);
    EXPECT_EQ(DateEditText(dialog.EditDe), EmptyDateMask);
    // isVisible() is false for any child of a hidden window, so the dialog must be shown before
    // the checkbox's visibility means anything.
    dialog.show();
    EXPECT_FALSE(dialog.chbDoCheck->isVisible());
    dialog.SetDoCheckVisible(true);
    EXPECT_TRUE(dialog.chbDoCheck->isVisible());
}

TEST_F(TFormEditDbDeTest, BeginEqualToEndIsRefused)
{
    TFormEditDbDe dialog;
    // A begin equal to the end is refused, not taken as a one-day period. The dialog stays open
    // with the focus put on the end edit.
    enterPeriod(dialog, QStringLiteral("01032024"), QStringLiteral("01032024"));
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().front().text, QStringLiteral("Даты указаны некорректно"));
    EXPECT_EQ(messages.shown().front().caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(messages.shown().front().icon, QMessageBox::Critical);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), dialog.EditDe);
}

TEST_F(TFormEditDbDeTest, RefusesAnEndBeforeTheBeginAndAMissingDate)
{
    struct Case
    {
        const char* begin;
        const char* end;
    };
    // The cases are an end before the begin, a begin left as the bare mask, and an end with only
    // day and month typed.
    for (const Case c : {Case{"01042024", "01032024"}, Case{"", "01032024"}, Case{"01032024", "3102"}}) {
        // The log is cleared on each pass so that contains() sees only this case's boxes.
        messages.clear();
        TFormEditDbDe dialog;
        enterPeriod(dialog, QString::fromLatin1(c.begin), QString::fromLatin1(c.end));
        // The streamed dates name the failing case in the gtest output.
        EXPECT_TRUE(messages.contains(TFormEditDbDe::WrongPeriodMessage)) << c.begin << "-" << c.end;
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(TFormEditDbDeTest, AValidPeriodIsAcceptedAndOfferedAgain)
{
    {
        TFormEditDbDe dialog;
        dialog.chbDoCheck->setChecked(true);
        enterPeriod(dialog, QStringLiteral("01032024"), QStringLiteral("01042024"));
        EXPECT_TRUE(messages.shown().isEmpty());
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Begin(), QDate(2024, 3, 1));
        EXPECT_EQ(dialog.End(), QDate(2024, 4, 1));
        EXPECT_TRUE(dialog.DoCheck());
    }
    TFormEditDbDe next;
    EXPECT_EQ(next.EditDb->text(), QStringLiteral("01.03.2024"));
    EXPECT_EQ(next.EditDe->text(), QStringLiteral("01.04.2024"));
    EXPECT_TRUE(next.chbDoCheck->isChecked());
}

TEST_F(TFormEditDbDeTest, CancelClosesWithoutAResultOrQuestion)
{
    TFormEditDbDe dialog;
    dialog.show();
    // The begin edit is changed before Cancel, yet no question is asked, unlike the discard
    // question of TFormEdit cards.
    dialog.EditDb->setText(QStringLiteral("01.03.2024"));
    QTest::mouseClick(dialog.ButtonCancel, Qt::LeftButton);
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
