/*
 * Checks that appeal records of the compl, mee and form kinds go out to XML exchange files and
 * come back through import, together with the rules of export. The Export fixture gives each test
 * a fresh database with one added workplace and a sets row for OtherGuid, and request() builds an
 * export of OtherGuid's January 2016. rows() and fillRow() turn tables into comparable text and
 * fill every column with a typed value, so a round trip can compare before and after. Further
 * tests cover dontrprt filtering, workplace and period selection, file naming, cancellation, the
 * check log, per-unit split with zipping, the batch program and a full disk.
 */
#include "ExchangeFiles.h"

#include "directories/Directories.h"
#include "directories/DirectoryFile.h"
#include "exchange/CheckLog.h"
#include "exchange/ExchangeExport.h"
#include "exchange/ExchangeImport.h"
#include "exchangeformat/TSXmlOVWriter.h"
#include "exchangeformat/ValueConversion.h"
#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/ImportProtocol.h"
#include "framework/Progress.h"
#include "framework/sSettings.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

class Export : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The returned GUID is kept as localGuid, so tests can export this workplace's own records
        // as well as OtherGuid's.
        localGuid = database.addWorkplace();
        // The sets row gives OtherGuid a client name with quotes and version 0.98, and that
        // version appears in the check log header ("Орвела, версия 0.98").
        database.exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME, TERRNAME, SMO_ID) "
                                     "values (?, 'Филиал \"Север\"', '0.98', 0, 'Фонд', 'Район', 3)"),
                      {OtherGuid});
        // The stop flag is cleared before and after each test, so a cancelled export cannot stop
        // the next one.
        SetStopFlag(false);
    }
    void TearDown() override { SetStopFlag(false); }

    // Exports only OtherGuid from 2016-01-01 to 2016-02-01, a span that ExportPeriodPart names
    // "1601". Progress is off; the cancel test switches it on together with StoppingProgress.
    ExportRequest request(const QString& kind, const QString& file, const QString& set = {})
    {
        ExportRequest r;
        r.kind = kind;
        r.set = set;
        r.path = database.file(file);
        r.workplaces = {OtherGuid};
        r.begin = QDate(2016, 1, 1);
        r.end = QDate(2016, 2, 1);
        r.showProgress = false;
        return r;
    }

    // Every row of the table as text, without the key and the file reference, in key order.
    QStringList rows(const QString& table, const QString& key)
    {
        // The key is also used as the order by clause, so it may be a list such as "FORM_ID,
        // QUEST_ID". Such a list matches no single column name, so for form_quest both key columns
        // stay in the text.
        QSqlQuery query(database.db());
        EXPECT_TRUE(
            query.exec(QStringLiteral("select * from ") + table + QStringLiteral(" order by ") + key));
        QStringList result;
        while (query.next()) {
            QStringList values;
            const QSqlRecord record = query.record();
            for (int c = 0; c < record.count(); ++c) {
                const QString name = record.fieldName(c);
                if (name.compare(key, Qt::CaseInsensitive) == 0 ||
                    name.compare(QLatin1String("file_id"), Qt::CaseInsensitive) == 0)
                    continue;
                const QVariant value = query.value(c);
                // A null is written as the word NULL, so a null and an empty string give different
                // rows.
                values << name + QLatin1Char('=') +
                              (value.isNull() ? QStringLiteral("NULL") : value.toString());
            }
            result << values.join(QLatin1Char(';'));
        }
        return result;
    }

    // Fills every column of a new row with a value of its type.
    void fillRow(const QString& table, const QString& key, int seed, const FileRecord& fixed)
    {
        QSqlQuery info(database.db());
        ASSERT_TRUE(info.exec(QStringLiteral("select name, type from pragma_table_info('") + table +
                              QStringLiteral("')")));
        QStringList names;
        QVariantList values;
        while (info.next()) {
            const QString name = info.value(0).toString();
            const ColumnKind type = ColumnKindOf(info.value(1).toString());
            // A Date column whose declared type mentions "time" gets a date with a time of day;
            // any other Date column gets a plain date.
            const bool dateTime =
                info.value(1).toString().contains(QLatin1String("time"), Qt::CaseInsensitive);
            if (name.compare(key, Qt::CaseInsensitive) == 0)
                continue;
            QVariant value;
            // Names match case-insensitively. If two entries share a name, the later one wins.
            for (const auto& [fixedName, fixedValue] : fixed)
                if (fixedName.compare(name, Qt::CaseInsensitive) == 0)
                    value = fixedValue;
            // names.size() is the count of columns already taken, with the key skipped. For seed 2
            // and index 2, an integer column gets 2002 and a real column gets 2.5. A date column
            // gets month seed%9+1 and day 2 plus index%9; seed 1 and index 10 give 2015-02-21.
            // Text starts with zeros and carries XML markup characters, quotes, CR LF and a
            // non-ASCII letter, so each of these must survive the file.
            if (!value.isValid()) {
                if (type == ColumnKind::Integer)
                    value = seed * 1000 + int(names.size());
                else if (type == ColumnKind::Real)
                    value = seed + double(names.size()) / 4.0; // exact in binary and in 15 digits
                else if (type == ColumnKind::Date && dateTime)
                    value = QStringLiteral("2016-01-0%1 1%2:05:06").arg(seed % 9 + 1).arg(names.size() % 10);
                else if (type == ColumnKind::Date)
                    value = QStringLiteral("2015-0%1-2%2").arg(seed % 9 + 1).arg(names.size() % 9);
                else
                    value = QStringLiteral("00%1 %2 <&>'\" \r\n ё").arg(seed).arg(name);
            }
            names << name;
            values << value;
        }
        // One placeholder per column, bound in the order of values.
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        database.exec(QStringLiteral("insert into ") + table + QStringLiteral(" (") +
                          names.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                          marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                      values);
    }

    QString readFile(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as an empty string, so content checks on a missing
        // file compare against "".
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TestDatabase database;
    QString localGuid;
    // A progress that shows nothing, passed to every export that does not itself check progress.
    NullProgress quiet;
};

