/*
 * Tests how directory files are turned into database tables and in-memory lists. Each fixture test
 * starts with one workplace and an emptied directory-file cache. writeDirectory turns
 * tab-separated lines into the directory file format. The Load* functions and Run*Import commands
 * then fill the tables and write an update log, which log() reads back. The list readers
 * (Territories, CompanyNames, Services, …) read their files once and cache them until
 * ForgetDirectoryFiles. A stop request travels through the global stop flag, which
 * StoppingProgress raises after a set number of steps and TearDown lowers again.
 */
#include "directories/Directories.h"
#include "directories/DirectoryFile.h"
#include "directories/DirectoryLoads.h"
#include "exchangeformat/MemTable.h"
#include "framework/Error.h"
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "framework/sLog.h"
#include "framework/sSettings.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A progress that asks to stop after a number of steps, as "Прервать (F10)" does.
class StoppingProgress : public NullProgress
{
public:
    // stopAfter is the step count at which the stop is requested; 2 means the flag is raised
    // during the second Step call.
    explicit StoppingProgress(int stopAfter) : m_stopAfter(stopAfter) {}
    // Keeps the announced count and caption so a test can check what the load told the user before
    // it began.
    void Start(int count, const QString& text) override
    {
        started = count;
        caption = text;
    }
    // Counts each step and raises the global stop flag once the count reaches m_stopAfter; the
    // flag stays raised for every later step.
    void Step(bool) override
    {
        if (++steps >= m_stopAfter)
            SetStopFlag(true);
    }
    // Lets a test confirm that Finish is still called when the load ends by being stopped.
    void Finish() override { finished = true; }

    // -1 means Start was never called.
    int started = -1;
    QString caption;
    int steps = 0;
    bool finished = false;

private:
    int m_stopAfter;
};

class Directories : public ::testing::Test
{
protected:
    // Forgetting the cached directory files matters because list readers keep what they read;
    // without it a list read by an earlier test would answer for this one.
    void SetUp() override
    {
        database.addWorkplace();
        ForgetDirectoryFiles();
    }
    // The stop flag is global, so a test that stops a load would otherwise leave every later load
    // stopped.
    void TearDown() override { SetStopFlag(false); }

    // Writes a directory file into the program folder from tab-separated lines, the first one the
    // header.
    void writeDirectory(const QString& name, const QStringList& lines)
    {
        // The tab-separated source is written next to the target with a ".tsv" suffix and
        // converted into the plain name; "lpu.dat" is built from "lpu.dat.tsv".
        const QString source = database.file(name + QStringLiteral(".tsv"));
        database.writeFile(name + QStringLiteral(".tsv"), lines.join(QLatin1Char('\n')).toUtf8());
        ConvertDirectorySource(source, database.file(name));
    }

