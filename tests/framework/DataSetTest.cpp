/*
 * Tests DataSet against a fresh test database holding 23 appeals for one workplace, and against a
 * row source stub that records every read. Each fixture test takes the fixture's DataSet, sets its
 * chunk size, key fields and statement, opens it, and checks what it shows. The checks cover
 * moving and random access across chunks, locate and openAt under ties, NULLs and either sort
 * direction, and writing back through post. They also cover filters, the RunQuery, OpenByKeys and
 * CountByKey helpers, and when the row count is read again. The second namespace drives DataSet
 * through CountingSource to check how it reads packets and that it refuses to write a source's
 * rows.
 */
#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/RowSource.h"
#include "framework/SqliteHandle.h"
#include "framework/sAdo.h"
#include "framework/sDate.h"
#include "support/TestEnv.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class DataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each appeal carries this workplace's guid, so joins of compl with sets on guid_ match
        // every row.
        guid = database.addWorkplace();
        // Appeal i gets in_numb i, the name "Заявитель i" and the date 2024-01-i, padded to two
        // digits (i=7 gives "2024-01-07"), so the dates sort as text in day order.
        for (int i = 1; i <= 23; ++i) {
            database.exec(
                QStringLiteral("insert into compl (guid_, in_dat, in_numb, d_name) values (?, ?, ?, ?)"),
                {guid, QStringLiteral("2024-01-%1").arg(i, 2, 10, QLatin1Char('0')), i,
                 QStringLiteral("Заявитель %1").arg(i)});
        }
    }

    // Every call hands back the same fixture DataSet, not a new one, so settings made in one loop
    // pass stay for the next unless they are set again.
    DataSet* query() { return &scratch; }

    TestDatabase database;
    DataSet scratch{TDM::LocalConnection};
    QString guid;
};

TEST_F(DataSetTest, ParametersAreMatchedWithoutRegardToCase)
{
    DataSet* q = query();
    q->setSql(QStringLiteral("select in_numb from compl where in_dat>=:DB and in_dat<:de and guid_=:Guid"));
    EXPECT_TRUE(q->hasParam(QStringLiteral("db")));
    EXPECT_FALSE(q->hasParam(QStringLiteral("d60")));
    q->setParam(QStringLiteral("db"), QDate(2024, 1, 10));
    q->setParam(QStringLiteral("DE"), QDate(2024, 1, 12));
    q->setParam(QStringLiteral("GUID"), guid);
    q->open();
    // Only days 10 and 11 fall in [2024-01-10, 2024-01-12), so two rows match and the first shows
    // in_numb 10.
    EXPECT_EQ(q->recordCount(), 2);
    EXPECT_EQ(FieldInt(QStringLiteral("IN_NUMB"), q), 10);
}

TEST_F(DataSetTest, ReadsChunksFromBothEndsInOrder)
{
    DataSet* q = query();
    // With five-row chunks the 23 rows span five chunks, the last holding three rows.
    q->setChunkRows(5);
    q->setKeyFields({QStringLiteral("COMPL_ID")});
    q->setSql(QStringLiteral(
        "select c.compl_id, c.in_numb, s.CLIENT from compl c inner join sets s on c.guid_=s.guid_ "
        "order by c.in_dat desc"));
    q->open();
    EXPECT_EQ(q->knownRecordCount(), -1) << "the count is not read until asked for";
    EXPECT_EQ(FieldInt(QStringLiteral("in_numb"), q), 23);
    // The test expects last to stand on row 22 with eof true, holding the oldest appeal, number 1.
    q->last();
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(q->recNo(), 22);
    EXPECT_EQ(FieldInt(QStringLiteral("in_numb"), q), 1);
    // Random access by row and column: in descending date order, row r holds in_numb 23 - r.
    for (int row = 0; row < 23; ++row)
        EXPECT_EQ(q->value(row, 1).toInt(), 23 - row) << "row " << row;
    q->first();
    int visited = 1;
    // next returns false once it passes the last row, so visited counts each of the 23 rows once.
    while (q->next())
        ++visited;
    EXPECT_EQ(visited, 23);
}

