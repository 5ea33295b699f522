/*
 * Tests the edit rules that line edits are given: which characters each kind of field's validator
 * lets through, and how a date edit reacts to digits, Backspace, Delete and refused keys. accepts
 * builds a validator for a rule and asks whether it would take a text ending in the tested
 * character. The date tests use a QLineEdit shown in a window of its own. SetUp asserts that this
 * window is active before each test runs.
 */
#include "framework/ui/EditRules.h"
#include "support/TestEnv.h"

#include <QLineEdit>
#include <QTest>
#include <QValidator>
#include <gtest/gtest.h>

namespace {

bool accepts(EditRule rule, const QString& text)
{
    // The validator is created with owner as its parent argument, and owner lives only for this
    // one call.
    QObject owner;
    QValidator* validator = NewEditValidator(rule, &owner);
    QString input = text;
    // The position sits at the end of the text, as if the last character had just been typed.
    int position = int(input.size());
    // Only Invalid counts as refused, so Intermediate input such as "12," for a Number field still
    // passes.
    return validator->validate(input, position) != QValidator::Invalid;
}

// Each row gives a character and whether a Digits, Number, Phone or Letters field takes it. For
// example, '-' passes a Phone field but not a Number one, and Letters takes 'Ж' and '_' but
// refuses 'Ё'.
TEST(EditRules, CharactersEachKindOfFieldTakes)
{
    struct Case
    {
        char16_t character;
        bool digits;
        bool number;
        bool phone;
        bool letters;
    };
    const Case cases[] = {
        {u'7', true, true, true, false},    {u' ', false, false, true, false},
        {u',', false, true, false, false},  {u'-', false, false, true, false},
        {u'.', false, false, true, false},  {u'a', false, false, false, true},
        {u'+', false, false, false, false}, {u'Ж', false, false, false, true},
        {u'Ё', false, false, false, false}, {u'_', false, false, false, true},
        {u'@', false, false, false, false},
    };
    for (const Case& c : cases) {
        const QString character(QChar(c.character));
        // The prefixes "12" and "Az" are valid for their rules on their own, so only the appended
        // character decides. The character's code is printed when a check fails.
        EXPECT_EQ(accepts(EditRule::Digits, QStringLiteral("12") + character), c.digits) << int(c.character);
        EXPECT_EQ(accepts(EditRule::Number, QStringLiteral("12") + character), c.number) << int(c.character);
        EXPECT_EQ(accepts(EditRule::Phone, QStringLiteral("12") + character), c.phone) << int(c.character);
        EXPECT_EQ(accepts(EditRule::Letters, QStringLiteral("Az") + character), c.letters)
            << int(c.character);
    }
    // A Number field takes one comma: "12,5" passes, and a second comma makes "12,5," refused.
    EXPECT_FALSE(accepts(EditRule::Number, QStringLiteral("12,5,")));
    EXPECT_TRUE(accepts(EditRule::Number, QStringLiteral("12,5")));
}

// A date edit in a window of its own, as a card shows it.
class DateEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rule is set before the edit is shown.
        SetEditRule(&edit, EditRule::Date);
        edit.show();
        edit.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    }

    TestProgramFolder folder;
    QLineEdit edit;
};

TEST_F(DateEditTest, TypingDigitsIntoAnEmptyDateJumpsOverTheDots)
{
    // An empty date edit reads as the mask, with underscores for the missing digits.
    EXPECT_EQ(DateEditText(&edit), QStringLiteral("__.__.____"));
    edit.setCursorPosition(0);
    // The caret skips each dot: the second digit leaves it at 3 rather than 2, and the fourth at 6
    // rather than 5.
    const int caretAfter[] = {1, 3, 4, 6, 7, 8, 9, 10};
    const QString digits = QStringLiteral("12032024");
    for (int i = 0; i < digits.size(); ++i) {
        QTest::keyClicks(&edit, digits.mid(i, 1));
        EXPECT_EQ(edit.cursorPosition(), caretAfter[i]) << "after digit " << i + 1;
    }
    EXPECT_EQ(DateEditText(&edit), QStringLiteral("12.03.2024"));
    EXPECT_EQ(edit.text(), QStringLiteral("12.03.2024"));
}

TEST_F(DateEditTest, TypingOverwritesTheCharacterAtTheCaret)
{
    // Typing overwrites rather than inserts. The '0' at position 3 becomes '1', the length stays
    // at 10, and the caret moves on to 4.
    edit.setText(QStringLiteral("12.03.2024"));
    edit.setCursorPosition(3);
    QTest::keyClick(&edit, Qt::Key_1);
    EXPECT_EQ(DateEditText(&edit), QStringLiteral("12.13.2024"));
    EXPECT_EQ(edit.cursorPosition(), 4);
}

TEST_F(DateEditTest, BackspaceAndOtherKeys)
{
    struct Case
    {
        const char* text;
        int caret;
        Qt::Key key;
        const char* expectedText;
        int expectedCaret;
    };
    // Backspace blanks the digit before the caret and moves the caret onto it, skipping a dot.
    // From caret 6, position 5 is a dot, so the '3' at 4 is blanked and the caret goes to 4. Any
    // key typed at caret 10, past the last digit, changes nothing.
    const Case cases[] = {
        {"12.03.2024", 3, Qt::Key_Backspace, "1_.03.2024", 1}, // right after a dot: the digit before it
        {"12.03.2024", 6, Qt::Key_Backspace, "12.0_.2024", 4},
        {"12.03.2024", 10, Qt::Key_Backspace, "12.03.202_", 9},
        {"12.03.2024", 1, Qt::Key_Backspace, "_2.03.2024", 0},
        {"12.03.2024", 0, Qt::Key_Backspace, "12.03.2024", 0}, // at the start nothing changes
        {"12.03.2024", 0, Qt::Key_Delete, "_2.03.2024", 0},    // Delete blanks the digit at the caret
        {"12.03.2024", 0, Qt::Key_A, "12.03.2024", 0},         // letters are refused
        {"12.03.2024", 0, Qt::Key_Space, "12.03.2024", 0},
        {"12.03.2024", 10, Qt::Key_5, "12.03.2024", 10}, // after the tenth character
        {"", 0, Qt::Key_Minus, "__.__.____", 0},
    };
    for (const Case& c : cases) {
        edit.setText(QString::fromUtf8(c.text));
        edit.setCursorPosition(c.caret);
        QTest::keyClick(&edit, c.key);
        EXPECT_EQ(DateEditText(&edit), QString::fromUtf8(c.expectedText)) << c.text << " at " << c.caret;
        EXPECT_EQ(edit.cursorPosition(), c.expectedCaret) << c.text << " at " << c.caret;
    }
}

} // namespace
