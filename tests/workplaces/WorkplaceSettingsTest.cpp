/*
 * Tests the workplace settings: deriving an SMO id from a chosen kind and name, checking a
 * workplace choice field by field, storing the administrator password, and writing the local
 * connection file. The derivation and check tests use hand-made lists, so no files are involved.
 * The other tests work in a temporary program folder and read back what was stored: the converted
 * insurer directory, every file of the settings store, or the connection file. These tests check
 * the stored form of the data, not only what the functions return.
 */
#include "workplaces/WorkplaceSettings.h"
#include "directories/Directories.h"
#include "directories/DirectoryFile.h"
#include "framework/sSettings.h"
#include "support/TestEnv.h"
#include "workplaces/AdminPassword.h"
#include "workplaces/LocalConnectionSetup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The texts that CheckWorkplaceChoice is expected to return when the kind, name, client, territory
// or structural unit fails. The cases compare whole strings, so any change of wording must be made
// here too.
const QString Kind = QStringLiteral("Некорректно указано место установки программы");
const QString Name = QStringLiteral("Укажите наименование СМО/филиала TARVIS из справочника");
const QString Client = QStringLiteral("Не указано рабочее место");
const QString Territory = QStringLiteral("Укажите территорию СМО/филиала TARVIS из справочника");
const QString Unit = QStringLiteral("Укажите структурное подразделение из справочника");

// Names are looked up among all rows, not only the active ones. "Двойник" sits at positions 1 and
// 2 with ids 33 and 44, and 33 is expected, so the first row wins. A fund unit's id is its 1-based
// position in FundUnits(): units[0] gives 1, units[13] gives 14. An unknown or empty name, an
// insurer name under the fund kind, or an unknown kind gives 0.
TEST(SmoIdDerivation, InsurerCodeComesFromTheFirstRowOfItsNameAmongAllRows)
{
    // The active list offers "Двойник" once; the file holds it twice, first as an inactive row.
    const QStringList names{QStringLiteral("Первая"), QStringLiteral("Двойник"), QStringLiteral("Двойник"),
                            QStringLiteral("Третья")};
    // Parallel to names by position: names[i] has the id ids[i].
    const QList<int> ids{11, 33, 44, 55};
    const QStringList units = FundUnits();
    struct Case
    {
        int kind;
        QString name;
        int expected;
    };
    const Case cases[] = {
        {InsurerKind, QStringLiteral("Двойник"), 33},
        {InsurerKind, QStringLiteral("Третья"), 55},
        {InsurerKind, QStringLiteral("Неизвестная"), 0},
        {InsurerKind, QString(), 0},
        {FundUnitKind, units[0], 1},
        {FundUnitKind, units[13], 14},
        {FundUnitKind, units[16], 17},
        {FundUnitKind, QStringLiteral("Первая"), 0},
        {-1, QStringLiteral("Первая"), 0},
    };
    // SCOPED_TRACE adds the name to any failure message, because the cases share one loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(DeriveSmoId(c.kind, c.name, names, ids, units), c.expected);
    }
}

// Goes through the real directory file: the TSV is converted to smo.dat, and the functions without
// explicit lists read it. ForgetDirectoryFiles is called before and after, so no cached directory
// from another test is used and this folder's contents do not outlive the test.
TEST(SmoIdDerivation, ReadsTheInsurerFile)
{
    TestProgramFolder folder;
    ForgetDirectoryFiles();
    folder.writeFile(QStringLiteral("smo.tsv"), "NAME\tSMO_ID\tACTIVE\n"
                                                "Первая\t11\t1\n"
                                                "Двойник\t33\t0\n"
                                                "Двойник\t44\t1\n");
    ConvertDirectorySource(folder.file(QStringLiteral("smo.tsv")), folder.file(QStringLiteral("smo.dat")));
    // The offered names come from active rows only (ACTIVE 1), so "Двойник" appears once, from its
    // id-44 row.
    EXPECT_EQ(WorkplaceNames(InsurerKind),
              QStringList({QStringLiteral("Первая"), QStringLiteral("Двойник")}));
    // The id still comes from the first row with that name, the inactive one with 33.
    EXPECT_EQ(DeriveSmoId(InsurerKind, QStringLiteral("Двойник")), 33);
    EXPECT_EQ(WorkplaceNames(FundUnitKind), FundUnits());
    ForgetDirectoryFiles();
}

