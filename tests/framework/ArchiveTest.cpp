/*
 * Tests the archiver front end. BuildArchiveCommand turns an archive path, a folder, a file list,
 * a password, extra switches and flags into a program, its argument list, a displayed command line
 * and a logged line. It picks the template by the archive's extension. Archive runs the command,
 * writes log_sArc.txt in the program folder and returns 0 or -1. The template tests need no
 * archiver, while the tests that run arj or 7z skip when the program is not on the path. Each test
 * makes its own TestProgramFolder, and the log is read from it.
 */
#include "framework/sArc.h"
#include "framework/sSettings.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// One template case: the inputs to BuildArchiveCommand, then the command line it must show and the
// argument list it must pass.
struct CommandCase
{
    const char* what;
    QString archive;
    QString folder;
    QString files;
    QString password;
    QString switches;
    int flags;
    QString commandLine;
    QStringList arguments; // the program first
};

TEST(Archiver, CommandsAreFilledFromTheTemplates)
{
    TestProgramFolder folder;
    // A path with blanks is quoted in the command line but stays one bare argument. The folder
    // always gets a trailing slash. Without a password, the password word is left out. Extensions
    // match without regard to case, as .ARJ shows.
    const CommandCase cases[] = {
        {"arj, blanks in the paths, no password: the password word disappears",
         QStringLiteral("/home/user/my exchange/out.ARJ"),
         QStringLiteral("/data/out files"),
         QStringLiteral("a.xml"),
         QString(),
         QString(),
         afNoPaths,
         QStringLiteral(
             "arj a -+ -y -a1 -p -e1 -- \"/home/user/my exchange/out.ARJ\" \"/data/out files/\" a.xml"),
         {"arj", "a", "-+", "-y", "-a1", "-p", "-e1", "--", "/home/user/my exchange/out.ARJ",
          "/data/out files/", "a.xml"}},
        {"arj recursive with a password and a self-extracting archive",
         QStringLiteral("/x/out.arj"),
         QStringLiteral("/src/"),
         QStringLiteral("*.*"),
         QStringLiteral("pw"),
         QString(),
         afSelfExtracting | afRecursive,
         QStringLiteral("arj a -+ -r -y -a1 -gpw -p -je -- /x/out.arj /src/ *.*"),
         {"arj", "a", "-+", "-r", "-y", "-a1", "-gpw", "-p", "-je", "--", "/x/out.arj", "/src/", "*.*"}},
        {"rar: the folder and the file make one word, each value quoted by itself",
         QStringLiteral("/x/out.rar"),
         QStringLiteral("/my src"),
         QStringLiteral("a b.xml"),
         QString(),
         QString(),
         afNoPaths,
         QStringLiteral("rar a -y -ep1 /x/out.rar \"/my src/\"\"a b.xml\""),
         {"rar", "a", "-y", "-ep1", "/x/out.rar", "/my src/a b.xml"}},
        {"rar recursive, extra switches before the flag switches",
         QStringLiteral("/x/out.rar"),
         QStringLiteral("/src"),
         QStringLiteral("f.xml"),
         QStringLiteral("s3"),
         QStringLiteral("-m5"),
         afSelfExtracting | afNoPaths | afRecursive,
         QStringLiteral("rar a -r0 -y -ps3 -m5 -sfx -ep1 /x/out.rar /src/f.xml"),
         {"rar", "a", "-r0", "-y", "-ps3", "-m5", "-sfx", "-ep1", "/x/out.rar", "/src/f.xml"}},
        {"zip: lower-case placeholders, no switch for a self-extracting archive",
         QStringLiteral("/x/out.zip"),
         QStringLiteral("/src"),
         QStringLiteral("f.xml"),
         QStringLiteral("k"),
         QString(),
         afSelfExtracting | afNoPaths,
         QStringLiteral("pkzip -a -whs -sk -p /x/out.zip /src/f.xml"),
         {"pkzip", "-a", "-whs", "-sk", "-p", "/x/out.zip", "/src/f.xml"}},
        {"zip recursive",
         QStringLiteral("/x/out.zip"),
         QStringLiteral("/src"),
         QStringLiteral("*.xml"),
         QString(),
         QString(),
         afRecursive,
         QStringLiteral("pkzip -a -r -P -whs /x/out.zip /src/*.xml"),
         {"pkzip", "-a", "-r", "-P", "-whs", "/x/out.zip", "/src/*.xml"}},
        {"any other extension: the configured archiver, quoted",
         QStringLiteral("/x/out.7z"),
         QStringLiteral("/src"),
         QStringLiteral("f.xml"),
         QString(),
         QString(),
         0,
         QStringLiteral("\"7z\" a -y /x/out.7z /src/f.xml"),
         {"7z", "a", "-y", "/x/out.7z", "/src/f.xml"}},
        {"no file list: the folder goes with it",
         QStringLiteral("/x/out.7z"),
         QStringLiteral("/src"),
         QString(),
         QString(),
         QString(),
         0,
         QStringLiteral("\"7z\" a -y /x/out.7z"),
         {"7z", "a", "-y", "/x/out.7z"}},
    };
    // rar joins folder and file into one argument but quotes each part separately in the line, and
    // puts extra switches before the flag switches. zip has no self-extracting switch. Any other
    // extension uses the configured archiver, quoted, and with no file list both the folder and
    // file words drop out.
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ArchiveCommand command =
            BuildArchiveCommand(c.archive, c.folder, c.files, c.password, c.switches, c.flags);
        EXPECT_EQ(command.commandLine, c.commandLine);
        // The program is put first, so the list lines up with the expected arguments.
        EXPECT_EQ(QStringList{command.program} + command.arguments, c.arguments);
    }
}

