/*
 * Feeds fixed inputs to the string and date helpers and compares exact results. ReplaceEx is
 * driven by a table of text, search and replacement strings and flags, and it must throw when
 * repeated replacement could never end. The other tests cover tokens, padding, splitting,
 * searching, counting, character filtering, capitals, GUID text, elapsed-time estimates, date
 * normalising and date conversion to SQL values. No test shares state with another, so cases can
 * be added or reordered.
 */
#include "framework/sStr.h"
#include "framework/Error.h"
#include "framework/sDate.h"

#include <gtest/gtest.h>

namespace {

// One row of the ReplaceEx table. The strings are UTF-8, so Cyrillic cases are written inline, and
// flags combines the rf values.
struct ReplaceCase
{
    const char* text;
    const char* from;
    const char* to;
    int flags;
    const char* expected;
};

class ReplaceExTest : public ::testing::TestWithParam<ReplaceCase>
{
};

TEST_P(ReplaceExTest, Replaces)
{
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(
        ReplaceEx(QString::fromUtf8(c.text), QString::fromUtf8(c.from), QString::fromUtf8(c.to), c.flags),
        QString::fromUtf8(c.expected));
}

// With rfRepeat, double spaces keep shrinking until none is left, giving "a b c". Without
// rfRepeat, one pass turns the five spaces into two pairs and a single space, which leaves three
// spaces. Without rfReplaceAll only the first match changes, and case decides which match comes
// first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceExTest,
    ::testing::Values(ReplaceCase{"a  b     c", "  ", " ", rfReplaceAll | rfRepeat, "a b c"},
                      ReplaceCase{"a  b     c", "  ", " ", rfReplaceAll, "a b   c"},
                      ReplaceCase{"xAx ax", "a", "b", 0, "xAx bx"},
                      ReplaceCase{"xAx ax", "a", "b", rfIgnoreCase, "xbx ax"},
                      ReplaceCase{"Ёлка ёлка", "ё", "е", rfReplaceAll | rfIgnoreCase, "елка елка"},
                      ReplaceCase{"", "a", "b", rfReplaceAll, ""}));

TEST(ReplaceEx, RepeatThatCannotEndFails)
{
    try {
        // Replacing "a" with "aa" makes the searched text again each time, so repeating could
        // never stop, and an Error with exactly this message is expected.
        ReplaceEx(QStringLiteral("banana"), QStringLiteral("a"), QStringLiteral("aa"),
                  rfReplaceAll | rfRepeat);
        FAIL() << "expected an error";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Невозможно сделать замену всех вхождений \"a\" на \"aa\""));
    }
    // Case-insensitively the replacement "A" contains "a" as well.
    EXPECT_THROW(ReplaceEx(QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("bA"),
                           rfReplaceAll | rfRepeat | rfIgnoreCase),
                 Error);
}

TEST(Token, PicksTokensBetweenBackquotes)
{
    const QString text = QStringLiteral("a`b`c");
    EXPECT_EQ(Token(text, 0, QStringLiteral("`")), QStringLiteral("a"));
    EXPECT_EQ(Token(text, 1, QStringLiteral("`")), QStringLiteral("b"));
    EXPECT_EQ(Token(text, 2, QStringLiteral("`")), QStringLiteral("c"));
    // An index past the last token gives an empty string. With the last argument true, the token
    // comes back together with the rest of the text after it.
    EXPECT_EQ(Token(text, 5, QStringLiteral("`")), QString());
    EXPECT_EQ(Token(text, 1, QStringLiteral("`"), true), QStringLiteral("b`c"));
    // Two backquotes in a row make an empty token at index 1.
    EXPECT_EQ(Token(QStringLiteral("a``c"), 1, QStringLiteral("`")), QString());
}

TEST(PadLeft, KeepsTheLastCharacters)
{
    // PadLeft fills on the left, and when the text is longer it keeps the last characters;
    // PadRight keeps the first ones.
    EXPECT_EQ(PadLeft(QStringLiteral("7"), 3, QLatin1Char('0')), QStringLiteral("007"));
    EXPECT_EQ(PadLeft(QStringLiteral("12345"), 3, QLatin1Char('0')), QStringLiteral("345"));
    EXPECT_EQ(PadRight(QStringLiteral("12345"), 3), QStringLiteral("123"));
    EXPECT_EQ(PadRight(QStringLiteral("ab"), 4, QLatin1Char('.')), QStringLiteral("ab.."));
}

