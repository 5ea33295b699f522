/*
 * Runs the separate generator program and checks what it writes. One suite generates a standalone
 * database once and counts records and rule breaches with SQL. Another generates into the test's
 * own program database, then runs the appeal card's checks and report 7 over the result. The last
 * tests run the generator with chosen options and check its exit code, its output streams and
 * whether a file was made.
 */
#include "appeals/ComplCard.h"
#include "appeals/ComplChecks.h"
#include "appeals/ComplForms.h"
#include "appeals/ComplReports.h"
#include "directories/DirectoryLoads.h"
#include "framework/Connections.h"
#include "framework/DataSet.h"
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "support/TestEnv.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// The generated records keep the rules a saved card keeps, so that registers and reports over them
// behave as over real data.
class GeneratorTest : public ::testing::Test
{
protected:
    // Generation runs once for the whole suite, and the connection named "gen" stays open for
    // every test in it.
    static void SetUpTestSuite()
    {
        folder = new TestProgramFolder;
        QProcess gen;
        // The counts asked for here are the ones the first test expects. The years 2022 to 2024
        // give the three distinct years it counts.
        gen.start(QStringLiteral(ORVELA_GEN_PROGRAM),
                  {"--db", folder->file("gen.db"), "--appeals", "3000", "--forms", "200", "--mee", "50",
                   "--workplaces", "4", "--seed", "7", "--from", "2022", "--to", "2024"});
        // A generator still running after two minutes fails the suite setup.
        ASSERT_TRUE(gen.waitForFinished(120000));
        ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gen"));
        db.setDatabaseName(folder->file("gen.db"));
        ASSERT_TRUE(db.open());
    }
    static void TearDownTestSuite()
    {
        // The local handle in SetUpTestSuite has gone out of scope, so the connection can be
        // removed before its folder is deleted.
        QSqlDatabase::removeDatabase(QStringLiteral("gen"));
        delete folder;
    }
    static int count(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("gen")));
        // A broken query returns 0 from an invalid value, so without this expectation it would
        // pass as "no violations".
        EXPECT_TRUE(query.exec(sql) && query.next()) << sql.toStdString();
        return query.value(0).toInt();
    }
    static inline TestProgramFolder* folder = nullptr;
};

TEST_F(GeneratorTest, MakesTheRequestedRecordsOfEveryWorkplace)
{
    EXPECT_EQ(count("select count(*) from compl"), 3000);
    EXPECT_EQ(count("select count(*) from form"), 200);
    EXPECT_EQ(count("select count(*) from mee"), 50);
    EXPECT_EQ(count("select count(*) from sets"), 4);
    // Every appeal's guid_ has to name one of the generated workplaces.
    EXPECT_EQ(
        count("select count(*) from compl c where not exists (select 1 from sets s where s.GUID_=c.guid_)"),
        0);
    EXPECT_EQ(count("select count(distinct strftime('%Y', in_dat)) from compl"), 3);
    // More answers than questionnaires, so on average each questionnaire has more than one answer.
    EXPECT_GT(count("select count(*) from form_quest"), 200);
}

TEST_F(GeneratorTest, AppealsKeepTheInvariantsOfASavedCard)
{
    // Each statement counts the appeals breaking one rule of a saved card. A nonzero count fails
    // the test and prints that statement.
    const char* violations[] = {
        "select count(*) from compl where c_type2<>0 and c_type not in (1, 2, 5)",
        "select count(*) from compl where c_type1=1 and c_type<>1",
        "select count(*) from compl where c_hotline=1 and c_mode<>0",
        "select count(*) from compl where c_hotline in (2, 3) and c_mode<>1",
        "select count(*) from compl where c_type<>0 and (dontrprt<>0 or ForRprtDate is not null)",
        "select count(*) from compl where c_mode=0 and aw_4 is not null",
        "select count(*) from compl where c_valid<>0 and c_valid0 is not null",
        "select count(*) from compl where prolonged<>1 and prreason is not null",
        "select count(*) from compl where c_type=0 and "
        "cr_1+cr_2_1+cr_2_2+cr_3+cr_12+cr_12_1+cr_12_2+cr_4+cr_5+cr_6"
        "+cr_7+cr_8_1+cr_8_2+cr_8_3+cr_9_1+cr_9_2+cr_10_1+cr_10_2+cr_11+cr_13+cr_14+cr_15=0",
        "select count(*) from compl where c_type=3 and "
        "cr_1+cr_2_1+cr_2_2+cr_3+cr_12+cr_12_1+cr_12_2+cr_4+cr_5+cr_6"
        "+cr_7+cr_8_1+cr_8_2+cr_8_3+cr_9_1+cr_9_2+cr_10_1+cr_10_2+cr_11+cr_16+cr_17<>1",
        "select count(*) from compl where cres_1_1 is null or cres_2_2_2f is null",
    };
    for (const char* sql : violations)
        EXPECT_EQ(count(QString::fromLatin1(sql)), 0) << sql;
    // Every kind occurs.
    EXPECT_EQ(count("select count(distinct c_type) from compl"), 6);
}

