/*
 * Tests the unload of all directory .dat files into the program folder, from the central
 * PostgreSQL register and from the dBASE tables there. The fixture starts a register server, fills
 * its directories and adds a workplace before each test, and skips the test when
 * StartCentralRegister skips. UnloadDirectories reports the number of files written and a list of
 * problem texts. The tests expect an unreadable dBASE table to become a problem of its own step
 * only, while a missing central table throws; in both cases the earlier file stays. The last test
 * drives the main window's command and checks the messages it shows.
 */
#include "central/DirectoryUnload.h"
#include "central/ui/CentralCommands.h"

#include "DbaseFiles.h"

#include "directories/Directories.h"
#include "directories/DirectoryFile.h"
#include "directories/DirectoryLoads.h"
#include "exchangeformat/MemTable.h"
#include "framework/Error.h"
#include "framework/Progress.h"
#include "shell/ui/TFormMain.h"
#include "support/CentralRegister.h"
#include "support/PgServer.h"
#include "support/ProgramRun.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The connection name shared by the fixture and the command test; both remove it when done.
const QString Central = QStringLiteral("directory_unload_central");

// Takes a copy and returns it sorted, so that rows in collation-dependent order can be compared as
// sets.
QStringList sorted(QStringList values)
{
    std::sort(values.begin(), values.end());
    return values;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, so a missing file compares equal to empty
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The rows of a directory file, each as its values of the named columns joined by "|".
QStringList directoryRows(const QString& path, const QStringList& columns)
{
    MemTable table;
    QStringList rows;
    // A file that cannot be read gives no rows.
    if (!ReadDirectoryFile(path, table))
        return rows;
    // The current row is taken before next() is called, so the row on which ReadDirectoryFile
    // leaves the table is read first.
    do {
        QStringList values;
        for (const QString& column : columns)
            values << table.fieldValue(column);
        rows << values.join(QLatin1Char('|'));
    } while (table.next());
    return rows;
}

// A progress that records its start and its steps.
class CountingProgress : public NullProgress
{
public:
    void Start(int count, const QString& text) override
    {
        // started stays -1 until Start is called, which tells an unstarted progress apart from a
        // start of 0.
        started = count;
        caption = text;
    }
    // Counts every step, whatever its argument is.
    void Step(bool) override { ++steps; }

    int started = -1;
    QString caption;
    int steps = 0;
};

class DirectoryUnload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartCentralRegister(server, Central);
        // StartCentralRegister may skip the test or fail it fatally; the rest of the setup must
        // not run then.
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(FillCentralDirectories(Central, error)) << error.toStdString();
        database.addWorkplace();
        // Called in both SetUp and TearDown, so whatever it holds does not carry over from one
        // test to the next.
        ForgetDirectoryFiles();
    }
    void TearDown() override
    {
        RemoveCentralConnection(Central);
        ForgetDirectoryFiles();
    }

    void centralExec(const QString& sql)
    {
        // Passing false uses the connection already opened under Central without opening it again.
        QSqlQuery query(QSqlDatabase::database(Central, false));
        ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
    }

    PgServer server;
    TestDatabase database;
};