    // Reads the whole update log, or gives an empty string when the log cannot be opened, so every
    // contains() check then fails instead of crashing.
    QString log() const
    {
        QFile file(UpdateLogPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TestDatabase database;
};

TEST(FacilityNameSplit, TheTerritoryIsThePartBeforeTheFirstPoint)
{
    // Each case pairs a display text with the territory and name it must split into.
    struct Case
    {
        QString text, territory, name;
    };
    // The split happens at the first point only: later points stay in the name ("ООО \"Мед.
    // центр\". Филиал"). The space after the point is dropped ("А.Б" and "Велмарск. ГБУЗ" both
    // give names with no leading space). Text without a point gets an empty territory and keeps
    // the whole text as the name.
    const Case cases[] = {
        {QStringLiteral("Велмарск. ГБУЗ \"Больница №1\""), QStringLiteral("Велмарск"),
         QStringLiteral("ГБУЗ \"Больница №1\"")},
        {QStringLiteral("Заречный р-н. ООО \"Мед. центр\". Филиал"), QStringLiteral("Заречный р-н"),
         QStringLiteral("ООО \"Мед. центр\". Филиал")},
        {QStringLiteral("А.Б"), QStringLiteral("А"), QStringLiteral("Б")},
        {QStringLiteral("Без территории"), QString(), QStringLiteral("Без территории")},
    };
    for (const Case& c : cases) {
        const FacilityName split = SplitFacilityName(c.text);
        EXPECT_EQ(split.territory, c.territory) << c.text.toStdString();
        EXPECT_EQ(split.name, c.name) << c.text.toStdString();
    }
}

// The pre-inserted row with Npp 1 must be gone after the load. The return value 2 counts the
// loaded rows. TerrName and Name come from splitting the name column, and TerrFullName is copied
// from its own column. The inner point of "Больница. №1" survives because only the first point
// splits.
TEST_F(Directories, FacilitiesLoadWithTheirTerritorySplitOff)
{
    database.exec(
        QStringLiteral("insert into lpu (Npp, TerrName, Name) values (1, 'Старая', 'Старая больница')"));
    writeDirectory(QStringLiteral("lpu.dat"),
                   {QStringLiteral("name\tnpp\tTerrFullName"),
                    QStringLiteral("Велмарск. ГБУЗ \"Больница. №1\"\t2701\tгород Велмарск"),
                    QStringLiteral("Заречный р-н. ФАП с. Луговое\t2201\tЗаречный район")});
    EXPECT_EQ(LoadFacilities(database.db()), 2);
    EXPECT_EQ(
        database.column(QStringLiteral("select Npp || '|' || TerrName || '|' || Name || '|' || TerrFullName "
                                       "from lpu order by Npp")),
        QStringList({QStringLiteral("2201|Заречный р-н|ФАП с. Луговое|Заречный район"),
                     QStringLiteral("2701|Велмарск|ГБУЗ \"Больница. №1\"|город Велмарск")}));
    // The log records the delete of the old table's rows and a "Rows: 1" entry.
    EXPECT_TRUE(log().contains(QStringLiteral("SQL: delete from Lpu")));
    EXPECT_TRUE(log().contains(QStringLiteral("Rows: 1")));
}

// The file's header lacks TerrFullName, and the load refuses it. The refusal names the FundWebSite
// setting's value and happens before the old row is deleted: the old name remains and no delete
// appears in the log.
TEST_F(Directories, AnOutdatedFacilityFileIsRefusedBeforeAnythingIsDeleted)
{
    RegWriteString({}, QStringLiteral("FundWebSite"), QStringLiteral("https://fund.example/new"));
    database.exec(
        QStringLiteral("insert into lpu (Npp, TerrName, Name) values (1, 'Старая', 'Старая больница')"));
    writeDirectory(QStringLiteral("lpu.dat"),
                   {QStringLiteral("name\tnpp"), QStringLiteral("Велмарск. ГБУЗ\t2701")});
    try {
        LoadFacilities(database.db());
        FAIL() << "an outdated file must be refused";
    } catch (const Error& e) {
        // The message has to begin with this exact text, including the CR-LF after the first
        // sentence.
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("У вас устаревший справочник ЛПУ. \r\n"))) << e.what();
        EXPECT_TRUE(e.text().contains(QStringLiteral("https://fund.example/new"))) << e.what();
    }
    EXPECT_EQ(database.column(QStringLiteral("select Name from lpu")),
              QStringList{QStringLiteral("Старая больница")});
    EXPECT_FALSE(log().contains(QStringLiteral("delete from Lpu")));
}

// Three cases must each load nothing and keep the existing district row: no mareas.dat at all, a
// file with only a header, and an explicitly named empty file.
TEST_F(Directories, AMissingOrEmptyFileLoadsNothing)
{
    database.exec(
        QStringLiteral("insert into mareas (reg, region, mrayon) values ('88', 'Область', 'Район')"));
    EXPECT_EQ(LoadDistricts(database.db()), 0);
    writeDirectory(QStringLiteral("mareas.dat"), {QStringLiteral("REG\tREGION\tMRAYON")});
    EXPECT_EQ(LoadDistricts(database.db()), 0);
    database.writeFile(QStringLiteral("empty.dat"), {});
    // The second argument replaces the default file path for this one load.
    EXPECT_EQ(LoadDistricts(database.db(), database.file(QStringLiteral("empty.dat"))), 0);
    EXPECT_EQ(database.column(QStringLiteral("select mrayon from mareas")),
              QStringList{QStringLiteral("Район")});
}

