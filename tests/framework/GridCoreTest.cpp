/*
 * Tests the grid helpers: rebuilding backquote-separated width lists, reading layout columns,
 * building ORDER BY clauses, keeping row marks, and filtering, searching, deleting and scanning
 * through a DataSet over a test database. The query tests share a fixture that adds 30 appeals and
 * makes the data set load 4 rows per chunk. Searches and scans therefore reach rows outside the
 * first chunk loaded. The expectations rest on appeal n having number n, the name "Заявитель n"
 * and the date n January 2024, with rows ordered by number.
 */
#include "RegisterTestSupport.h"

#include "framework/GridFilter.h"
#include "framework/GridLayout.h"
#include "framework/GridSearch.h"
#include "framework/GridSort.h"
#include "framework/RowMarks.h"

#include <gtest/gtest.h>

namespace {

// Each case holds the stored, default and current widths, the field and caption lists, and the
// expected width list.
struct WidthCase
{
    const char* name;
    QString stored;
    QString defaults;
    QString fields;
    QString captions;
    QList<int> current;
    QString expected;
};

class WidthListTest : public ::testing::TestWithParam<WidthCase>
{
};

TEST_P(WidthListTest, RebuildsTheWidthsItemByItem)
{
    const WidthCase& c = GetParam();
    EXPECT_EQ(RebuildWidthList(c.stored, c.defaults, c.fields, c.captions, c.current), c.expected);
}

// Items are taken from the stored list first, then the defaults, then the current widths, then
// 100. In "ThenTheCurrentWidthThen100", item 1 takes the default 60 over the current 61, item 2
// takes the current 33, and item 3 has no source, so it gets 100. In "EmptyStoredItemsFallBack",
// an empty stored item falls through to the next source.
INSTANTIATE_TEST_SUITE_P(
    Cases, WidthListTest,
    ::testing::Values(
        WidthCase{"ListsOfOneLengthAreTakenAsTheyAre", "abc`70`", "1`2`3", "a`b`c", "A`B`C", {}, "abc`70`"},
        WidthCase{"StoredThenDefault", "50", "60`200`90", "a`b`c", "A`B`C", {}, "50`200`90"},
        WidthCase{"ThenTheCurrentWidthThen100", "", "60", "a`b`c", "A`B`C", {61, 33}, "60`33`100"},
        WidthCase{"EmptyStoredItemsFallBack", "40``", "1`2", "a`b`c", "A`B`C", {}, "40`2`100"}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

TEST(GridLayout, WidthsThatAreEmptyOrNotNumbersAre75)
{
    // There are three fields but only two captions, so the third column's caption comes back
    // empty.
    const QList<LayoutColumn> columns =
        LayoutColumns(QStringLiteral("a`b`c"), QStringLiteral("A`B"), QStringLiteral("x``120"));
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns[0].width, 75);
    EXPECT_EQ(columns[1].width, 75);
    EXPECT_EQ(columns[2].width, 120);
    EXPECT_EQ(columns[2].field, QStringLiteral("c"));
    EXPECT_TRUE(columns[2].caption.isEmpty());
    // The field list is cut at the first "BLANK_", so "c" after it is dropped.
    EXPECT_EQ(FieldsBeforeBlank(
                  {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("BLANK_"), QStringLiteral("c")}),
              QStringLiteral("a`b"));
}

TEST(GridSort, OrdersByOrdinalsInMarkingOrder)
{
    // Each pair is an ordinal and a descending flag, kept in the given order. ReplaceOrderBy swaps
    // a top-level order by, and appends one when the only order by sits inside a subquery.
    EXPECT_EQ(OrderByOrdinals({{3, true}, {1, false}}), QStringLiteral("3 DESC, 1"));
    EXPECT_EQ(
        ReplaceOrderBy(QStringLiteral("select a, b from t where 1=1 order by a"), QStringLiteral("2 DESC")),
        QStringLiteral("select a, b from t where 1=1 order by 2 DESC"));
    EXPECT_EQ(ReplaceOrderBy(QStringLiteral("select a from (select a from t order by a) x where 1=1 "),
                             QStringLiteral("1")),
              QStringLiteral("select a from (select a from t order by a) x where 1=1 order by 1"));
}

TEST(RowMarks, KeepsKeysInMarkingOrderAndAllLessTheUnmarked)
{
    RowMarks marks;
    marks.toggle({3});
    marks.toggle({1});
    // Toggling 1 a second time unmarks it and keeps the order 3, 2 of the rest.
    marks.toggle({2});
    marks.toggle({1});
    ASSERT_EQ(marks.keys().size(), 2);
    EXPECT_EQ(marks.keys()[0], RowMarks::Key{3});
    EXPECT_EQ(marks.keys()[1], RowMarks::Key{2});
    EXPECT_TRUE(marks.isMarked(RowMarks::Key{2}));
    EXPECT_FALSE(marks.isMarked(RowMarks::Key{1}));
    // After markAll, a toggle marks a row as excluded instead: 5 becomes unmarked, 1 counts as
    // marked, and one row is excluded.
    marks.markAll();
    marks.toggle({5});
    EXPECT_TRUE(marks.isMarked(RowMarks::Key{1}));
    EXPECT_FALSE(marks.isMarked(RowMarks::Key{5}));
    EXPECT_EQ(marks.excludedCount(), 1);
}

class GridQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AddAppeals(database, database.addWorkplace(), 30);
        data = &scratch;
        // With 4 rows per chunk, matches at rows 19 and 26 and a scan from row 25 all lie beyond
        // the first chunk.
        data->setChunkRows(4);
        data->setKeyFields({QStringLiteral("COMPL_ID")});
        data->setSql(QStringLiteral("select compl_id, in_numb, d_name, in_dat from compl order by in_numb"));
    }

