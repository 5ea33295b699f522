/*
 * Tests for migrating an old database: each test fills an in-memory MemorySource, runs
 * MigrateDatabase through the fixture into a temporary program folder, then opens the new SQLite
 * file to check its values, storage types, schema and the import protocol. Within one test, every
 * migrate call shares the fixture's folder and ImportProtocol, so protocol text builds up across
 * calls. Failed, stopped and refused migrations must leave only the migration log in the folder.
 * The last test checks ConvertSourceValue on its own, case by case, for each source type and
 * target kind.
 */
#include "migration/Migration.h"
#include "MigrationFixture.h"
#include "framework/ImportProtocol.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "shell/Schema.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// One GUID that both fills the program source and goes into the guid_ column of every row the
// tests add.
const QString Guid = QStringLiteral("{5C1E2D3A-0000-4000-8000-00000000A0B1}");

// Builds the time in UTC so stored dates don't depend on the machine's time zone. With no time
// given it is midnight, and the migrated date columns then show only the date, e.g. at(2019, 5, 6)
// comes back as "2019-05-06" while at(2019, 5, 6, 14, 30, 15) keeps "14:30:15".
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// Repeats one phrase until the text reaches at least 70000 characters; the test then compares the
// whole migrated memo with it, so any cut in a long text shows up as a mismatch.
QString longMemo()
{
    QString text;
    while (text.size() < 70000)
        text += QStringLiteral("Жалоба на отказ в записи к врачу; ");
    return text;
}

// The file name the migration is expected to choose: base, underscore, today's ISO date, then "_n"
// only when n is above 1, then ".db". For example, ("old", 2) gives "old_<today>_2.db". Today is
// read at test time, so it must be the same day the migration ran.
QString databaseName(const QString& base, int n = 1)
{
    return base + QLatin1Char('_') + IsoDate(Today()) + (n > 1 ? QStringLiteral("_%1").arg(n) : QString()) +
           QStringLiteral(".db");
}

// A database of the program at 0.98 with appeals, acts and questionnaires whose values must come
// back exactly, and rows that must be refused.
void fillCurrentSource(MemorySource& source, const QString& memo)
{
    // FillProgramSource creates the program's tables at the given version; the rows below are
    // appended to those tables, which are looked up by name.
    FillProgramSource(source, QStringLiteral("0.98"), Guid);
    MemorySource::Table& appeals = source.table(QStringLiteral("compl"));
    // Row 7 carries one value of each kind the test reads back: text with leading zeros, dates
    // with and without a time, the long memo, a currency kept as exact text, a double, a flag and
    // a date with seconds.
    appeals.rows << SourceRow(appeals, {{QStringLiteral("compl_id"), 7},
                                        {QStringLiteral("deleted"), 0},
                                        {QStringLiteral("dateoper"), at(2019, 5, 6, 14, 30, 15)},
                                        {QStringLiteral("dateins"), at(2019, 5, 6, 9, 0, 0)},
                                        {QStringLiteral("guid_"), Guid},
                                        {QStringLiteral("in_dat"), at(2019, 5, 6)},
                                        {QStringLiteral("in_numb"), 15},
                                        {QStringLiteral("d_type"), 0},
                                        {QStringLiteral("d_name"), QStringLiteral("Иванов Иван Иванович")},
                                        {QStringLiteral("d_dr"), at(1948, 12, 8)},
                                        {QStringLiteral("d_npol"), QStringLiteral("00123")},
                                        {QStringLiteral("c_type"), 0},
                                        {QStringLiteral("argument"), memo},
                                        {QStringLiteral("cres_1_1"), QStringLiteral("1234.5678")},
                                        {QStringLiteral("cres_2_2_1"), 12.5},
                                        {QStringLiteral("dontrprt"), 1},
                                        {QStringLiteral("ForRprtDate"), at(1969, 7, 20, 20, 17, 40)}});
    // NULLs stay NULL.
    appeals.rows << SourceRow(appeals, {{QStringLiteral("compl_id"), 8},
                                        {QStringLiteral("guid_"), Guid},
                                        {QStringLiteral("in_dat"), at(2019, 6, 1)},
                                        {QStringLiteral("in_numb"), 16}});
    // The same key again: refused.
    appeals.rows << SourceRow(appeals, {{QStringLiteral("compl_id"), 7},
                                        {QStringLiteral("guid_"), Guid},
                                        {QStringLiteral("in_dat"), at(2019, 6, 2)}});
    // An amount a double cannot hold exactly: refused.
    appeals.rows << SourceRow(appeals,
                              {{QStringLiteral("compl_id"), 9},
                               {QStringLiteral("guid_"), Guid},
                               {QStringLiteral("in_dat"), at(2019, 6, 3)},
                               {QStringLiteral("cres_1_1"), QStringLiteral("922337203685477.5807")}});
    // A leap-day date, and a currency "2500.7500" that is expected to come back as 2500.75.
    MemorySource::Table& mee = source.table(QStringLiteral("mee"));
    mee.rows << SourceRow(mee, {{QStringLiteral("mee_id"), 3},
                                {QStringLiteral("guid_"), Guid},
                                {QStringLiteral("in_dat"), at(2020, 2, 29)},
                                {QStringLiteral("q3"), QStringLiteral("2500.7500")},
                                {QStringLiteral("m_db"), at(1965, 3, 1)},
                                {QStringLiteral("d_name"), QStringLiteral("Петрова Ёлка")}});
    // Two answers with the same FORM_ID and QUEST_ID: the test expects the first to be kept and
    // the second to be refused with FORM_ID in its reason.
    MemorySource::Table& answers = source.table(QStringLiteral("form_quest"));
    answers.rows << SourceRow(answers, {{QStringLiteral("FORM_ID"), 1},
                                        {QStringLiteral("QUEST_ID"), 6001},
                                        {QStringLiteral("ANSW"), QStringLiteral("1. Удовлетворительно")}});
    answers.rows << SourceRow(answers, {{QStringLiteral("FORM_ID"), 1},
                                        {QStringLiteral("QUEST_ID"), 6001},
                                        {QStringLiteral("ANSW"), QStringLiteral("2. Неудовлетворительно")}});
    // A table of the office's own, with an amount kept as exact text.
    MemorySource::Table& own =
        source.add(QStringLiteral("Журнал"), {{QStringLiteral("Код"), SourceType::Long, true},
                                              {QStringLiteral("Сумма"), SourceType::Currency},
                                              {QStringLiteral("Отметка"), SourceType::Boolean},
                                              {QStringLiteral("Доля"), SourceType::Single}});
    // Values follow the four declared columns in order. This currency is expected to land as the
    // text "0.1000" with its zeros, while compl's cres_1_1 lands as real.
    own.rows << QVariantList{1, QStringLiteral("0.1000"), 1, 0.15};
}