// Row 9999 is not in the file and must still disappear. Dates are accepted both as "2010-01-01"
// and as "01.02.2011", and both are stored as ISO text ("2011-02-01"). An empty DE becomes null,
// shown here through coalesce.
TEST_F(Directories, TheQuestionLoadReplacesEveryQuestion)
{
    // Questions added by the upgrade chain are replaced too.
    database.exec(
        QStringLiteral("insert into quest (QUEST_ID, F_TYPE, NUMB, NAME) values (6001, 6, 10, 'Старый')"));
    database.exec(
        QStringLiteral("insert into quest (QUEST_ID, F_TYPE, NUMB, NAME) values (9999, 6, 20, 'Лишний')"));
    writeDirectory(
        QStringLiteral("quests.dat"),
        {QStringLiteral("QUEST_ID\tF_TYPE\tNUMB\tNAME\tSUBNAME\tALLANSW\tDEFANSW\tDELETED\tDB\tDE\tENABLED"),
         QStringLiteral("6001\t6\t10\t1. Как вы оцениваете?\t\t1. Да|2. Нет\t2. Нет\t0\t2010-01-01\t\t1"),
         QStringLiteral("6002\t6\t20\t2. Приехали вовремя?\t\t1. Да|2. Нет\t1. Да\t0\t01.02.2011\t\t1")});
    EXPECT_EQ(LoadQuestions(database.db()), 2);
    EXPECT_EQ(database.column(
                  QStringLiteral("select QUEST_ID || '|' || NAME || '|' || DB || '|' || coalesce(DE, 'null') "
                                 "from quest order by QUEST_ID")),
              QStringList({QStringLiteral("6001|1. Как вы оцениваете?|2010-01-01|null"),
                           QStringLiteral("6002|2. Приехали вовремя?|2011-02-01|null")}));
    // Numbers are stored as numbers, so that the cards find their questions by number.
    EXPECT_EQ(database.column(QStringLiteral(
                  "select distinct typeof(QUEST_ID) || typeof(F_TYPE) || typeof(DELETED) from quest")),
              QStringList{QStringLiteral("integerintegerinteger")});
}

// The duplicate QUEST_ID 7101 makes the second insert fail. The whole load then rolls back, so the
// old row "Старый", deleted at the start of the load, comes back. The log must name every column
// of the failing row, show the empty SUBNAME as NULL, and include the database's UNIQUE complaint.
TEST_F(Directories, AFailingInsertRollsBackAndLogsItsParameters)
{
    database.exec(
        QStringLiteral("insert into quest (QUEST_ID, F_TYPE, NUMB, NAME) values (6001, 6, 10, 'Старый')"));
    // QUEST_ID is unique: the second row of the file cannot be inserted.
    writeDirectory(
        QStringLiteral("quests.dat"),
        {QStringLiteral("QUEST_ID\tF_TYPE\tNUMB\tNAME\tSUBNAME\tALLANSW\tDEFANSW\tDELETED\tDB\tDE\tENABLED"),
         QStringLiteral("7101\t7\t10\tПервый\t\t1. Да\t1. Да\t0\t\t\t1"),
         QStringLiteral("7101\t7\t20\tВторой\t\t1. Да\t1. Да\t0\t\t\t1")});
    EXPECT_THROW(LoadQuestions(database.db()), Error);
    EXPECT_EQ(database.column(QStringLiteral("select NAME from quest")),
              QStringList{QStringLiteral("Старый")});
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("QUEST_ID = 7101")));
    EXPECT_TRUE(text.contains(QStringLiteral("NAME = Второй")));
    EXPECT_TRUE(text.contains(QStringLiteral("SUBNAME = NULL")));
    EXPECT_TRUE(text.contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive)) << text.toStdString();
}

// "двадцать" cannot go into the numeric Npp, so the load throws. The log still shows the value
// exactly as it was read, next to the already split TerrName.
TEST_F(Directories, AValueThatIsNotANumberIsLoggedAsItIs)
{
    writeDirectory(QStringLiteral("lpu.dat"), {QStringLiteral("name\tnpp\tTerrFullName"),
                                               QStringLiteral("Велмарск. ГБУЗ\tдвадцать\tгород Велмарск")});
    EXPECT_THROW(LoadFacilities(database.db()), Error);
    EXPECT_TRUE(log().contains(QStringLiteral("Npp = двадцать")));
    EXPECT_TRUE(log().contains(QStringLiteral("TerrName = Велмарск")));
}

