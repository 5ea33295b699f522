/*
 * Runs the batch program as separate processes against a temporary program folder and database,
 * then checks its exit codes, what it prints to output and errors, and the files it leaves behind.
 * The Batch fixture registers a local workplace and a second sets row in SetUp. Tests then fill
 * compl through addAppeals, launch runs through batch (synchronous) or StartBatch and FinishBatch
 * (concurrent), and read the database back through count. Helpers build a month-long export
 * command and inspect modes, folder listings and workbook texts on disk. Two parameterized suites
 * cover refused exports and program folders that must stay untouched. The last tests also call
 * in-process writers (ExportGrid, ZipFile, the logs) to check file modes and temporary-file
 * handling.
 */
#include "ExchangeFiles.h"

#include "exchange/CheckLog.h"
#include "exchange/ExchangeExport.h"
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "framework/sLog.h"
#include "reports/GridExport.h"
#include "reports/XlsxReadBack.h"
#include "support/ProgramRun.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Every run in this file starts the executable whose path the build supplies through this macro.
const QString Program = QStringLiteral(ORVELA_BATCH_PROGRAM);

// Builds "export compl" with --to set to exactly one calendar month after --from: "01.01.2016"
// gives "01.02.2016". The from text must be in dd.MM.yyyy form; an unparsable value gives an
// invalid QDate, whose text is empty.
QStringList exportArgs(const QString& out, const QString& workplaces = QStringLiteral("all"),
                       const QString& from = QStringLiteral("01.01.2016"))
{
    // The workplaces argument is either "all" or a comma-separated list of workplace GUIDs, as the
    // UnknownWorkplace case passes.
    return {QStringLiteral("export"),
            QStringLiteral("compl"),
            QStringLiteral("--from"),
            from,
            QStringLiteral("--to"),
            QDate::fromString(from, QStringLiteral("dd.MM.yyyy"))
                .addMonths(1)
                .toString(QStringLiteral("dd.MM.yyyy")),
            QStringLiteral("--workplaces"),
            workplaces,
            QStringLiteral("--out"),
            out};
}

// The permission bits of a file.
int modeOf(const QString& path)
{
    // Zero-initialized so that no field holds garbage when stat fails.
    struct stat info
    {
    };
    // The 07777 mask keeps the permission bits plus the setuid, setgid and sticky bits, and drops
    // the file-type bits. A missing file yields -1, so a comparison with 0640 fails instead of
    // matching.
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The files of a folder whose names match the pattern.
QStringList filesIn(const QString& folder, const QString& pattern)
{
    // Folders are listed as well as files, so a folder made in place of a result (folder.xml)
    // shows up. The list comes sorted by name, which the expected lists below follow.
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

// Every text of a workbook's first sheet, one a line.
QString sheetTexts(const QString& path)
{
    QStringList texts;
    // value(0) returns an empty sheet when the workbook has none, so the result is an empty text
    // rather than an out-of-range access.
    for (const ReadCell& cell : ReadXlsx(path).sheets.value(0).cells)
        texts << cell.text;
    return texts.join(QLatin1Char('\n'));
}

// A register of one row for the export to a spreadsheet.
class OneRow : public GridExportSource
{
public:
    // One column with a heading and no further settings; the single row below supplies one value
    // for it.
    QList<ExportColumn> columns() const override { return {ExportColumn{QStringLiteral("Заявитель"), {}}}; }
    // The count matches the single visit in forEachRow; the ExportGrid calls below expect 1 as
    // their result.
    int rowCount() override { return 1; }
    void forEachRow(const RowVisitor& visit) override { visit({QStringLiteral("ИВАНОВ")}); }
};

// A program folder with this workplace and a branch of the fund whose appeals the batch program
// exports and imports, running as a process of its own beside the test's connection.
class Batch : public ::testing::Test
{
protected:
    // Every test starts with the local workplace from addWorkplace and a sets row for OtherGuid.
    // Export tests rely on that row to find OtherGuid's appeals as a known workplace.
    void SetUp() override
    {
        localGuid = database.addWorkplace();
        database.exec(
            QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO) values (?, 'Филиал', '0.98', 0)"),
            {OtherGuid});
    }

    // Appeals of a workplace on one day, numbered from 1, with an address of the given text.
    void addAppeals(int count, const QString& guid, const QString& day, const QString& address = {})
    {
        // The recursive CTE yields 1..count; each row gets in_numb i and a d_addr of the address
        // text followed by ROW-%04d. With an empty address, row 300 reads "ROW-0300", which the
        // corruption test searches for in the raw file. The anchor always yields 1, so a count of
        // 0 or less still inserts one appeal.
        database.exec(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                           "insert into compl (guid_, in_dat, in_numb, c_type, d_addr) "
                           "select ?, ?, i, 1, ? || printf('ROW-%04d', i) from n"),
            {count, guid, day, address});
    }

    // Waits for the process to end and returns its exit code, output and errors together.
    BatchRun batch(const QStringList& args) { return RunBatch(Program, database.path(), args); }

    // Reads the first value of the query as an int; a NULL reads as 0.
    int count(const QString& sql, const QVariantList& values = {})
    {
        return database.scalar(sql, values).toInt();
    }

    // Owns the temporary program folder and database that every run of the batch program uses.
    TestDatabase database;
    QString localGuid;
};

