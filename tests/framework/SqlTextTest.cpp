/*
 * Tests the SQL text helpers: named parameters turned into positional ones, splitting off a
 * top-level order by, reversing order terms, finding the first table, recognising a select, and
 * adding a key condition to a statement.
 */
#include "framework/SqlText.h"
#include "framework/sAdo.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlText, NamedParametersBecomePositional)
{
    // Quoted strings, double-quoted names, -- comments and :: casts are skipped. Every other :name
    // becomes ?, and its upper-cased name is listed once for each occurrence: DB, DE, DB, E_1.
    const PositionalSql sql = ToPositionalSql(QStringLiteral(
        "select ':x', \"a:b\" from t where a=:Db and b<:DE and c=:db -- :skip\n and d::text = :e_1"));
    EXPECT_EQ(
        sql.text,
        QStringLiteral("select ':x', \"a:b\" from t where a=? and b<? and c=? -- :skip\n and d::text = ?"));
    EXPECT_EQ(sql.occurrences, QStringList({"DB", "DE", "DB", "E_1"}));
    // Each distinct name is listed once, regardless of case, in the spelling of its first
    // occurrence. Cyrillic names count.
    EXPECT_EQ(ParameterNames(QStringLiteral("x=:Db and y=:DB and z=:Кат")),
              QStringList({QStringLiteral("Db"), QStringLiteral("Кат")}));
}

TEST(SqlText, OrderByAtTheTopLevelOnly)
{
    // An order by inside brackets or inside a string is left in the head. The head keeps its
    // trailing space.
    const OrderClause order = SplitOrderBy(QStringLiteral(
        "select * from (select a from t order by a) x where b='order by' order by c.in_dat desc, 2"));
    EXPECT_EQ(order.head, QStringLiteral("select * from (select a from t order by a) x where b='order by' "));
    EXPECT_EQ(order.terms, QStringLiteral("c.in_dat desc, 2"));
    // A statement without order by gives empty terms.
    EXPECT_TRUE(SplitOrderBy(QStringLiteral("select a from t")).terms.isEmpty());
}

TEST(SqlText, ReversesOrderTerms)
{
    // Each term flips direction: desc becomes ASC, and a term with no direction or with ASC
    // becomes DESC. A term with "nulls last" makes the whole result empty.
    EXPECT_EQ(ReverseOrderTerms(QStringLiteral("c.in_dat desc, 2, lcase(d_name) ASC, COMPL_ID")),
              QStringLiteral("c.in_dat ASC, 2 DESC, lcase(d_name) DESC, COMPL_ID DESC"));
    EXPECT_EQ(ReverseOrderTerms(QStringLiteral("a nulls last")), QString());
}

TEST(SqlText, FirstTableAndStatementKind)
{
    // Brackets after from are skipped. A subquery there gives an empty name.
    EXPECT_EQ(FirstTableName(QStringLiteral("select c.*, s.CLIENT from compl c inner join sets s on 1=1")),
              QStringLiteral("compl"));
    EXPECT_EQ(FirstTableName(QStringLiteral("select s.* from (( sets s left join x on 1=1))")),
              QStringLiteral("sets"));
    EXPECT_EQ(FirstTableName(QStringLiteral("select * from (select 1)")), QString());
    EXPECT_TRUE(IsSelectStatement(QStringLiteral("  SELECT 1")));
    // The select keyword must stand as a whole word: "selection" does not count.
    EXPECT_FALSE(IsSelectStatement(QStringLiteral("selection")));
    EXPECT_FALSE(IsSelectStatement(QStringLiteral("update t set a=1")));
}

struct OpenByKeysCase
{
    const char* source;
    const char* expected;
};

class OpenByKeysStatementTest : public ::testing::TestWithParam<OpenByKeysCase>
{
};

TEST_P(OpenByKeysStatementTest, AddsTheKeyCondition)
{
    // The key field is KMKB and the field list is *.
    EXPECT_EQ(OpenByKeysStatement(QString::fromUtf8(GetParam().source), {QStringLiteral("KMKB")},
                                  QStringLiteral("*")),
              QString::fromUtf8(GetParam().expected));
}

// A bare table name becomes "select * from". The key condition goes in front of any order by,
// joined with where or with and. The extra space comes from the split.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenByKeysStatementTest,
    ::testing::Values(OpenByKeysCase{"mkb", "select * from mkb where KMKB=:KMKB "},
                      OpenByKeysCase{"select KMKB, NMKB from mkb order by NMKB",
                                     "select KMKB, NMKB from mkb  where KMKB=:KMKB order by NMKB"},
                      OpenByKeysCase{"select * from mkb where NMKB<>''",
                                     "select * from mkb where NMKB<>'' and KMKB=:KMKB "},
                      OpenByKeysCase{
                          "select * from (select * from mkb) t where 1=1 order by 1",
                          "select * from (select * from mkb) t where 1=1  and KMKB=:KMKB order by 1"}));

} // namespace
