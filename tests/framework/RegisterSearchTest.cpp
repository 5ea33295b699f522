/*
 * Checks the functions that turn a register's search box into SQL condition fragments with named
 * parameters. They cover typed dates under the strict and lenient rules, month and year periods,
 * LIKE patterns built from words, equality conditions, digit extraction, and the common search
 * kinds that CommonSearch dispatches by combo index. Every result is checked as condition text
 * plus a parameter map, so the tests fix both the shape of the SQL and the rule that typed values
 * travel only as bound parameters. The result's year is checked as well, because a search may also
 * set the register's year box.
 */
#include "framework/RegisterSearch.h"

#include <gtest/gtest.h>

namespace {

// The column is passed into every date search here, and periodText is the condition expected for
// it.
const QString column = QStringLiteral("c.in_dat");

// Builds the parameters of a half-open period: DB is the first day included and DE the first day
// excluded, matching the >= and < in periodText.
QVariantMap period(const QDate& begin, const QDate& end)
{
    return {{QStringLiteral("DB"), begin}, {QStringLiteral("DE"), end}};
}

// Every condition begins with " and ", so it can be appended to a where clause that is already
// there.
const QString periodText = QStringLiteral(" and c.in_dat>=:DB and c.in_dat<:DE");

TEST(RegisterSearch, TypedDatesUnderEitherRule)
{
    const QDate day(2025, 3, 5);
    // The fields of each case are the typed text, the rule, the expected ok, whether
    // BadDateMessage is expected, the condition text and parameters, and the year reported (0 when
    // none is set). A single strict date becomes a one-day period: 05.03.2025 gives DB 2025-03-05
    // and DE 2025-03-06. The lenient rule compares a single date for equality. Two dates give a
    // period whose second date is excluded. Blank input is ok with no condition and no year.
    const struct
    {
        const char* value;
        DateSearchRule rule;
        bool ok;
        bool message;
        QString text;
        QVariantMap params;
        int year;
    } cases[] = {
        {"", DateSearchRule::Strict, true, false, {}, {}, 0},
        {"   ", DateSearchRule::Lenient, true, false, {}, {}, 0},
        {"05.03.2025", DateSearchRule::Strict, true, false, periodText, period(day, day.addDays(1)), 2025},
        {" 5.3.2025 ",
         DateSearchRule::Lenient,
         true,
         false,
         QStringLiteral(" and c.in_dat=:DB"),
         {{QStringLiteral("DB"), day}},
         2025},
        {"05.03.2025   01.04.2025", DateSearchRule::Strict, true, false, periodText,
         period(day, QDate(2025, 4, 1)), 2025},
        {"05.03.2025 01.04.2025", DateSearchRule::Lenient, true, false, periodText,
         period(day, QDate(2025, 4, 1)), 2025},
        {"31.02.2025", DateSearchRule::Strict, false, true, {}, {}, 0},
        {"вчера", DateSearchRule::Lenient, false, true, {}, {}, 0},
        // A second date that cannot be read: the strict rule stops, the lenient one searches the year.
        {"05.03.2025 потом", DateSearchRule::Strict, false, true, {}, {}, 0},
        {"05.03.2025 потом", DateSearchRule::Lenient, true, true, {}, {}, 2025},
        {"05.03.2025 06.03.2025 07.03.2025", DateSearchRule::Strict, false, true, {}, {}, 0},
        {"05.03.2025 06.03.2025 07.03.2025", DateSearchRule::Lenient, true, true, {}, {}, 2025},
    };
    // SCOPED_TRACE labels any failure with the typed text, so each case in the table can be told
    // apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const RegisterSearchResult result =
            DateSearch(QString::fromUtf8(c.value), column, c.rule, /*setYear=*/true);
        EXPECT_EQ(result.ok, c.ok);
        // A rejected value must carry exactly BadDateMessage. An accepted one must carry an empty
        // message, except in the lenient cases that fall back to the whole year.
        EXPECT_EQ(result.message, c.message ? BadDateMessage : QString());
        EXPECT_EQ(result.condition.text, c.text);
        EXPECT_EQ(result.condition.params, c.params);
        EXPECT_EQ(result.year, c.year);
    }
}