// Six directory files are expected. Progress must start with 6 and step 6 times, one step per
// file.
TEST_F(DirectoryUnload, TheUnloadedFilesLoadBackWithTheCentralRows)
{
    WriteDbaseDirectories(database);
    CountingProgress progress;
    const DirectoryUnloadOutcome outcome =
        UnloadDirectories(QSqlDatabase::database(Central, false), database.path(), progress);
    EXPECT_EQ(outcome.written, 6);
    EXPECT_EQ(outcome.problems, QStringList());
    EXPECT_EQ(progress.started, 6);
    EXPECT_EQ(progress.steps, 6);
    EXPECT_EQ(progress.caption, QStringLiteral("Идет обработка..."));

    EXPECT_EQ(CompanyNames(), QStringList({QStringLiteral("СК Велмарск-Мед"), QStringLiteral("СК Надежда")}));
    // The companies keep their central ids 1 and 2.
    EXPECT_EQ(CompanyIds(), QList<int>({1, 2}));
    EXPECT_EQ(ActiveCompanyNames(), QStringList{QStringLiteral("СК Велмарск-Мед")});

    EXPECT_EQ(LoadFacilities(database.db()), 2);
    EXPECT_EQ(
        database.column(QStringLiteral("select Npp || '|' || TerrName || '|' || Name || '|' || TerrFullName "
                                       "from lpu order by Npp")),
        QStringList({QStringLiteral("2201|Заречный р-н|ФАП с. Луговое|Заречный район"),
                     QStringLiteral("2701|Велмарск|ГБУЗ \"Больница. №1\"|город Велмарск")}));

    EXPECT_EQ(LoadDiagnoses(database.db()), 3);
    EXPECT_EQ(database.column(QStringLiteral("select KMKB || '|' || NMKB from mkb order by KMKB")),
              QStringList({QStringLiteral("A00|Холера"),
                           QStringLiteral("I10|Эссенциальная (первичная) гипертензия"),
                           QStringLiteral("J45.0|Астма с преобладанием аллергического компонента")}));

    // The order of territories follows the central database's collation: compared as sets.
    EXPECT_EQ(sorted(TerritoryNames()),
              sorted({QStringLiteral("город Велмарск"), QStringLiteral("Заречный район"),
                      QStringLiteral("Озерный район")}));
    // A territory without a filial is unloaded with FILIAL_ID 0 and an empty FilialName.
    EXPECT_EQ(sorted(directoryRows(database.file(QStringLiteral("terr.dat")),
                                   {QStringLiteral("NAME"), QStringLiteral("NPP"),
                                    QStringLiteral("FILIAL_ID"), QStringLiteral("FilialName")})),
              sorted({QStringLiteral("город Велмарск|27|12|Дирекция по городу Велмарску"),
                      QStringLiteral("Заречный район|22|3|Заречный ММФ №3"),
                      QStringLiteral("Озерный район|45|0|")}));
}

// mkb.dat is first made from a TSV file, so there is an earlier file to protect. The central mkb
// table is then dropped so that its step fails.
TEST_F(DirectoryUnload, AMissingCentralTableLeavesTheEarlierFileInPlace)
{
    database.writeFile(QStringLiteral("mkb.tsv"), QByteArrayLiteral("KMKB\tNMKB\nZ99\tПрежний диагноз\n"));
    ConvertDirectorySource(database.file(QStringLiteral("mkb.tsv")),
                           database.file(QStringLiteral("mkb.dat")));
    const QByteArray earlier = fileBytes(database.file(QStringLiteral("mkb.dat")));
    centralExec(QStringLiteral("drop table klv_ps_mkb"));

    NullProgress progress;
    // Unlike a dBASE problem, a failing central table makes the whole unload throw.
    EXPECT_THROW(UnloadDirectories(QSqlDatabase::database(Central, false), database.path(), progress), Error);

    EXPECT_EQ(fileBytes(database.file(QStringLiteral("mkb.dat"))), earlier);
    // No partial file is left behind after the failed step.
    EXPECT_FALSE(QFile::exists(database.file(QStringLiteral("mkb.dat.part"))));
    // The earlier diagnosis still loads, with its count of 1.
    EXPECT_EQ(LoadDiagnoses(database.db()), 1);
    EXPECT_EQ(database.column(QStringLiteral("select NMKB from mkb")),
              QStringList{QStringLiteral("Прежний диагноз")});
    // The files written before the failing one stay.
    EXPECT_EQ(CompanyNames(), QStringList({QStringLiteral("СК Велмарск-Мед"), QStringLiteral("СК Надежда")}));
}

