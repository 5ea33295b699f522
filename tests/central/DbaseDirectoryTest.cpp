/*
 * Tests the dBASE directory path. Tables written through the shapelib helpers are unloaded to .dat
 * directory files, loaded back into the local database and compared value by value. The choice of
 * code page, from a .cpg text or from the language-driver byte, is checked on its own. Failing
 * tables must raise an Error that names the cause and must leave an earlier .dat file as it was.
 * Each test builds its files in a fresh TestDatabase or TestProgramFolder, so no test depends on
 * another.
 */
#include "DbaseFiles.h"
#include "central/DbaseTable.h"
#include "central/DirectoryUnload.h"
#include "directories/DirectoryLoads.h"
#include "framework/Error.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

// The districts name their code page by the language-driver byte and the questions by a .cpg file,
// so both sources of the code page go through one unload and load.
TEST(DbaseDirectory, BothCodePagesUnloadAndLoadBack)
{
    TestDatabase database;
    WriteDistricts(database.file(QStringLiteral("mareas.dbf")));
    WriteQuestions(database.file(QStringLiteral("quests.dbf")));
    // shapelib writes a .cpg file for a code page not given as "LDID/n". Without that file the
    // question table would not exercise the .cpg path.
    ASSERT_TRUE(QFile::exists(database.file(QStringLiteral("quests.cpg"))));

    // WriteDistricts writes three records but marks the one at index 1 deleted, so a count of 2
    // shows that deleted records are not unloaded.
    EXPECT_EQ(UnloadDbaseDirectory(database.file(QStringLiteral("mareas.dbf")),
                                   database.file(QStringLiteral("mareas.dat"))),
              2);
    EXPECT_EQ(UnloadDbaseDirectory(database.file(QStringLiteral("quests.dbf")),
                                   database.file(QStringLiteral("quests.dat"))),
              2);

    EXPECT_EQ(LoadDistricts(database.db()), 2);
    // The expected order puts "Ёлкинский" first because Ё (U+0401) sorts before З (U+0417) by code
    // point. The deleted "Удаленный район" record must not appear.
    EXPECT_EQ(database.column(
                  QStringLiteral("select reg || '|' || region || '|' || mrayon from mareas order by mrayon")),
              QStringList({QStringLiteral("02|Озерный край|Ёлкинский район"),
                           QStringLiteral("01|Велмарская область|Заречный район")}));
    EXPECT_EQ(LoadQuestions(database.db()), 2);
    // The expected rows show how values come back: the integer stays an integer, the null SUBNAME
    // stays NULL, and the yyyyMMdd dates become ISO dates. The logicals T and F come back as 1 and
    // 0. ALLANSW itself holds "|", so the joined rows have more separators than columns.
    EXPECT_EQ(
        database.column(QStringLiteral("select QUEST_ID || '|' || typeof(QUEST_ID) || '|' || F_TYPE || '|' "
                                       "|| NUMB || '|' || NAME || '|' || "
                                       "coalesce(SUBNAME, 'NULL') || '|' || ALLANSW || '|' || DEFANSW || '|' "
                                       "|| DELETED || '|' || DB || '|' "
                                       "|| DE || '|' || ENABLED from quest order by QUEST_ID")),
        QStringList(
            {QStringLiteral("8001|integer|10|10|1. Удовлетворены ли Вы?|NULL|1. Да|2. Нет|99. Затрудняюсь "
                            "ответить|1. Да|0|2016-01-01|2099-12-31|1"),
             QStringLiteral("8002|integer|10|20|2. Снятый вопрос|NULL|1. Да|2. Нет|1. Да|1|2016-01-01|"
                            "2016-12-31|0")}));
    // Every column of the table, numbers as the file holds them.
    const DbaseTable table = ReadDbaseTable(database.file(QStringLiteral("quests.dbf")));
    // WEIGHT is not read by the question load, yet the column count must still match
    // QuestionFields.
    EXPECT_EQ(table.columns.size(), QuestionFields.size());
    EXPECT_EQ(table.columns.last(), QStringLiteral("WEIGHT"));
    // The numeric value is read as the file's text, with its four decimals, not as a double. For
    // example, 0.1 keeps its form "0.1000".
    EXPECT_EQ(table.rows[0].last(), QVariant(QStringLiteral("0.1000")));
    EXPECT_EQ(table.rows[1].last(), QVariant(QStringLiteral("12345.6789")));
    QFile dat(database.file(QStringLiteral("quests.dat")));
    ASSERT_TRUE(dat.open(QIODevice::ReadOnly));
    // The unloaded .dat must carry the unread WEIGHT column with its exact text.
    EXPECT_TRUE(dat.readAll().contains("<WEIGHT>12345.6789</WEIGHT>"));
}