// Fixture: each test gets a fresh folder and protocol. migrate always names the source "old.mdb"
// inside the folder, which is why the expected database names start with "old".
class Migration : public ::testing::Test
{
protected:
    MigrationOutcome migrate(SourceDatabase& source, Progress& progress)
    {
        return MigrateDatabase(source, folder.file(QStringLiteral("old.mdb")), folder.path(), progress,
                               protocol);
    }
    // For tests that don't watch progress: a NullProgress that lives only for the call.
    MigrationOutcome migrate(SourceDatabase& source)
    {
        NullProgress progress;
        return migrate(source, progress);
    }

    TestProgramFolder folder;
    ImportProtocol protocol;
};

TEST_F(Migration, TheProgramsTablesComeOverWithTheirValuesAndTheSchemasTypes)
{
    // A file under the name of the database in use; the test checks that migration writes a
    // separate file beside it and leaves its bytes untouched.
    folder.writeFile(QStringLiteral("Orvela.db"), "the database in use");
    MemorySource source;
    const QString memo = longMemo();
    fillCurrentSource(source, memo);

    const MigrationOutcome outcome = migrate(source);

    ASSERT_TRUE(outcome.completed) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.programDatabase);
    EXPECT_EQ(outcome.sourceVersion, QStringLiteral("0.98"));
    // The new database is old_<today>.db in the program folder, and it must be the only .db file
    // besides the one in use.
    EXPECT_EQ(outcome.databasePath, folder.file(databaseName(QStringLiteral("old"))));
    EXPECT_EQ(FolderFiles(folder.path()).filter(QStringLiteral(".db")),
              QStringList({QStringLiteral("Orvela.db"), databaseName(QStringLiteral("old"))}));
    QFile inUse(folder.file(QStringLiteral("Orvela.db")));
    ASSERT_TRUE(inUse.open(QIODevice::ReadOnly));
    EXPECT_EQ(inUse.readAll(), QByteArray("the database in use"));

    const OpenedDatabase moved(outcome.databasePath);
    // Each value is joined with typeof so the storage class is checked too: d_npol stays text and
    // keeps "00123", in_numb is an integer, and dates are ISO text with a time only where the
    // source held one.
    EXPECT_EQ(moved.column(QStringLiteral(
                  "select d_name || '|' || d_npol || '|' || typeof(d_npol) || '|' || d_dr || '|' "
                  "|| dateoper || '|' || in_dat || '|' || ForRprtDate || '|' || in_numb || '|' "
                  "|| typeof(in_numb) from compl where compl_id=7")),
              QStringList{
                  QStringLiteral("Иванов Иван Иванович|00123|text|1948-12-08|2019-05-06 14:30:15|2019-05-06|"
                                 "1969-07-20 20:17:40|15|integer")});
    EXPECT_EQ(moved.scalar(QStringLiteral("select argument from compl where compl_id=7")).toString(), memo);
    // cres_1_1 arrives as the text "1234.5678" and is stored as real; the double 12.5 and the flag
    // 1 come back unchanged.
    EXPECT_EQ(moved.column(
                  QStringLiteral("select cres_1_1 || '|' || typeof(cres_1_1) || '|' || cres_2_2_1 || '|' || "
                                 "dontrprt from compl where compl_id=7")),
              QStringList{QStringLiteral("1234.5678|real|12.5|1")});
    // Row 8 gave none of these columns, so each must be SQL NULL rather than a default; deleted
    // too.
    EXPECT_EQ(moved.column(QStringLiteral(
                  "select typeof(d_name) || typeof(d_dr) || typeof(cres_1_1) || typeof(deleted) "
                  "from compl where compl_id=8")),
              QStringList{QStringLiteral("nullnullnullnull")});
    EXPECT_EQ(moved.column(QStringLiteral("select q3 || '|' || m_db || '|' || d_name from mee")),
              QStringList{QStringLiteral("2500.75|1965-03-01|Петрова Ёлка")});
    EXPECT_EQ(moved.column(QStringLiteral(
                  "select \"Сумма\" || '|' || typeof(\"Сумма\") || '|' || \"Отметка\" || '|' || "
                  "\"Доля\" from \"Журнал\"")),
              QStringList{QStringLiteral("0.1000|text|1|0.15")});
    EXPECT_EQ(moved.column(QStringLiteral("select ANSW from form_quest")),
              QStringList{QStringLiteral("1. Удовлетворительно")});

    // The refused rows, each with its reason.
    EXPECT_EQ(moved.column(QStringLiteral("select compl_id from compl order by compl_id")),
              QStringList({QStringLiteral("7"), QStringLiteral("8")}));
    // Refused rows are named by their 1-based position in the source table and their key, with the
    // reason, e.g. row 3 (compl_id = 7).
    const QString text = protocol.Text();
    EXPECT_TRUE(text.contains(
        QStringLiteral("Таблица compl, строка 3 (compl_id = 7) не перенесена: строка не принята "
                       "базой данных: UNIQUE constraint failed")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral("Таблица compl, строка 4 (compl_id = 9) не перенесена: столбец cres_1_1: "
                       "значение 922337203685477.5807 нельзя сохранить как число без округления")));
    EXPECT_TRUE(text.contains(QStringLiteral("Таблица form_quest, строка 2 (FORM_ID = 1) не перенесена")));
    // The per-table summary: here 4 read = 2 moved + 2 refused, and the new table holds 2, so it
    // reports a match.
    EXPECT_TRUE(text.contains(
        QStringLiteral("compl: в исходной базе 4, прочитано 4, перенесено 2, отклонено 2, в новой "
                       "базе 2 - совпадает")));
    // Every protocol line must also be in the migration log written into the program folder.
    QFile log(folder.file(QStringLiteral("Orvela_migrate.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    for (const QString& line : protocol.Lines())
        EXPECT_TRUE(logged.contains(line)) << line.toStdString();
}

// A database of every structure version the chain starts from ends with the program's schema.
class MigrationFromVersion : public Migration, public ::testing::WithParamInterface<const char*>
{
};

// Runs once for each starting version listed below. After migration, the sets table holds "0.98",
// and the one added row keeps its name.
TEST_P(MigrationFromVersion, TheNewDatabaseHasTheProgramsSchemaColumnForColumn)
{
    MemorySource source;
    FillProgramSource(source, QString::fromLatin1(GetParam()), Guid);
    MemorySource::Table& appeals = source.table(QStringLiteral("compl"));
    appeals.rows << SourceRow(appeals, {{QStringLiteral("compl_id"), 8},
                                        {QStringLiteral("guid_"), Guid},
                                        {QStringLiteral("c_type"), 0},
                                        {QStringLiteral("in_dat"), at(2009, 5, 6)},
                                        {QStringLiteral("d_name"), QStringLiteral("Кузнецов")}});
    const MigrationOutcome outcome = migrate(source);
    ASSERT_TRUE(outcome.completed) << outcome.message.toStdString();
    EXPECT_EQ(outcome.sourceVersion, QString::fromLatin1(GetParam()));

    const OpenedDatabase moved(outcome.databasePath);
    EXPECT_EQ(moved.column(QStringLiteral("select VER from sets")), QStringList{QStringLiteral("0.98")});
    EXPECT_EQ(moved.column(QStringLiteral("select d_name from compl")),
              QStringList{QStringLiteral("Кузнецов")});
    for (const TemplateTable& table : TemplateSchema::Get().tables()) {
        QStringList expected;
        for (const TemplateColumn& column : table.columns)
            expected << column.name.toLower() + QLatin1Char(' ') +
                            column.definition.section(QLatin1Char(' '), 0, 0);
        QStringList actual;
        QSqlQuery info(moved.db());
        ASSERT_TRUE(info.exec(QStringLiteral("pragma table_info(") + table.name + QLatin1Char(')')));
        while (info.next())
            actual << info.value(1).toString().toLower() + QLatin1Char(' ') + info.value(2).toString();
        EXPECT_EQ(actual, expected) << table.name.toStdString();
    }
    // No index of the program's schema is missing, and the two indexes and the view named here
    // exist.
    EXPECT_EQ(MissingIndexStatements(moved.db()), QStringList());
    EXPECT_EQ(moved.column(
                  QStringLiteral("select name from sqlite_master where type in ('view', 'index') and name in "
                                 "('form_quest_v', 'form_quest_key', 'quest_key') order by name")),
              QStringList({QStringLiteral("form_quest_key"), QStringLiteral("form_quest_v"),
                           QStringLiteral("quest_key")}));
    // sqlite_sequence for compl is 8, the highest migrated compl_id, so a new AUTOINCREMENT row
    // gets an id above 8 and not 1.
    EXPECT_EQ(moved.column(QStringLiteral("select seq from sqlite_sequence where name='compl'")),
              QStringList{QStringLiteral("8")});
}

// Each value reaches the test as GetParam().
INSTANTIATE_TEST_SUITE_P(Versions, MigrationFromVersion, ::testing::Values("0.40", "0.56", "0.98"));

// A source at 0.40 must pass the upgrade steps: the protocol reports the upgrade to 0.98, and the
// data shows what the steps add.
TEST_F(Migration, AnOldDatabaseGoesThroughTheUpgradeChain)
{
    MemorySource source;
    FillProgramSource(source, QStringLiteral("0.40"), Guid);
    MemorySource::Table& appeals = source.table(QStringLiteral("compl"));
    appeals.rows << SourceRow(appeals, {{QStringLiteral("compl_id"), 8},
                                        {QStringLiteral("guid_"), Guid},
                                        {QStringLiteral("c_type"), 0},
                                        {QStringLiteral("in_dat"), at(2009, 5, 6)}});
    const MigrationOutcome outcome = migrate(source);
    ASSERT_TRUE(outcome.completed) << outcome.message.toStdString();
    EXPECT_TRUE(protocol.Text().contains(QStringLiteral("Структура базы данных обновлена до версии 0.98")));
    const OpenedDatabase moved(outcome.databasePath);
    // The columns step 0.46 adds, filled as it fills them.
    EXPECT_EQ(moved.column(QStringLiteral("select dontrprt || '|' || ForRprtDate from compl")),
              QStringList{QStringLiteral("0|2009-05-06")});
    // Eight quest rows with F_TYPE=6 must exist after the chain, numbered 6001 to 6008.
    EXPECT_EQ(moved.column(QStringLiteral("select QUEST_ID from quest where F_TYPE=6 order by QUEST_ID")),
              QStringList({QStringLiteral("6001"), QStringLiteral("6002"), QStringLiteral("6003"),
                           QStringLiteral("6004"), QStringLiteral("6005"), QStringLiteral("6006"),
                           QStringLiteral("6007"), QStringLiteral("6008")}));
}

// A source without the program's tables is still copied. completed is true but programDatabase is
// false, and the message says so. The currency text keeps its four decimals, and no compl or sets
// table is created.
TEST_F(Migration, ADatabaseOfAnotherProgramIsCopiedButNotOfferedForUse)
{
    MemorySource source;
    MemorySource::Table& table =
        source.add(QStringLiteral("Orders"), {{QStringLiteral("OrderID"), SourceType::Long, true},
                                              {QStringLiteral("Freight"), SourceType::Currency}});
    table.rows << QVariantList{1, QStringLiteral("12.7500")};
    const MigrationOutcome outcome = migrate(source);
    EXPECT_TRUE(outcome.completed);
    EXPECT_FALSE(outcome.programDatabase);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("не является базой данных программы")));
    const OpenedDatabase moved(outcome.databasePath);
    EXPECT_EQ(moved.column(QStringLiteral("select Freight from Orders")),
              QStringList{QStringLiteral("12.7500")});
    EXPECT_EQ(
        moved.column(QStringLiteral("select count(*) from sqlite_master where name in ('compl', 'sets')")),
        QStringList{QStringLiteral("0")});
}

