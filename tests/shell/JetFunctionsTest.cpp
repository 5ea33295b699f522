/*
 * Runs SQL expressions on the program's local connection and compares the first column of the
 * first row with an expected value. The cases cover the SQL functions the database layer adds:
 * Cyrillic-aware case conversion, case-insensitive like with an escape character,
 * mid/left/right/instr/len, date conversion, iif and the keys_of_repeated aggregate. Each
 * parameterised case gets a fresh database and sets the clock override before it queries, so
 * today() and the date conversions are the same on every run. A second test sends the same case
 * folding through bound parameters against rows of a real table.
 */
#include "framework/sDate.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

struct FunctionCase
{
    // Appended after "select ", so a case may carry its own from clause, joins and unions, as the
    // keys_of_repeated and union cases do.
    const char* expression;
    QVariant expected; // an invalid value stands for NULL
};

// Members are built in declaration order, so database exists before scratch is constructed and is
// destroyed after it.
class JetFunctionTest : public ::testing::TestWithParam<FunctionCase>
{
protected:
    TestDatabase database;
    DataSet scratch{TDM::LocalConnection};
};

TEST_P(JetFunctionTest, Evaluates)
{
    // The override is set before the query opens, so today() returns the override's date rather
    // than the real one.
    SetClockOverride(QDateTime(QDate(2024, 3, 12), QTime(9, 30)));
    DataSet* query = &scratch;
    query->setSql(QStringLiteral("select ") + QString::fromUtf8(GetParam().expression));
    ASSERT_NO_THROW(query->open());
    // Row 0, column 0: each expression yields exactly one column.
    const QVariant value = query->value(0, 0);
    // An invalid expected value demands a SQL NULL. Any other value is compared by its text, so
    // expected integers such as 1 or 8 match "1" or "8". ucase('') expects QString(), which is a
    // valid variant, so it takes the text branch; an empty result and a null result both turn into
    // empty text there.
    if (!GetParam().expected.isValid())
        EXPECT_TRUE(value.isNull()) << value.toString().toStdString();
    else
        EXPECT_EQ(value.toString(), GetParam().expected.toString()) << GetParam().expression;
}