TEST(Strings, CollapseSplitFindCount)
{
    // Runs of the separator shrink to one, and leading and trailing separators are dropped.
    EXPECT_EQ(CollapseRepeats(QStringLiteral(",,a,,,b,"), QStringLiteral(",")), QStringLiteral("a,b"));
    // The empty piece between two backquotes is kept; the empty pieces after the trailing
    // backquotes are not.
    EXPECT_EQ(SplitToArray(QStringLiteral("a``b``"), QStringLiteral("`")),
              QStringList({QStringLiteral("a"), QString(), QStringLiteral("b")}));
    // In "xabyabzab" the matches are at 2, 5 and 8, counting from one. The expected values use
    // that count, and 0 means there is no such match. A negative start counts matches from the
    // end: the first from the end is 8 and the third is 2.
    EXPECT_EQ(FindNth(QStringLiteral("ab"), QStringLiteral("xabyabzab"), 0, false, 2), 5);
    // With the flag true, the upper-case "AB" still matches, and starting at 3 the first match
    // found is the one at 5.
    EXPECT_EQ(FindNth(QStringLiteral("AB"), QStringLiteral("xabyabzab"), 3, true, 1), 5);
    EXPECT_EQ(FindNth(QStringLiteral("ab"), QStringLiteral("xabyabzab"), -1, false, 1), 8);
    EXPECT_EQ(FindNth(QStringLiteral("ab"), QStringLiteral("xabyabzab"), -1, false, 3), 2);
    EXPECT_EQ(FindNth(QStringLiteral("ab"), QStringLiteral("xabyabzab"), 0, false, 4), 0);
    // Matches do not overlap, so "aaaaa" holds two "aa".
    EXPECT_EQ(CountOf(QStringLiteral("aa"), QStringLiteral("aaaaa")), 2);
    // From the later start only the final "a" is counted.
    EXPECT_EQ(CountOf(QStringLiteral("a"), QStringLiteral("abca"), 2), 1);
}

TEST(Strings, CharactersAndCase)
{
    // Each character of the second argument maps to the character in the same place of the third.
    // "_" has no partner there, so it is dropped.
    EXPECT_EQ(TranslateChars(QStringLiteral("a-b_c"), QStringLiteral("-_"), QStringLiteral(" ")),
              QStringLiteral("a bc"));
    EXPECT_EQ(FilterChars(QStringLiteral("a1b2"), QStringLiteral("0123456789")), QStringLiteral("12"));
    EXPECT_EQ(FilterChars(QStringLiteral("a1b2"), QStringLiteral("0123456789"), true), QStringLiteral("ab"));
    // With both flags set, every word gets a capital and the rest of it is lowered. With both
    // clear, only the first letter changes, and ё is treated as a letter.
    EXPECT_EQ(Capitalize(QStringLiteral("иван пЕТРОВ"), true, true), QStringLiteral("Иван Петров"));
    EXPECT_EQ(Capitalize(QStringLiteral("ёлка зелёная"), false, false), QStringLiteral("Ёлка зелёная"));
    EXPECT_EQ(RemoveCR(QStringLiteral("a\r\nb")), QStringLiteral("a\nb"));
    // The second argument comes back because the first equals the third.
    EXPECT_EQ(DefaultIfEqual(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x")),
              QStringLiteral("y"));
}

TEST(Strings, NewGuidHasRegistryForm)
{
    const QString guid = NewGuidText();
    // 38 characters: 32 hex digits, four hyphens and two braces, all upper case.
    EXPECT_EQ(guid.size(), 38);
    EXPECT_TRUE(guid.startsWith(QLatin1Char('{')) && guid.endsWith(QLatin1Char('}')));
    EXPECT_EQ(guid, guid.toUpper());
    EXPECT_NE(guid, NewGuidText());
}

TEST(Dates, ElapsedTextEstimatesTheRest)
{
    // 25 of 100 done in 60 seconds leaves 75, at 60/25 = 2.4 seconds each, which is 180 seconds.
    // 3725 seconds is 1:02:05, and with nothing done the rest is unknown.
    EXPECT_EQ(ElapsedText(60, 100, 25), QStringLiteral("00:01:00 (ост 00:03:00)"));
    EXPECT_EQ(ElapsedText(10, 100, 50), QStringLiteral("00:00:10 (ост 00:00:10)"));
    EXPECT_EQ(ElapsedText(3725, 10, 0), QStringLiteral("01:02:05 (неизв.)"));
}

TEST(Dates, NormalizeDate)
{
    QString text = QStringLiteral("1.2.2016");
    // Day and month are padded to two digits, and ISO input is rewritten as dd.MM.yyyy. An
    // impossible date returns false and leaves the empty mask in the text.
    EXPECT_TRUE(NormalizeDate(text));
    EXPECT_EQ(text, QStringLiteral("01.02.2016"));
    text = QStringLiteral("31.02.2016");
    EXPECT_FALSE(NormalizeDate(text));
    EXPECT_EQ(text, QStringLiteral("__.__.____"));
    text = QStringLiteral("2016-02-01");
    EXPECT_TRUE(NormalizeDate(text));
    EXPECT_EQ(text, QStringLiteral("01.02.2016"));
}

TEST(Dates, SqlValuesAreIsoText)
{
    EXPECT_EQ(SqlValue(QDate(2024, 3, 12)).toString(), QStringLiteral("2024-03-12"));
    // A date-time at midnight becomes a plain date, any other time adds hours, minutes and
    // seconds, and an invalid date gives a null value.
    EXPECT_EQ(SqlValue(QDateTime(QDate(2024, 3, 12), QTime(0, 0))).toString(), QStringLiteral("2024-03-12"));
    EXPECT_EQ(SqlValue(QDateTime(QDate(2024, 3, 12), QTime(10, 5))).toString(),
              QStringLiteral("2024-03-12 10:05:00"));
    EXPECT_TRUE(SqlValue(QDate()).isNull());
}

} // namespace
