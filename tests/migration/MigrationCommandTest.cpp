/*
 * Tests the Access migration both as a command of the main window and as the batch program's
 * migrate mode. The window tests start the program with ProgramRun and install the migration
 * commands. They queue the file dialog's steps in ModalSteps before triggering the command and
 * preset message box answers. They then check the protocol in the memo window, the new .db file
 * named from the source's stem and today's ISO date, and whether the connection file and workplace
 * changed. The batch tests compare every moved table with the reference exporter, run two
 * migrations into one folder at once, and check that refused input leaves no files behind.
 */
#include "MigrationFixture.h"

#include "framework/sDate.h"
#include "migration/JetFile.h"
#include "migration/Migration.h"
#include "migration/ui/MigrationCommands.h"
#include "shell/ConnectionFile.h"
#include "shell/ui/TFormMain.h"
#include "shell/ui/TFormMemo.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Passed to FillProgramSource as the GUID of the in-memory source's workplace row.
const QString Guid = QStringLiteral("{5C1E2D3A-0000-4000-8000-00000000C0D1}");

QString sample(const QString& name)
{
    // JetSamples returns an empty folder when the samples are missing, so this path is only
    // meaningful after REQUIRE_JET_SAMPLES has let the test run.
    return JetSamples() + QLatin1Char('/') + name;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, so before/after comparisons of the
    // connection file still run, and two missing files compare equal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the program's database a workplace named 'Прежнее место' before start, so a refused move
// can be seen to keep it.
void addWorkplace(QSqlDatabase db)
{
    QSqlQuery query(db);
    ASSERT_TRUE(
        query.exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO) values "
                                  "('{0A1B2C3D-0000-4000-8000-00000000ABCD}', 'Прежнее место', '0.98', 1)")));
}