// With setYear false the year stays 0. The condition is built on whatever column is given, here
// c.out_dat.
TEST(RegisterSearch, ADateSearchLeavesTheYearAloneWhenAskedTo)
{
    const RegisterSearchResult result = DateSearch(QStringLiteral("05.03.2024"), QStringLiteral("c.out_dat"),
                                                   DateSearchRule::Strict, /*setYear=*/false);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.year, 0);
    EXPECT_EQ(result.condition.text, QStringLiteral(" and c.out_dat>=:DB and c.out_dat<:DE"));
}

TEST(RegisterSearch, MonthsAndPeriods)
{
    // MonthStart moves by whole months and crosses year ends: 2025-01-15 with -1 gives 2024-12-01,
    // and 2024-12-15 with +1 gives 2025-01-01.
    EXPECT_EQ(MonthStart(QDate(2025, 3, 31)), QDate(2025, 3, 1));
    EXPECT_EQ(MonthStart(QDate(2025, 1, 15), -1), QDate(2024, 12, 1));
    EXPECT_EQ(MonthStart(QDate(2024, 12, 15), 1), QDate(2025, 1, 1));

    // The end date passed to PeriodSearch is already the excluded bound, so December 2024 is given
    // as 2024-12-01 to 2025-01-01.
    const RegisterSearchResult month = PeriodSearch(column, QDate(2024, 12, 1), QDate(2025, 1, 1));
    EXPECT_TRUE(month.ok);
    EXPECT_EQ(month.year, 2024) << "the year box takes the year the period begins in";
    EXPECT_EQ(month.condition.text, periodText);
    EXPECT_EQ(month.condition.params, period(QDate(2024, 12, 1), QDate(2025, 1, 1)));

    // Year 0 yields no condition, so 0 means "no year restriction". Any other year covers its 1
    // January up to the next 1 January, here 2025-01-01 to 2026-01-01, always on c.IN_DAT.
    EXPECT_TRUE(YearCondition(0).text.isEmpty());
    const SqlCondition year = YearCondition(2025);
    EXPECT_EQ(year.text, QStringLiteral(" and c.IN_DAT>=:YB and c.IN_DAT<:YE"));
    EXPECT_EQ(year.params, (QVariantMap{{QStringLiteral("YB"), QDate(2025, 1, 1)},
                                        {QStringLiteral("YE"), QDate(2026, 1, 1)}}));
}