// kind names both the table and the export kind, set is passed as the request's set (empty for
// compl and mee), and key is the primary key that fillRow and rows skip.
struct RoundTripCase
{
    const char* kind;
    const char* set;
    const char* key;
};

class ExportRoundTrip : public Export, public ::testing::WithParamInterface<RoundTripCase>
{
};

// Every column of every kind goes out and comes back unchanged.
TEST_P(ExportRoundTrip, EveryColumnComesBackUnchanged)
{
    const QString kind = QString::fromLatin1(GetParam().kind);
    const QString key = QString::fromLatin1(GetParam().key);
    // guid_ puts every row in the request's workplace, and deleted and dontrprt at 0 keep each row
    // exportable. The other columns are pinned to these values instead of generated ones.
    FileRecord fixed = {{QStringLiteral("guid_"), OtherGuid},
                        {QStringLiteral("deleted"), QStringLiteral("0")},
                        {QStringLiteral("dontrprt"), QStringLiteral("0")},
                        {QStringLiteral("f_type"), QStringLiteral("7")},
                        {QStringLiteral("cr_8_3"), QStringLiteral("1")},
                        {QStringLiteral("aw_5"), QStringLiteral("03.02.2016")}};
    for (int seed = 1; seed <= 3; ++seed) {
        FileRecord record = fixed;
        // Days 2016-01-11 to 2016-01-13 fall inside the request's January, so all three rows are
        // expected out.
        record << qMakePair(QStringLiteral("in_dat"), QStringLiteral("2016-01-1%1").arg(seed));
        fillRow(kind, key, seed, record);
    }
    // Each form gets two answers. With three forms that makes six rows, and six values joined by
    // '|' give the five separators checked below. The backtick and the leading zeros must come
    // back unchanged.
    if (kind == QLatin1String("form")) {
        database.exec(
            QStringLiteral("insert into form_quest select form_id, 7101, 'да`' || form_id from form"));
        database.exec(
            QStringLiteral("insert into form_quest select form_id, 7311, '00' || form_id from form"));
    }
    const QStringList before = rows(kind, key);
    // Taken for every kind; for compl and mee the list is empty and must stay empty.
    const QStringList answersBefore = rows(QStringLiteral("form_quest"), QStringLiteral("FORM_ID, QUEST_ID"));

    const ExportOutcome outcome = ExportToFile(
        database.db(), request(kind, QStringLiteral("out.xml"), QString::fromLatin1(GetParam().set)), quiet);
    ASSERT_EQ(outcome.count, 3);

    // Both tables are emptied so that the Add import can rebuild them only from the file.
    database.exec(QStringLiteral("delete from form_quest"));
    database.exec(QStringLiteral("delete from ") + kind);
    ImportProtocol protocol;
    ASSERT_EQ(ImportFile(database.db(), kind, database.file(QStringLiteral("out.xml")), ImportMode::Add, {},
                         protocol, quiet),
              ImportResult::Loaded)
        << protocol.Text().toStdString();
    // The rows are joined into one string, so a failure shows the full before and after text.
    EXPECT_EQ(rows(kind, key).join(QLatin1Char('\n')).toStdString(),
              before.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(rows(QStringLiteral("form_quest"), QStringLiteral("FORM_ID, QUEST_ID")).size(),
              answersBefore.size());
    if (kind == QLatin1String("form")) {
        // Ordered by FORM_ID and QUEST_ID, so the first answer is the 7101 answer of the first
        // form. "|00" shows that a 7311 answer kept its leading zeros.
        const QString answers =
            database
                .scalar(QStringLiteral("select group_concat(ANSW, '|') from (select ANSW from "
                                       "form_quest order by FORM_ID, QUEST_ID)"))
                .toString();
        EXPECT_TRUE(answers.startsWith(QStringLiteral("да`"))) << answers.toStdString();
        EXPECT_EQ(answers.count(QLatin1Char('|')), 5);
        EXPECT_TRUE(answers.contains(QStringLiteral("|00"))) << answers.toStdString();
    }
}

// Test names come from the kind. Only form is exported under a set, 2016_L1.
INSTANTIATE_TEST_SUITE_P(Kinds, ExportRoundTrip,
                         ::testing::Values(RoundTripCase{"compl", "", "compl_id"},
                                           RoundTripCase{"mee", "", "mee_id"},
                                           RoundTripCase{"form", "2016_L1", "form_id"}),
                         [](const auto& info) { return std::string(info.param.kind); });

TEST_F(Export, AppealsMarkedNotReportedAreNeverExported)
{
    // dontrprt is 1, null and 0 in turn. The count of 2 shows that only 1 holds a row back and
    // null counts as reported.
    database.exec(QStringLiteral("insert into compl (guid_, in_dat, dontrprt) values (?, '2016-01-05', 1)"),
                  {OtherGuid});
    database.exec(
        QStringLiteral("insert into compl (guid_, in_dat, dontrprt) values (?, '2016-01-06', null)"),
        {OtherGuid});
    database.exec(QStringLiteral("insert into compl (guid_, in_dat, dontrprt) values (?, '2016-01-07', 0)"),
                  {OtherGuid});
    EXPECT_EQ(
        ExportToFile(database.db(), request(QStringLiteral("compl"), QStringLiteral("a.xml")), quiet).count,
        2);
    // Dates are written as dd.MM.yyyy, so the excluded row's day must not appear.
    EXPECT_FALSE(readFile(database.file(QStringLiteral("a.xml"))).contains(QLatin1String("05.01.2016")));
}

TEST_F(Export, NoRecordsOfTheSetWritesNoFile)
{
    // f_type 10 with set 2016_L2_d gives no record. The export then reports 0 and creates no file
    // at all, not even an empty one.
    database.exec(QStringLiteral("insert into form (guid_, in_dat, f_type) values (?, '2016-01-05', 10)"),
                  {OtherGuid});
    EXPECT_EQ(
        ExportToFile(database.db(),
                     request(QStringLiteral("form"), QStringLiteral("f.xml"), QStringLiteral("2016_L2_d")),
                     quiet)
            .count,
        0);
    EXPECT_FALSE(QFile::exists(database.file(QStringLiteral("f.xml"))));
}

TEST_F(Export, OnlyTheChosenWorkplacesAndPeriod)
{
    // Four days for each of two workplaces, eight rows in all; the first and last days lie outside
    // January.
    for (const QString& guid : {OtherGuid, localGuid})
        for (const char* day : {"2015-12-31", "2016-01-01", "2016-01-31", "2016-02-01"})
            database.exec(QStringLiteral("insert into mee (guid_, in_dat) values (?, ?)"),
                          {guid, QString::fromLatin1(day)});
    // Only OtherGuid is chosen, so two of its four days are counted.
    EXPECT_EQ(
        ExportToFile(database.db(), request(QStringLiteral("mee"), QStringLiteral("m.xml")), quiet).count, 2);
    ExportRequest both = request(QStringLiteral("mee"), QStringLiteral("m.xml"));
    // Adding localGuid doubles the count to 4. The extra id with quotes matches no workplace and
    // adds nothing.
    both.workplaces << localGuid << QStringLiteral("x' or '1'='1");
    EXPECT_EQ(ExportToFile(database.db(), both, quiet).count, 4);
}

TEST_F(Export, NonXmlNamesAreRefused)
{
    database.exec(QStringLiteral("insert into compl (guid_, in_dat) values (?, '2016-01-05')"), {OtherGuid});
    // A name that does not end in .xml throws an Error before anything is written.
    EXPECT_THROW(
        ExportToFile(database.db(), request(QStringLiteral("compl"), QStringLiteral("a.dat")), quiet), Error);
    EXPECT_FALSE(QFile::exists(database.file(QStringLiteral("a.dat"))));
}

TEST_F(Export, CancelLeavesNoFileUnderTheChosenName)
{
    for (int i = 0; i < 5; ++i)
        database.exec(QStringLiteral("insert into compl (guid_, in_dat) values (?, '2016-01-05')"),
                      {OtherGuid});
    // An earlier complete file of that name stays as it was.
    WriteBytes(database.file(QStringLiteral("a.xml")), QByteArray("earlier"));
    ExportRequest r = request(QStringLiteral("compl"), QStringLiteral("a.xml"));
    // Progress is switched on so that the StoppingProgress passed below takes part in the export.
    r.showProgress = true;
    StoppingProgress stop(3);
    const ExportOutcome outcome = ExportToFile(database.db(), r, stop);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(readFile(database.file(QStringLiteral("a.xml"))), QStringLiteral("earlier"));
    // No other file whose name starts with a.xml is left beside the original.
    EXPECT_EQ(QDir(database.path()).entryList({QStringLiteral("a.xml*")}, QDir::Files),
              QStringList{QStringLiteral("a.xml")});
}

TEST_F(Export, CheckLogNamesTheBlankFields)
{
    // The first appeal has a blank specialty (a single space) and the second is complete. Both are
    // still exported, and only the first one shows in the log.
    database.exec(QStringLiteral("insert into compl (guid_, in_dat, in_numb, LpuServ, LpuSpec, LpuDept) "
                                 "values (?, '2016-01-05', 17, 'Терапия', ' ', 'Отделение')"),
                  {OtherGuid});
    database.exec(QStringLiteral("insert into compl (guid_, in_dat, in_numb, LpuServ, LpuSpec, LpuDept) "
                                 "values (?, '2016-01-06', 18, 'Терапия', 'Терапевт', 'Отделение')"),
                  {OtherGuid});
    // The log is restarted first so that lines from earlier runs cannot shift the indices checked
    // below.
    RestartCheckLog(ExportCheckLogPath());
    ExportRequest r = request(QStringLiteral("compl"), QStringLiteral("a.xml"));
    r.checkLog = ExportCheckLogPath();
    ASSERT_EQ(ExportToFile(database.db(), r, quiet).count, 2);
    const QStringList lines = readFile(ExportCheckLogPath()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 11);
    // The header starts with 42 dashes, the version comes from the sets row, and item lines are
    // padded to 42 characters.
    EXPECT_EQ(lines[0], QString(42, QLatin1Char('-')));
    EXPECT_EQ(lines[1], QStringLiteral("      Орвела, версия 0.98"));
    EXPECT_EQ(lines[4], QStringLiteral("   - служба МО;").leftJustified(42));
    EXPECT_EQ(lines[8], QString());
    // Each item names the appeal by its incoming number and date, then gives one line for each
    // blank field.
    EXPECT_TRUE(lines[9].endsWith(QStringLiteral(". Обращение: вх. номер 17 от 05.01.2016")));
    EXPECT_TRUE(lines[10].endsWith(QStringLiteral(". ") + QStringLiteral("   Специальность не заполнена")));
    // Split on '\n', the final line break leaves an empty last element.
    EXPECT_EQ(lines.size(), 12); // and the final line break
}

struct PeriodPartCase
{
    QDate begin;
    QDate end;
    const char* part;
};

TEST(ExportNames, PeriodPart)
{
    // A whole month gives yyMM. Twelve months give the start year, even when they begin in March.
    // Several whole months give yyMM_yyMM with the month before the end date, so Jan 1 to Apr 1 is
    // 1601_1603. Any other span gives yyMMdd_yyMMdd, using the end date as given.
    const PeriodPartCase cases[] = {
        {QDate(2016, 1, 1), QDate(2016, 2, 1), "1601"},
        {QDate(2016, 1, 1), QDate(2017, 1, 1), "16"},
        {QDate(2016, 3, 1), QDate(2017, 3, 1), "16"},
        {QDate(2016, 1, 1), QDate(2016, 4, 1), "1601_1603"},
        {QDate(2016, 1, 5), QDate(2016, 1, 20), "160105_160120"},
        {QDate(2016, 1, 1), QDate(2016, 1, 20), "160101_160120"},
    };
    for (const PeriodPartCase& c : cases)
        EXPECT_EQ(ExportPeriodPart(c.begin, c.end), QString::fromLatin1(c.part)) << c.part;
}

TEST(ExportNames, ProposedNameDropsWhatAFileNameMayNotCarry)
{
    // The name is the kind, the cleaned client, the period part and .xml, joined by '_'. Quotes,
    // colon, asterisks, angle brackets, №, both slashes, pipe, question mark, plus and equals are
    // dropped, outer spaces are trimmed, and inner spaces and Cyrillic letters stay.
    EXPECT_EQ(ProposedExportFileName(QStringLiteral("compl"),
                                     QStringLiteral(" ООО \"Ёлка\": *филиал* <№1>/a\\b|c?+= "),
                                     QDate(2016, 1, 1), QDate(2016, 2, 1)),
              QStringLiteral("compl_ООО Ёлка филиал 1abc_1601.xml"));
    // The tab and the accented Latin letter are dropped, while each ASCII punctuation mark listed
    // is kept.
    EXPECT_EQ(CleanExportFileName(QStringLiteral("a\tb\u00e9c#$%&'(),-.;@[]^_`{}~")),
              QStringLiteral("abc#$%&'(),-.;@[]^_`{}~"));
}

class SplitExport : public Export
{
protected:
    void writeTerritories(const QList<std::pair<QString, QString>>& rows)
    {
        QSqlQuery query(database.db());
        // The territories are built as a literal union of one-row selects tagged ROW, with Name
        // and FilialName columns, and written in directory file format as terr.dat.
        QString sql = QStringLiteral("select 'ROW' as TAG_, t.* from (");
        QStringList selects;
        for (const auto& [name, unit] : rows)
            selects << QStringLiteral("select '%1' as Name, '%2' as FilialName").arg(name, unit);
        sql += selects.join(QStringLiteral(" union all ")) + QStringLiteral(") t");
        DataSet data(database.db().connectionName());
        data.setSql(sql);
        data.open();
        WriteDirectoryFile(database.file(QStringLiteral("terr.dat")), &data);
    }
};

TEST_F(SplitExport, OneZippedFilePerUnitWithItsTerritories)
{
    QList<std::pair<QString, QString>> rows;
    // Each fund unit except the administration gets one territory, and the first unit also gets
    // "Второй район".
    for (const QString& unit : FundUnits())
        if (unit != QLatin1String("Администрация ТФОМС"))
            rows.append({QStringLiteral("Район ") + unit, unit});
    rows.append({QStringLiteral("Второй район"), FundUnits().first()});
    writeTerritories(rows);
    // One appeal lies in a territory of the first unit. The other names "Велмарская область",
    // which belongs to the last unit.
    database.exec(QStringLiteral("insert into compl (guid_, in_dat, Terr) values (?, '2016-01-05', ?)"),
                  {OtherGuid, QStringLiteral("Второй район")});
    database.exec(
        QStringLiteral(
            "insert into compl (guid_, in_dat, Terr) values (?, '2016-01-06', 'Велмарская область')"),
        {OtherGuid});
    const QList<SplitUnit> units = SplitUnits(QStringLiteral("compl"), database.file(QStringLiteral("out")),
                                              QDate(2016, 1, 1), QDate(2016, 2, 1));
    // There is one entry per fund unit. The first unit lists its territories in file order, and
    // its path is a folder named after the unit holding compl_<short name>_<period>.xml. The last
    // unit, "Велмарская область", has only its own name as territory.
    ASSERT_EQ(units.size(), FundUnits().size());
    EXPECT_EQ(units.first().territories,
              (QStringList{QStringLiteral("Район ") + FundUnits().first(), QStringLiteral("Второй район")}));
    EXPECT_EQ(units.first().path,
              database.file(QStringLiteral("out/Тихоозерский ММФ №1/compl_Тихоозерский_1601.xml")));
    EXPECT_EQ(units.last().unit, QStringLiteral("Велмарская область"));
    EXPECT_EQ(units.last().territories, QStringList{QStringLiteral("Велмарская область")});

    ExportRequest r = request(QStringLiteral("compl"), QString());
    r.path = units.first().path;
    r.territories = units.first().territories;
    // Limiting the export to the first unit's territories selects only the "Второй район" appeal.
    ASSERT_EQ(ExportToFile(database.db(), r, quiet).count, 1);
    // The archive is the xml path with ".xml" (4 characters) replaced by ".zip".
    const QString archive = units.first().path.chopped(4) + QStringLiteral(".zip");
    ZipFile(units.first().path, archive);
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(zip, nullptr);
    // The archive must hold exactly one entry, named by the bare file name without folders, with
    // an uncompressed size equal to the xml file's size.
    EXPECT_EQ(zip_get_num_entries(zip, 0), 1);
    EXPECT_EQ(QString::fromUtf8(zip_get_name(zip, 0, 0)), QStringLiteral("compl_Тихоозерский_1601.xml"));
    zip_stat_t stat;
    ASSERT_EQ(zip_stat_index(zip, 0, 0, &stat), 0);
    EXPECT_EQ(qint64(stat.size), QFileInfo(units.first().path).size());
    zip_close(zip);
}

TEST_F(SplitExport, AUnitWithoutTerritoriesIsAnError)
{
    // Only the first unit has a territory. The error names FundUnits().at(1), the first unit in
    // order that has none.
    writeTerritories({{QStringLiteral("Район"), FundUnits().first()}});
    try {
        SplitUnits(QStringLiteral("compl"), database.path(), QDate(2016, 1, 1), QDate(2016, 2, 1));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Не заполнен справочник terr.dbf для ") + FundUnits().at(1));
    }
}

TEST_F(Export, BatchExportsAndImportsWithTheProtocolOnItsOutput)
{
    database.exec(
        QStringLiteral("insert into compl (guid_, in_dat, d_npol) values (?, '2016-01-05', '00123')"),
        {OtherGuid});
    QProcess batch;
    batch.setProcessChannelMode(QProcess::SeparateChannels);
    // The batch program runs from the path given by ORVELA_BATCH_PROGRAM, exports every workplace
    // for January into b.xml, and must finish within 60 seconds with exit code 0.
    batch.start(QStringLiteral(ORVELA_BATCH_PROGRAM),
                {QStringLiteral("export"), QStringLiteral("compl"), QStringLiteral("--from"),
                 QStringLiteral("01.01.2016"), QStringLiteral("--to"), QStringLiteral("01.02.2016"),
                 QStringLiteral("--workplaces"), QStringLiteral("all"), QStringLiteral("--out"),
                 database.file(QStringLiteral("b.xml"))});
    ASSERT_TRUE(batch.waitForFinished(60000));
    EXPECT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(batch.readAllStandardOutput())
                    .contains(QStringLiteral("Записей за указанный период: 1")));

    // bad.xml holds only an opening tag and is imported after b.xml.
    WriteBytes(database.file(QStringLiteral("bad.xml")), QByteArray("<MAIN>"));
    batch.start(QStringLiteral(ORVELA_BATCH_PROGRAM),
                {QStringLiteral("import"), QStringLiteral("compl"), database.file(QStringLiteral("b.xml")),
                 database.file(QStringLiteral("bad.xml"))});
    ASSERT_TRUE(batch.waitForFinished(60000));
    const QString output = QString::fromUtf8(batch.readAllStandardOutput());
    // One failed file makes the exit code non-zero, but b.xml is still loaded. Its row replaces
    // the existing one (deleted 1, loaded 1), and d_npol keeps its leading zeros.
    EXPECT_NE(batch.exitCode(), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("Удалено записей 1"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Загружено записей 1")));
    EXPECT_TRUE(output.contains(QStringLiteral("ОШИБКА при открытии файла.")));
    EXPECT_EQ(database.scalar(QStringLiteral("select group_concat(d_npol) from compl")).toString(),
              QStringLiteral("00123"));
}

TEST_F(Export, MarkedComplaintsAreCountedAndStayWhenTheFileComesBack)
{
    // This workplace's January: three appeals sent, two complaints not counted until examined.
    for (const char* flag : {"0", "1", "0", "1"})
        database.exec(
            QStringLiteral(
                "insert into compl (guid_, in_dat, c_type, dontrprt) values (?, '2016-01-05', 1, ?)"),
            {localGuid, QString::fromLatin1(flag)});
    database.exec(QStringLiteral("insert into compl (guid_, in_dat, c_type) values (?, '2016-01-06', 2)"),
                  {localGuid});
    ExportRequest r = request(QStringLiteral("compl"), QStringLiteral("own.xml"));
    r.workplaces = {localGuid};
    const ExportOutcome outcome = ExportToFile(database.db(), r, quiet);
    // Three rows go out: the two unmarked c_type 1 rows and the c_type 2 row. The two marked ones
    // are counted as not reported.
    EXPECT_EQ(outcome.count, 3);
    EXPECT_EQ(outcome.notReported, 2);
    // The result text uses CRLF line ends: a saved line, the path, the count, and the count of
    // marked complaints left out.
    EXPECT_EQ(
        ExportResultText(r.path, outcome),
        QStringLiteral("Файл успешно сохранен\r\n") + r.path +
            QStringLiteral("\r\nЗаписей за указанный период: 3\r\n"
                           "Не выгружено жалоб с отметкой \"не учитывать жалобу до ее рассмотрения\": 2"));

    // The workplace loads its own file back in replace mode.
    ImportProtocol protocol;
    ASSERT_EQ(
        ImportFile(database.db(), QStringLiteral("compl"), r.path, ImportMode::Replace, {}, protocol, quiet),
        ImportResult::Loaded)
        << protocol.Text().toStdString();
    // The Replace import deletes the three exported rows, keeps the two marked ones and loads
    // three, so the total stays 5.
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from compl where dontrprt=1")).toInt(), 2);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from compl")).toInt(), 5)
        << "nothing lost, nothing twice";
    EXPECT_TRUE(protocol.Text().contains(QStringLiteral("Удалено записей 3")));
    EXPECT_TRUE(protocol.Text().contains(
        QStringLiteral("Оставлено жалоб с отметкой \"не учитывать жалобу до ее рассмотрения\": 2")));
}

