/*
 * Tests DeleteYearData and DeletableYears. The fixture fills a test database with records of two
 * workplace guids on five days around 2012 in compl, mee and form, with one form_quest answer per
 * form. The tests delete 2012 and check the rows left, the progress shown, the update log, the
 * rollback when a delete fails, and the reopening of a closed connection. The year-list test fixes
 * the clock to get a known current year.
 */
#include "workplaces/YearDeletion.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "framework/sLog.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString HomeGuid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
const QString OtherGuid = QStringLiteral("{99999999-2222-3333-4444-555555555555}");

// Records what the deletion shows.
class RecordingProgress : public Progress
{
public:
    // Keeps the count given to Start and every text shown, so the tests can check the step count
    // and the per-table captions.
    void Start(int count, const QString& text) override
    {
        started = count;
        texts << text;
    }
    void Step(bool) override { ++steps; }
    void SetPosition(int) override {}
    void SetText(const QString& text) override { texts << text; }
    void Finish() override { finished = true; }

    int started = -1;
    int steps = 0;
    bool finished = false;
    QStringList texts;
};

class YearDeletion : public ::testing::Test
{
protected:
    // Each guid gets 5 days, so every table holds 10 rows, and 3 of the days fall in 2012. A
    // correct deletion removes 6 rows per table and leaves 4: 2011-12-31 and 2013-01-01 of each
    // guid.
    void SetUp() override
    {
        database.addWorkplace();
        // Records of two workplaces around the year 2012.
        for (const QString& guid : {HomeGuid, OtherGuid}) {
            for (const char* day : {"2011-12-31", "2012-01-01", "2012-07-15", "2012-12-31", "2013-01-01"}) {
                const QString date = QString::fromLatin1(day);
                database.exec(QStringLiteral("insert into compl (guid_, in_dat) values (?, ?)"),
                              {guid, date});
                database.exec(QStringLiteral("insert into mee (guid_, in_dat) values (?, ?)"), {guid, date});
                database.exec(QStringLiteral("insert into form (guid_, in_dat, f_type) values (?, ?, 7)"),
                              {guid, date});
                // The answer needs the id of the form just inserted, which is the largest form_id
                // so far.
                const int form = database.scalar(QStringLiteral("select max(form_id) from form")).toInt();
                database.exec(
                    QStringLiteral("insert into form_quest (FORM_ID, QUEST_ID, ANSW) values (?, 1, 'да')"),
                    {form});
            }
        }
    }

    // The condition is pasted into the SQL as text, so callers pass only literal conditions.
    int count(const QString& table, const QString& where = QStringLiteral("1=1"))
    {
        return database
            .scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + where)
            .toInt();
    }
    // Counts answers by the year in the first four characters of their form's in_dat.
    int answersOfYear(int year)
    {
        return database
            .scalar(QStringLiteral("select count(*) from form_quest q join form f on f.form_id=q.form_id "
                                   "where substr(f.in_dat, 1, 4)=?"),
                    {QString::number(year)})
            .toInt();
    }
    QString log() const
    {
        QFile file(UpdateLogPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TestDatabase database;
    RecordingProgress progress;
};

TEST_F(YearDeletion, RemovesTheYearOfEveryWorkplaceAndKeepsTheOtherYears)
{
    DeleteYearData(database.dm().OpenedLocal(), 2012, progress);

    for (const char* table : {"compl", "mee", "form"}) {
        SCOPED_TRACE(table);
        const QString name = QString::fromLatin1(table);
        EXPECT_EQ(count(name, QStringLiteral("in_dat like '2012%'")), 0);
        EXPECT_EQ(count(name), 4) << "31 December and 1 January around the year stay, for both workplaces";
        EXPECT_EQ(count(name, QStringLiteral("guid_='") + OtherGuid + QStringLiteral("'")), 2);
    }
    // The 4 answers left belong to the kept forms, two in 2011 and two in 2013.
    EXPECT_EQ(count(QStringLiteral("form_quest")), 4);
    EXPECT_EQ(answersOfYear(2011), 2);
    EXPECT_EQ(answersOfYear(2013), 2);

    // One step per table: compl, mee, form_quest, form.
    EXPECT_EQ(progress.started, 4);
    EXPECT_EQ(progress.steps, 4);
    EXPECT_TRUE(progress.finished);
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("Удаление строк compl")));
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("Удаление строк mee")));
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("Удаление строк form")));

    const QString text = log();
    const QStringList expected{
        QStringLiteral("Удаление данных за 2012 год"),
        QStringLiteral("SQL: delete from compl where IN_DAT>=:DB and IN_DAT<:DE"),
        QStringLiteral("Rows: 6"),
        QStringLiteral("Удалено старых строк compl: 6"),
        QStringLiteral("Удалено старых строк mee: 6"),
        QStringLiteral("Удалено старых строк form_quest: 6"),
        QStringLiteral("Удалено старых строк form: 6"),
        QStringLiteral("Удаление старых данных завершено"),
    };
    // Each expected line is searched for after the end of the previous match, so the test also
    // checks their order. For example, form_quest must be logged before form, and the SQL line
    // with "Rows: 6" before the compl total.
    qsizetype at = 0;
    for (const QString& line : expected) {
        const qsizetype found = text.indexOf(line, at);
        EXPECT_GE(found, 0) << line.toStdString() << "\n" << text.toStdString();
        if (found >= 0)
            at = found + line.size();
    }
}