TEST_F(DataSetTest, LocateFindsRowsBeyondTheFirstChunk)
{
    DataSet* q = query();
    // With four-row chunks, in_numb 17 sits at row 16, in the fifth chunk, which has not been read
    // when the data set opens.
    q->setChunkRows(4);
    q->setKeyFields({QStringLiteral("COMPL_ID")});
    q->setSql(QStringLiteral("select * from compl order by in_numb"));
    q->open();
    EXPECT_TRUE(q->locate({QStringLiteral("in_numb")}, {QStringLiteral("17")}));
    EXPECT_EQ(q->recNo(), 16);
    EXPECT_EQ(FieldText(QStringLiteral("d_name"), q), QStringLiteral("Заявитель 17"));
    // No appeal has number 99, and the test expects the data set to stay on row 16 afterwards.
    EXPECT_FALSE(q->locate({QStringLiteral("in_numb")}, {99}));
    EXPECT_EQ(q->recNo(), 16) << "a failed locate keeps the current row";
}

TEST_F(DataSetTest, LocateByKeyFindsEveryRowInAnyOrder)
{
    // Ties, NULLs and both directions: the record's place is counted, and every key is found at the
    // row a full read of the result gives it.
    database.exec(QStringLiteral("update compl set in_numb=null where in_numb in (3, 9, 14)"));
    // NULL names and a run of equal dates (rows 10 to 13) give the orders below ties that only the
    // key can break.
    database.exec(QStringLiteral("update compl set d_name=null where in_numb in (5, 6)"));
    database.exec(QStringLiteral("update compl set in_dat='2024-01-07' where in_numb between 10 and 13"));
    // Orders by qualified names, a bracketed name, column positions (3 is d_name, 2 is in_dat) and
    // a descending single column.
    const QStringList orders{
        QStringLiteral(" order by c.in_dat, c.in_numb"), QStringLiteral(" order by [d_name] desc, c.in_dat"),
        QStringLiteral(" order by 3 desc, 2"), QStringLiteral(" order by c.in_numb desc")};
    for (const QString& order : orders) {
        DataSet* q = query();
        q->setChunkRows(4);
        q->setKeyFields({QStringLiteral("COMPL_ID")});
        q->setSql(QStringLiteral("select c.compl_id, c.in_dat, c.d_name, c.in_numb from compl c, sets s"
                                 " where c.guid_=s.guid_") +
                  order);
        q->open();
        QVariantList keys;
        // A full read through recordCount and value gives the reference row of every key.
        for (int row = 0; row < q->recordCount(); ++row)
            keys << q->value(row, 0);
        // The keys are sought from the last row back, reopening first each time so that every
        // locate starts from a freshly opened set.
        for (int row = int(keys.size()) - 1; row >= 0; --row) {
            q->open();
            ASSERT_TRUE(q->locate({QStringLiteral("compl_id")}, {keys[row]})) << order.toStdString();
            EXPECT_EQ(q->recNo(), row) << order.toStdString();
        }
        // The filter drops the first key, so locate must not find it. The filter is cleared after
        // the check because the data set is shared by the next pass.
        q->setFilter(QStringLiteral("compl_id <> :K"), {{QStringLiteral("K"), keys[0]}});
        q->open();
        EXPECT_FALSE(q->locate({QStringLiteral("COMPL_ID")}, {keys[0]})) << "filtered out";
        q->setFilter({});
    }
}