// The .cpg text takes precedence over the byte: "CP866" with 0xC9 gives IBM866, while 0xC9 alone
// gives windows-1251. An unrecognised .cpg text ("KOI8-R") yields no code page even beside a byte
// that is recognised alone (0x26). The same holds when neither a text nor a byte is given.
TEST(DbaseDirectory, TheCodePageComesFromTheCpgFileOrTheLanguageDriver)
{
    EXPECT_EQ(DbaseCodePage(QStringLiteral("866"), 0), QStringLiteral("IBM866"));
    EXPECT_EQ(DbaseCodePage(QStringLiteral("CP866"), 0xC9), QStringLiteral("IBM866"));
    EXPECT_EQ(DbaseCodePage(QStringLiteral("ANSI 1251"), 0), QStringLiteral("windows-1251"));
    EXPECT_EQ(DbaseCodePage({}, 0x26), QStringLiteral("IBM866"));
    EXPECT_EQ(DbaseCodePage({}, 0x65), QStringLiteral("IBM866"));
    EXPECT_EQ(DbaseCodePage({}, 0xC9), QStringLiteral("windows-1251"));
    EXPECT_EQ(DbaseCodePage({}, 0), QString());
    EXPECT_EQ(DbaseCodePage(QStringLiteral("KOI8-R"), 0x26), QString());
}

TEST(DbaseDirectory, ATableThatCannotBeReadNamesTheFileAndLeavesTheOldDirectory)
{
    TestProgramFolder folder;
    folder.writeFile(QStringLiteral("mareas.dat"), "earlier");
    // Neither a code page byte nor a .cpg file: the text cannot be decoded safely.
    WriteDbf(folder.file(QStringLiteral("mareas.dbf")), "", "IBM866", DistrictFields,
             {{QStringLiteral("01"), QStringLiteral("Область"), QStringLiteral("Район")}});
    // Each case pairs a file with the text that its Error must contain.
    const struct
    {
        QString file;
        QString reason;
    } cases[] = {
        {folder.file(QStringLiteral("mareas.dbf")), QStringLiteral("Не удается определить кодовую страницу")},
        {folder.file(QStringLiteral("absent.dbf")), QStringLiteral("Файл не найден")},
    };
    // The .dat file is checked after every case, so the missing-file case also proves that the
    // earlier "earlier" content survives.
    for (const auto& c : cases) {
        try {
            UnloadDbaseDirectory(c.file, folder.file(QStringLiteral("mareas.dat")));
            // Reached only if the unload did not throw.
            ADD_FAILURE() << "выгружен " << c.file.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(c.reason)) << e.text().toStdString();
        }
        QFile dat(folder.file(QStringLiteral("mareas.dat")));
        ASSERT_TRUE(dat.open(QIODevice::ReadOnly));
        EXPECT_EQ(dat.readAll(), QByteArray("earlier"));
    }
    // Bytes that are no dBASE table at all.
    folder.writeFile(QStringLiteral("quests.dbf"), "not a table");
    // A valid .cpg file is written so that the failure can come only from the table bytes, not
    // from the code page.
    folder.writeFile(QStringLiteral("quests.cpg"), "1251");
    EXPECT_THROW(ReadDbaseTable(folder.file(QStringLiteral("quests.dbf"))), Error);
}

} // namespace
