/*
 * Tests the MEE numbering and saving helpers against MeeFixture's local database. NextMeeNumber
 * proposes a workplace's next act number for the year of a date. PostMeeRecord saves an inserted
 * row and gives it the next free number when the number it proposed was taken in the meantime.
 * DeleteMeeAct removes one act by key. After each step, numbers() reads back every stored in_numb,
 * sorted numerically, for comparison.
 */
#include "mee/MeeSave.h"
#include "framework/DataSet.h"

#include "MeeFixture.h"

namespace {

class MeeSaveTest : public MeeFixture
{
protected:
    // An editor's life: the number proposed when it opens, then the save.
    static MeeSaveOutcome addThroughEditor(DataSet& rows, const QString& guid)
    {
        // The number is proposed before the row is inserted, as an editor does when it opens.
        // Passing it again as the last argument lets PostMeeRecord tell the proposed number from
        // one the user typed.
        const QString proposed = QString::number(NextMeeNumber(rows.database(), guid, QDate(2025, 3, 15)));
        rows.insert();
        rows.setFieldValue(QStringLiteral("guid_"), guid);
        return PostMeeRecord(rows,
                             {{QStringLiteral("in_dat"), QStringLiteral("10.03.2025")},
                              {QStringLiteral("in_numb"), proposed},
                              {QStringLiteral("d_name"), QStringLiteral("НОВЫЙ")}},
                             guid, QDate(2025, 3, 15), proposed);
    }

    QStringList numbers()
    {
        QStringList result;
        DataSet rows(db.dm().LocalConnection);
        // Casting to integer sorts "2" before "10", where a text sort would not.
        rows.setSql(QStringLiteral("select in_numb from mee order by cast(in_numb as integer)"));
        rows.open();
        for (int row = 0; row < rows.recordCount(); ++row)
            result << rows.value(row, 0).toString();
        return result;
    }
};

TEST_F(MeeSaveTest, NextNumberCountsTheWorkplacesActsOfTheYear)
{
    addAct({{"in_dat", "2024-12-31"}, {"in_numb", 40}});
    addAct({{"in_dat", "2025-01-05"}, {"in_numb", 9}, {"guid_", "{00000000-0000-4000-8000-0000000000FF}"}});
    // The 2024 act and the other workplace's 2025 act do not count, so the first 2025 act of this
    // workplace gets 1.
    EXPECT_EQ(NextMeeNumber(db.db(), guid, QDate(2025, 3, 15)), 1);
    addAct({{"in_dat", "2025-02-01"}, {"in_numb", "12А"}});
    // After an act numbered "12А", the next number is 13.
    EXPECT_EQ(NextMeeNumber(db.db(), guid, QDate(2025, 3, 15)), 13);
}

TEST_F(MeeSaveTest, AProposedNumberTakenMeanwhileGivesWayToTheNext)
{
    DataSet first(db.dm().LocalConnection);
    first.setSql(QStringLiteral("select * from mee"));
    first.open();
    const QString proposed = QString::number(NextMeeNumber(db.db(), guid, QDate(2025, 3, 15)));
    addAct({{"in_numb", proposed}}); // another copy saved an act with the same number
    first.insert();
    first.setFieldValue(QStringLiteral("guid_"), guid);
    const MeeSaveOutcome outcome = PostMeeRecord(
        first,
        {{QStringLiteral("in_dat"), QStringLiteral("10.03.2025")}, {QStringLiteral("in_numb"), proposed}},
        guid, QDate(2025, 3, 15), proposed);
    // The saved number equals the proposed one and is already taken, so the save takes the next,
    // 2.
    EXPECT_TRUE(outcome.renumbered);
    EXPECT_EQ(outcome.number, "2");
    EXPECT_EQ(numbers(), (QStringList{"1", "2"}));

    // A number the user typed himself is kept, even when another act has it.
    first.insert();
    first.setFieldValue(QStringLiteral("guid_"), guid);
    // in_numb "1" differs from the proposed "3", so it counts as typed and is kept as it is.
    const MeeSaveOutcome typed = PostMeeRecord(first,
                                               {{QStringLiteral("in_dat"), QStringLiteral("10.03.2025")},
                                                {QStringLiteral("in_numb"), QStringLiteral("1")}},
                                               guid, QDate(2025, 3, 15), QStringLiteral("3"));
    EXPECT_FALSE(typed.renumbered);
    EXPECT_EQ(numbers(), (QStringList{"1", "1", "2"}));
}

TEST_F(MeeSaveTest, TwoConnectionsAddingActsAtOnceGetDifferentNumbers)
{
    const int each = 30;
    // Two connections to the same database file each add 30 acts through the editor path. The
    // stored numbers must run 1 to 60 with no duplicate and no gap.
    ASSERT_TRUE(AddFromTwoCopies(db.dm().LocalDatabasePath(), QStringLiteral("mee"), each,
                                 [&](DataSet& rows) { addThroughEditor(rows, guid); }));
    QStringList expected;
    for (int n = 1; n <= 2 * each; ++n)
        expected << QString::number(n);
    EXPECT_EQ(numbers(), expected);
}

TEST_F(MeeSaveTest, DeletingAnActTakesItsRowAlone)
{
    const qlonglong first = addAct({{"in_numb", "1"}, {"guid_", guid}});
    const qlonglong second = addAct({{"in_numb", "2"}, {"guid_", guid}});
    DeleteMeeAct(db.db(), first);
    EXPECT_EQ(numbers(), QStringList{"2"});
    DeleteMeeAct(db.db(), first); // already gone: nothing happens
    EXPECT_EQ(numbers(), QStringList{"2"});
    DeleteMeeAct(db.db(), second);
    EXPECT_TRUE(numbers().isEmpty());
}

} // namespace
