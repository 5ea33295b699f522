/*
 * Checks how the data module opens the local database and the central connection, the program
 * settings stored through the registry helpers, connection-file parsing and the shape of the
 * database template. Each test creates its own TestProgramFolder or TestDatabase, and the schema
 * tests pin column counts, column orders, defaults, a view and a uniqueness rule.
 */
#include "framework/ProgramFolder.h"
#include "framework/sSettings.h"
#include "shell/ConnectionFile.h"
#include "shell/Schema.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

TEST(DataModule, FirstOpenMakesTheDatabaseFromItsTemplate)
{
    TestProgramFolder folder;
    // Provisioning leaves the template but no database file, which the two assertions confirm
    // before the first open makes one.
    ProvisionProgramFolder();
    ASSERT_TRUE(QFile::exists(folder.file(QStringLiteral("Orvela.md_"))));
    ASSERT_FALSE(QFile::exists(folder.file(QStringLiteral("Orvela.db"))));
    TDM dm;
    ASSERT_TRUE(dm.OpenLocalDatabase()) << dm.LocalConnectError.toStdString();
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Orvela.db"))));
    EXPECT_EQ(dm.LocalDatabasePath(), folder.file(QStringLiteral("Orvela.db")));
    EXPECT_TRUE(dm.ExpandedConnectionString().toUpper().contains(QStringLiteral("DATA SOURCE=")));
    QSqlQuery query(dm.Local());
    ASSERT_TRUE(
        query.exec(QStringLiteral("select ParamValue from bdinfo where ParamName='Original_version'")));
    ASSERT_TRUE(query.next());
    // The version recorded in bdinfo shows that the template's content reached the new file.
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("0.98"));
}

TEST(DataModule, MissingDatabaseIsReportedWithTheConnectionString)
{
    TestProgramFolder folder;
    folder.writeFile(QStringLiteral("Orvela.udl"), "Provider=SQLite;Data Source=nowhere/none.db\n");
    TDM dm;
    EXPECT_FALSE(dm.OpenLocalDatabase());
    EXPECT_FALSE(dm.LocalConnected());
    // The message names the connection file, not the string inside it, and breaks its lines with
    // CRLF.
    EXPECT_EQ(dm.LocalConnectError,
              QStringLiteral(
                  "Невозможно подключиться к базе данных.\r\nСтрока подключения: FILE NAME=Orvela.udl\r\n"
                  "Зайдите в меню Настройки - Параметры и проверьте правильность подключения"));
    // The data source's folder does not exist, and the failed open must leave no file behind.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("nowhere/none.db")))) << "no empty file is created";
}

TEST(DataModule, AFileThatIsNotADatabaseIsRefused)
{
    TestProgramFolder folder;
    folder.writeFile(QStringLiteral("Orvela.udl"), "Provider=SQLite;Data Source=Orvela.db\n");
    folder.writeFile(QStringLiteral("Orvela.db"),
                     "this is not a database file, just some text of some length");
    TDM dm;
    EXPECT_FALSE(dm.OpenLocalDatabase());
}

TEST(DataModule, ServerPortThatIsNotANumberCountsAs211)
{
    TestProgramFolder folder;
    RegWriteString({}, QStringLiteral("ServerPort"), QStringLiteral("abc"));
    ProgramSettings settings;
    settings.Read();
    // "abc" is not a number, so the port falls back to 211. After ServerPort is set to "3050" with
    // no further Read, the next call returns 3050, so the number is taken from ServerPort at each
    // call.
    EXPECT_EQ(settings.ServerPortNumber(), 211);
    settings.ServerPort = QStringLiteral("3050");
    EXPECT_EQ(settings.ServerPortNumber(), 3050);
}

TEST(DataModule, SettingsDefaultsAndRoundTrip)
{
    TestProgramFolder folder;
    ProgramSettings settings;
    settings.Read();
    EXPECT_EQ(settings.ConnectToTarvis, QStringLiteral("0"));
    EXPECT_EQ(settings.ConnectToOracle, QStringLiteral("0"));
    EXPECT_EQ(settings.ServerPort, QStringLiteral("211"));
    settings.OperFIO = QStringLiteral("Иванова А.А.");
    settings.NotExpandPeriod = QStringLiteral("1");
    // Write gets a program path. A fresh ProgramSettings then reads back the saved values, and
    // Write has also stored Ver as 0.98.
    settings.Write(QStringLiteral("/opt/orvela/orvela"));
    ProgramSettings again;
    again.Read();
    EXPECT_EQ(again.OperFIO, QStringLiteral("Иванова А.А."));
    EXPECT_EQ(again.NotExpandPeriod, QStringLiteral("1"));
    EXPECT_EQ(RegReadString({}, QStringLiteral("Ver")), QStringLiteral("0.98"));
}