// Three data rows, with the stop raised on the second step. Start must have received 3, the data
// rows without the header. Finish must still run, and the diagnosis table must still hold only the
// earlier A00 row.
TEST_F(Directories, StoppingTheDiagnosisLoadKeepsThePreviousDiagnoses)
{
    database.exec(QStringLiteral("insert into mkb (KMKB, NMKB) values ('A00', 'Холера')"));
    writeDirectory(QStringLiteral("mkb.dat"), {QStringLiteral("KMKB\tNMKB"), QStringLiteral("B00\tОдин"),
                                               QStringLiteral("B01\tДва"), QStringLiteral("B02\tТри")});
    StoppingProgress progress(2);
    try {
        // An empty path selects the default mkb.dat in the program folder.
        LoadDiagnoses(database.db(), {}, &progress);
        FAIL() << "the load must stop";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Прервано пользователем"));
    }
    EXPECT_EQ(progress.started, 3);
    EXPECT_EQ(progress.caption, QStringLiteral("Загрузка справочника МКБ"));
    EXPECT_TRUE(progress.finished);
    EXPECT_EQ(database.column(QStringLiteral("select KMKB from mkb")), QStringList{QStringLiteral("A00")});

    // A stop request left from before does not stop the next load.
    StoppingProgress never(100);
    SetStopFlag(true);
    // The flag raised just before must be cleared by the load itself, because all three rows
    // arrive.
    EXPECT_EQ(LoadDiagnoses(database.db(), {}, &never), 3);
    EXPECT_EQ(database.column(QStringLiteral("select KMKB from mkb order by KMKB")),
              QStringList({QStringLiteral("B00"), QStringLiteral("B01"), QStringLiteral("B02")}));
}

// The appeal stores its facility as "Territory. Name" display text. After the import the fix-ups
// must have turned it into LpuNpp 2701, Terr "Велмарск" and Lpu "ГБУЗ", and the diagnosis file
// must have been loaded too.
TEST_F(Directories, TheFacilityCommandRunsTheFixUpsAndLoadsDiagnoses)
{
    writeDirectory(QStringLiteral("lpu.dat"), {QStringLiteral("name\tnpp\tTerrFullName"),
                                               QStringLiteral("Велмарск. ГБУЗ\t2701\tгород Велмарск")});
    writeDirectory(QStringLiteral("mkb.dat"), {QStringLiteral("KMKB\tNMKB"), QStringLiteral("A00\tХолера")});
    // An appeal whose facility is stored as the display text of the new directory.
    database.exec(
        QStringLiteral("insert into compl (GUID_, Lpu) values (?, ?)"),
        {QStringLiteral("{11111111-2222-3333-4444-555555555555}"), QStringLiteral("Велмарск. ГБУЗ")});
    EXPECT_EQ(RunLpuMkbImport(database.db()), QStringLiteral("Обновление справочников ЛПУ, МКБ завершено"));
    EXPECT_EQ(database.column(QStringLiteral("select LpuNpp || '|' || Terr || '|' || Lpu from compl")),
              QStringList{QStringLiteral("2701|Велмарск|ГБУЗ")})
        << "the fix-ups ran on the loaded facilities";
    EXPECT_EQ(database.column(QStringLiteral("select NMKB from mkb")), QStringList{QStringLiteral("Холера")});

    // A database older than 0.22 has no diagnosis table to fill.
    database.exec(QStringLiteral("delete from mkb"));
    // With the version set below 0.22, the same command must skip the diagnosis load, so the
    // emptied table stays empty.
    database.exec(QStringLiteral("update sets set VER='0.21'"));
    RunLpuMkbImport(database.db());
    EXPECT_TRUE(database.column(QStringLiteral("select NMKB from mkb")).isEmpty());
}

// Each command returns its completion text; the district command also fills mareas from the file.
TEST_F(Directories, TheQuestionAndDistrictCommandsSayTheyHaveFinished)
{
    writeDirectory(QStringLiteral("mareas.dat"), {QStringLiteral("REG\tREGION\tMRAYON"),
                                                  QStringLiteral("88\tВелмарская область\tЗаречный район")});
    EXPECT_EQ(RunMAreasImport(database.db()),
              QStringLiteral("Обновление справочника муниципальных районов завершено"));
    EXPECT_EQ(database.column(QStringLiteral("select mrayon from mareas")),
              QStringList{QStringLiteral("Заречный район")});
    EXPECT_EQ(RunQuestDirImport(database.db()),
              QStringLiteral("Обновление справочника вопросов анкет завершено"));
}

