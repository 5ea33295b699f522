/*
 * Tests the card-field helpers that read and show amounts, dates and whole numbers and that build
 * the message for a field holding a bad value. It also tests the amount edit rule on a real line
 * edit fed key presses.
 */
#include "framework/CardFields.h"
#include "framework/sDate.h"
#include "framework/ui/EditRules.h"
#include "support/TestEnv.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(CardFields, SumsTypedWithACommaOrAPointAreTheSameSum)
{
    // Accepted: a point or a comma as the decimal mark, surrounding blanks, empty text as 0, and a
    // mark with no digits before or after it. Refused: signs, exponents, inner blanks, letters,
    // more than one mark and more than two decimals.
    const struct
    {
        const char* typed;
        std::optional<double> read;
    } cases[] = {
        {"1500.75", 1500.75}, {"1500,75", 1500.75}, {"2500.5", 2500.5},
        {"2500,50", 2500.5},  {" 12 ", 12.0},       {"", 0.0},
        {"0", 0.0},           {",75", 0.75},        {"7.", 7.0},
        {"0.05", 0.05},       {"1 500", {}},        {"12 руб", {}},
        {"1,2,3", {}},        {"1.234", {}},        {"-5", {}},
        {"+5", {}},           {"abc", {}},          {".", {}},
        {"1,5.5", {}},        {"1e3", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<double> read = ReadAmount(QString::fromUtf8(c.typed));
        // Stops the test before *c.read would be used when only one side has a value.
        ASSERT_EQ(read.has_value(), c.read.has_value());
        if (read) {
            EXPECT_DOUBLE_EQ(*read, *c.read);
        }
    }
}

TEST(CardFields, SumsAreShownWithTwoDecimalsAfterAComma)
{
    EXPECT_EQ(AmountText(2500.5), QStringLiteral("2500,50"));
    EXPECT_EQ(AmountText(1500.75), QStringLiteral("1500,75"));
    // Rounding to two decimals hides the floating error of 0.1 + 0.2.
    EXPECT_EQ(AmountText(0.1 + 0.2), QStringLiteral("0,30"));
    EXPECT_EQ(AmountText(1000000), QStringLiteral("1000000,00"));
    // A zero sum gives an empty edit instead of 0,00.
    EXPECT_EQ(AmountEditText(0), QString());
    // What is shown reads back as the same sum.
    EXPECT_DOUBLE_EQ(*ReadAmount(AmountText(1234.56)), 1234.56);
}

TEST(CardFields, DatesThatAreNoDayAreInvalidAndNamedWithTheirField)
{
    const struct
    {
        const char* text;
        DateTextState state;
    } cases[] = {
        {"__.__.____", DateTextState::Empty},   {"", DateTextState::Empty},
        {"..", DateTextState::Empty},           {"28.02.2026", DateTextState::Valid},
        {"29.02.2024", DateTextState::Valid},   {"31.02.2026", DateTextState::Invalid},
        {"29.02.2025", DateTextState::Invalid}, {"31.04.2026", DateTextState::Invalid},
        {"12.__.2025", DateTextState::Invalid}, {"00.01.2026", DateTextState::Invalid},
        {"15.13.2026", DateTextState::Invalid},
    };
    // The untouched mask, empty text and bare dots count as no date. A partly filled mask, a zero
    // day or month, or a day the month lacks is invalid, and the 29th of the second month is valid
    // only in a leap year.
    for (const auto& c : cases)
        EXPECT_EQ(ReadDateText(QString::fromUtf8(c.text)), c.state) << c.text;

    // A field is given by its caption, the page it sits on and its control name.
    const CardField birth{QStringLiteral("Дата рождения"), 2, QStringLiteral("EditDDr")};
    const CardField answer{QStringLiteral("Дата ответа"), 6, QStringLiteral("EditOutDat")};
    // The untouched mask is not an error.
    EXPECT_EQ(FirstInvalidDate({{QStringLiteral("01.01.2026"), birth}, {EmptyDateMask, answer}}),
              std::nullopt);
    // Pairs are checked in order, so the second is reported, not the third, though it is invalid
    // too. The failure carries the page and control to move to.
    const std::optional<CardCheckFailure> failure = FirstInvalidDate({{QStringLiteral("01.01.2026"), birth},
                                                                      {QStringLiteral("31.02.2026"), answer},
                                                                      {QStringLiteral("30.02.2026"), birth}});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QStringLiteral("В поле \"Дата ответа\" указана неверная дата \"31.02.2026\". "
                                               "Укажите существующую дату в виде дд.мм.гггг."));
    EXPECT_EQ(failure->page, 6);
    EXPECT_EQ(failure->control, QStringLiteral("EditOutDat"));
}

TEST(CardFields, WholeNumbers)
{
    // Blanks around the digits are trimmed; any sign, separator, inner blank or letter is refused.
    EXPECT_EQ(ReadWholeNumber(QStringLiteral(" 42 ")), 42);
    for (const char* text : {"", "abc", "4 2", "-1", "+1", "1,5", "12а"})
        EXPECT_EQ(ReadWholeNumber(QString::fromUtf8(text)), std::nullopt) << text;
    EXPECT_EQ(FieldNumberMessage(QStringLiteral("Возраст (лет)"), QStringLiteral("abc")),
              QStringLiteral("В поле \"Возраст (лет)\" указано неверное число \"abc\". Укажите целое число "
                             "цифрами."));
}

// An amount edit in a window of its own, typed into key by key.
TEST(AmountEdit, APointTypedIsTheDecimalCommaAndAThirdDecimalIsNotTaken)
{
    TestProgramFolder folder;
    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"1500.75", "1500,75"}, {"2500,5", "2500,5"}, {"1.2.3", "1,23"},
        {"9.999", "9,99"},      {"12a-3", "123"},     {".5", ",5"},
    };
    for (const auto& c : cases) {
        // A fresh edit for each case. The window must be active before keys are sent, or the
        // clicks may not reach it.
        QLineEdit edit;
        SetEditRule(&edit, EditRule::Amount);
        edit.show();
        edit.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
        // A point shows as the comma, a second mark is dropped, a third decimal is refused and
        // letters and minus signs are ignored. So 1.2.3 shows 1,23 and 9.999 shows 9,99.
        QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown)) << c.typed;
        // Whatever the edit accepts reads as a valid amount.
        EXPECT_TRUE(ReadAmount(edit.text())) << c.typed;
    }
}

} // namespace