TEST_F(Migration, VersionsTheChainCannotBringForwardLeaveNothing)
{
    // One version below and one above the chain's range, each with part of its expected message.
    const struct
    {
        const char* version;
        QString message;
    } cases[] = {
        {"0.39", QStringLiteral("У вас слишком старая версия программы.")},
        {"0.99", QStringLiteral("Обновите программу")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        MemorySource source;
        FillProgramSource(source, QString::fromLatin1(c.version), Guid);
        const MigrationOutcome outcome = migrate(source);
        EXPECT_FALSE(outcome.completed);
        EXPECT_TRUE(outcome.message.contains(c.message)) << outcome.message.toStdString();
        // No path is returned. The check runs after both cases in the same folder, so neither
        // failure may leave a file besides the log.
        EXPECT_EQ(outcome.databasePath, QString());
        EXPECT_EQ(FolderFiles(folder.path()), QStringList{QStringLiteral("Orvela_migrate.log")});
    }
}

// A progress whose user presses F10 after the given number of rows.
class StoppingProgress : public NullProgress
{
public:
    // Counts down on each Step and sets the global stop flag on the step that brings m_rows to
    // zero, so 3 stops at the third row. A start of 0 or less goes negative and never stops.
    explicit StoppingProgress(int rows) : m_rows(rows) {}
    void Step(bool) override
    {
        if (--m_rows == 0)
            SetStopFlag(true);
    }

private:
    int m_rows;
};

TEST_F(Migration, AStopOrAFailureLeavesNothingBehind)
{
    MemorySource stopped;
    fillCurrentSource(stopped, QStringLiteral("коротко"));
    StoppingProgress progress(3);
    // The stop flag is global, so it is cleared before the run and again after it, so that it
    // doesn't carry into the next migrations of this test.
    SetStopFlag(false);
    MigrationOutcome outcome = migrate(stopped, progress);
    SetStopFlag(false);
    EXPECT_FALSE(outcome.completed);
    // A user stop fails the migration with exactly this message and removes the partly written
    // database.
    EXPECT_EQ(outcome.message, QStringLiteral("Перенос не выполнен: Прервано пользователем"));
    EXPECT_EQ(FolderFiles(folder.path()), QStringList{QStringLiteral("Orvela_migrate.log")});

    MemorySource failing;
    fillCurrentSource(failing, QStringLiteral("коротко"));
    // failAfter = 0 makes reading the mee table fail; the message must name the table, and nothing
    // but the log may remain.
    failing.table(QStringLiteral("mee")).failAfter = 0;
    outcome = migrate(failing);
    EXPECT_FALSE(outcome.completed);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("Не удалось прочитать строку таблицы mee")));
    EXPECT_EQ(FolderFiles(folder.path()), QStringList{QStringLiteral("Orvela_migrate.log")});

    // A table that holds fewer rows than it says it has: the counts disagree.
    MemorySource short_;
    fillCurrentSource(short_, QStringLiteral("коротко"));
    // mee declares 5 rows but holds 1. Reading, moving and the new table all give 1, so the
    // summary reports a mismatch, and the whole migration is refused.
    short_.table(QStringLiteral("mee")).declared = 5;
    outcome = migrate(short_);
    EXPECT_FALSE(outcome.completed);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("Количество строк не совпадает в таблицах: mee")))
        << outcome.message.toStdString();
    // The protocol holds the lines of all three migrations in this test; contains finds the
    // summary of this run.
    EXPECT_TRUE(protocol.Text().contains(
        QStringLiteral("mee: в исходной базе 5, прочитано 1, перенесено 1, отклонено 0, "
                       "в новой базе 1 - НЕ СОВПАДАЕТ")));
    EXPECT_EQ(FolderFiles(folder.path()), QStringList{QStringLiteral("Orvela_migrate.log")});
}