// WordsPattern puts % after every word and escapes %, _ and the backslash with a backslash. 50%_1
// becomes 50\%\_1%. The apostrophe is left alone because the pattern is bound as a value.
TEST(RegisterSearch, TypedTextIsAValueNeverSql)
{
    const struct
    {
        const char* text;
        const char* pattern;
    } cases[] = {
        {"ИВАНОВ", "ИВАНОВ%"}, {"ИВАНОВ И", "ИВАНОВ% И%"}, {"50%_1", "50\\%\\_1%"},
        {"A\\B", "A\\\\B%"},   {"O'BRIEN", "O'BRIEN%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordsPattern(QString::fromUtf8(c.text)), QString::fromUtf8(c.pattern)) << c.text;

    // The condition declares escape '\' to match the escaping done by WordsPattern.
    const SqlCondition like =
        LikeCondition(QStringLiteral("c.d_name"), QStringLiteral("D_NAME"), QStringLiteral("%O'BRIEN%"));
    EXPECT_EQ(like.text, QStringLiteral(" and c.d_name like :D_NAME escape '\\'"));
    EXPECT_EQ(like.params, (QVariantMap{{QStringLiteral("D_NAME"), QStringLiteral("%O'BRIEN%")}}));

    // The condition text stays the same whatever is typed; the typed text reaches the statement
    // only as the bound TERR value.
    const SqlCondition equal = EqualsCondition(QStringLiteral("c.Terr"), QStringLiteral("TERR"),
                                               QStringLiteral("'; drop table compl; --"));
    EXPECT_EQ(equal.text, QStringLiteral(" and c.Terr=:TERR"));
    EXPECT_EQ(equal.params.value(QStringLiteral("TERR")), QStringLiteral("'; drop table compl; --"));

    // Only 0 to 9 are kept: "№ 12-а/٣4" gives "124", and the non-ASCII digit is dropped. Text with
    // no digits gives an empty string.
    EXPECT_EQ(SearchDigits(QStringLiteral("№ 12-а/٣4")), QStringLiteral("124")) << "only ASCII digits count";
    EXPECT_EQ(SearchDigits(QStringLiteral("нет")), QString());
}

TEST(RegisterSearch, TheKindsMostRegistersOfferWhereverTheyStandInTheList)
{
    // The four indices are the combo positions at which this register offers this month, last
    // month, workplaces and files. A value of -1 marks a kind the register lacks.
    const CommonSearchKinds kinds{2, 3, 7, 8};
    RegisterSearchInput input;
    input.value = QStringLiteral("Приемная");
    input.keys = {QStringLiteral("{A}"), QStringLiteral("{B}")};
    // A fixed today makes this month 2025-01-01 to 2025-02-01 (year 2025), and last month
    // 2024-12-01 to 2025-01-01 (year 2024).
    input.today = QDate(2025, 1, 15);

    const std::optional<RegisterSearchResult> thisMonth = CommonSearch(2, kinds, column, input);
    ASSERT_TRUE(thisMonth);
    EXPECT_EQ(thisMonth->condition.params, period(QDate(2025, 1, 1), QDate(2025, 2, 1)));
    EXPECT_EQ(thisMonth->year, 2025);
    const std::optional<RegisterSearchResult> lastMonth = CommonSearch(3, kinds, column, input);
    ASSERT_TRUE(lastMonth);
    EXPECT_EQ(lastMonth->condition.params, period(QDate(2024, 12, 1), QDate(2025, 1, 1)));
    EXPECT_EQ(lastMonth->year, 2024);

    // Each key gets its own numbered parameter, GUID1 and GUID2. The value box text is passed back
    // in the result, and a key search sets no year.
    const std::optional<RegisterSearchResult> workplaces = CommonSearch(7, kinds, column, input);
    ASSERT_TRUE(workplaces);
    EXPECT_EQ(workplaces->condition.text, QStringLiteral(" and c.guid_ in (:GUID1, :GUID2)"));
    EXPECT_EQ(workplaces->value, QStringLiteral("Приемная")) << "the choice wrote the value box";
    EXPECT_EQ(workplaces->year, 0);
    // File keys are numbers; the single key 5 becomes FILE1.
    input.keys = {qlonglong(5)};
    const std::optional<RegisterSearchResult> files = CommonSearch(8, kinds, column, input);
    ASSERT_TRUE(files);
    EXPECT_EQ(files->condition.text, QStringLiteral(" and c.file_id in (:FILE1)"));
    EXPECT_EQ(files->condition.params, (QVariantMap{{QStringLiteral("FILE1"), qlonglong(5)}}));

    // An index outside the common kinds gives nullopt, so the register's own search code handles
    // it.
    EXPECT_FALSE(CommonSearch(4, kinds, column, input)) << "a kind of the register's own";
    EXPECT_FALSE(CommonSearch(-1, CommonSearchKinds{}, column, input)) << "no kind, and none lacking";
    // With the this-month slot set to -1, index 2 no longer matches any common kind.
    EXPECT_FALSE(CommonSearch(2, CommonSearchKinds{-1, -1, 7, 8}, column, input));
}

} // namespace