// A database of the program filled by the generator, over the program's own directories: what the
// generator makes is what a user could have entered on the appeal card.
class GeneratedAppealsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProvisionProgramFolder();
        // The database file is closed while the generator writes to it, and reopened once it has
        // finished.
        db.dm().CloseLocalDatabase(); // the generator writes alone
        QProcess gen;
        gen.start(QStringLiteral(ORVELA_GEN_PROGRAM),
                  {"--db", db.file("Orvela.db"), "--appeals", "3000", "--workplaces", "4", "--seed", "11",
                   "--from", "2010", "--to", QString::number(QDate::currentDate().year())});
        ASSERT_TRUE(gen.waitForFinished(120000));
        ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
        ASSERT_TRUE(db.dm().OpenLocalDatabase()) << db.dm().LocalConnectError.toStdString();
        // Facilities must be loaded for the directory to resolve the facility numbers stored in
        // the appeals.
        ASSERT_GT(LoadFacilities(db.db()), 0);
    }

    TestDatabase db;
};

TEST_F(GeneratedAppealsTest, EveryGeneratedAppealPassesTheChecksOfTheCard)
{
    const LocalComplDirectory directory(db.db());
    ComplCheckContext context;
    context.today = QDate::currentDate();
    DataSet local(LocalConnectionName);
    local.setSql(QStringLiteral("select GUID_, SMO, SMO_ID from sets order by SETS_ID"));
    local.open();
    // The first workplace by SETS_ID is taken as the local one.
    context.localGuid = local.fieldValue(QStringLiteral("GUID_")).toString();
    context.fundCentralOffice = IsFundCentralOffice(local.fieldValue(QStringLiteral("SMO")).toString(),
                                                    local.fieldValue(QStringLiteral("SMO_ID")).toString());

    QSqlQuery appeals(db.db());
    appeals.setForwardOnly(true);
    // Rows whose deleted is NULL are left out too, because not(NULL=1) is NULL.
    ASSERT_TRUE(appeals.exec(QStringLiteral("select * from compl where not (deleted=1) order by compl_id")));
    QHash<QString, int> columns;
    // Column positions are kept under lower-case names so that lookups ignore case. An unknown
    // name gives an invalid QVariant.
    for (int i = 0; i < appeals.record().count(); ++i)
        columns.insert(appeals.record().fieldName(i).toLower(), i);
    QMap<QString, int> failures; // message -> count
    QStringList examples;
    int checked = 0;
    while (appeals.next()) {
        ++checked;
        const auto field = [&](const QString& name) {
            const auto it = columns.constFind(name.toLower());
            return it == columns.cend() ? QVariant() : appeals.value(*it);
        };
        ComplCardValues values =
            ComplValuesOfRecord(field, [&directory](int npp, QString& terr, QString& name) {
                return directory.FacilityByNpp(npp, terr, name);
            });
        if (const auto failure = CheckComplCard(values, directory, context)) {
            // The post-increment sees the old count, so only a message's first failure adds an
            // example: three failures with one message give a count of 3 and one example.
            if (failures[failure->message]++ == 0)
                examples << field(QStringLiteral("compl_id")).toString() + QStringLiteral(": ") +
                                failure->message;
        }
    }
    // The threshold of 2900 out of 3000 leaves room for the appeals excluded by the deleted
    // filter.
    EXPECT_GT(checked, 2900);
    EXPECT_TRUE(failures.isEmpty()) << examples.join(u'\n').toStdString();
}