TEST_F(DataSetTest, OpenedAtARecordReadsTheRowsAroundItInTheResultsOrder)
{
    // Ties, NULLs, both directions, an order an index serves (the applicant's name, the date) and
    // one it does not (the number): opened at any record, the data set stands on the row a full read
    // gives it, and the rows after and before it, read chunk by chunk from there, are the full
    // read's.
    database.exec(QStringLiteral("update compl set in_numb=null where in_numb in (3, 9, 14)"));
    database.exec(QStringLiteral("update compl set d_name=null where in_numb in (5, 6, 21)"));
    database.exec(QStringLiteral("update compl set d_name='Б' where in_numb in (4, 8, 15, 16, 17)"));
    database.exec(QStringLiteral("update compl set in_dat='2024-01-07' where in_numb between 10 and 13"));
    const QString sql =
        QStringLiteral("select c.compl_id, c.in_dat, c.d_name, c.in_numb, c.in_numb * 2 as twice"
                       " from compl c, sets s where c.guid_=s.guid_");
    const QStringList orders{
        QStringLiteral(" order by c.in_dat, c.in_numb"),     QStringLiteral(" order by 3"),
        QStringLiteral(" order by [d_name] desc, c.in_dat"), QStringLiteral(" order by 3 desc, 4"),
        QStringLiteral(" order by c.in_numb desc"),          QStringLiteral(" order by 5, 3 desc")};
    for (const QString& order : orders) {
        SCOPED_TRACE(order.toStdString());
        QVariantList expected;
        QSqlQuery plain(database.db());
        // The reference read adds compl_id as the last sort column, and the test expects the data
        // set to break ties the same way.
        ASSERT_TRUE(plain.exec(sql + order + QStringLiteral(", c.compl_id")));
        while (plain.next())
            expected << plain.value(0);
        ASSERT_EQ(expected.size(), 23);
        for (int row = 0; row < expected.size(); ++row) {
            SCOPED_TRACE(row);
            DataSet* q = query();
            q->setChunkRows(4);
            q->setKeyFields({QStringLiteral("COMPL_ID")});
            q->setSql(sql + order);
            // The data set is opened at every row of the reference read in turn.
            ASSERT_TRUE(q->openAt({QStringLiteral("compl_id")}, {expected[row]}));
            EXPECT_EQ(q->recNo(), row);
            QVariantList read(expected.size());
            // Rows from the opened one forward are read first, then the rows before it backward,
            // so both directions are read chunk by chunk from the opened row.
            for (int after = row; after < expected.size(); ++after)
                read[after] = q->value(after, 0);
            for (int before = row - 1; before >= 0; --before)
                read[before] = q->value(before, 0);
            EXPECT_EQ(read, expected);
            EXPECT_EQ(q->recordCount(), expected.size());
        }
        DataSet* q = query();
        q->setKeyFields({QStringLiteral("COMPL_ID")});
        q->setSql(sql + order);
        // No appeal has key -1. The test expects openAt to return false and still leave the data
        // set open on its first row.
        EXPECT_FALSE(q->openAt({QStringLiteral("compl_id")}, {-1})) << "no such record";
        EXPECT_EQ(q->recNo(), 0) << "opened at the first row";
    }
}