// 501 facility lines are written so the fix-ups run. Before the fill, the questionnaire's Lpu
// holds the display text "Велмарск. Больница 7"; afterwards its LpuNpp must be 7.
TEST_F(Directories, EmptyDirectoryTablesAreFilledAtStart)
{
    QStringList facilities = {QStringLiteral("name\tnpp\tTerrFullName")};
    for (int i = 1; i <= 501; ++i)
        facilities << QStringLiteral("Велмарск. Больница %1\t%1\tгород Велмарск").arg(i);
    writeDirectory(QStringLiteral("lpu.dat"), facilities);
    writeDirectory(QStringLiteral("mkb.dat"), {QStringLiteral("KMKB\tNMKB"), QStringLiteral("A00\tХолера")});
    writeDirectory(
        QStringLiteral("quests.dat"),
        {QStringLiteral("QUEST_ID\tF_TYPE\tNUMB\tNAME\tSUBNAME\tALLANSW\tDEFANSW\tDELETED\tDB\tDE\tENABLED"),
         QStringLiteral("7101\t7\t10\tПервый\t\t1. Да\t1. Да\t0\t\t\t1")});
    writeDirectory(QStringLiteral("mareas.dat"), {QStringLiteral("REG\tREGION\tMRAYON"),
                                                  QStringLiteral("88\tВелмарская область\tЗаречный район")});
    database.exec(
        QStringLiteral("insert into form (GUID_, F_TYPE, Lpu) values (?, 7, ?)"),
        {QStringLiteral("{11111111-2222-3333-4444-555555555555}"), QStringLiteral("Велмарск. Больница 7")});
    // Every table here starts empty, so each one must be filled from its file.
    FillEmptyDirectories(database.db());
    EXPECT_EQ(database.column(QStringLiteral("select Npp from lpu")).size(), 501);
    EXPECT_EQ(database.column(QStringLiteral("select KMKB from mkb")), QStringList{QStringLiteral("A00")});
    EXPECT_EQ(database.column(QStringLiteral("select NAME from quest")),
              QStringList{QStringLiteral("Первый")});
    EXPECT_EQ(database.column(QStringLiteral("select MRAYON from mareas")),
              QStringList{QStringLiteral("Заречный район")});
    EXPECT_EQ(database.column(QStringLiteral("select LpuNpp from form")), QStringList{QStringLiteral("7")})
        << "more than 500 facilities were loaded: the fix-ups ran";

    // Tables that have rows are left alone.
    database.exec(QStringLiteral("delete from lpu where Npp > 1"));
    database.exec(QStringLiteral("update quest set NAME='Свой'"));
    // The second fill must touch no table that already has rows: lpu keeps its single row and the
    // edited question name survives.
    FillEmptyDirectories(database.db());
    EXPECT_EQ(database.column(QStringLiteral("select Npp from lpu")).size(), 1);
    EXPECT_EQ(database.column(QStringLiteral("select NAME from quest")), QStringList{QStringLiteral("Свой")});
}

// Territories comes from the facility file: each territory appears once, in the order of its first
// line, so Тихоозерск comes before Велмарск even though it appears twice.
TEST_F(Directories, TerritoriesAreListedOnceInOrderOfFirstAppearance)
{
    writeDirectory(QStringLiteral("lpu.dat"), {QStringLiteral("name\tnpp\tTerrFullName"),
                                               QStringLiteral("Тихоозерск. Больница\t1\tгород Тихоозерск"),
                                               QStringLiteral("Велмарск. Поликлиника\t2\tгород Велмарск"),
                                               QStringLiteral("Тихоозерск. ФАП\t3\tгород Тихоозерск")});
    EXPECT_EQ(Territories(), QStringList({QStringLiteral("Тихоозерск"), QStringLiteral("Велмарск")}));
    // Without a territory, FacilityNames gives one entry per facility line, three here.
    EXPECT_EQ(FacilityNames(database.db()).size(), 3);
}