// The table of complaints by reason over generated appeals adds up: a row that the following rows
// break down ("всего, из них", "всего, в том числе") is at least the sum of its parts in every
// column, and the first row at least the sum of the reasons below it.
TEST_F(GeneratedAppealsTest, TheComplaintsByReasonAddUp)
{
    ComplReportRequest request;
    request.number = 7;
    request.filter.Begin = QDate(2010, 1, 1);
    // The end is tomorrow so that appeals dated today are inside the period.
    request.filter.End = QDate::currentDate().addDays(1);
    DataSet keys(LocalConnectionName);
    keys.setSql(QStringLiteral("select GUID_ from sets"));
    keys.open();
    for (int row = 0; row < keys.recordCount(); ++row)
        request.workplaces << keys.value(row, 0).toString();
    NullProgress progress;
    const ComplForm form = ComplFormDefinition(7, true);
    const QList<QVariantList> rows =
        ComplFormValues(db.db(), form, request, BuildComplReportConditions(request), progress);
    ASSERT_EQ(rows.size(), form.rows.size());
    // The rows by their labels: a row whose label ends with ":" and the "  - " rows after it.
    const auto sumOfParts = [&](int parent, int column) {
        double sum = 0;
        // A group's parts are the rows right after it whose labels begin with a space; the first
        // row without one ends the group.
        for (int row = parent + 1; row < rows.size() && form.rows[row].label.startsWith(u' '); ++row)
            sum += rows[row][column].toString().replace(u',', u'.').toDouble();
        return sum;
    };
    int groups = 0;
    for (int parent = 0; parent < rows.size(); ++parent) {
        // Row 0 is skipped here and checked against all the reasons below.
        if (!form.rows[parent].label.endsWith(u':') || parent == 0)
            continue;
        ++groups;
        for (int column = 1; column < rows[parent].size(); ++column) {
            const double whole = rows[parent][column].toString().replace(u',', u'.').toDouble();
            // The 0.005 allows for rounding: a whole of "1,50" against parts 0.75 and 0.754
            // passes, since 1.505 ≥ 1.504.
            EXPECT_GE(whole + 0.005, sumOfParts(parent, column))
                << form.rows[parent].label.toStdString() << ", column " << column;
        }
    }
    EXPECT_EQ(groups, 4);
    // The first row: every reason row that is no part of a group.
    for (int column = 1; column < rows.first().size(); ++column) {
        double reasons = 0;
        // Group header rows are summed but their indented parts are not, so each reason is counted
        // once.
        for (int row = 1; row < rows.size(); ++row) {
            if (!form.rows[row].label.startsWith(u' '))
                reasons += rows[row][column].toString().replace(u',', u'.').toDouble();
        }
        EXPECT_GE(rows.first()[column].toString().replace(u',', u'.').toDouble() + 0.005, reasons)
            << "column " << column;
    }
}

// The generator run with the arguments; its exit code, standard output and standard error.
struct GeneratorRun
{
    // Stays -1 when the generator did not finish in time.
    int exitCode = -1;
    QString out;
    QString err;
};

GeneratorRun runGenerator(const QStringList& args)
{
    QProcess gen;
    gen.start(QStringLiteral(ORVELA_GEN_PROGRAM), args);
    GeneratorRun run;
    // On a timeout the result keeps exit code -1 and empty output.
    if (!gen.waitForFinished(120000))
        return run;
    run.exitCode = gen.exitCode();
    run.out = QString::fromUtf8(gen.readAllStandardOutput());
    run.err = QString::fromUtf8(gen.readAllStandardError());
    return run;
}

TEST(GeneratorOptions, QuestionnairesOfOneKindOnly)
{
    TestProgramFolder folder;
    // No appeals, and 40 questionnaires all of kind 10 in a single year.
    const GeneratorRun run = runGenerator({"--db", folder.file("kind.db"), "--appeals", "0", "--forms", "40",
                                           "--form-kind", "10", "--from", "2024", "--to", "2024"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kind"));
    db.setDatabaseName(folder.file("kind.db"));
    ASSERT_TRUE(db.open());
    {
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral(
                        "select count(*), sum(f_type=10), min(in_numb), max(in_numb) from form")) &&
                    query.next());
        EXPECT_EQ(query.value(0).toInt(), 40);
        EXPECT_EQ(query.value(1).toInt(), 40) << "every questionnaire is of kind 10";
        // Questionnaire numbers start at 1.
        EXPECT_EQ(query.value(2).toInt(), 1);
        ASSERT_TRUE(query.exec(QStringLiteral("select count(*) from form_quest where QUEST_ID not between "
                                              "8001 and 8117")) &&
                    query.next());
        EXPECT_EQ(query.value(0).toInt(), 0) << "only answers of kind-10 questions";
        ASSERT_TRUE(query.exec(QStringLiteral("select count(*) from form_quest")) && query.next());
        // On average each questionnaire has more than 50 answers.
        EXPECT_GT(query.value(0).toInt(), 40 * 50);
    }
    db.close();
    // The handle is dropped before removeDatabase so that no copy still refers to the connection.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("kind"));
}

TEST(GeneratorOptions, AKindOutsideTheTwelveIsRefusedWithTheUsage)
{
    TestProgramFolder folder;
    // A kind below the range, one above it and a non-numeric one. Each must exit with code 2,
    // print the usage and create no file.
    for (const char* kind : {"0", "13", "x"}) {
        const GeneratorRun run =
            runGenerator({"--db", folder.file("bad.db"), "--forms", "5", "--form-kind", kind});
        EXPECT_EQ(run.exitCode, 2) << kind;
        EXPECT_TRUE(run.err.contains(QStringLiteral("--form-kind K"))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(folder.file("bad.db"))) << "nothing is made";
    }
}

TEST(GeneratorOptions, HelpDescribesTheOptions)
{
    // Help exits with code 0 and lists the options on standard output.
    const GeneratorRun run = runGenerator({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--db FILE", "--forms N", "--form-kind K", "--from YEAR", "--seed S"})
        EXPECT_TRUE(run.out.contains(QString::fromLatin1(option))) << option;
}

} // namespace