    // Sets the filter with its bound parameters, reopens the data set and returns column 1
    // (in_numb) of every row.
    QList<int> filteredNumbers(const QList<FilterTerm>& terms)
    {
        QVariantMap params;
        data->setFilter(GridFilterCondition(terms, &params), params);
        data->open();
        QList<int> numbers;
        for (int row = 0; row < data->recordCount(); ++row)
            numbers << data->value(row, 1).toInt();
        return numbers;
    }

    TestDatabase database;
    DataSet scratch{TDM::LocalConnection};
    DataSet* data = nullptr;
};

TEST_F(GridQueryTest, FilterTextsKeepTheMatchingRowsOfTheWholeResult)
{
    // "заявитель 2" matches names that contain it whatever the case: number 2 and 20 to 29, eleven
    // in all.
    const FilterTerm name{QStringLiteral("d_name"), QStringLiteral("заявитель 2"), false};
    EXPECT_EQ(filteredNumbers({name}), (QList<int>{2, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
    const FilterTerm from{QStringLiteral("in_numb"), QStringLiteral(">= 25"), false};
    EXPECT_EQ(filteredNumbers({name, from}), (QList<int>{25, 26, 27, 28, 29}));
    const FilterTerm notTwelve{QStringLiteral("in_numb"), QStringLiteral("<>12"), false};
    EXPECT_EQ(filteredNumbers({notTwelve}).size(), 29);
    // The last field marks the term as a date, so "=03.01.2024" finds number 3 and "<03.01.2024"
    // finds 1 and 2.
    const FilterTerm day{QStringLiteral("in_dat"), QStringLiteral("=03.01.2024"), true};
    EXPECT_EQ(filteredNumbers({day}), QList<int>{3});
    const FilterTerm shown{QStringLiteral("in_dat"), QStringLiteral("30.01"), true};
    EXPECT_EQ(filteredNumbers({shown}), QList<int>{30}) << "dates match as they are shown";
    const FilterTerm before{QStringLiteral("in_dat"), QStringLiteral("<03.01.2024"), true};
    EXPECT_EQ(filteredNumbers({before}), (QList<int>{1, 2}));
    // A quote in the value finds no row instead of breaking the query.
    const FilterTerm quote{QStringLiteral("d_name"), QStringLiteral("O'Brien"), false};
    EXPECT_TRUE(filteredNumbers({quote}).isEmpty()) << "values are bound, never pasted";
    // A value of spaces alone adds no condition, so all 30 rows remain.
    EXPECT_EQ(filteredNumbers({FilterTerm{QStringLiteral("d_name"), QStringLiteral("  "), false}}).size(),
              30);
}

TEST_F(GridQueryTest, FindsRowsForwardAndBackwardBeyondTheLoadedChunk)
{
    data->open();
    FindOptions options;
    options.text = QStringLiteral("заявитель 2");
    // The result is a row index: from row 0 the first match is row 1 (number 2), and from row 2 it
    // is row 19 (number 20).
    EXPECT_EQ(FindRow(data, {2}, options, 0), 1);
    EXPECT_EQ(FindRow(data, {2}, options, 2), 19);
    options.forward = false;
    EXPECT_EQ(FindRow(data, {2}, options, 19), 1);
    options.forward = true;
    // A whole, case-sensitive match refuses "заявитель 2". "Заявитель 27", searched in columns 1
    // and 2, is found at row 26.
    options.mode = MatchMode::Whole;
    options.caseSensitive = true;
    EXPECT_EQ(FindRow(data, {2}, options, 0), -1);
    options.text = QStringLiteral("Заявитель 27");
    EXPECT_EQ(FindRow(data, {1, 2}, options, 0), 26);
    options.mode = MatchMode::FromStart;
    options.text = QStringLiteral("05.01");
    EXPECT_EQ(FindRow(data, {3}, options, 0), 4) << "dates are searched as they are shown";
}

TEST_F(GridQueryTest, DeleteRecordDeletesTheCurrentRowByKeyAndStaysAtItsNumber)
{
    data->open();
    // Row 9 is the tenth row, number 10; after the delete the data set stays at row 9, which now
    // holds number 11.
    ASSERT_TRUE(data->setRecNo(9));
    data->deleteRecord();
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from compl where in_numb=10")).toInt(), 0);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from compl")).toInt(), 29);
    EXPECT_EQ(data->recNo(), 9);
    EXPECT_EQ(data->fieldValue(QStringLiteral("in_numb")).toInt(), 11);
    // Deleting the last of 29 rows leaves 28, and the data set moves to the new last row, 27.
    data->last();
    data->deleteRecord();
    EXPECT_EQ(data->recordCount(), 28);
    EXPECT_EQ(data->recNo(), 27) << "after the last row, the new last row";
}

TEST_F(GridQueryTest, ScanReadsColumnsFromAnyRowInTheResultsOrder)
{
    data->open();
    QList<int> numbers;
    // Columns {1} are read from row 25 on. Each call gets the row and its values, and returning
    // true asks for the next row. Rows 25 to 29 give numbers 26 to 30.
    data->scan({1}, 25, [&](int row, const QVector<QVariant>& values) {
        EXPECT_EQ(row, 25 + int(numbers.size()));
        numbers << values[0].toInt();
        return true;
    });
    EXPECT_EQ(numbers, (QList<int>{26, 27, 28, 29, 30}));
}

} // namespace