TEST_F(Export, NoRecordsSaysThatNoFileWasWritten)
{
    database.exec(QStringLiteral("insert into compl (guid_, in_dat, dontrprt) values (?, '2016-01-05', 1)"),
                  {OtherGuid});
    // The only row is marked, so nothing is exported, yet the marked count is still 1.
    const ExportOutcome outcome =
        ExportToFile(database.db(), request(QStringLiteral("compl"), QStringLiteral("a.xml")), quiet);
    EXPECT_EQ(outcome.count, 0);
    // With no records the text says that no file was written, and the marked count still follows.
    EXPECT_EQ(ExportResultText(database.file(QStringLiteral("a.xml")), outcome),
              QStringLiteral("За указанный период нет данных. Файл не записан.\r\n"
                             "Не выгружено жалоб с отметкой \"не учитывать жалобу до ее рассмотрения\": 1"));
    EXPECT_FALSE(QFile::exists(database.file(QStringLiteral("a.xml"))));
}

TEST(ExchangeWriterErrors, AFullDiskIsNamedInRussian)
{
    // The test is skipped where the system has no /dev/full device.
    if (!QFileInfo(QStringLiteral("/dev/full")).exists())
        GTEST_SKIP() << "no /dev/full";
    try {
        TSXmlOVWriter writer(QStringLiteral("/dev/full"));
        writer.BeginFile(QStringLiteral("COMPLAINT_REESTR"));
        writer.BeginDocument(QStringLiteral("COMPLAINT_DOC"));
        // 10000 values of 100 characters each exceed any small buffer, so the writes must reach
        // the device and fail.
        for (int i = 0; i < 10000; ++i)
            writer.WriteRecordValues(QStringLiteral("COMPLAINT"), {QStringLiteral("d_addr")},
                                     {QString(100, QLatin1Char('x'))}, {QString()});
        writer.EndDocument();
        writer.EndFile();
        FAIL() << "a full disk was not noticed";
    } catch (const Error& e) {
        // The error names the path and the cause in Russian.
        EXPECT_EQ(e.text(), QStringLiteral("Ошибка записи в файл /dev/full: на диске нет свободного места"));
    }
}

} // namespace