// Four processes export the same 3000 appeals to one path at once. Each must succeed, and the file
// left behind must be one whole document, not parts of several interleaved. The 200-character
// addresses make the file large enough for the writes to overlap in time.
TEST_F(Batch, ExportsToOneFileAtOnceEachWriteAWholeFile)
{
    addAppeals(3000, OtherGuid, QStringLiteral("2016-01-05"), QString(200, QLatin1Char('a')));
    const QString out = database.file(QStringLiteral("sent/compl.xml"));
    // All four runs start before any is finished, so they really run side by side.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 4; ++i)
        runs.push_back(StartBatch(Program, database.path(), exportArgs(out)));
    for (auto& run : runs) {
        const BatchRun result = FinishBatch(*run);
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_TRUE(result.output.contains(QStringLiteral("Записей за указанный период: 3000")));
    }
    NullProgress quiet;
    // The written file is parsed back in this process; a torn or interleaved file would fail here
    // or give a different count.
    TSXmlOVReader reader(&quiet);
    ActivateAppealsReader(reader, out);
    EXPECT_EQ(reader.RecordCount(), 3000);
    int read = 0;
    // ++read > 0 is always true, so the visitor never stops the walk and every record is counted.
    reader.ForEachRecord([&](int, const QVector<QString>&) { return ++read > 0; });
    EXPECT_EQ(read, 3000);
    // Only the result is in sent, so no run left a temporary file behind.
    EXPECT_EQ(filesIn(database.file(QStringLiteral("sent")), QStringLiteral("*")),
              QStringList{QStringLiteral("compl.xml")});
}

