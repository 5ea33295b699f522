#include "appeals/ComplSave.h"
#include "framework/DataSet.h"
#include "framework/Error.h"

#include "AppealsFixture.h"

namespace {

class ComplSaveTest : public AppealsFixture
{
protected:
    // Adds an appeal through a data set on the connection, without a number; the number it got.
    static int saveNew(DataSet& rows, const QString& guid)
    {
        rows.insert();
        rows.setFieldValue(QStringLiteral("guid_"), guid);
        return PostComplRecord(rows,
                               {{QStringLiteral("in_dat"), QStringLiteral("10.03.2025")},
                                {QStringLiteral("d_name"), QStringLiteral("НОВЫЙ")}},
                               guid, Today2025());
    }

    // The appeals on the connection with a new row of the local workplace being inserted.
    void openNewRow(DataSet& rows)
    {
        rows.setSql(QStringLiteral("select * from compl"));
        rows.open();
        rows.insert();
        rows.setFieldValue(QStringLiteral("guid_"), guid);
    }

    QList<int> numbers(const QString& guid)
    {
        QList<int> result;
        QSqlQuery query(db.db());
        query.prepare(QStringLiteral("select in_numb from compl where guid_=? order by in_numb"));
        query.addBindValue(guid);
        EXPECT_TRUE(query.exec());
        while (query.next())
            result << query.value(0).toInt();
        return result;
    }
};

TEST_F(ComplSaveTest, NumbersCountPerWorkplaceAndCurrentYear)
{
    const QString other = QStringLiteral("{00000000-0000-4000-8000-0000000000FF}");
    addAppeal({{"in_dat", "2024-12-31"}, {"in_numb", 40}});                  // last year
    addAppeal({{"in_dat", "2025-01-05"}, {"in_numb", 7}, {"guid_", other}}); // another workplace
    DataSet rows(db.dm().LocalConnection);
    rows.setSql(QStringLiteral("select * from compl"));
    rows.open();
    EXPECT_EQ(saveNew(rows, guid), 1);
    EXPECT_EQ(saveNew(rows, guid), 2);
    EXPECT_EQ(numbers(guid), (QList<int>{1, 2, 40}));
}

TEST_F(ComplSaveTest, ARowWithANumberKeepsIt)
{
    DataSet rows(db.dm().LocalConnection);
    openNewRow(rows);
    EXPECT_EQ(PostComplRecord(rows, {{QStringLiteral("in_numb"), QStringLiteral("17")}}, guid, Today2025()),
              0);
    EXPECT_EQ(numbers(guid), QList<int>{17});
}

TEST_F(ComplSaveTest, AFailedWriteKeepsNothingAndTheRowStaysOpen)
{
    DataSet rows(db.dm().LocalConnection);
    openNewRow(rows);
    // A date column given text that is not a date fails the write.
    EXPECT_THROW(
        PostComplRecord(rows, {{QStringLiteral("act_in"), QStringLiteral("99.99.9999")}}, guid, Today2025()),
        Error);
    EXPECT_EQ(rows.state(), DataSet::dsInsert);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from compl")).toInt(), 0);
    EXPECT_EQ(
        PostComplRecord(rows, {{QStringLiteral("act_in"), QStringLiteral("01.03.2025")}}, guid, Today2025()),
        1)
        << "the failed save took no number";
}

// Two copies of the program save new appeals into one file at the same moment: every appeal gets a
// number of its own.
TEST_F(ComplSaveTest, TwoConnectionsSavingAtOnceGetDifferentNumbers)
{
    const int each = 40;
    ASSERT_TRUE(AddFromTwoCopies(db.dm().LocalDatabasePath(), QStringLiteral("compl"), each,
                                 [&](DataSet& rows) { saveNew(rows, guid); }));
    QList<int> expected;
    for (int n = 1; n <= 2 * each; ++n)
        expected << n;
    EXPECT_EQ(numbers(guid), expected);
}

} // namespace