TEST(Archiver, AValueCannotChangeTheCommand)
{
    TestProgramFolder folder;
    // Quotes, a switch-like word and template placeholders inside values must neither split an
    // argument nor be expanded.
    const QString password = QStringLiteral("x\" -y %%L z");
    const QString files = QStringLiteral("a\" b; rm -rf %%B.xml");
    const ArchiveCommand command = BuildArchiveCommand(QStringLiteral("/x/out.7z"), QStringLiteral("/src"),
                                                       files, password, QString(), 0);
    // Each value stays whole in one argument, with the password joined to -p and the files joined
    // to the folder.
    EXPECT_EQ(command.arguments, QStringList({"a", "-y", QStringLiteral("-p") + password, "/x/out.7z",
                                              QStringLiteral("/src/") + files}));
    EXPECT_FALSE(command.loggedLine.contains(password)) << "the archiver log never shows the password";
    // The logged line masks the password as three stars.
    EXPECT_TRUE(command.loggedLine.contains(QStringLiteral("-p***")));
}

TEST(Archiver, TheGenericArchiverIsASetting)
{
    TestProgramFolder folder;
    // For an unknown extension such as .gz, the archiver comes from the Archiver/Program setting.
    RegWriteString(QStringLiteral("Archiver"), QStringLiteral("Program"), QStringLiteral("/opt/arc/bin/arc"));
    const ArchiveCommand command = BuildArchiveCommand(QStringLiteral("/x/out.gz"), QStringLiteral("/src"),
                                                       QStringLiteral("f"), QString(), QString(), 0);
    EXPECT_EQ(command.program, QStringLiteral("/opt/arc/bin/arc"));
    EXPECT_TRUE(command.commandLine.startsWith(QStringLiteral("\"/opt/arc/bin/arc\" a ")));
}