// Damages the database page that holds appeal 300, so the export fails partway through after it
// has already started writing. It must end with code 1 and leave neither the result nor a
// temporary file.
TEST_F(Batch, AReadErrorHalfWayEndsTheExportWithoutAFile)
{
    // About two appeals to a page: the 300th lies far from the first ones.
    addAppeals(400, OtherGuid, QStringLiteral("2016-01-05"), QString(1500, QLatin1Char('x')));
    // TRUNCATE moves the WAL content into Orvela.db and empties the WAL. The searched bytes are
    // then in the main file, and no WAL copy of the page can hide the damage.
    database.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
    const int pageSize = database.scalar(QStringLiteral("pragma page_size")).toInt();
    // Closing the test's connection keeps it from serving cached pages or writing the file back
    // over the damage.
    database.dm().CloseLocalDatabase();
    {
        QFile file(database.file(QStringLiteral("Orvela.db")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A result of -1 would mean the marker is not in the file; 0 cannot be a page holding
        // rows.
        const qsizetype at = file.readAll().indexOf("ROW-0300");
        ASSERT_GT(at, 0);
        // Rounds down to the start of the page: at 614500 with 4096-byte pages this gives 150 *
        // 4096 = 614400. The whole page is overwritten with 0xff bytes.
        file.seek(at / pageSize * pageSize);
        file.write(QByteArray(pageSize, '\xff'));
    }
    const QString out = database.file(QStringLiteral("compl.xml"));
    const BatchRun result = batch(exportArgs(out));
    EXPECT_EQ(result.exitCode, 1) << result.output.toStdString();
    EXPECT_TRUE(result.errors.contains(QStringLiteral("база данных повреждена")))
        << result.errors.toStdString();
    EXPECT_FALSE(result.output.contains(QStringLiteral("Файл успешно сохранен")));
    // The pattern compl.xml* also catches any temporary named after the result.
    EXPECT_EQ(filesIn(database.path(), QStringLiteral("compl.xml*")), QStringList());
}

// Names the case (both for the setup branch and for the test name), the exit code expected and a
// piece of the error text expected.
struct RefusedExport
{
    const char* name;
    int exitCode;
    const char* message; // a part of what the program printed
};

// Joins the Batch fixture, with its database, to the parameter.
class BatchExportRefusal : public Batch, public ::testing::WithParamInterface<RefusedExport>
{
};

// Each export that cannot give the file asked for says why, leaves no file and no temporary file,
// and keeps a file of an earlier run as it was; the exit code tells a scheduled job what happened.
TEST_P(BatchExportRefusal, SaysWhyAndWritesNoFile)
{
    // One appeal on 05.01.2016, so a plain export of January 2016 would have data; each refusal
    // comes only from its arguments.
    addAppeals(1, OtherGuid, QStringLiteral("2016-01-05"));
    const QString name = QString::fromLatin1(GetParam().name);
    QString out = database.file(QStringLiteral("out/compl.xml"));
    QStringList args = exportArgs(out);
    QDir().mkpath(database.file(QStringLiteral("out")));
    // A file from an earlier run that every case must leave byte for byte as it was.
    WriteBytes(out, QByteArray("earlier"));
    // A period in 2020 holds none of the appeals, all dated 2016-01-05.
    if (name == QLatin1String("NoData"))
        args = exportArgs(out, QStringLiteral("all"), QStringLiteral("01.01.2020"));
    else if (name == QLatin1String("UnknownWorkplace"))
        args = exportArgs(out, OtherGuid + QLatin1Char(',') + ThirdGuid);
    else if (name == QLatin1String("NotXml"))
        args = exportArgs(out.chopped(3) + QStringLiteral("dat"));
    else if (name == QLatin1String("NameTooLong"))
        args = exportArgs(
            database.file(QStringLiteral("out/") + QString(248, QLatin1Char('a')) + QStringLiteral(".xml")));
    else if (name == QLatin1String("ResultIsAFolder")) {
        // A folder already sits at the result path, so putting the finished file in place fails.
        args = exportArgs(database.file(QStringLiteral("out/folder.xml")));
        QDir().mkpath(database.file(QStringLiteral("out/folder.xml")));
    }

    const BatchRun result = batch(args);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.output.toStdString();
    EXPECT_TRUE(result.errors.contains(QString::fromUtf8(GetParam().message))) << result.errors.toStdString();
    EXPECT_FALSE(result.output.contains(QStringLiteral("Файл успешно сохранен")));
    QFile earlier(out);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    // The earlier file is always expected, plus the folder in the ResultIsAFolder case, in name
    // order.
    QStringList expected{QStringLiteral("compl.xml")};
    if (name == QLatin1String("ResultIsAFolder"))
        expected << QStringLiteral("folder.xml");
    EXPECT_EQ(filesIn(database.file(QStringLiteral("out")), QStringLiteral("*")), expected);
}

// The case name becomes the test name's suffix, e.g.
// Cases/BatchExportRefusal.SaysWhyAndWritesNoFile/NoData.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchExportRefusal,
    ::testing::Values(RefusedExport{"NoData", 1, "За указанный период нет данных. Файл не записан."},
                      RefusedExport{"UnknownWorkplace", 2, "Неизвестное рабочее место: {BBBBBBBB"},
                      RefusedExport{"NotXml", 2, "должно оканчиваться на .xml"},
                      RefusedExport{"NameTooLong", 1, "имя файла слишком длинное"},
                      RefusedExport{"ResultIsAFolder", 1, "Не удалось переименовать файл"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Batch, ExportedWorkplacesAreFoundInAnyLetterCase)
{
    addAppeals(2, OtherGuid, QStringLiteral("2016-01-05"));
    // The lowercase GUID must still match the uppercase one stored in sets, and both appeals are
    // exported.
    const BatchRun result = batch(exportArgs(database.file(QStringLiteral("a.xml")), OtherGuid.toLower()));
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_TRUE(result.output.contains(QStringLiteral("Записей за указанный период: 2")));
}

// A run whose writes fail partway must end with code 1, name the file and the reason, and leave
// the out folder empty.
TEST_F(Batch, AWriteThatFailsLeavesNoFile)
{
    addAppeals(3000, OtherGuid, QStringLiteral("2016-01-05"), QString(200, QLatin1Char('a')));
    const QString out = database.file(QStringLiteral("out/compl.xml"));
    QDir().mkpath(database.file(QStringLiteral("out")));
    // The process may write no file longer than 256 KB: its writes fail as on a full disk.
    auto run = StartBatch(Program, database.path(), exportArgs(out), [] {
        // By default, exceeding RLIMIT_FSIZE delivers SIGXFSZ, which would kill the process.
        // Ignored, the write fails with an error the program must report.
        std::signal(SIGXFSZ, SIG_IGN);
        // 3000 appeals with 200-character addresses give a file well over 256 KB, so the limit is
        // reached during the export.
        const rlimit limit{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    const BatchRun result = FinishBatch(*run);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.errors.contains(QStringLiteral("Ошибка записи в файл ") + out))
        << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains(QStringLiteral("файл больше допустимого размера")));
    EXPECT_EQ(filesIn(database.file(QStringLiteral("out")), QStringLiteral("*")), QStringList());
}

// The message may hold %1, which the test fills with the program folder's path.
struct MissingFolderCase
{
    const char* name;
    const char* message;
};

class BatchFolder : public ::testing::TestWithParam<MissingFolderCase>
{
};

// The batch program never makes a program folder, a connection file or a database: a mistyped
// folder is refused before anything is written.
TEST_P(BatchFolder, IsNeverCreated)
{
    // The root folder and everything in it are removed when the test ends.
    QTemporaryDir root;
    const QString name = QString::fromLatin1(GetParam().name);
    QString home = root.filePath(QStringLiteral("home"));
    QStringList before;
    // Only the Missing case has no program folder; the others make it and vary what lies inside.
    if (name != QLatin1String("Missing"))
        QDir().mkpath(home);
    if (name == QLatin1String("WithoutDatabase")) {
        // A connection file pointing at a database file that does not exist.
        QFile udl(QDir(home).filePath(QStringLiteral("Orvela.udl")));
        ASSERT_TRUE(udl.open(QIODevice::WriteOnly));
        udl.write("Provider=SQLite;Data Source=Orvela.db\n");
        before << QStringLiteral("Orvela.udl");
    }
    if (name == QLatin1String("OtherProvider")) {
        QFile udl(QDir(home).filePath(QStringLiteral("Orvela.udl")));
        ASSERT_TRUE(udl.open(QIODevice::WriteOnly));
        // A connection file naming a provider other than SQLite.
        udl.write("[oledb]\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=Orvela.mdb\n");
        before << QStringLiteral("Orvela.udl");
    }
    // The import file lies outside the program folder, so it does not change the folder's listing.
    WriteBytes(root.filePath(QStringLiteral("a.xml")),
               ExchangeDocument(QStringLiteral("COMPLAINT_DOC"), QStringLiteral("COMPLAINT"),
                                {Appeal(OtherGuid, QStringLiteral("15.01.2016"))}));

    const BatchRun result =
        RunBatch(Program, home,
                 {QStringLiteral("import"), QStringLiteral("compl"), root.filePath(QStringLiteral("a.xml"))});
    // Every folder case is refused with code 2, before any import work starts.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.errors.contains(QString::fromUtf8(GetParam().message).arg(home)))
        << result.errors.toStdString();
    // The folder exists afterwards only if it existed before.
    EXPECT_EQ(QFileInfo(home).isDir(), name != QLatin1String("Missing"));
    // The listing equals what the test put there, so nothing was added.
    EXPECT_EQ(filesIn(home, QStringLiteral("*")), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchFolder,
    ::testing::Values(MissingFolderCase{"Missing", "Папка программы %1 не найдена"},
                      MissingFolderCase{"Empty", "В папке программы %1 нет файла подключения Orvela.udl"},
                      MissingFolderCase{"WithoutDatabase", "База данных %1/Orvela.db не найдена"},
                      MissingFolderCase{"OtherProvider", "поставщик данных \"Microsoft.Jet.OLEDB.4.0\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The program started without the batch tool reports the other provider in exactly one message,
// opens no local connection and creates no database file.
TEST(ProgramConnection, AConnectionFileOfAnotherProviderIsRefusedByName)
{
    ProgramRun run;
    run.writeFile(QStringLiteral("Orvela.udl"), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Orvela.mdb\n");
    run.start();
    ASSERT_EQ(run.messages().texts().size(), 1)
        << run.messages().texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        run.messages().texts()[0].contains(QStringLiteral("поставщик данных \"Microsoft.Jet.OLEDB.4.0\"")))
        << run.messages().texts()[0].toStdString();
    EXPECT_FALSE(run.dm().LocalConnected());
    EXPECT_FALSE(QFile::exists(run.file(QStringLiteral("Orvela.mdb"))));
}

// While another connection holds the write lock, an import with a one-second wait ends with code
// 3. Files failing their checks are still named as not loaded, and the raw "locked" text never
// reaches the user.
TEST_F(Batch, ABusyDatabaseEndsTheImportWithItsOwnCodeAfterTheChecks)
{
    const QString good = database.file(QStringLiteral("good.xml"));
    WriteBytes(good, ExchangeDocument(QStringLiteral("COMPLAINT_DOC"), QStringLiteral("COMPLAINT"),
                                      {Appeal(ThirdGuid, QStringLiteral("15.01.2016"))}));
    const QString bad = database.file(QStringLiteral("bad.xml"));
    // This appeal has a workplace name of a single space, which the checks refuse.
    WriteBytes(bad,
               ExchangeDocument(QStringLiteral("COMPLAINT_DOC"), QStringLiteral("COMPLAINT"),
                                {Appeal(ThirdGuid, QStringLiteral("15.01.2016"), {}, QStringLiteral(" "))}));
    DatabaseWriteLock lock(database.file(QStringLiteral("Orvela.db")));

    BatchRun result = batch({QStringLiteral("--wait"), QStringLiteral("1"), QStringLiteral("import"),
                             QStringLiteral("compl"), good, bad});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(result.output.contains(
        QStringLiteral("База данных занята другой операцией. Файл не загружен. Повторите загрузку позже.")))
        << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(QStringLiteral("Не загружались файлы: ") + bad));
    // Output and errors are joined so that the word is looked for in both.
    EXPECT_FALSE(QString(result.output + result.errors).contains(QStringLiteral("locked")));

    // A file that is refused is refused by its checks, without waiting for the database.
    result = batch({QStringLiteral("--wait"), QStringLiteral("1"), QStringLiteral("import"),
                    QStringLiteral("compl"), bad});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains(QStringLiteral("Наименование рабочего места не заполнено")));

    // With a longer wait the import goes on when the other operation ends.
    auto waiting = StartBatch(Program, database.path(),
                              {QStringLiteral("--wait"), QStringLiteral("60"), QStringLiteral("import"),
                               QStringLiteral("compl"), good});
    // After 1.5 seconds the 60-second wait has not run out, so the process must still be waiting
    // and have written nothing.
    QTest::qWait(1500);
    EXPECT_EQ(waiting->state(), QProcess::Running);
    // The test's own connection can still read while the lock is held; the count shows no appeal
    // has been imported yet.
    EXPECT_EQ(count(QStringLiteral("select count(*) from compl")), 0);
    // Once the lock is freed, the waiting import goes on and finishes with code 0.
    lock.release();
    result = FinishBatch(*waiting);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from compl where guid_=?"), {ThirdGuid}), 1);
}

// Four processes import 1500 appeals each for four different workplaces at once. Each must
// succeed, and no appeal may be lost.
TEST_F(Batch, ImportsAtTheSameTimeAllLoad)
{
    const QStringList guids{QStringLiteral("{A0000001-2222-3333-4444-555555555555}"),
                            QStringLiteral("{A0000002-2222-3333-4444-555555555555}"),
                            QStringLiteral("{A0000003-2222-3333-4444-555555555555}"),
                            QStringLiteral("{A0000004-2222-3333-4444-555555555555}")};
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QString& guid : guids) {
        QList<FileRecord> records;
        for (int i = 0; i < 1500; ++i)
            records << Appeal(guid, QStringLiteral("15.01.2016"),
                              {{QStringLiteral("d_addr"), QString(100, 'a')}});
        // Characters 1 to 8 of the GUID name the file, e.g. A0000001.xml.
        const QString file = database.file(guid.mid(1, 8) + QStringLiteral(".xml"));
        WriteBytes(file,
                   ExchangeDocument(QStringLiteral("COMPLAINT_DOC"), QStringLiteral("COMPLAINT"), records));
        runs.push_back(
            StartBatch(Program, database.path(), {QStringLiteral("import"), QStringLiteral("compl"), file}));
    }
    for (auto& run : runs) {
        const BatchRun result = FinishBatch(*run);
        EXPECT_EQ(result.exitCode, 0) << result.output.toStdString() << result.errors.toStdString();
    }
    for (const QString& guid : guids)
        EXPECT_EQ(count(QStringLiteral("select count(*) from compl where guid_=?"), {guid}), 1500);
    // The four new workplaces are added to the rows SetUp made, six in all.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sets")), 6);
}

TEST_F(Batch, AWrongWaitIsAUsageError)
{
    // A non-number, a negative value, and 86401 (one second more than a day) are each refused as
    // usage errors with code 2.
    for (const char* wait : {"abc", "-1", "86401"}) {
        const BatchRun result =
            batch({QStringLiteral("--wait"), QString::fromLatin1(wait), QStringLiteral("import"),
                   QStringLiteral("compl"), database.file(QStringLiteral("a.xml"))});
        EXPECT_EQ(result.exitCode, 2) << wait;
        EXPECT_TRUE(result.errors.contains(QStringLiteral("Время ожидания (--wait)"))) << wait;
    }
}

// A byte that Windows-1251 leaves undefined must be reported in output, naming the byte, with exit
// code 1 and nothing at all on the error stream.
TEST_F(Batch, AnUndefinedByteIsNamedInRussianAndNothingElseIsPrinted)
{
    const QString file = database.file(QStringLiteral("a.xml"));
    QByteArray bytes = ExchangeDocument(QStringLiteral("COMPLAINT_DOC"), QStringLiteral("COMPLAINT"),
                                        {Appeal(OtherGuid, QStringLiteral("15.01.2016"),
                                                {{QStringLiteral("d_name"), QStringLiteral("AB@")}})});
    // The byte is put in after the document is built, so the text-to-bytes step of the builder
    // cannot change or reject it.
    bytes.replace("AB@", "AB\x98");
    WriteBytes(file, bytes);
    const BatchRun result = batch({QStringLiteral("import"), QStringLiteral("compl"), file});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains(QStringLiteral("байт 0x98 не определен в кодировке Windows-1251")))
        << result.output.toStdString();
    EXPECT_EQ(result.errors, QString());
}

// The help text must list each command form, the --wait option and exit code 3.
TEST_F(Batch, HelpListsEveryCommandAndTheExitCodes)
{
    const BatchRun result = batch({QStringLiteral("--help")});
    EXPECT_EQ(result.exitCode, 0);
    for (const char* text : {"import compl|form|mee", "export compl|mee|form:НАБОР",
                             "print card|card_mee --id КЛЮЧ", "report ШАБЛОН|НОМЕР", "report FORMn|НОМЕР",
                             "--wait СЕКУНДЫ", "3 база данных занята другой операцией"})
        EXPECT_TRUE(result.output.contains(QString::fromUtf8(text))) << text;
}

// Results and logs come out as 0640 even under a umask of 0, so the program sets their modes
// itself; the database itself is 0660.
TEST_F(Batch, PersonalFilesAreReadableByOwnerAndGroupOnlyWhateverTheUmask)
{
    addAppeals(1, localGuid, QStringLiteral("2016-01-05"));
    database.exec(QStringLiteral("update compl set d_name='ИВАНОВ'"));
    const qlonglong key = database.scalar(QStringLiteral("select compl_id from compl")).toLongLong();
    // Runs in the started process, so only that process loses the usual umask.
    const auto openUmask = [] { umask(0); };
    const QString out = database.file(QStringLiteral("out/compl.xml"));
    BatchRun result = FinishBatch(*StartBatch(Program, database.path(), exportArgs(out), openUmask));
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(modeOf(out), 0640);
    EXPECT_EQ(modeOf(ExportCheckLogPath()), 0640);

    const QString card = database.file(QStringLiteral("out/card.xlsx"));
    result = FinishBatch(*StartBatch(Program, database.path(),
                                     {QStringLiteral("print"), QStringLiteral("card"), QStringLiteral("--id"),
                                      QString::number(key), QStringLiteral("--out"), card},
                                     openUmask));
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(modeOf(card), 0640);

    // The windows' writers in this process.
    const mode_t previous = umask(0);
    ZipFile(out, database.file(QStringLiteral("out/compl.zip")));
    EXPECT_EQ(modeOf(database.file(QStringLiteral("out/compl.zip"))), 0640);
    RestartCheckLog(ImportCheckLogPath());
    EXPECT_EQ(modeOf(ImportCheckLogPath()), 0640);
    OneRow register_;
    NullProgress quiet;
    ASSERT_EQ(ExportGrid(register_, database.file(QStringLiteral("out/grid.xlsx")), true, 1, 1, quiet), 1);
    EXPECT_EQ(modeOf(database.file(QStringLiteral("out/grid.xlsx"))), 0640);
    // The logs are removed so that the appends below create them, and their creation mode is what
    // is checked.
    for (const QString& log : {ProgramPath(QStringLiteral("Orvela.log")), GeneralLogPath(), UpdateLogPath()})
        QFile::remove(log);
    AppendLog({}, QStringLiteral("Обращение: вх. номер 1 от 05.01.2016"));
    AppendLog2({}, QStringLiteral("Загружен файл compl.xml"));
    AppendLog(UpdateLogPath(), QStringLiteral("SQL: delete from compl"));
    for (const QString& log : {ProgramPath(QStringLiteral("Orvela.log")), GeneralLogPath(), UpdateLogPath()})
        EXPECT_EQ(modeOf(log), 0640) << log.toStdString();
    umask(previous);
    // Group write is kept on the database, unlike the other files.
    EXPECT_EQ(modeOf(database.file(QStringLiteral("Orvela.db"))), 0660) << "the office shares the database";
}

} // namespace

namespace {

// Another run writing the same result at this moment has its temporary file beside it: a run leaves
// that file alone and puts a whole workbook in place.
TEST_F(Batch, ResultsLeaveTheTemporaryFileOfAnotherRunAlone)
{
    // A .part file beside each result stands for another run's unfinished workbook. The card print
    // and the grid export must each produce a whole workbook and leave that file as it was.
    addAppeals(1, localGuid, QStringLiteral("2016-01-05"));
    database.exec(QStringLiteral("update compl set d_name='ИВАНОВ'"));
    const qlonglong key = database.scalar(QStringLiteral("select compl_id from compl")).toLongLong();
    const QString folder = database.file(QStringLiteral("out"));
    const QString card = database.file(QStringLiteral("out/card.xlsx"));
    const QString grid = database.file(QStringLiteral("out/grid.xlsx"));
    QDir().mkpath(folder);
    const QByteArray othersBytes("the other run's unfinished workbook");
    // The .part files are written before either result exists.
    for (const QString& result : {card, grid})
        WriteBytes(result + QStringLiteral(".part"), othersBytes);

    const BatchRun printed = batch({QStringLiteral("print"), QStringLiteral("card"), QStringLiteral("--id"),
                                    QString::number(key), QStringLiteral("--out"), card});
    ASSERT_EQ(printed.exitCode, 0) << printed.errors.toStdString();
    OneRow register_;
    NullProgress quiet;
    ASSERT_EQ(ExportGrid(register_, grid, true, 1, 1, quiet), 1);

    for (const QString& result : {card, grid})
        EXPECT_TRUE(sheetTexts(result).contains(QStringLiteral("ИВАНОВ"))) << result.toStdString();
    for (const QString& result : {card, grid}) {
        QFile other(result + QStringLiteral(".part"));
        ASSERT_TRUE(other.open(QIODevice::ReadOnly)) << result.toStdString();
        EXPECT_EQ(other.readAll(), othersBytes) << result.toStdString();
    }
    // Exactly the two results and the two untouched .part files, in name order.
    EXPECT_EQ(filesIn(folder, QStringLiteral("*")),
              (QStringList{QStringLiteral("card.xlsx"), QStringLiteral("card.xlsx.part"),
                           QStringLiteral("grid.xlsx"), QStringLiteral("grid.xlsx.part")}));
}

// A result named as the database, or as a file SQLite keeps beside it, would put a workbook in place
// of the data: it is refused, and the database stays as it was.
TEST_F(Batch, AResultNamedAsTheDatabaseIsRefused)
{
    // Each name used by SQLite beside the database is refused as a target, both by the batch print
    // and by the in-process ExportGrid. The data stays whole and unchanged.
    addAppeals(3, localGuid, QStringLiteral("2016-01-05"));
    database.exec(QStringLiteral("update compl set d_name='ИВАНОВ'"));
    // Three appeals exist; the smallest key is enough for one card.
    const qlonglong key = database.scalar(QStringLiteral("select min(compl_id) from compl")).toLongLong();
    for (const char* name : {"Orvela.db", "Orvela.db-wal", "Orvela.db-shm", "Orvela.db-journal"}) {
        SCOPED_TRACE(name);
        const QString target = database.file(QString::fromLatin1(name));
        // Whether the -wal, -shm or -journal file exists depends on the database's state; the test
        // only requires that this does not change.
        const bool existed = QFileInfo::exists(target);
        const BatchRun printed =
            batch({QStringLiteral("print"), QStringLiteral("card"), QStringLiteral("--id"),
                   QString::number(key), QStringLiteral("--out"), target});
        EXPECT_EQ(printed.exitCode, 1);
        EXPECT_TRUE(printed.errors.contains(QStringLiteral("является файлом базы данных программы")))
            << printed.errors.toStdString();
        OneRow register_;
        NullProgress quiet;
        // ExportGrid is expected to throw; returning normally counts as a failure.
        try {
            ExportGrid(register_, target, true, 1, 1, quiet);
            ADD_FAILURE() << "the grid export wrote over the database";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("является файлом базы данных")))
                << e.what();
        }
        EXPECT_EQ(QFileInfo::exists(target), existed);
        // integrity_check returns the single row "ok" when the database file is sound.
        EXPECT_EQ(database.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from compl where d_name='ИВАНОВ'")), 3);
    }
    // No refused run left a temporary workbook in the database folder.
    EXPECT_TRUE(filesIn(database.path(), QStringLiteral("*.part")).isEmpty());
}

} // namespace