// A statement with neither an order nor keys, over a table whose index on the looked-up column lists
// the rows in another order than the table holds them: the row found is the row shown.
TEST_F(DataSetTest, LocateWithoutAnOrderFindsTheRowItShows)
{
    // Codes are inserted out of code order, so an index on KMKB lists them differently from the
    // table.
    database.exec(QStringLiteral("insert into mkb (KMKB, NMKB) values ('X99.9', 'Последний по коду'), "
                                 "('A00.1', 'Первый по коду'), ('M10', 'Средний по коду')"));
    DataSet* q = query();
    q->setChunkRows(2);
    // The KMKB and NMKB columns come twice, once under Cyrillic aliases and once through t.*. The
    // locates below search by KMKB, the name the t.* column carries.
    q->setSql(
        QStringLiteral("select KMKB as \"Код\", NMKB as \"Наименование\" , null as BLANK_, t.* from mkb t "));
    q->open();
    // Codes are sought out of order, so each locate has to move both forward and back.
    for (const char* code : {"A00.1", "X99.9", "M10"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(q->locate({QStringLiteral("KMKB")}, {QString::fromUtf8(code)}));
        EXPECT_EQ(FieldText(QStringLiteral("KMKB"), q), QString::fromUtf8(code));
    }
}

TEST_F(DataSetTest, ASortedResultReadsTheSameRowsFromEitherEnd)
{
    // No index gives this order: the rows are read by their keys, sorted by the order's columns.
    database.exec(QStringLiteral("update compl set d_name='Б' where in_numb in (4, 8, 15)"));
    database.exec(QStringLiteral("update compl set d_name=null where in_numb in (2, 20)"));
    // :SKIP excludes appeal 7, leaving 22 rows; tens is a computed column.
    const QString sql = QStringLiteral("select c.compl_id, c.d_name, c.in_numb * 10 as tens, s.CLIENT"
                                       " from compl c, sets s where c.guid_=s.guid_ and c.in_numb<>:SKIP");
    const QString order = QStringLiteral(" order by 2 desc, c.in_numb");
    QStringList expected;
    QSqlQuery plain(database.db());
    // The reference read writes 7 into the statement in place of the parameter.
    plain.prepare(QString(sql).replace(QStringLiteral(":SKIP"), QStringLiteral("7")) + order);
    ASSERT_TRUE(plain.exec());
    while (plain.next())
        expected << plain.value(0).toString() + QLatin1Char('/') + plain.value(2).toString();
    ASSERT_EQ(expected.size(), 22);

    auto read = [&](bool fromEnd) {
        DataSet* q = query();
        q->setChunkRows(4);
        q->setKeyFields({QStringLiteral("COMPL_ID")});
        q->setSql(sql + order);
        q->setParam(QStringLiteral("SKIP"), 7);
        q->open();
        const int count = q->recordCount();
        QStringList rows(count);
        for (int i = 0; i < count; ++i) {
            // fromEnd fills rows from the last backward, so the end of the result is read before
            // its start.
            const int row = fromEnd ? count - 1 - i : i;
            rows[row] = q->value(row, 0).toString() + QLatin1Char('/') + q->value(row, 2).toString();
        }
        return rows;
    };
    EXPECT_EQ(read(false), expected);
    EXPECT_EQ(read(true), expected);
}

// A result sorted by a computed column is sorted once: deleting rows moves the rows after them up,
// and the rows read afterwards, from either side, are those a new read of the result gives.
TEST_F(DataSetTest, ASortedResultKeepsItsOrderWhenRowsAreDeleted)
{
    database.exec(QStringLiteral("update compl set d_name='Б' where in_numb in (4, 8, 15)"));
    // turn is 30 - in_numb % 7, so it takes only the values 24 to 30 and has many ties, which
    // d_name desc splits only in part.
    const QString sql = QStringLiteral("select c.compl_id, c.d_name, 30 - c.in_numb % 7 as turn"
                                       " from compl c, sets s where c.guid_=s.guid_");
    const QString order = QStringLiteral(" order by 3, 2 desc");
    auto plainRead = [&] {
        QVariantList keys;
        QSqlQuery plain(database.db());
        // compl_id as the last sort column gives the order the test expects the data set to keep
        // for ties.
        EXPECT_TRUE(plain.exec(sql + order + QStringLiteral(", c.compl_id")));
        while (plain.next())
            keys << plain.value(0);
        return keys;
    };
    DataSet* q = query();
    q->setChunkRows(4);
    q->setKeyFields({QStringLiteral("COMPL_ID")});
    // The update table lets deleteRecord remove rows from compl.
    q->setUpdateTable(QStringLiteral("compl"));
    q->setSql(sql + order);
    const QVariantList before = plainRead();
    // Opened at reference row 9. Row 9 is deleted, then row 2, which lies before it, so every row
    // after row 2 moves up.
    ASSERT_TRUE(q->openAt({QStringLiteral("compl_id")}, {before[9]}));
    EXPECT_EQ(q->recNo(), 9);
    q->deleteRecord();
    q->setRecNo(2);
    q->deleteRecord();
    const QVariantList after = plainRead();
    ASSERT_EQ(after.size(), before.size() - 2);
    EXPECT_EQ(q->recordCount(), after.size());
    QVariantList read(after.size());
    // Rows are read from the end backward after the deletes, so the chunks near the end must
    // follow the new numbering.
    for (int row = int(after.size()) - 1; row >= 0; --row)
        read[row] = q->value(row, 0);
    EXPECT_EQ(read, after);
    // Reference row 15 after two deletes is expected at recNo 15.
    ASSERT_TRUE(q->locate({QStringLiteral("COMPL_ID")}, {after[15]}));
    EXPECT_EQ(q->recNo(), 15);
}

TEST_F(DataSetTest, PostWritesOnlyTheTablesOwnChangedColumns)
{
    DataSet* q = query();
    // Besides compl's own columns, CLIENT comes from the joined sets and d_name_v is computed.
    // Edits to these two must not reach the database.
    q->setSql(QStringLiteral("select c.*, s.CLIENT, ucase(c.d_name) as d_name_v from compl c "
                             "inner join sets s on c.guid_=s.guid_ where c.in_numb=3"));
    q->open();
    q->edit();
    q->setFieldValue(QStringLiteral("d_name"), QStringLiteral("Новое имя"));
    q->setFieldValue(QStringLiteral("CLIENT"), QStringLiteral("не пишется"));
    q->setFieldValue(QStringLiteral("d_name_v"), QStringLiteral("не пишется"));
    // The date is given in dd.MM.yyyy. The test expects it stored as 2024-style ISO text and still
    // shown as dd.MM.yyyy.
    q->setFieldValue(QStringLiteral("d_dr"), QStringLiteral("05.06.1970"));
    q->post();
    EXPECT_EQ(database.scalar(QStringLiteral("select d_name from compl where in_numb=3")).toString(),
              QStringLiteral("Новое имя"));
    EXPECT_EQ(database.scalar(QStringLiteral("select d_dr from compl where in_numb=3")).toString(),
              QStringLiteral("1970-06-05"));
    EXPECT_EQ(database.scalar(QStringLiteral("select CLIENT from sets")).toString(),
              QStringLiteral("Тестовое рабочее место"));
    EXPECT_EQ(FieldText(QStringLiteral("d_dr"), q), QStringLiteral("05.06.1970"));
}

TEST_F(DataSetTest, AColumnNamedLikeTheTablesButTakenFromAJoinIsNotWritten)
{
    DataSet* q = query();
    q->setUpdateTable(QStringLiteral("compl"));
    // d_name here is sets.CLIENT under an alias. Though compl is the update table and has its own
    // d_name, the edit must not be written to it.
    q->setSql(QStringLiteral(
        "select s.CLIENT as d_name, c.compl_id from sets s inner join compl c on c.guid_=s.guid_ "
        "where c.in_numb=2"));
    q->open();
    q->edit();
    q->setFieldValue(QStringLiteral("d_name"), QStringLiteral("из другой таблицы"));
    q->post();
    EXPECT_EQ(database.scalar(QStringLiteral("select d_name from compl where in_numb=2")).toString(),
              QStringLiteral("Заявитель 2"));
}

TEST_F(DataSetTest, InsertAppendsTheRowWithItsNewKey)
{
    DataSet* q = query();
    // Appeals 21 to 23 match, so the inserted row becomes the fourth, at row 3.
    q->setSql(QStringLiteral("select * from compl where in_numb>20 order by in_numb"));
    q->open();
    // The test expects rowAppended once, and the new row's compl_id filled with the key the
    // database gave it.
    QSignalSpy appended(q, &DataSet::rowAppended);
    q->insert();
    q->setFieldValue(QStringLiteral("guid_"), guid);
    q->setFieldValue(QStringLiteral("in_numb"), QStringLiteral("100"));
    q->setFieldValue(QStringLiteral("in_dat"), QDate(2024, 2, 1));
    q->post();
    EXPECT_EQ(appended.count(), 1);
    EXPECT_EQ(q->recordCount(), 4);
    EXPECT_EQ(q->recNo(), 3);
    const int id = FieldInt(QStringLiteral("compl_id"), q);
    EXPECT_EQ(database.scalar(QStringLiteral("select in_dat from compl where compl_id=?"), {id}).toString(),
              QStringLiteral("2024-02-01"));
}

TEST_F(DataSetTest, BadValuesAreRefusedBeforeWriting)
{
    DataSet* q = query();
    q->setSql(QStringLiteral("select * from compl where in_numb=1"));
    q->open();
    q->edit();
    // 31 February is not a date. The test expects post to throw and the row in the database to
    // stay unchanged.
    q->setFieldValue(QStringLiteral("in_dat"), QStringLiteral("31.02.2024"));
    EXPECT_THROW(q->post(), Error);
    q->cancel();
    EXPECT_EQ(database.scalar(QStringLiteral("select in_dat from compl where in_numb=1")).toString(),
              QStringLiteral("2024-01-01"));
    // After cancel the data set is no longer editing, so setFieldValue throws.
    EXPECT_THROW(q->setFieldValue(QStringLiteral("in_dat"), QString()), Error) << "not in edit state";
}

TEST_F(DataSetTest, FilterKeepsMatchingRowsOfTheWholeResult)
{
    DataSet* q = query();
    q->setChunkRows(3);
    q->setSql(QStringLiteral("select * from compl order by in_numb"));
    // The parameter is given as "D" for :d. Days 20 to 23 plus appeal 1 give five rows, spread
    // over the two ends of the three-row chunks.
    q->setFilter(QStringLiteral("in_dat >= :d or in_numb = 1"), {{QStringLiteral("D"), QDate(2024, 1, 20)}});
    q->open();
    EXPECT_EQ(q->recordCount(), 5);
    EXPECT_EQ(q->value(0, q->fieldIndex(QStringLiteral("in_numb"))).toInt(), 1);
    EXPECT_EQ(q->value(4, q->fieldIndex(QStringLiteral("in_numb"))).toInt(), 23);
}

TEST_F(DataSetTest, RunQueryCountsRowsOrChanges)
{
    DataSet* q = query();
    // For a select, RunQuery returns the rows read; for update and delete, the rows changed.
    EXPECT_EQ(RunQuery(q, QStringLiteral("select * from compl where in_numb<5")), 4);
    EXPECT_EQ(RunQuery(q, QStringLiteral("update compl set d_tel='1' where in_numb<=10")), 10);
    EXPECT_EQ(
        RunQueryParams(q, QStringLiteral("delete from compl where in_numb>:a and in_numb<:b"), {20, 23}), 2);
    EXPECT_EQ(RunQueryParams(q, QStringLiteral("select * from compl where d_tel=:t"), {QStringLiteral("1")}),
              10);
    EXPECT_THROW(RunQuery(q, QStringLiteral("select * from no_such_table")), Error);
}

TEST_F(DataSetTest, RunQueryParamsGivesValuesByPositionAndCountsThem)
{
    DataSet* q = query();
    // A name used twice takes a value at each place, as the positions say.
    EXPECT_EQ(
        RunQueryParams(q, QStringLiteral("select * from compl where in_numb>=:n and in_numb<=:n"), {3, 5}),
        3);
    // :n and :N stand in two places and take one value each, so 7 and 7 match a single appeal.
    EXPECT_EQ(RunQueryParams(q, QStringLiteral("select * from compl where in_numb=:n or in_numb=:N"), {7, 7}),
              1);
    // One value and three values both miss the statement's two places. The test expects an Error
    // whose text names how many values were given.
    for (const QVariantList& values : {QVariantList{3}, QVariantList{3, 5, 8}}) {
        try {
            RunQueryParams(q, QStringLiteral("delete from compl where in_numb>=:a and in_numb<=:b"), values);
            ADD_FAILURE() << "a wrong number of values is an error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(QString::number(values.size()))) << e.text().toStdString();
        }
    }
    // All 23 appeals remain, so neither failed delete ran.
    EXPECT_EQ(RunQuery(q, QStringLiteral("select * from compl")), 23) << "nothing ran";
}

TEST_F(DataSetTest, OpenByKeysCountsAndReadsTheFirstValue)
{
    database.exec(QStringLiteral("insert into mkb (KMKB, NMKB) values ('A00', 'Холера'), ('A01', 'Тиф')"));
    QString first;
    // The test expects a count of 1 for the key A01, with the first column of the row found, the
    // name, returned through first.
    EXPECT_EQ(OpenByKeys(query(), QStringLiteral("select NMKB, KMKB from mkb order by NMKB"),
                         {QStringLiteral("KMKB")}, &first, QStringLiteral("*"), {QStringLiteral("A01")}),
              1);
    EXPECT_EQ(first, QStringLiteral("Тиф"));
    EXPECT_EQ(CountByKey(query(), QStringLiteral("mkb"), QStringLiteral("KMKB"), QStringLiteral("B99")), 0);
}

// counted(x) is true and counts the rows it was asked about, so that a test sees which statements
// read the rows.
void countRow(sqlite3_context* context, int, sqlite3_value**)
{
    // The user data is the test's rowsRead counter, so each row SQLite tests in the where clause
    // adds one.
    ++*static_cast<int*>(sqlite3_user_data(context));
    // Returns 1 so that counted(x) never filters a row out.
    sqlite3_result_int(context, 1);
}

TEST_F(DataSetTest, TheRowCountIsReadAgainWhenTheResultMayHaveChanged)
{
    int rowsRead = 0;
    // SQLite registers functions on one connection, so counted has to be defined again after the
    // database is reopened.
    const auto defineCounted = [&] {
        ASSERT_EQ(sqlite3_create_function(SqliteHandle(database.db()), "counted", 1, SQLITE_UTF8, &rowsRead,
                                          countRow, nullptr, nullptr),
                  SQLITE_OK);
    };
    defineCounted();
    const QString file = database.db().databaseName();
    const auto insertAppeal = [&](const QString& date) {
        database.exec(QStringLiteral("insert into compl (guid_, in_dat, in_numb) values (?, ?, 99)"),
                      {guid, date});
    };
    // The connection and query live in an inner scope so that they are gone before removeDatabase.
    const auto insertThroughAnotherConnection = [&] {
        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(file);
            ASSERT_TRUE(other.open());
            QSqlQuery insert(other);
            ASSERT_TRUE(
                insert.exec(QStringLiteral("insert into compl (guid_, in_dat) values ('x', '2024-01-02')")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    };
    // With today at 2024-01-10, only appeals 1 to 9 are dated before today, so the count starts at
    // 9.
    SetClockOverride(QDateTime(QDate(2024, 1, 10), QTime(9, 0)));

    DataSet* q = query();
    q->setChunkRows(3); // the first chunk does not reach the end: the count is a statement of its own
    q->setSql(QStringLiteral("select in_numb from compl where counted(in_numb) and in_dat < :before "
                             "and in_dat < today() order by in_dat, compl_id"));
    q->setParam(QStringLiteral("before"), QDate(2024, 2, 1));
    q->open();
    ASSERT_EQ(q->recordCount(), 9);

    struct Case
    {
        const char* change;
        std::function<void()> make;
        int count;
    };
    // The cases run in order and their changes add up. The appeals dated 01-03 and 01-02 give 10
    // and 11, the next day lets in appeal 10 for 12, and the reopen adds another 01-02 appeal for
    // 13. Before 2024-01-05, appeals 1 to 4 and the three added ones give 7.
    const std::vector<Case> cases{
        {"nothing changed", [] {}, 9},
        {"an appeal added through this connection", [&] { insertAppeal(QStringLiteral("2024-01-03")); }, 10},
        {"an appeal added through another connection", insertThroughAnotherConnection, 11},
        {"the next day", [] { SetClockOverride(QDateTime(QDate(2024, 1, 11), QTime(9, 0))); }, 12},
        {"the database opened again after another connection's change",
         [&] {
             // The other connection writes while this one is closed. Once reopened, the count must
             // not be taken from before the close.
             database.dm().CloseLocalDatabase();
             insertThroughAnotherConnection();
             ASSERT_TRUE(database.dm().OpenLocalDatabase());
             defineCounted();
         },
         13},
        {"another value of the statement", [&] { q->setParam(QStringLiteral("before"), QDate(2024, 1, 5)); },
         7},
    };
    for (const Case& c : cases) {
        c.make();
        q->open();
        // The counter is reset after open, so the rows the first chunk read are not counted; only
        // a separate count statement moves it.
        rowsRead = 0;
        EXPECT_EQ(q->recordCount(), c.count) << c.change;
        // Only the first case leaves the count at 9, and only there the count must come back
        // without reading rows.
        EXPECT_EQ(rowsRead > 0, c.count != 9) << c.change << ": only a change counts the rows again";
    }
    // Clears the clock override so later tests see the real date.
    SetClockOverride({});
}

} // namespace

namespace {

// Rows 0 .. 99 with their number and a date, kept by a source that notes every read.
class CountingSource : public RowSource
{
public:
    // One entry for each call of rows.
    struct Read
    {
        int first;
        int limit;
        int previous; // the number of the row handed as the one before, -1 for none
    };
    void open(const QString& sql, const QVariantMap&) override { opened << sql; }
    QStringList fieldNames() const override { return {QStringLiteral("N"), QStringLiteral("DAY")}; }
    QStringList fieldTypes() const override { return {QStringLiteral("integer"), QStringLiteral("date")}; }
    int packetRows() const override { return 25; }
    // Returns rows numbered from first up to first + limit, capped at 100. DAY cycles through
    // 2025-01-01 to 2025-01-28, so row 0 is on the first.
    QVector<QVector<QVariant>> rows(int first, int limit, const QVector<QVariant>* previous) override
    {
        // Records the N of the row passed as the one before, or -1 when none is passed.
        reads.push_back({first, limit, previous ? previous->value(0).toInt() : -1});
        QVector<QVector<QVariant>> out;
        for (int n = first; n < std::min(first + limit, 100); ++n)
            out.push_back({n, QStringLiteral("2025-01-%1").arg(1 + n % 28, 2, 10, QLatin1Char('0'))});
        return out;
    }
    int count() override { return 100; }
    // Only a lookup by N alone is answered, with N itself as the row number. Any other field list
    // gives -1.
    int position(const QStringList& fields, const QVariantList& values) override
    {
        return fields == QStringList{QStringLiteral("N")} ? values.value(0).toInt() : -1;
    }
    QStringList opened;
    std::vector<Read> reads;
};

TEST(DataSetSource, RowsComeInTheSourcesPacketsEachReadOnFromTheRowBefore)
{
    auto source = std::make_shared<CountingSource>();
    DataSet dataSet(QStringLiteral("no connection"));
    dataSet.setRowSource(source);
    dataSet.setSql(QStringLiteral("select * from t order by n"));
    dataSet.open();
    EXPECT_EQ(source->opened, QStringList{QStringLiteral("select * from t order by n")});
    ASSERT_EQ(source->reads.size(), 1u);
    // Opening reads a single packet of the source's 25 rows.
    EXPECT_EQ(source->reads[0].limit, 25);
    // DAY is declared a date, so its ISO text is shown as dd.MM.yyyy.
    EXPECT_EQ(dataSet.fieldText(QStringLiteral("DAY")), QStringLiteral("01.01.2025")) << "a date by its type";

    // A jump reads that packet alone; the next one is read on from its last row.
    ASSERT_TRUE(dataSet.setRecNo(60));
    // Row 60 lies in the packet 50 to 74, which is read alone with no row before it.
    EXPECT_EQ(source->reads.back().first, 50);
    EXPECT_EQ(source->reads.back().previous, -1);
    ASSERT_TRUE(dataSet.setRecNo(75));
    // Row 75 starts the next packet, which is read with row 74 passed as the row before.
    EXPECT_EQ(source->reads.back().first, 75);
    EXPECT_EQ(source->reads.back().previous, 74);
    EXPECT_EQ(dataSet.fieldValue(QStringLiteral("N")).toInt(), 75);
    EXPECT_EQ(dataSet.recordCount(), 100);

    // Opened at a record, the data set stands on it; a source's rows are never written.
    ASSERT_TRUE(dataSet.openAt({QStringLiteral("N")}, {42}));
    EXPECT_EQ(dataSet.recNo(), 42);
    EXPECT_THROW(dataSet.edit(), Error);
    EXPECT_THROW(dataSet.insert(), Error);
    EXPECT_THROW(dataSet.deleteRecord(), Error);
    // The test expects open to throw while a filter is set together with a source.
    dataSet.setFilter(QStringLiteral("N > 3"));
    EXPECT_THROW(dataSet.open(), Error);

    // Without the source the data set reads its connection again, in chunks of its own size.
    dataSet.setFilter({});
    dataSet.setRowSource(nullptr);
    // Once the source is removed, the chunk size returns to DataSet's default.
    EXPECT_EQ(dataSet.chunkRows(), DataSet::DefaultChunkRows);
}

} // namespace