TEST_F(Migration, ANameInUseIsNeverTaken)
{
    // A file already taken by today's name; the migration must pick the "_2" name and keep the old
    // file's bytes.
    folder.writeFile(databaseName(QStringLiteral("old")), "an earlier migration");
    MemorySource source;
    fillCurrentSource(source, QStringLiteral("коротко"));
    const MigrationOutcome outcome = migrate(source);
    ASSERT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.databasePath, folder.file(databaseName(QStringLiteral("old"), 2)));
    QFile earlier(folder.file(databaseName(QStringLiteral("old"))));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("an earlier migration"));
}

// ConvertSourceValue cases. An invalid expected value means the value must be refused (ok()
// false). Examples: "12,5" with a comma reads as 12.5. "31.02.2019" is refused as no real day,
// while "05.03.2019" reads day first as 2019-03-05. 3.0 becomes an integer but 3.5 is refused.
// "123456789012.3456" is refused for Real. A DateTime at noon keeps its time, but at midnight as
// Text gives the date alone. Binary converts only to Blob.
TEST(SourceValues, ConvertedByTheTargetColumnsKind)
{
    const struct
    {
        QVariant value;
        SourceType from;
        TargetKind to;
        QVariant expected; // invalid: refused
    } cases[] = {
        {QStringLiteral("00123"), SourceType::Text, TargetKind::Text, QStringLiteral("00123")},
        {QStringLiteral("00123"), SourceType::Text, TargetKind::Integer, 123LL},
        {QStringLiteral("12,5"), SourceType::Text, TargetKind::Real, 12.5},
        {QStringLiteral("abc"), SourceType::Text, TargetKind::Integer, {}},
        {QStringLiteral("31.02.2019"), SourceType::Text, TargetKind::Date, {}},
        {QStringLiteral("05.03.2019"), SourceType::Text, TargetKind::Date, QStringLiteral("2019-03-05")},
        {1LL, SourceType::Boolean, TargetKind::Integer, 1LL},
        {7LL, SourceType::Long, TargetKind::Text, QStringLiteral("7")},
        {0.15, SourceType::Single, TargetKind::Text, QStringLiteral("0.15")},
        {3.0, SourceType::Double, TargetKind::Integer, 3LL},
        {3.5, SourceType::Double, TargetKind::Integer, {}},
        {QStringLiteral("1995.5000"), SourceType::Currency, TargetKind::Real, 1995.5},
        {QStringLiteral("1995.5000"), SourceType::Currency, TargetKind::Text, QStringLiteral("1995.5000")},
        {QStringLiteral("12.0000"), SourceType::Currency, TargetKind::Integer, 12LL},
        {QStringLiteral("123456789012.3456"), SourceType::Currency, TargetKind::Real, {}},
        {QStringLiteral("-0.0005"), SourceType::Numeric, TargetKind::Real, -0.0005},
        {QVariant(at(1900, 1, 1, 12)), SourceType::DateTime, TargetKind::Date,
         QStringLiteral("1900-01-01 12:00:00")},
        {QVariant(at(1900, 1, 1)), SourceType::DateTime, TargetKind::Text, QStringLiteral("1900-01-01")},
        {QVariant(at(1900, 1, 1)), SourceType::DateTime, TargetKind::Integer, {}},
        {QByteArray("\x01\x02", 2), SourceType::Binary, TargetKind::Blob, QByteArray("\x01\x02", 2)},
        {QByteArray("\x01\x02", 2), SourceType::Binary, TargetKind::Text, {}},
    };
    for (const auto& c : cases) {
        const CopiedValue converted = ConvertSourceValue(c.value, c.from, c.to);
        SCOPED_TRACE(c.value.toString().toStdString());
        if (!c.expected.isValid()) {
            EXPECT_FALSE(converted.ok());
            continue;
        }
        EXPECT_TRUE(converted.ok()) << converted.problem.toStdString();
        EXPECT_EQ(converted.value, c.expected);
    }
    // A null source value converts to null and is not refused.
    EXPECT_TRUE(ConvertSourceValue({}, SourceType::Text, TargetKind::Integer).value.isNull());
}

} // namespace