// The trigger makes the delete on form abort after compl, mee and form_quest were already deleted.
// All four tables must still hold 10 rows. Progress must still be finished, the connection must
// stay open, and the log must hold the error text but not the completion line.
TEST_F(YearDeletion, AFailingDeleteRollsEveryDeleteBack)
{
    database.exec(QStringLiteral("create trigger form_kept before delete on form "
                                 "begin select raise(abort, 'строки анкет защищены'); end"));

    try {
        DeleteYearData(database.dm().OpenedLocal(), 2012, progress);
        ADD_FAILURE() << "the deletion must fail";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("строки анкет защищены")))
            << e.what();
    }

    EXPECT_EQ(count(QStringLiteral("compl")), 10) << "deleted before the failure, rolled back";
    EXPECT_EQ(count(QStringLiteral("mee")), 10);
    EXPECT_EQ(count(QStringLiteral("form_quest")), 10);
    EXPECT_EQ(count(QStringLiteral("form")), 10);
    EXPECT_TRUE(progress.finished);
    EXPECT_TRUE(database.dm().LocalConnected());
    EXPECT_TRUE(log().contains(QStringLiteral("строки анкет защищены")));
    EXPECT_FALSE(log().contains(QStringLiteral("Удаление старых данных завершено")));

    // The database takes further work: the transaction is over.
    database.exec(QStringLiteral("drop trigger form_kept"));
    // Succeeds once the trigger is gone, so the failed run left no open transaction behind.
    DeleteYearData(database.dm().OpenedLocal(), 2012, progress);
    EXPECT_EQ(count(QStringLiteral("form")), 4);
}

TEST_F(YearDeletion, AClosedConnectionIsOpenedAgain)
{
    // OpenedLocal must open the connection again before deleting.
    database.dm().CloseLocalDatabase();
    DeleteYearData(database.dm().OpenedLocal(), 2012, progress);
    ASSERT_TRUE(database.dm().LocalConnected());
    EXPECT_EQ(count(QStringLiteral("compl")), 4);
}

// With the clock set to 2031, the list runs from 2007 to the current year inclusive: 25 years.
TEST(YearDeletionYears, FromTheFirstYearToTheCurrentOne)
{
    TestProgramFolder folder;
    SetClockOverride(QDateTime(QDate(2031, 3, 5), QTime(10, 0)));
    const QList<int> years = DeletableYears();
    ASSERT_FALSE(years.isEmpty());
    EXPECT_EQ(years.first(), 2007);
    EXPECT_EQ(years.last(), 2031);
    EXPECT_EQ(years.size(), 2031 - 2007 + 1);
}

} // namespace
