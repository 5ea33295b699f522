// The locks SQLite holds on the running program's database are POSIX locks, which belong to the
// process: when any other code of the process opens and closes the database file or its "-wal" or
// "-shm", they are gone, and another copy of the program (or orvela-batch) that ends then
// checkpoints and deletes the WAL under the running one, whose later saves are lost.

#include "ExchangeFiles.h"

#include "exchange/ExchangeImport.h"
#include "exchange/ui/ExchangeCommands.h"
#include "framework/ImportProtocol.h"
#include "framework/Progress.h"
#include "reports/ReportPrompts.h"
#include "reports/TFormReportXls2k.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString LocalGuid = QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000ABCD}");

// The report engine's questions answered Yes, its errors kept.
class RecordingPrompts : public ReportPrompts
{
public:
    Answer AskYesNoCancel(const QString&, const QString&) override { return Yes; }
    void ShowError(const QString& text) override { errors << text; }
    QStringList errors;
};

// The POSIX locks this process holds on a file, as the kernel lists them.
int locksHeldOn(const QString& path)
{
    struct stat file = {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return 0;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    int held = 0;
    // "1: POSIX  ADVISORY  READ 1234 08:01:123456 1073741826 1073742335"
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || fields[1] != "POSIX" || fields[4].toLongLong() != ::getpid())
            continue;
        if (fields[5].split(':').value(2).toULongLong() == file.st_ino)
            ++held;
    }
    return held;
}

void addAppeal(ProgramRun& run, int number)
{
    run.exec(QStringLiteral("insert into compl (guid_, in_dat, in_numb) values (?, '2025-03-10', ?)"),
             {LocalGuid, number});
}

// orvela-batch exporting the appeals of March 2025: another program working with the database, from
// its start to its end.
BatchRun exportMarch(ProgramRun& run)
{
    return RunBatch(QStringLiteral(ORVELA_BATCH_PROGRAM), run.path(),
                    {QStringLiteral("export"), QStringLiteral("compl"), QStringLiteral("--from"),
                     QStringLiteral("01.03.2025"), QStringLiteral("--to"), QStringLiteral("01.04.2025"),
                     QStringLiteral("--out"), run.file(QStringLiteral("out/march.xml"))});
}

TEST(DatabaseLocks, AFileDialogOverTheProgramFolderLeavesTheDatabaseLockedForOtherCopies)
{
    ProgramRun run;
    run.prepareInsurer(LocalGuid);
    ASSERT_TRUE(run.start([](TFormMain& window) { InstallExchangeCommands(window); }));
    if (run.dm().LocalJournalMode() != QLatin1String("wal"))
        GTEST_SKIP() << "the test folder lies on a network file system";
    addAppeal(run, 1);
    const QString database = run.file(QStringLiteral("Orvela.db"));
    ASSERT_GT(locksHeldOn(database), 0) << "SQLite holds the database while the program works with it";
    ASSERT_GT(locksHeldOn(database + QStringLiteral("-shm")), 0);
    run.showMain();

    // "Импорт данных об обращениях", moved to the program folder, all its files shown with their
    // types, then cancelled.
    ModalSteps steps;
    QString databaseType;
    steps.then<QFileDialog>([&](QFileDialog& dialog) {
        dialog.setDirectory(run.path());
        dialog.selectNameFilter(QStringLiteral("Все файлы (*)"));
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        static_cast<void>(QTest::qWaitFor(
            [&] {
                const QAbstractItemModel* model = view->model();
                for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                    if (model->index(row, 0, view->rootIndex()).data().toString() ==
                        QLatin1String("Orvela.db"))
                        databaseType = model->index(row, 2, view->rootIndex()).data().toString();
                }
                return !databaseType.isEmpty();
            },
            10000));
        dialog.reject();
    });
    run.window()->Action(QStringLiteral("ActionComplImport"))->trigger();
    ASSERT_TRUE(steps.done());
    EXPECT_EQ(databaseType.toStdString(), "База данных SQLite");
    EXPECT_GT(locksHeldOn(database), 0);
    EXPECT_GT(locksHeldOn(database + QStringLiteral("-shm")), 0);

    // Another program opens the database and ends: the running program still has it, so the WAL
    // stays, and what the running program saves afterwards is seen by the next one.
    const BatchRun first = exportMarch(run);
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral("Записей за указанный период: 1")))
        << first.output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(database + QStringLiteral("-wal")));
    addAppeal(run, 2);
    const BatchRun second = exportMarch(run);
    ASSERT_EQ(second.exitCode, 0) << second.errors.toStdString();
    EXPECT_TRUE(second.output.contains(QStringLiteral("Записей за указанный период: 2")))
        << second.output.toStdString();
}

// The program's database with a row, held by SQLite's locks: files named as it are refused unread.
class DatabaseFilesRefused : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database.addWorkplace();
        database.exec(QStringLiteral("insert into compl (guid_, in_dat) values ('{X}', '2025-03-10')"));
        ASSERT_GT(locksHeldOn(file), 0);
    }

    // Whether this process still holds its locks on the database.
    void expectStillLocked()
    {
        EXPECT_GT(locksHeldOn(file), 0);
        EXPECT_GT(locksHeldOn(file + QStringLiteral("-shm")), 0);
    }

    TestDatabase database;
    const QString file = database.file(QStringLiteral("Orvela.db"));
};

TEST_F(DatabaseFilesRefused, UnderAnExchangeFileName)
{
    for (const QString& target : {QStringLiteral("Orvela.db"), QStringLiteral("Orvela.db-wal")}) {
        SCOPED_TRACE(target.toStdString());
        const QString link = database.file(QStringLiteral("link to ") + target + QStringLiteral(".xml"));
        ASSERT_TRUE(QFile::link(database.file(target), link));
        ImportProtocol protocol;
        NullProgress progress;
        EXPECT_EQ(ImportFile(database.db(), QStringLiteral("compl"), link, ImportMode::Replace, {}, protocol,
                             progress),
                  ImportResult::NotLoaded);
        EXPECT_TRUE(
            protocol.Lines()
                .join(QLatin1Char('\n'))
                .contains(QStringLiteral("является файлом базы данных программы и не может быть загружен")))
            << protocol.Lines().join(QLatin1Char('\n')).toStdString();
        expectStillLocked();
    }
}

// A report template whose path (the program's ini file may name any) is the database.
TEST_F(DatabaseFilesRefused, AsAReportTemplate)
{
    for (const QString& name : {QStringLiteral("Orvela.db"), QStringLiteral("Orvela.db-wal")}) {
        SCOPED_TRACE(name.toStdString());
        RecordingPrompts prompts;
        TFormReportXls2k engine(prompts);
        EXPECT_TRUE(engine.OpenTemplate(database.file(name), database.file(QStringLiteral("report.xlsx"))))
            << "not opened";
        EXPECT_EQ(prompts.errors.size(), 1);
        expectStillLocked();
    }
}

} // namespace