// The checks run in a fixed order: kind, name, client, territory, structural unit. The first
// failure is returned, so "name before client" expects the name message even though its client is
// blank too. A territory is required only for the fund kind. A structural unit is required only
// for units[13], not for its neighbours 12 and 14, and only when checkUnit is true.
TEST(WorkplaceChecks, FirstFailureWinsAndChosenValuesTakeTheirListSpelling)
{
    const QStringList units = FundUnits();
    const WorkplaceLists insurers{{QStringLiteral("АО \"Первая\""), QStringLiteral("ООО \"Вторая\"")},
                                  {QStringLiteral("Велмарск")},
                                  {QStringLiteral("Юридический отдел")}};
    const WorkplaceLists fund{units, {QStringLiteral("Велмарск")}, {QStringLiteral("Юридический отдел")}};
    struct Case
    {
        const char* what;
        WorkplaceChoice choice;
        const WorkplaceLists* lists;
        bool checkUnit;
        QString message; // empty: passes
    };
    const QString first = QStringLiteral("АО \"Первая\"");
    const QString city = QStringLiteral("Велмарск");
    const QString legal = QStringLiteral("Юридический отдел");
    const Case cases[] = {
        {"no kind", {-1, first, QStringLiteral("Место"), {}, {}}, &insurers, true, Kind},
        {"no name", {InsurerKind, QString(), QStringLiteral("Место"), {}, {}}, &insurers, true, Name},
        {"typed name",
         {InsurerKind, QStringLiteral("Своя"), QStringLiteral("Место"), {}, {}},
         &insurers,
         true,
         Name},
        {"name before client",
         {InsurerKind, QStringLiteral("Своя"), QStringLiteral("  "), {}, {}},
         &insurers,
         true,
         Name},
        {"blank client", {InsurerKind, first, QStringLiteral("  "), {}, {}}, &insurers, true, Client},
        {"insurer needs no territory",
         {InsurerKind, first, QStringLiteral("Место"), {}, {}},
         &insurers,
         true,
         {}},
        {"fund unit without territory",
         {FundUnitKind, units[2], QStringLiteral("Место"), {}, {}},
         &fund,
         true,
         Territory},
        {"typed territory",
         {FundUnitKind, units[2], QStringLiteral("Место"), QStringLiteral("Город"), {}},
         &fund,
         true,
         Territory},
        {"unit 14 without structural unit",
         {FundUnitKind, units[13], QStringLiteral("Место"), city, {}},
         &fund,
         true,
         Unit},
        {"unit 14 with a typed structural unit",
         {FundUnitKind, units[13], QStringLiteral("Место"), city, QStringLiteral("Отдел")},
         &fund,
         true,
         Unit},
        {"unit 14 with its structural unit",
         {FundUnitKind, units[13], QStringLiteral("Место"), city, legal},
         &fund,
         true,
         {}},
        {"unit 13 without structural unit",
         {FundUnitKind, units[12], QStringLiteral("Место"), city, {}},
         &fund,
         true,
         {}},
        {"unit 15 without structural unit",
         {FundUnitKind, units[14], QStringLiteral("Место"), city, {}},
         &fund,
         true,
         {}},
        {"a row of another workplace",
         {FundUnitKind, units[13], QStringLiteral("Место"), city, {}},
         &fund,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, because CheckWorkplaceChoice may rewrite the fields of the choice it is given.
        WorkplaceChoice choice = c.choice;
        const auto failure = CheckWorkplaceChoice(choice, *c.lists, c.checkUnit);
        // The result converts to false when the choice passes; otherwise its message is compared.
        EXPECT_EQ(failure ? failure->message : QString(), c.message);
    }

    // Every value differs from its list entry only in letter case or surrounding blanks. A passing
    // check must replace each one with the list spelling and trim the client.
    WorkplaceChoice lower{FundUnitKind, units[13].toLower(), QStringLiteral("  Приемная  "),
                          QStringLiteral("велмарск"), QStringLiteral("юридический отдел")};
    EXPECT_FALSE(CheckWorkplaceChoice(lower, fund));
    EXPECT_EQ(lower.name, units[13]);
    EXPECT_EQ(lower.client, QStringLiteral("Приемная"));
    EXPECT_EQ(lower.territory, city);
    EXPECT_EQ(lower.structuralUnit, legal);

    // The name matches "ООО \"Вторая\"" regardless of case, and the empty client fails after it.
    // The assertion on failing.name shows that each field is rewritten as soon as it passes, not
    // only when the whole check succeeds.
    WorkplaceChoice failing{InsurerKind, QStringLiteral("ооо \"вторая\""), QString(), {}, {}};
    const auto failure = CheckWorkplaceChoice(failing, insurers);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->field, WorkplaceField::Client);
    EXPECT_EQ(failing.name, QStringLiteral("ООО \"Вторая\"")) << "the name passed before the client failed";
}