// Returns empty text when the file cannot be opened, so a missing log fails the contains checks
// instead of stopping the test.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Stdout and stderr are merged so listings and errors land in one text, and the wait lasts up to
// 60 seconds. A crash gives -1; otherwise the program's exit code is returned.
int runTool(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(Archiver, ArjPacksAFileWithBlanksInEveryPath)
{
    // Runs only where an arj program is on the path.
    if (QStandardPaths::findExecutable(QStringLiteral("arj")).isEmpty())
        GTEST_SKIP() << "arj is not installed";
    TestProgramFolder folder;
    // Blanks and Cyrillic letters appear in the folder, file and archive names.
    folder.writeFile(QStringLiteral("exchange files/обращения 2024.xml"), "<ov/>");
    QDir(folder.path()).mkpath(QStringLiteral("packed files"));
    const QString archive = folder.file(QStringLiteral("packed files/обращения 2024.arj"));

    // 0 means the archiver ran and ended with code 0.
    EXPECT_EQ(Archive(archive, folder.file(QStringLiteral("exchange files")),
                      QStringLiteral("обращения 2024.xml"), ArchiveWindow::Minimized, true, QString(),
                      QString(), afNoPaths),
              0);
    ASSERT_TRUE(QFile::exists(archive));
    QString listing;
    EXPECT_EQ(runTool(QStringLiteral("arj"), {QStringLiteral("l"), archive}, &listing), 0);
    // Only the tail of the name is checked, which does not depend on how the listing shows the
    // Cyrillic part.
    EXPECT_TRUE(listing.contains(QStringLiteral("2024.xml"))) << listing.toStdString();

    const QString log = readText(folder.file(QStringLiteral("log_sArc.txt")));
    // The log carries the full command line with the quoted archive, and a line with the return
    // code.
    EXPECT_TRUE(log.contains(QStringLiteral("arj a -+ -y -a1 -p -e1 -- \"") + archive + QStringLiteral("\"")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(". Код возврата: 0"))) << log.toStdString();
}

TEST(Archiver, SevenZipKeepsAPasswordWithBlanksAndQuotesWhole)
{
    if (QStandardPaths::findExecutable(QStringLiteral("7z")).isEmpty())
        GTEST_SKIP() << "7z is not installed";
    TestProgramFolder folder;
    folder.writeFile(QStringLiteral("src/a.xml"), "<ov/>");
    const QString archive = folder.file(QStringLiteral("out.7z"));
    const QString password = QStringLiteral("se cr\"et");
    EXPECT_EQ(Archive(archive, folder.file(QStringLiteral("src")), QStringLiteral("a.xml"),
                      ArchiveWindow::Normal, true, password, QString(), 0),
              0);
    // The archive opens with the whole password but not with the part before the blank, so the
    // blank and the quote did not split it.
    EXPECT_EQ(runTool(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-p") + password, archive}),
              0);
    EXPECT_NE(runTool(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-pse"), archive}), 0);
    EXPECT_FALSE(readText(folder.file(QStringLiteral("log_sArc.txt"))).contains(password));
}

TEST(Archiver, FailuresGiveMinusOne)
{
    TestProgramFolder folder;
    folder.writeFile(QStringLiteral("src/a.xml"), "<ov/>");
    {
        SCOPED_TRACE("the program does not exist");
        RegWriteString(QStringLiteral("Archiver"), QStringLiteral("Program"),
                       folder.file(QStringLiteral("no-arc")));
        // A missing program gives -1 with either value of the fifth argument.
        EXPECT_EQ(Archive(folder.file(QStringLiteral("out.7z")), folder.file(QStringLiteral("src")),
                          QStringLiteral("a.xml"), ArchiveWindow::Normal, true, QString(), QString(), 0),
                  -1);
        EXPECT_EQ(Archive(folder.file(QStringLiteral("out.7z")), folder.file(QStringLiteral("src")),
                          QStringLiteral("a.xml"), ArchiveWindow::Normal, false, QString(), QString(), 0),
                  -1);
    }
    // Runs only where 7z exists. A missing file to pack makes 7z end with an error code, which
    // Archive turns into -1 and the log records as a nonzero code.
    if (!QStandardPaths::findExecutable(QStringLiteral("7z")).isEmpty()) {
        SCOPED_TRACE("the archiver ends with an error");
        RegWriteString(QStringLiteral("Archiver"), QStringLiteral("Program"), QStringLiteral("7z"));
        EXPECT_EQ(Archive(folder.file(QStringLiteral("out.7z")), folder.file(QStringLiteral("src")),
                          QStringLiteral("missing.xml"), ArchiveWindow::Normal, true, QString(), QString(),
                          0),
                  -1);
        const QString log = readText(folder.file(QStringLiteral("log_sArc.txt")));
        EXPECT_TRUE(log.contains(QStringLiteral("Код возврата: ")) &&
                    !log.trimmed().endsWith(QStringLiteral(": 0")))
            << log.toStdString();
    }
}

} // namespace