TEST(DataModule, CentralConnectionNeedsItsSettingAndFile)
{
    TestProgramFolder folder;
    TDM dm;
    dm.Settings.ConnectToOracle = QStringLiteral("1");
    // Three ways to end up with no central connection, each returning false without failing the
    // test: no connection file, the setting "0" with a file present, and a file naming port 1 on
    // the local host.
    EXPECT_FALSE(dm.OpenCentral()) << "no OrvelaOra.udl";
    EXPECT_FALSE(dm.CentralConnected());

    folder.writeFile(QStringLiteral("OrvelaOra.udl"),
                     "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=none;User=none\n");
    dm.Settings.ConnectToOracle = QStringLiteral("0");
    EXPECT_FALSE(dm.OpenCentral()) << "the setting is off";
    dm.Settings.ConnectToOracle = QStringLiteral("1");
    EXPECT_FALSE(dm.OpenCentral()) << "an unreachable server is swallowed";
    EXPECT_FALSE(dm.CentralConnected());
}

TEST(ConnectionFiles, ParseIgnoringSectionAndCommentLines)
{
    // The section line and the ';' comment line are skipped. Keys match regardless of case, so
    // "data source" finds "Data Source", and the space inside the value is kept.
    const ConnectionString parsed = ParseConnectionString(QStringLiteral(
        "[oledb]\n; Everything after this line is an OLE DB initstring\nProvider=SQLite;Data Source=a b.db"));
    EXPECT_EQ(parsed.provider(), QStringLiteral("SQLite"));
    EXPECT_EQ(parsed.value(QStringLiteral("data source")), QStringLiteral("a b.db"));
    EXPECT_EQ(ConnectionFileName(QStringLiteral("Provider=x")), QString());
}

TEST(Schema, TemplateHoldsEveryTableInExchangeOrder)
{
    TestDatabase database;
    const QStringList mee = TableColumns(database.db(), QStringLiteral("mee"));
    // The column counts and sampled positions pin the template's column order, which is the
    // exchange order. For example, mee columns 36 to 39 are m_db, m_de, m_add and m_dat.
    EXPECT_EQ(mee.size(), 43);
    EXPECT_EQ(mee.mid(36, 4), QStringList({"m_db", "m_de", "m_add", "m_dat"}));
    const QStringList appeals = TableColumns(database.db(), QStringLiteral("compl"));
    EXPECT_EQ(appeals.size(), 118);
    EXPECT_EQ(appeals.first(), QStringLiteral("compl_id"));
    EXPECT_EQ(appeals.last(), QStringLiteral("ForRprtDate"));
    EXPECT_EQ(TableColumns(database.db(), QStringLiteral("form")).size(), 24);
    EXPECT_EQ(TableColumns(database.db(), QStringLiteral("quest")),
              QStringList({"QUEST_ID", "F_TYPE", "NUMB", "NAME", "SUBNAME", "ALLANSW", "DEFANSW", "DELETED",
                           "DB", "DE", "ENABLED"}));
}

TEST(Schema, NullFlagsAndAmountsCountAsZero)
{
    TestDatabase database;
    database.exec(QStringLiteral("insert into compl (guid_) values ('x')"));
    // A row inserted with only a key must read its flag and amount columns as 0.
    EXPECT_EQ(database.scalar(QStringLiteral("select deleted + dontrprt + cres_1_1 + cres_2_2_2f from compl"))
                  .toInt(),
              0);
    database.exec(QStringLiteral("insert into quest (QUEST_ID, F_TYPE) values (1, 1)"));
    EXPECT_EQ(database.scalar(QStringLiteral("select DELETED from quest")).toInt(), 0);
}

TEST(Schema, AnswerViewCutsTheDetailAndAnswersAreUnique)
{
    TestDatabase database;
    database.exec(QStringLiteral("insert into form_quest (FORM_ID, QUEST_ID, ANSW) values (1, 5, ?)"),
                  {QStringLiteral("3. Другое`платные услуги`")});
    database.exec(QStringLiteral("insert into form_quest (FORM_ID, QUEST_ID, ANSW) values (1, 6, '1. Да')"));
    // The view cuts the answer at the first backtick, so the detail after it is dropped. An answer
    // without a backtick is shown whole.
    EXPECT_EQ(database.scalar(QStringLiteral("select ANSW_ from form_quest_v where QUEST_ID=5")).toString(),
              QStringLiteral("3. Другое"));
    EXPECT_EQ(database.scalar(QStringLiteral("select ANSW_ from form_quest_v where QUEST_ID=6")).toString(),
              QStringLiteral("1. Да"));
    QSqlQuery duplicate(database.db());
    // A second answer for the same form and question is refused, even with a different text.
    EXPECT_FALSE(duplicate.exec(
        QStringLiteral("insert into form_quest (FORM_ID, QUEST_ID, ANSW) values (1, 6, '2. Нет')")));
}

} // namespace