// Test names are the case indexes, because gtest names allow only ASCII letters, digits and
// underscores. Worked values: instr('Петров Ёж', 'ёж') is 8, since "Петров" fills positions 1 to
// 6, the space is 7 and "Ёж" starts at 8, with case ignored. mid('Ёлочка', 2, 3) takes three
// letters from the second, giving "лоч". A start of 0, a non-numeric start or a negative length
// gives NULL. An impossible calendar day, as in cdate('31.02.2024'), gives NULL too.
INSTANTIATE_TEST_SUITE_P(
    Table, JetFunctionTest,
    ::testing::Values(
        FunctionCase{"ucase('ёжик Иванов')", QStringLiteral("ЁЖИК ИВАНОВ")},
        FunctionCase{"upper('ёж')", QStringLiteral("ЁЖ")},
        FunctionCase{"lcase('ЁЛКА')", QStringLiteral("ёлка")},
        FunctionCase{"lower('АБВ abc')", QStringLiteral("абв abc")}, FunctionCase{"ucase(null)", QVariant()},
        FunctionCase{"'Ёлкин' like 'ёлк%'", 1}, FunctionCase{"'СЕМЁНОВ' like '%мён_в'", 1},
        FunctionCase{"'Семенов' like 'сем_нов'", 1}, FunctionCase{"'Семенов' like 'сем'", 0},
        FunctionCase{"'10%' like '10!%' escape '!'", 1}, FunctionCase{"'105' like '10!%' escape '!'", 0},
        FunctionCase{"null like 'a'", QVariant()}, FunctionCase{"mid('Ёлочка', 2, 3)", QStringLiteral("лоч")},
        FunctionCase{"mid('Ёлочка', 3)", QStringLiteral("очка")},
        FunctionCase{"mid('abc', 0, 1)", QVariant()}, FunctionCase{"mid('abc', 'x')", QVariant()},
        FunctionCase{"left('Ёлка', 2)", QStringLiteral("Ёл")},
        FunctionCase{"right('ИВАНОВНА', 2)", QStringLiteral("НА")},
        FunctionCase{"right('a', -1)", QVariant()}, FunctionCase{"instr('Петров Ёж', 'ёж')", 8},
        FunctionCase{"instr(3, 'abcabc', 'a')", 4}, FunctionCase{"instr('abc', 'z')", 0},
        FunctionCase{"len('Ёжик')", 4}, FunctionCase{"len(null)", QVariant()},
        FunctionCase{"cdate('12.03.2024')", QStringLiteral("2024-03-12")},
        FunctionCase{"cdate('2024-03-12')", QStringLiteral("2024-03-12")},
        FunctionCase{"cdate('31.02.2024')", QVariant()}, FunctionCase{"cdate('вчера')", QVariant()},
        FunctionCase{"cstr('2024-03-12')", QStringLiteral("12.03.2024")},
        FunctionCase{"cstr(15)", QStringLiteral("15")}, FunctionCase{"cstr('Ёж')", QStringLiteral("Ёж")},
        FunctionCase{"year('2024-03-12')", 2024}, FunctionCase{"month('12.03.2024')", 3},
        FunctionCase{"year('не дата')", QVariant()}, FunctionCase{"today()", QStringLiteral("2024-03-12")},
        FunctionCase{"iif(1=1, 'да', 'нет')", QStringLiteral("да")},
        FunctionCase{"ucase(right('ПЕТРОВНА',2))='НА'", 1},
        FunctionCase{"'a' from sets s left join sets t on 1=1 union select 'a'", QStringLiteral("a")},
        // Latin and Russian letters are made upper case straight from the stored text, the rest of
        // Unicode by the full conversion, which gives the same for them.
        FunctionCase{"ucase('az AZ 09 абвгдежзийклмнопрстуфхцчшщъыьэюя ёђѓєѕіїјљњћќѝўџ ЀЏ')",
                     QStringLiteral("AZ AZ 09 АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ ЁЂЃЄЅІЇЈЉЊЋЌЍЎЏ ЀЏ")},
        FunctionCase{"ucase('straße ѯ é')", QStringLiteral("STRASSE Ѯ É")},
        FunctionCase{"ucase(12)", QStringLiteral("12")}, FunctionCase{"ucase('')", QString()},
        // The keys of the rows of a person counted more than once, uncounted rows of theirs too.
        FunctionCase{"keys_of_repeated(p, c, k) from (select 'А' p, 1 c, 1 k union all select 'Б', 1, 2"
                     " union all select 'А', 0, 'x' union all select 'А', 1, 4 union all select 'В', 1, 5"
                     " union all select 'В', 0, 6 union all select null, 1, 7)",
                     QStringLiteral("[1,\"x\",4]")},
        FunctionCase{"keys_of_repeated(p, c, k) from (select 1 p, 1 c, 1 k) where p=2",
                     QStringLiteral("[]")}),
    [](const ::testing::TestParamInfo<FunctionCase>& info) { return std::to_string(info.index); });

TEST(JetFunctions, CaseInsensitiveLikeFindsCyrillicRows)
{
    // A local database of its own, outside the parameterised fixture.
    TestDatabase database;
    // Two of the three names contain the same stem in different letter cases; the third does not.
    database.exec(
        QStringLiteral("insert into mkb (KMKB, NMKB) values ('A00', 'Холера'), ('A01', 'ХОЛЕРНЫЙ вибрион'),"
                       " ('A02', 'Тиф')"));
    // The bound pattern is lower case, and like must match both the capitalised and the fully
    // upper-case row, giving 2.
    EXPECT_EQ(
        database
            .scalar(QStringLiteral("select count(*) from mkb where NMKB like ?"), {QStringLiteral("%холер%")})
            .toInt(),
        2);
    // lcase applied to both sides turns the mixed-case parameter and the stored name into the same
    // text, so exactly one row matches.
    EXPECT_EQ(database
                  .scalar(QStringLiteral("select count(*) from mkb where lcase(NMKB)=lcase(?)"),
                          {QStringLiteral("тИф")})
                  .toInt(),
              1);
}

} // namespace