// CompanyNames and CompanyIds both follow file order and include inactive rows, so the two lists
// line up index by index. ActiveCompanyNames keeps only the rows with ACTIVE 1.
TEST_F(Directories, CompanyListsComeFromTheInsurerFile)
{
    writeDirectory(QStringLiteral("smo.dat"),
                   {QStringLiteral("NAME\tSMO_ID\tACTIVE"), QStringLiteral("АО \"Первая\"\t11\t1"),
                    QStringLiteral("ООО \"Закрытая\"\t22\t0"), QStringLiteral("ООО \"Третья\"\t33\t1")});
    EXPECT_EQ(CompanyNames(),
              QStringList({QStringLiteral("АО \"Первая\""), QStringLiteral("ООО \"Закрытая\""),
                           QStringLiteral("ООО \"Третья\"")}));
    EXPECT_EQ(CompanyIds(), QList<int>({11, 22, 33}));
    EXPECT_EQ(ActiveCompanyNames(),
              QStringList({QStringLiteral("АО \"Первая\""), QStringLiteral("ООО \"Третья\"")}));
}

// The first reads fill the cache. Removing terr.dat and rewriting dept.txt then changes nothing
// until ForgetDirectoryFiles. dept.txt lines are trimmed, CR-LF endings are handled, and blank
// lines are dropped, which leaves two units.
TEST_F(Directories, FileListsAreReadOnceUntilForgotten)
{
    writeDirectory(QStringLiteral("terr.dat"), {QStringLiteral("NAME\tNPP\tFILIAL_ID\tFilialName"),
                                                QStringLiteral("город Велмарск\t27\t12\tДирекция")});
    database.writeFile(QStringLiteral("dept.txt"), "\n  Отдел защиты прав\r\nЮридический отдел\r\n\n");
    EXPECT_EQ(TerritoryNames(), QStringList{QStringLiteral("город Велмарск")});
    EXPECT_EQ(StructuralUnits(),
              QStringList({QStringLiteral("Отдел защиты прав"), QStringLiteral("Юридический отдел")}));

    QFile::remove(database.file(QStringLiteral("terr.dat")));
    database.writeFile(QStringLiteral("dept.txt"), "Другой отдел");
    // The file is gone, yet the cached list still answers.
    EXPECT_EQ(TerritoryNames(), QStringList{QStringLiteral("город Велмарск")});
    EXPECT_EQ(StructuralUnits().size(), 2);

    ForgetDirectoryFiles();
    EXPECT_TRUE(TerritoryNames().isEmpty());
    EXPECT_EQ(StructuralUnits(), QStringList{QStringLiteral("Другой отдел")});
}

// serv.dat is written as raw text without conversion, so it cannot be read as a directory. Both
// lists must come back empty, and MessageScript must record no message shown to the user.
TEST_F(Directories, AnUnreadableFileGivesAnEmptyListWithoutAMessage)
{
    MessageScript messages;
    database.writeFile(QStringLiteral("serv.dat"), "<MAIN><DIRECTORY_DOC><ROW><serv>Поликлиника");
    EXPECT_TRUE(Services().isEmpty());
    EXPECT_TRUE(Specialties().isEmpty());
    EXPECT_TRUE(messages.shown().isEmpty());
}

// Services lists each service once, in first-appearance order. Specialties(service) keeps only
// that service's rows in file order. Without an argument it gives every specialty in file order.
TEST_F(Directories, ServicesAndTheirSpecialties)
{
    writeDirectory(QStringLiteral("serv.dat"),
                   {QStringLiteral("serv\tspec"), QStringLiteral("Поликлиника\tТерапевт"),
                    QStringLiteral("Стационар\tХирург"), QStringLiteral("Поликлиника\tПедиатр")});
    EXPECT_EQ(Services(), QStringList({QStringLiteral("Поликлиника"), QStringLiteral("Стационар")}));
    EXPECT_EQ(Specialties(QStringLiteral("Поликлиника")),
              QStringList({QStringLiteral("Терапевт"), QStringLiteral("Педиатр")}));
    EXPECT_EQ(Specialties(),
              QStringList({QStringLiteral("Терапевт"), QStringLiteral("Хирург"), QStringLiteral("Педиатр")}));
}