// quests.dbf is absent, so only its step fails.
TEST_F(DirectoryUnload, ADbaseTableThatCannotBeReadStopsItsOwnStepOnly)
{
    database.writeFile(QStringLiteral("quests.dat"), "earlier questions");
    WriteDistricts(database.file(QStringLiteral("mareas.dbf")));
    CountingProgress progress;
    DirectoryUnloadOutcome outcome =
        UnloadDirectories(QSqlDatabase::database(Central, false), database.path(), progress);
    // Five files are written, yet progress still steps 6 times, because the failing step is
    // counted too.
    EXPECT_EQ(outcome.written, 5);
    EXPECT_EQ(progress.steps, 6);
    // The problem text is "Ошибка обработки справочника <name>", CRLF, then the error text with
    // native path separators.
    EXPECT_EQ(outcome.problems,
              QStringList{QStringLiteral("Ошибка обработки справочника quests.dbf\r\nФайл не найден: ") +
                          QDir::toNativeSeparators(database.file(QStringLiteral("quests.dbf")))});
    EXPECT_EQ(fileBytes(database.file(QStringLiteral("quests.dat"))), QByteArray("earlier questions"));
    EXPECT_EQ(LoadDistricts(database.db()), 2);

    // The other way round: the districts unreadable, the questions written.
    database.writeFile(QStringLiteral("mareas.dbf"), "not a dBASE table");
    // A valid .cpg file makes the failure come from the table bytes.
    database.writeFile(QStringLiteral("mareas.cpg"), "866");
    WriteQuestions(database.file(QStringLiteral("quests.dbf")));
    outcome = UnloadDirectories(QSqlDatabase::database(Central, false), database.path(), progress);
    EXPECT_EQ(outcome.written, 5);
    ASSERT_EQ(outcome.problems.size(), 1);
    EXPECT_TRUE(
        outcome.problems.first().startsWith(QStringLiteral("Ошибка обработки справочника mareas.dbf\r\n")));
    EXPECT_EQ(LoadQuestions(database.db()), 2);
    // The districts still load 2 rows from mareas.dat of the first run, which the failed step left
    // in place.
    EXPECT_EQ(LoadDistricts(database.db()), 2);
}

// Passed to prepareDatabase to add one workplace row (SMO 1) to sets before the program starts.
void addWorkplace(QSqlDatabase db)
{
    QSqlQuery query(db);
    ASSERT_TRUE(
        query.exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO) "
                                  "values ('{0A1B2C3D-0000-4000-8000-00000000ABCD}', 'Фонд', '0.98', 1)")));
}

// Not the fixture: the program opens its own central connection, so the one used to fill the
// register is removed at 416.
TEST(DirectoryUnloadCommand, TheMainWindowUnloadsAndNamesTheFolder)
{
    PgServer server;
    if (!server.started())
        GTEST_SKIP() << server.error().toStdString();
    QString error;
    ASSERT_TRUE(FillCentralRegister(server, Central, error)) << error.toStdString();
    ASSERT_TRUE(FillCentralDirectories(Central, error)) << error.toStdString();
    RemoveCentralConnection(Central);

    ProgramRun run;
    ConnectProgramToCentral(server, run);
    run.prepareDatabase(addWorkplace);
    WriteDbaseDirectories(run);
    ASSERT_TRUE(run.start(InstallCentralCommands));
    QAction* command = run.window()->Action(QStringLiteral("ActionSaveDirs"));
    ASSERT_TRUE(command->isVisible());
    ASSERT_TRUE(command->isEnabled());
    // Cleared so that only the messages of the command are compared.
    run.messages().clear();
    command->trigger();

    EXPECT_EQ(run.messages().texts(), QStringList{QStringLiteral("Файлы DAT выгружены в папку\r\n") +
                                                  QDir::toNativeSeparators(run.path())});
    EXPECT_EQ(directoryRows(run.file(QStringLiteral("mkb.dat")), {QStringLiteral("KMKB")}),
              QStringList({QStringLiteral("A00"), QStringLiteral("I10"), QStringLiteral("J45.0")}));
    EXPECT_EQ(directoryRows(run.file(QStringLiteral("mareas.dat")), {QStringLiteral("MRAYON")}),
              QStringList({QStringLiteral("Заречный район"), QStringLiteral("Ёлкинский район")}));

    // A missing table is named in a warning; the files of the others are written.
    QFile::remove(run.file(QStringLiteral("quests.dbf")));
    run.messages().clear();
    command->trigger();
    ASSERT_EQ(run.messages().shown().size(), 1);
    EXPECT_EQ(run.messages().shown().first().icon, QMessageBox::Warning);
    EXPECT_EQ(run.messages().shown().first().text,
              QStringLiteral("Файлы DAT выгружены в папку\r\n") + QDir::toNativeSeparators(run.path()) +
                  QStringLiteral("\r\n\r\nОшибка обработки справочника quests.dbf\r\nФайл не найден: ") +
                  QDir::toNativeSeparators(run.file(QStringLiteral("quests.dbf"))));
}

} // namespace