// Chooses the file in the command's file dialog.
void chooseFile(ModalSteps& steps, const QString& path)
{
    // The step runs when the modal file dialog opens. It types the path into the widget dialog's
    // child named fileNameEdit and presses Return to accept it, so the command's trigger call
    // returns without a user.
    steps.then<QFileDialog>([path](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        TypeInto(name, path);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

// Puts a reader of rows the test makes in place of the Jet reader while it lives.
struct SourceInPlace
{
    // Each open builds a fresh MemorySource filled by the callback and ignores the path. Every
    // migration in the test therefore reads the same rows, whatever file was chosen.
    explicit SourceInPlace(std::function<void(MemorySource&)> fill)
    {
        MigrationSourceOpener() = [fill](const QString&) {
            auto source = std::make_unique<MemorySource>();
            fill(*source);
            return std::unique_ptr<SourceDatabase>(std::move(source));
        };
    }
    ~SourceInPlace() { MigrationSourceOpener() = OpenJetDatabase; }
};

TEST(MigrationCommand, AnAccessFileIsMovedWithItsProtocolInTheInformationWindow)
{
    REQUIRE_JET_SAMPLES();
    ProgramRun run;
    run.prepareDatabase(addWorkplace);
    ASSERT_TRUE(run.start([](TFormMain& window) { InstallMigrationCommands(window); }));
    // Snapshot of the connection file taken before the command, to prove the refused switch leaves
    // it byte-for-byte intact.
    const QByteArray connection = fileBytes(run.file(QStringLiteral("Orvela.udl")));
    QAction* command = run.window()->Action(QStringLiteral("ActionMigrateJet"));
    ASSERT_TRUE(command->isEnabled());
    EXPECT_EQ(command->text(), QStringLiteral("Перенести данные из базы Access..."));

    // The steps must be queued before trigger, because trigger blocks in the modal dialog until a
    // step closes it.
    ModalSteps steps;
    chooseFile(steps, sample(QStringLiteral("nwind.mdb")));
    // Dropping messages shown during start-up means the count below covers only this command.
    run.messages().clear();
    command->trigger();
    EXPECT_TRUE(steps.done());

    auto* memo = run.window()->findChild<TFormMemo*>();
    ASSERT_NE(memo, nullptr);
    const QString protocol = memo->Text();
    // The Orders table of the sample holds 830 rows; the protocol must report all of them read and
    // moved with none rejected.
    EXPECT_TRUE(
        protocol.contains(QStringLiteral("Таблица Orders: прочитано строк 830, перенесено 830, отклонено 0")))
        << protocol.toStdString();
    EXPECT_TRUE(
        protocol.contains(QStringLiteral("Umsätze: в исходной базе 830, прочитано 830, перенесено 830, "
                                         "отклонено 0, в новой базе 830 - совпадает")));
    // Not a database of the program: a warning, and the program stays on its database.
    ASSERT_EQ(run.messages().shown().size(), 1);
    EXPECT_EQ(run.messages().shown().first().icon, QMessageBox::Warning);
    EXPECT_TRUE(
        run.messages().shown().first().text.contains(QStringLiteral("не является базой данных программы")));
    EXPECT_EQ(fileBytes(run.file(QStringLiteral("Orvela.udl"))), connection);
    // The copy is named from the source stem plus today's ISO date, e.g. nwind_2024-01-31.db, in
    // the program folder.
    EXPECT_TRUE(QFile::exists(run.file(QStringLiteral("nwind_") + IsoDate(Today()) + QStringLiteral(".db"))));
    // The program keeps its own database because nwind is not a database of the program.
    EXPECT_EQ(QFileInfo(run.dm().LocalDatabasePath()).fileName(), QStringLiteral("Orvela.db"));
}

TEST(MigrationCommand, TheProgramMovesToTheNewDatabaseOnlyWhenTheUserAgrees)
{
    SourceInPlace source([](MemorySource& database) {
        FillProgramSource(database, QStringLiteral("0.98"), Guid);
        MemorySource::Table& appeals = database.table(QStringLiteral("compl"));
        appeals.rows << SourceRow(appeals,
                                  {{QStringLiteral("compl_id"), 1},
                                   {QStringLiteral("guid_"), Guid},
                                   {QStringLiteral("in_dat"), QDateTime(QDate(2019, 5, 6), QTime(), Qt::UTC)},
                                   {QStringLiteral("d_name"), QStringLiteral("Сидорова Анна")}});
    });
    ProgramRun run;
    run.prepareDatabase(addWorkplace);
    // The chosen file must stay untouched by both migrations, which is checked at the end against
    // this content.
    run.writeFile(QStringLiteral("old.mdb"), "the old database");
    ASSERT_TRUE(run.start([](TFormMain& window) { InstallMigrationCommands(window); }));
    const QByteArray connection = fileBytes(run.file(QStringLiteral("Orvela.udl")));
    QAction* command = run.window()->Action(QStringLiteral("ActionMigrateJet"));

    ModalSteps refused;
    chooseFile(refused, run.file(QStringLiteral("old.mdb")));
    // Answers No to the question whether to connect to the new database.
    run.messages().answer(QMessageBox::No);
    command->trigger();
    // The first migration of the day takes the plain dated name.
    const QString first = run.file(QStringLiteral("old_") + IsoDate(Today()) + QStringLiteral(".db"));
    ASSERT_TRUE(QFile::exists(first));
    ASSERT_FALSE(run.messages().shown().isEmpty());
    EXPECT_TRUE(run.messages().shown().last().text.endsWith(
        QStringLiteral("Подключить программу к новой базе данных?")));
    EXPECT_EQ(fileBytes(run.file(QStringLiteral("Orvela.udl"))), connection);
    // After the refusal, the workplace still comes from the old database's sets row.
    EXPECT_EQ(run.window()->WorkplaceName, QStringLiteral("Прежнее место"));

    ModalSteps agreed;
    chooseFile(agreed, run.file(QStringLiteral("old.mdb")));
    run.messages().answer(QMessageBox::Yes);
    command->trigger();
    // The dated name is already taken by the first run, so the second migration gets the suffix
    // _2.
    const QString second = run.file(QStringLiteral("old_") + IsoDate(Today()) + QStringLiteral("_2.db"));
    // Agreeing rewrites the connection file to point at the new database and reopens the local
    // connection on it.
    EXPECT_EQ(SqliteDataSource(run.file(QStringLiteral("Orvela.udl"))), second);
    EXPECT_EQ(run.dm().LocalDatabasePath(), second);
    // The workplace name now comes from the CLIENT value that FillProgramSource put into the
    // source's sets row.
    EXPECT_EQ(run.window()->WorkplaceName, QStringLiteral("Приемная СК Надежда"));
    QSqlQuery moved(run.dm().Local());
    ASSERT_TRUE(moved.exec(QStringLiteral("select d_name from compl")) && moved.next());
    EXPECT_EQ(moved.value(0).toString(), QStringLiteral("Сидорова Анна"));
    EXPECT_EQ(fileBytes(run.file(QStringLiteral("old.mdb"))), QByteArray("the old database"));
}

// ---- the batch program ----

// Compares a value of the new database with what the reference exporter printed for it.
bool sameValue(const QVariant& value, const QString& type, const CsvField& field)
{
    // A NULL matches only an unquoted empty field. A quoted empty field is an empty string and
    // does not match NULL.
    if (value.isNull())
        return field.text.isEmpty() && !field.quoted;
    if (type == QLatin1String("real")) {
        const double a = value.toDouble();
        const double b = field.text.toDouble();
        // Reals match when equal at single precision, which covers Jet single columns printed with
        // fewer digits, or within a relative 1e-15 of the exporter's value.
        return float(a) == float(b) || std::fabs(a - b) <= 1e-15 * std::fabs(b);
    }
    if (type == QLatin1String("blob"))
        return QString::fromLatin1(value.toByteArray().toHex().toUpper()) == field.text;
    if (type == QLatin1String("datetime")) {
        QString expected = field.text;
        // The exporter prints a date without time as "yyyy-MM-dd 00:00:00". Chopping the
        // 9-character time leaves "yyyy-MM-dd" for comparison with the stored text.
        if (expected.endsWith(QLatin1String(" 00:00:00")))
            expected.chop(9);
        return value.toString() == expected;
    }
    return value.toString() == field.text;
}

TEST(MigrationBatch, NwindMovesWholeAndItsValuesEqualTheReference)
{
    REQUIRE_JET_SAMPLES();
    TestProgramFolder home;
    const BatchRun batch = RunBatch(QStringLiteral(ORVELA_BATCH_PROGRAM), home.path(),
                                    {QStringLiteral("migrate"), sample(QStringLiteral("nwind.mdb"))});
    EXPECT_EQ(batch.exitCode, 0) << batch.errors.toStdString();
    const QString path = home.file(QStringLiteral("nwind_") + IsoDate(Today()) + QStringLiteral(".db"));
    ASSERT_TRUE(QFile::exists(path)) << batch.output.toStdString();
    const OpenedDatabase moved(path);
    const std::unique_ptr<SourceDatabase> source = OpenJetDatabase(sample(QStringLiteral("nwind.mdb")));
    for (const QString& table : source->tableNames()) {
        SCOPED_TRACE(table.toStdString());
        const QList<CsvRow> reference = MdbExport(sample(QStringLiteral("nwind.mdb")), table);
        EXPECT_TRUE(
            batch.output.contains(QStringLiteral("Таблица %1: прочитано строк %2, перенесено %2, отклонено 0")
                                      .arg(table)
                                      .arg(reference.size())));
        QStringList types;
        int key = -1;
        QSqlQuery info(moved.db());
        // Column 2 of table_info is the declared type and column 5 the key position. The type's
        // first word is lowercased for sameValue, e.g. "DATETIME" becomes "datetime".
        ASSERT_TRUE(info.exec(QStringLiteral("pragma table_info(\"%1\")").arg(table)));
        while (info.next()) {
            // Position 1 marks the first key column, and its index is kept to order the reference
            // rows.
            if (info.value(5).toInt() == 1)
                key = int(types.size());
            types << info.value(2).toString().section(QLatin1Char(' '), 0, 0).toLower();
        }
        // An autonumber became the key, and the rows of the new table come in its order.
        QList<CsvRow> expected = reference;
        // stable_sort keeps the exporter's order among equal keys. The numeric comparison orders
        // key 10 after key 9, where text order would not.
        if (key >= 0)
            std::stable_sort(expected.begin(), expected.end(), [key](const CsvRow& a, const CsvRow& b) {
                return a[key].text.toLongLong() < b[key].text.toLongLong();
            });
        QSqlQuery rows(moved.db());
        // Ordering by rowid lines the moved rows up with the sorted reference.
        ASSERT_TRUE(rows.exec(QStringLiteral("select * from \"%1\" order by rowid").arg(table)));
        int r = 0;
        for (; rows.next(); ++r) {
            // More rows in the new table than in the reference stops this table's check here
            // instead of indexing past the list.
            ASSERT_LT(r, expected.size());
            for (int c = 0; c < types.size(); ++c)
                EXPECT_TRUE(sameValue(rows.value(c), types[c], expected[r][c]))
                    << "строка " << r + 1 << ", столбец " << c + 1 << ": "
                    << rows.value(c).toString().toStdString() << " != " << expected[r][c].text.toStdString();
        }
        // Catches a new table that has fewer rows than the reference.
        EXPECT_EQ(r, reference.size());
    }
}

TEST(MigrationBatch, TwoMigrationsAtOnceMakeTwoWholeDatabases)
{
    REQUIRE_JET_SAMPLES();
    TestProgramFolder home;
    QList<QProcess*> processes;
    for (int i = 0; i < 2; ++i) {
        auto* process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing the variable from the environment leaves --home as the only way the folder is
        // chosen, so both processes write into the same folder.
        environment.remove(QStringLiteral("ORVELA_HOME"));
        process->setProcessEnvironment(environment);
        // Both processes are started before either is awaited, so the two migrations run at the
        // same time.
        process->start(QStringLiteral(ORVELA_BATCH_PROGRAM),
                       {QStringLiteral("--home"), home.path(), QStringLiteral("migrate"),
                        sample(QStringLiteral("nwind.mdb"))});
        processes << process;
    }
    for (QProcess* process : processes) {
        // Each run gets up to 120 seconds.
        EXPECT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        delete process;
    }
    const QString stem = home.file(QStringLiteral("nwind_") + IsoDate(Today()));
    // One run must get the plain dated name and the other the _2 name; each must be a complete,
    // consistent database.
    for (const QString& path : QStringList{stem + QStringLiteral(".db"), stem + QStringLiteral("_2.db")}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(QFile::exists(path));
        const OpenedDatabase moved(path);
        EXPECT_EQ(moved.column(QStringLiteral("select count(*) from Orders")),
                  QStringList{QStringLiteral("830")});
        EXPECT_EQ(moved.column(QStringLiteral("pragma integrity_check")), QStringList{QStringLiteral("ok")});
    }
    // No file ending in .part may be left in the folder after both runs.
    for (const QString& file : FolderFiles(home.path()))
        EXPECT_FALSE(file.endsWith(QLatin1String(".part"))) << file.toStdString();
}

TEST(MigrationBatch, ARefusedFileOrConnectionChangesNothing)
{
    REQUIRE_JET_SAMPLES();
    TestProgramFolder home;
    // A file with an .mdb name but text content, which must be refused as not an Access database.
    home.writeFile(QStringLiteral("notes.mdb"), "это не база данных");
    BatchRun batch = RunBatch(QStringLiteral(ORVELA_BATCH_PROGRAM), home.path(),
                              {QStringLiteral("migrate"), home.file(QStringLiteral("notes.mdb"))});
    // A refused file exits with code 1.
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_TRUE(batch.output.contains(QStringLiteral("Перенос не выполнен: Файл ") +
                                      home.file(QStringLiteral("notes.mdb")) +
                                      QStringLiteral(" не является базой данных Access")))
        << batch.output.toStdString();
    // A refused file must create no .db or .part file.
    for (const QString& file : FolderFiles(home.path()))
        EXPECT_FALSE(file.endsWith(QLatin1String(".db")) || file.endsWith(QLatin1String(".part")))
            << file.toStdString();

    const QByteArray connection = fileBytes(home.file(QStringLiteral("Orvela.udl")));
    // nwind is a valid source but not a database of the program, so --connect must fail with exit
    // code 1 and leave the connection file as it was.
    batch = RunBatch(
        QStringLiteral(ORVELA_BATCH_PROGRAM), home.path(),
        {QStringLiteral("migrate"), sample(QStringLiteral("nwind.mdb")), QStringLiteral("--connect")});
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_TRUE(batch.errors.contains(QStringLiteral("Подключение не изменено")));
    EXPECT_EQ(fileBytes(home.file(QStringLiteral("Orvela.udl"))), connection);
}

} // namespace