// Territory matching ignores case ("ВЕЛМАРСК", "велмарская область", "велмарск"), and results come
// back sorted by name.
TEST_F(Directories, LocalTableListsTakeTheirValuesAsParameters)
{
    database.exec(
        QStringLiteral("insert into lpu (Npp, TerrName, Name) values (1, 'Велмарск', 'Поликлиника О''Нил'), "
                       "(2, 'Велмарск', 'Больница'), (3, 'Тихоозерск', 'ФАП')"));
    EXPECT_EQ(FacilityNames(database.db(), QStringLiteral("ВЕЛМАРСК")),
              QStringList({QStringLiteral("Больница"), QStringLiteral("Поликлиника О'Нил")}));
    // A territory containing quotes and an or-clause must match no row. That holds when the value
    // is bound as a parameter and compared as text.
    EXPECT_TRUE(FacilityNames(database.db(), QStringLiteral("Велмарск' or '1'='1")).isEmpty());

    database.exec(QStringLiteral(
        "insert into mareas (reg, region, mrayon) values ('88', 'Велмарская область', "
        "'Заречный'), ('88', 'Велмарская область', 'Бобровский'), ('81', 'Озерецкая', 'Дальний')"));
    EXPECT_EQ(Regions(database.db()),
              QStringList({QStringLiteral("Велмарская область"), QStringLiteral("Озерецкая")}));
    EXPECT_EQ(Districts(database.db(), QStringLiteral("велмарская область")),
              QStringList({QStringLiteral("Бобровский"), QStringLiteral("Заречный")}));

    database.exec(QStringLiteral("delete from Fund"));
    // Fund is emptied first so only these three units are listed.
    database.exec(QStringLiteral("insert into Fund (TerrName, Name) values ('Велмарск', 'Администрация'), "
                                 "('Велмарск', 'Дирекция'), ('Заречный р-н', 'Заречный ММФ №2')"));
    EXPECT_EQ(FundTerritories(database.db()),
              QStringList({QStringLiteral("Велмарск"), QStringLiteral("Заречный р-н")}));
    EXPECT_EQ(FundUnitNames(database.db(), QStringLiteral("велмарск")),
              QStringList({QStringLiteral("Администрация"), QStringLiteral("Дирекция")}));
    // Without a territory, each unit is given as "Territory. Name".
    EXPECT_EQ(FundUnitNames(database.db()),
              QStringList({QStringLiteral("Велмарск. Администрация"), QStringLiteral("Велмарск. Дирекция"),
                           QStringLiteral("Заречный р-н. Заречный ММФ №2")}));
}

// The fixed lists are compiled in; these checks pin their sizes and a few entries at known
// positions.
TEST(FixedLists, FundUnitsServicesAndSpecialties)
{
    ASSERT_EQ(FundUnits().size(), 17);
    EXPECT_TRUE(FundUnits()[0].endsWith(QStringLiteral("№1")));
    EXPECT_TRUE(FundUnits()[12].endsWith(QStringLiteral("№13")));
    EXPECT_EQ(FundUnits()[13], QStringLiteral("Западный региональный филиал"));
    EXPECT_EQ(FundUnits()[16], QStringLiteral("Администрация ТФОМС"));
    EXPECT_EQ(FixedServices().size(), 7);
    EXPECT_EQ(FixedServices().last(), QStringLiteral("Другое"));
    ASSERT_EQ(FixedSpecialties().size(), 48);
    EXPECT_EQ(FixedSpecialties().first(), QStringLiteral("Акушер-гинеколог"));
    EXPECT_EQ(FixedSpecialties().last(), QStringLiteral("Эндокринолог дет"));
}

// Runs only when the build's assets folder has lpu.dat. The counts are lower bounds, and Services
// must equal FixedServices, so the delivered service file lists exactly the fixed services. The
// diagnosis and question files are checked only when present.
TEST(DirectoryAssets, TheDeliveredFilesLoad)
{
    if (!QFile::exists(AssetsFolder() + QStringLiteral("/lpu.dat")))
        GTEST_SKIP() << "the build has no directory sources";
    TestDatabase database;
    ProvisionProgramFolder();
    ForgetDirectoryFiles();
    EXPECT_GT(LoadFacilities(database.db()), 100);
    EXPECT_GT(Territories().size(), 5);
    EXPECT_FALSE(ActiveCompanyNames().isEmpty());
    EXPECT_EQ(CompanyNames().size(), CompanyIds().size());
    EXPECT_EQ(Services(), FixedServices());
    if (QFile::exists(AssetsFolder() + QStringLiteral("/mkb.dat"))) {
        NullProgress quiet;
        EXPECT_GT(LoadDiagnoses(database.db(), {}, &quiet), 2000);
    }
    if (QFile::exists(AssetsFolder() + QStringLiteral("/quests.dat"))) {
        EXPECT_GT(LoadQuestions(database.db()), 400);
    }
}

} // namespace