// Every file of the settings store, read as text.
QString settingsFiles(const TestProgramFolder& folder)
{
    QString text;
    // Walks every file under the settings folder, including subfolders; a file that cannot be
    // opened is skipped.
    QDirIterator files(folder.file(QStringLiteral("settings")), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// Before any password is set, only the exact string "1" matches: no trimming, and an empty string
// is refused. A set password is stored as PasswordSalt and PasswordHash under Administration, and
// the hash must equal AdministratorPasswordHash(salt, secret).
TEST(AdministratorPassword, TheDefaultIsOneCharacterAndAChangedOneIsKeptAsASaltedHash)
{
    TestProgramFolder folder;
    EXPECT_TRUE(AdministratorPasswordMatches(QStringLiteral("1")));
    // Neighbours of the default: empty, another digit, a doubled digit, and the default with a
    // space before or after.
    for (const char* wrong : {"", "2", "11", " 1", "1 "})
        EXPECT_FALSE(AdministratorPasswordMatches(QString::fromUtf8(wrong))) << wrong;

    const QString secret = QStringLiteral("Секретный-пароль");
    SetAdministratorPassword(secret);
    EXPECT_TRUE(AdministratorPasswordMatches(secret));
    EXPECT_FALSE(AdministratorPasswordMatches(QStringLiteral("1")));
    const QString salt = RegReadString(QStringLiteral("Administration"), QStringLiteral("PasswordSalt"));
    EXPECT_FALSE(salt.isEmpty());
    EXPECT_EQ(RegReadString(QStringLiteral("Administration"), QStringLiteral("PasswordHash")),
              AdministratorPasswordHash(salt, secret));
    // The plain password must not appear in any file of the settings store.
    EXPECT_FALSE(settingsFiles(folder).contains(secret));

    // The same password under another salt is stored differently.
    SetAdministratorPassword(secret);
    // Each call draws a new salt, even when the password is the same.
    EXPECT_NE(RegReadString(QStringLiteral("Administration"), QStringLiteral("PasswordSalt")), salt);
    EXPECT_TRUE(AdministratorPasswordMatches(secret));
}

// "FILE NAME=Orvela.udl" names a connection file in the program folder. WriteLocalConnection
// writes "Provider=SQLite;Data Source=…" into it and returns the connection string it used.
// LocalDatabaseFile reads the path back as a full path.
TEST(LocalConnection, TheChosenDatabaseIsWrittenToTheConnectionFile)
{
    TestProgramFolder folder;
    // The database goes into a subfolder, so its path cannot be written as a bare name and is kept
    // in full.
    QDir(folder.path()).mkpath(QStringLiteral("elsewhere"));
    const QString connection = QStringLiteral("FILE NAME=Orvela.udl");

    EXPECT_EQ(WriteLocalConnection(connection, folder.file(QStringLiteral("elsewhere/work.db"))), connection);
    QFile file(folder.file(QStringLiteral("Orvela.udl")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_TRUE(text.contains(QStringLiteral("Provider=SQLite;Data Source=") +
                              folder.file(QStringLiteral("elsewhere/work.db"))))
        << text.toStdString();
    EXPECT_EQ(LocalDatabaseFile(connection), folder.file(QStringLiteral("elsewhere/work.db")));

    // Beside the connection file the name alone is kept, so that the folder can move.
    WriteLocalConnection(connection, folder.file(QStringLiteral("second.db")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Data Source=second.db\n")));
    file.close();

    // Another form of connection string falls back to the default connection file.
    EXPECT_EQ(WriteLocalConnection(QStringLiteral("Provider=SQLite;Data Source=x.db"),
                                   folder.file(QStringLiteral("third.db"))),
              connection);
    // Writing through the other form of connection string updated the default connection file.
    EXPECT_EQ(LocalDatabaseFile(connection), folder.file(QStringLiteral("third.db")));

    // A semicolon separates the fields of the connection text, so such a file name is refused with
    // an exception. The file keeps the previous database, third.db.
    EXPECT_ANY_THROW(WriteLocalConnection(connection, folder.file(QStringLiteral("a;b.db"))));
    EXPECT_EQ(LocalDatabaseFile(connection), folder.file(QStringLiteral("third.db")));
}

} // namespace
