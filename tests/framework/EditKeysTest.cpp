#include "framework/EditKeys.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase
{
    const char* text;
    const char* expected;
};

TEST(DateMaskText, NormalisesToTheDatePattern)
{
    const MaskCase cases[] = {
        {"", "__.__.____"},
        {"12.03.2024", "12.03.2024"},
        {"12.03.2024 10:15:00", "12.03.2024"}, // a date-time keeps its date part
        {"1203", "12.3_.____"},                // the 3rd character is forced to a dot
        {"12/03/2024", "12.03.2024"},
        {"ab.cd.efgh", "__.__.____"},
        {"1_.0_.20_4", "1_.0_.20_4"},
        {"2024-03-12", "12.03.2024"}, // a stored ISO date
        {"2024-03-12 08:30:00", "12.03.2024"},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(DateMaskText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(DateKeyPressStep, TypingDigitsIntoAnEmptyDateJumpsOverTheDots)
{
    EditState state{QString(), 0, 0};
    const int caretAfter[] = {1, 3, 4, 6, 7, 8, 9, 10};
    const QString digits = QStringLiteral("12032024");
    for (int i = 0; i < digits.size(); ++i) {
        DateKeyPressStep(state, digits[i]);
        EXPECT_EQ(state.caret, caretAfter[i]) << "after digit " << i + 1;
    }
    EXPECT_EQ(state.text, QStringLiteral("12.03.2024"));
    EXPECT_EQ(state.selection, 0);
}

TEST(DateKeyPressStep, TypingSelectsTheNextCharacterToOverwrite)
{
    EditState state{QStringLiteral("12.03.2024"), 3, 1};
    DateKeyPressStep(state, QLatin1Char('1'));
    EXPECT_EQ(state.text, QStringLiteral("12.13.2024"));
    EXPECT_EQ(state.caret, 4);
    EXPECT_EQ(state.selection, 1);
}

struct StepCase
{
    const char* text;
    int caret;
    char16_t key;
    const char* expectedText;
    int expectedCaret;
};

TEST(DateKeyPressStep, BlanksBackspaceAndOtherKeys)
{
    const StepCase cases[] = {
        {"12.03.2024", 3, BackspaceKey, "1_.03.2024", 1}, // right after a dot: the digit before it
        {"12.03.2024", 6, BackspaceKey, "12.0_.2024", 4},
        {"12.03.2024", 10, BackspaceKey, "12.03.202_", 9},
        {"12.03.2024", 1, BackspaceKey, "_2.03.2024", 0},
        {"12.03.2024", 0, BackspaceKey, "12.03.2024", 0}, // at the start nothing changes
        {"12.03.2024", 0, u' ', "_2.03.2024", 1},         // a blank becomes "_"
        {"12.03.2024", 0, u'a', "12.03.2024", 0},         // other characters are swallowed
        {"12.03.2024", 10, u'5', "12.03.2024", 10},       // after the tenth character
        {"", 0, u'-', "__.__.____", 0},
    };
    for (const StepCase& c : cases) {
        EditState state{QString::fromUtf8(c.text), c.caret, 0};
        DateKeyPressStep(state, QChar(c.key));
        EXPECT_EQ(state.text, QString::fromUtf8(c.expectedText)) << c.text << " at " << c.caret;
        EXPECT_EQ(state.caret, c.expectedCaret) << c.text << " at " << c.caret;
    }
}

TEST(KeyFilters, DigitsNumbersAndPhones)
{
    struct Case
    {
        char16_t key;
        bool digits;
        bool numbers;
        bool phones;
    };
    const Case cases[] = {
        {u'7', true, true, true},    {u'\b', true, true, true},   {u' ', false, false, true},
        {u',', false, true, false},  {u'-', false, false, true},  {u'.', false, false, true},
        {u'a', false, false, false}, {u'+', false, false, false}, {u'Ж', false, false, false},
    };
    for (const Case& c : cases) {
        const QChar key(c.key);
        EXPECT_EQ(AcceptsOnlyDigitsKey(key), c.digits) << int(c.key);
        EXPECT_EQ(AcceptsNumbersKey(key, QStringLiteral("12")), c.numbers) << int(c.key);
        EXPECT_EQ(AcceptsPhonesKey(key), c.phones) << int(c.key);
    }
    EXPECT_FALSE(AcceptsNumbersKey(QLatin1Char(','), QStringLiteral("12,5")));
    EXPECT_TRUE(AcceptsNumbersKey(QLatin1Char(','), QStringLiteral("125")));
}

} // namespace
