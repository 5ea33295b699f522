/*
 * Tests ImportFile end to end against a TestDatabase: each test writes an exchange file (through
 * write() or as raw bytes), runs import() with the fixture's options and protocol, and then checks
 * the ImportResult, the protocol lines and the rows left in compl, form, form_quest, sets and
 * files. SetUp registers this database's own workplace in localGuid, and both SetUp and TearDown
 * clear the stop flag. Parameterised suites cover the replaced period and the ways a file is
 * refused. snapshot() compares the database before and after refusals, cancellations and rewrites.
 * Progress objects passed to import() serve as hooks that act at a chosen step of the import.
 */
#include "ExchangeFiles.h"

#include "exchange/ExchangeExport.h"
#include "exchange/ExchangeImport.h"
#include "framework/ImportProtocol.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

class Import : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database's own workplace key; tests on own-key handling import files carrying it.
        localGuid = database.addWorkplace();
        // SetStopFlag is a free function, so its flag outlives any fixture; it is cleared before
        // each test so that a cancellation elsewhere cannot stop this import.
        SetStopFlag(false);
    }
    void TearDown() override { SetStopFlag(false); }

    QString write(const QString& name, const QList<FileRecord>& records,
                  const QString& kind = QStringLiteral("compl"))
    {
        // The element names come from kind: "compl" gives COMPLAINT_DOC and COMPLAINT, and any
        // other kind is upper-cased, so "form" gives FORM_DOC and FORM.
        const QString doc =
            kind == QLatin1String("compl") ? QStringLiteral("COMPLAINT_DOC") : kind.toUpper() + "_DOC";
        const QString rec = kind == QLatin1String("compl") ? QStringLiteral("COMPLAINT") : kind.toUpper();
        WriteBytes(database.file(name), ExchangeDocument(doc, rec, records));
        return database.file(name);
    }

    ImportResult import(const QString& path, ImportMode mode = ImportMode::Replace,
                        const QString& kind = QStringLiteral("compl"), Progress* progress = nullptr)
    {
        NullProgress quiet;
        // Without a caller's progress, a local NullProgress is used. options and protocol are
        // members, so a test sets options before the call and reads protocol after it; tests that
        // import twice call protocol.Clear() when they need only one run's lines.
        return ImportFile(database.db(), kind, path, mode, options, protocol, progress ? *progress : quiet);
    }

    int count(const QString& sql, const QVariantList& values = {})
    {
        // Returns the first value as an int; tests also use it to read a single column value, not
        // only counts.
        return database.scalar(sql, values).toInt();
    }
    bool logged(const QString& text) const
    {
        // A substring match over every protocol line, so callers can pass just the telling part of
        // a message.
        for (const QString& line : protocol.Lines())
            if (line.contains(text))
                return true;
        return false;
    }
    // What the database holds, to compare before and after a refused file.
    QString snapshot()
    {
        QString text;
        // Four values joined by '|': each workplace's key, name, version and SMO (a null SMO as
        // empty), the number of file rows, each appeal's key and date, and the number of
        // questionnaire answers.
        for (const char* sql : {"select group_concat(GUID_||CLIENT||VER||coalesce(SMO,'')) from sets",
                                "select count(*) from files", "select group_concat(guid_||in_dat) from compl",
                                "select count(*) from form_quest"})
            text += database.scalar(QString::fromLatin1(sql)).toString() + QLatin1Char('|');
        return text;
    }

    TestDatabase database;
    QString localGuid;
    ImportOptions options;
    // Collects the lines of every import() call in the test.
    ImportProtocol protocol;
};

TEST_F(Import, SameFileTwiceInReplaceModeKeepsOneCopy)
{
    const QString path = write(QStringLiteral("a.xml"), {Appeal(OtherGuid, QStringLiteral("15.01.2016")),
                                                         Appeal(OtherGuid, QStringLiteral("16.01.2016"))});
    // The first run finds nothing stored for this workplace and period, so it logs the first-time
    // line.
    EXPECT_EQ(import(path), ImportResult::Loaded);
    EXPECT_TRUE(logged(QStringLiteral("Загружается впервые")));
    // protocol is not cleared, so the deletion count of 2 comes from this second run removing the
    // two records loaded by the first.
    EXPECT_EQ(import(path), ImportResult::Loaded);
    EXPECT_TRUE(logged(QStringLiteral("Удалено записей 2")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from compl")), 2);
    // Both runs leave a files row marked loaded=2, while the workplace is registered only once.
    EXPECT_EQ(count(QStringLiteral("select count(*) from files where loaded=2")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sets where GUID_=?"), {OtherGuid}), 1);
}

TEST_F(Import, SameFileTwiceInAddModeGivesTwoCopies)
{
    const QString path = write(QStringLiteral("a.xml"), {Appeal(OtherGuid, QStringLiteral("15.01.2016"))});
    // In Add mode the deletion stage logs "Пропущено." and nothing already loaded is removed, so
    // the second run adds a second copy.
    EXPECT_EQ(import(path, ImportMode::Add), ImportResult::Loaded);
    EXPECT_EQ(import(path, ImportMode::Add), ImportResult::Loaded);
    EXPECT_TRUE(logged(QStringLiteral("Пропущено.")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from compl")), 2);
}

TEST_F(Import, ProtocolFollowsTheStages)
{
    const QString path = write(QStringLiteral("a.xml"), {Appeal(OtherGuid, QStringLiteral("15.01.2016"))});
    ASSERT_EQ(import(path), ImportResult::Loaded);
    QStringList texts;
    for (const QString& line : protocol.Lines())
        texts << line.mid(22);
    // The expected lines embed the SETS_ID given to the new workplace and the file_id of the new
    // files row. With one record dated 15.01.2016, the period starts and ends on that date.
    const QString id =
        database.scalar(QStringLiteral("select SETS_ID from sets where GUID_=?"), {OtherGuid}).toString();
    const QString fileId = database.scalar(QStringLiteral("select max(file_id) from files")).toString();
    const QStringList expected = {
        QStringLiteral("==== Прием ") + path,
        QStringLiteral("== Открытие... Ok. Записей 1"),
        QStringLiteral("== 1. Проверка... "),
        QStringLiteral("Обнаружен новый клиент [") + id + QStringLiteral("] Филиал ") + OtherGuid,
        QStringLiteral("Период: с 15.01.2016 по 15.01.2016"),
        QStringLiteral("== 2. Удаление предыдущих данных... "),
        QStringLiteral("Клиент [") + id + QStringLiteral("] Филиал ") + OtherGuid,
        QStringLiteral("Загружается впервые"),
        QStringLiteral("== 3. Загрузка...  Файл ") + fileId,
        QStringLiteral("Загружено записей 1"),
    };
    EXPECT_EQ(texts.mid(0, expected.size()), expected);
    // The completion line with its elapsed time follows the stage lines.
    EXPECT_TRUE(texts.value(expected.size()).startsWith(QStringLiteral("==== Завершено за ")));
    EXPECT_EQ(protocol.Lines().last().size(), 22); // the time alone
}

struct PeriodCase
{
    // Copied into options.notExpandPeriod.
    bool notExpand;
    int kept; // of the dates 31.12.2015, 01.01.2016, 15.01.2016, 10.02.2016, 29.02.2016, 01.03.2016
};

class ImportPeriod : public Import, public ::testing::WithParamInterface<PeriodCase>
{
};

TEST_P(ImportPeriod, ReplacesTheWidenedOrTheExactPeriod)
{
    options.notExpandPeriod = GetParam().notExpand;
    for (const char* day :
         {"2015-12-31", "2016-01-01", "2016-01-15", "2016-02-10", "2016-02-29", "2016-03-01"})
        database.exec(QStringLiteral("insert into compl (guid_, in_dat, in_numb) values (?, ?, 99)"),
                      {OtherGuid, QString::fromLatin1(day)});
    // This row falls inside both periods but belongs to another workplace, so it must survive in
    // every case.
    database.exec(QStringLiteral("insert into compl (guid_, in_dat, in_numb) values (?, '2016-01-20', 99)"),
                  {ThirdGuid});
    const QString path = write(QStringLiteral("a.xml"), {Appeal(OtherGuid, QStringLiteral("15.01.2016")),
                                                         Appeal(OtherGuid, QStringLiteral("10.02.2016"))});
    ASSERT_EQ(import(path), ImportResult::Loaded);
    // Widened: the file's dates 15.01 and 10.02 extend to 01.01.2016..29.02.2016, which removes
    // four of the six dates and leaves 31.12.2015 and 01.03.2016. Exact: only 15.01 and 10.02 go,
    // and four stay.
    EXPECT_EQ(count(QStringLiteral("select count(*) from compl where in_numb=99 and guid_=?"), {OtherGuid}),
              GetParam().kept);
    EXPECT_EQ(count(QStringLiteral("select count(*) from compl where guid_=?"), {ThirdGuid}), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportPeriod,
                         ::testing::Values(PeriodCase{false, 2},  // 01.01.2016 .. 29.02.2016 go
                                           PeriodCase{true, 4})); // 15.01.2016 .. 10.02.2016 go

TEST_F(Import, QuestionnaireFileReplacesOnlyItsKinds)
{
    // One stored form of each kind 7, 8 and 9, dated in January, each with the answer 'старый' to
    // question 7101.
    for (int kind : {7, 8, 9}) {
        database.exec(QStringLiteral("insert into form (guid_, in_dat, f_type) values (?, '2016-01-10', ?)"),
                      {OtherGuid, kind});
        database.exec(QStringLiteral("insert into form_quest (FORM_ID, QUEST_ID, ANSW) "
                                     "values ((select max(form_id) from form), 7101, 'старый')"));
    }
    auto form = [](const QString& kind, const QString& answer) {
        // A questionnaire record: each ANSW_<question> element carries the answer to that question
        // id.
        return FileRecord{{QStringLiteral("guid_"), OtherGuid},
                          {QStringLiteral("f_type"), kind},
                          {QStringLiteral("in_dat"), QStringLiteral("20.01.2016")},
                          {QStringLiteral("ANSW_7101"), answer},
                          {QStringLiteral("ANSW_7301"), QString()},
                          {QStringLiteral("Client"), QStringLiteral("Филиал")},
                          {QStringLiteral("Ver"), QStringLiteral("1")}};
    };
    const QString path = write(QStringLiteral("f.xml"),
                               {form(QStringLiteral("7"), QStringLiteral("да`подробно")),
                                form(QStringLiteral("9"), QStringLiteral("нет"))},
                               QStringLiteral("form"));
    ASSERT_EQ(import(path, ImportMode::Replace, QStringLiteral("form")), ImportResult::Loaded);
    // The file holds kinds 7 and 9 only, so the stored kind-8 form and its answer stay, and the
    // stored 7 and 9 are replaced by the file's forms: 3 forms in all.
    EXPECT_EQ(count(QStringLiteral("select count(*) from form where f_type=8")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from form")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from form_quest where ANSW='старый'")), 1);
    // The forms inserted by the test have no file_id, so the filter picks the imported ones;
    // ordered by kind, they give the two answers. The backquote is kept, and the empty ANSW_7301
    // adds no answer text.
    EXPECT_EQ(database
                  .scalar(QStringLiteral(
                      "select group_concat(ANSW, '|') from (select q.ANSW from form_quest q join "
                      "form f on f.form_id=q.form_id where f.file_id is not null order by f.f_type)"))
                  .toString(),
              QStringLiteral("да`подробно|нет"));
}

TEST_F(Import, AppealFixUps)
{
    const QString path =
        write(QStringLiteral("a.xml"), {Appeal(OtherGuid, QStringLiteral("15.01.2016"),
                                               {{QStringLiteral("CR_8_4"), QStringLiteral("1")},
                                                {QStringLiteral("dontrprt"), QString()},
                                                {QStringLiteral("aw_5"), QStringLiteral("потом")}}),
                                        Appeal(OtherGuid, QStringLiteral("16.01.2016"),
                                               {{QStringLiteral("CR_8_4"), QString()},
                                                {QStringLiteral("dontrprt"), QStringLiteral("1")},
                                                {QStringLiteral("aw_5"), QStringLiteral("01.02.2016")}})});
    ASSERT_EQ(import(path), ImportResult::Loaded);
    // CR_8_4=1 sets cr_8_3 to 1; count() returns the column's value here.
    EXPECT_EQ(count(QStringLiteral("select cr_8_3 from compl where in_dat='2016-01-15'")), 1);
    // cr_1, cres_2_2_2f and c_type2 are absent from both records, yet both rows hold 0 in each.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from compl where cr_1=0 and cres_2_2_2f=0 and c_type2=0")), 2);
    // An empty dontrprt sets ForRprtDate to the registration date; dontrprt=1 leaves it null.
    EXPECT_EQ(
        database.scalar(QStringLiteral("select ForRprtDate from compl where in_dat='2016-01-15'")).toString(),
        QStringLiteral("2016-01-15"));
    EXPECT_TRUE(
        database.scalar(QStringLiteral("select ForRprtDate from compl where in_dat='2016-01-16'")).isNull());
    // An aw_5 that is not a date is stored as null, while a date is kept as the text it came in.
    EXPECT_TRUE(database.scalar(QStringLiteral("select aw_5 from compl where in_dat='2016-01-15'")).isNull());
    EXPECT_EQ(database.scalar(QStringLiteral("select aw_5 from compl where in_dat='2016-01-16'")).toString(),
              QStringLiteral("01.02.2016"));
}

TEST_F(Import, ValuesKeepTheirMeaning)
{
    const QString path = write(QStringLiteral("a.xml"),
                               {Appeal(OtherGuid, QStringLiteral("15.01.2016"),
                                       {{QStringLiteral("d_npol"), QStringLiteral("00123")},
                                        {QStringLiteral("d_tel"), QStringLiteral("12.5")},
                                        {QStringLiteral("cres_1_1"), QStringLiteral("12,5")},
                                        {QStringLiteral("d_type"), QStringLiteral("2")},
                                        {QStringLiteral("dateins"), QStringLiteral("01.02.2016 10:05:00")},
                                        {QStringLiteral("d_dr"), QStringLiteral("1980-03-04")}})});
    ASSERT_EQ(import(path), ImportResult::Loaded);
    // Leading zeros survive, because d_npol is stored as text.
    EXPECT_EQ(database.scalar(QStringLiteral("select d_npol||'|'||typeof(d_npol) from compl")).toString(),
              QStringLiteral("00123|text"));
    EXPECT_EQ(database.scalar(QStringLiteral("select d_tel from compl")).toString(), QStringLiteral("12.5"));
    // A decimal comma is read as a number: "12,5" becomes 12.5.
    EXPECT_EQ(database.scalar(QStringLiteral("select cres_1_1 from compl")).toDouble(), 12.5);
    EXPECT_EQ(database.scalar(QStringLiteral("select typeof(d_type) from compl")).toString(),
              QStringLiteral("integer"));
    // A date-time written dd.MM.yyyy hh:mm:ss is stored in ISO form; an ISO date (d_dr) is stored
    // as it is.
    EXPECT_EQ(database.scalar(QStringLiteral("select dateins from compl")).toString(),
              QStringLiteral("2016-02-01 10:05:00"));
    EXPECT_EQ(database.scalar(QStringLiteral("select d_dr from compl")).toString(),
              QStringLiteral("1980-03-04"));
}

struct RefusedCase
{
    // Becomes the instance name through the generator at the end of INSTANTIATE_TEST_SUITE_P.
    const char* name;
    // The element whose value is replaced in the last record; it is matched without regard to
    // letter case.
    const char* column;
    const char* value;
    const char* line; // a protocol line that names the reason
};

class ImportRefusal : public Import, public ::testing::WithParamInterface<RefusedCase>
{
};

// A file whose last record is bad is refused whole; the database stays as it was.
TEST_P(ImportRefusal, LeavesTheDatabaseUnchanged)
{
    const RefusedCase c = GetParam();
    // Existing data the refused file must not touch: an appeal and a workplace row with an old
    // name, version 0.5 and SMO 1.
    database.exec(QStringLiteral("insert into compl (guid_, in_dat, in_numb) values (?, '2016-01-20', 99)"),
                  {OtherGuid});
    database.exec(
        QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO) values (?, 'Старое имя', '0.5', 1)"),
        {OtherGuid});
    const QString before = snapshot();
    // Every record has the same elements; the last one has the bad value.
    const QString column = QString::fromLatin1(c.column);
    // d_dr and d_type are given to every record as empty elements, so the bad value sits in an
    // element the first record also has; the reader fails a load on an element the first record
    // lacks, and that would be a different error.
    const bool own = column == QLatin1String("d_dr") || column == QLatin1String("d_type");
    auto record = [&](const QString& guid, const QString& date, const QString& key) {
        FileRecord fields = {{QStringLiteral("compl_id"), key}};
        if (own)
            fields << qMakePair(column, QString());
        FileRecord result = Appeal(guid, date, fields);
        // Each record gets Smo=1, so the BadCompany case has an element to replace.
        result << qMakePair(QStringLiteral("Smo"), QStringLiteral("1"));
        return result;
    };
    // Three records from three workplaces, the last one new, with compl_id 5, 6 and 7. The failure
    // comes only after two good records, and the calendar case names record #3 and compl_id=7.
    QList<FileRecord> records = {record(OtherGuid, QStringLiteral("15.01.2016"), QStringLiteral("5")),
                                 record(ThirdGuid, QStringLiteral("16.01.2016"), QStringLiteral("6")),
                                 record(QStringLiteral("{CCCCCCCC-2222-3333-4444-555555555555}"),
                                        QStringLiteral("17.01.2016"), QStringLiteral("7"))};
    // Only the last record's matching element gets the bad value.
    for (auto& [name, value] : records.last())
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            value = QString::fromUtf8(c.value);
    const QString path = write(QStringLiteral("bad.xml"), records);
    EXPECT_EQ(import(path), ImportResult::NotLoaded);
    EXPECT_TRUE(logged(QString::fromUtf8(c.line))) << protocol.Text().toStdString();
    EXPECT_TRUE(logged(QStringLiteral("Файл не загружен."))) << protocol.Text().toStdString();
    // Equal snapshots mean no deletion, no insert and no workplace update was kept.
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportRefusal,
    ::testing::Values(
        RefusedCase{"DateNotInCalendar", "d_dr", "31.02.2016", "ОШИБКА при добавлении записи #3, compl_id=7"},
        RefusedCase{"LettersInNumber", "d_type", "два", "Ошибка в параметре d_type"},
        RefusedCase{"BadRegistrationDate", "in_dat", "2016", "Ошибка в параметре in_dat"},
        RefusedCase{"GuidNotBraced", "guid_", "AAAAAAAA-2222-3333-4444-555555555555",
                    "Ошибка в параметре GUID_"},
        RefusedCase{"GuidWithSql", "guid_", "{x' or '1'='1}", "Ошибка в параметре GUID_"},
        RefusedCase{"NoWorkplaceName", "Client", " ", "ОШИБКА! Наименование рабочего места не заполнено."},
        RefusedCase{"AppealKeyIsNamed", "d_dr", "1980", "Ошибка в параметре d_dr"},
        RefusedCase{"BadCompany", "Smo", "страховая", "Ошибка в параметре Smo"},
        RefusedCase{"RegistrationDateInTheYear9999", "in_dat", "31.12.9999", "вне диапазона 1900-2099 годов"},
        RefusedCase{"DateBefore1900", "d_dr", "31.12.1899", "вне диапазона 1900-2099 годов"},
        RefusedCase{"DateAfter2099", "d_dr", "2100-01-01", "вне диапазона 1900-2099 годов"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Import, QuestionnaireKindOutsideTheRangeRefusesTheFile)
{
    const QString path = write(QStringLiteral("f.xml"),
                               {FileRecord{{QStringLiteral("guid_"), OtherGuid},
                                           {QStringLiteral("f_type"), QStringLiteral("13")},
                                           {QStringLiteral("in_dat"), QStringLiteral("20.01.2016")},
                                           {QStringLiteral("Client"), QStringLiteral("Филиал")},
                                           {QStringLiteral("Ver"), QStringLiteral("1")}}},
                               QStringLiteral("form"));
    // f_type 13 is refused by the check.
    EXPECT_EQ(import(path, ImportMode::Replace, QStringLiteral("form")), ImportResult::NotLoaded);
    EXPECT_TRUE(logged(QStringLiteral("Ошибка в параметре f_type")));
    // Only the workplace from SetUp remains, so the file's workplace was not registered.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sets")), 1);
}

TEST_F(Import, CancelRollsTheFileBack)
{
    // This January row lies in the period the file replaces, so its return shows that the deletion
    // was rolled back too.
    database.exec(QStringLiteral("insert into compl (guid_, in_dat) values (?, '2016-01-20')"), {OtherGuid});
    const QString before = snapshot();
    const QString path = write(QStringLiteral("a.xml"), {Appeal(OtherGuid, QStringLiteral("15.01.2016")),
                                                         Appeal(OtherGuid, QStringLiteral("16.01.2016"))});
    StoppingProgress stop(3); // during the load, after the period was deleted
    EXPECT_EQ(import(path, ImportMode::Replace, QStringLiteral("compl"), &stop), ImportResult::Cancelled);
    EXPECT_TRUE(logged(QStringLiteral("Файл не загружен.")));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Import, OwnKeyNeverChangesThisWorkplacesRow)
{
    // An own row in the month the file replaces; afterwards it must be the only own row, and it
    // must be dated 15.01.
    database.exec(QStringLiteral("insert into compl (guid_, in_dat) values (?, '2016-01-20')"), {localGuid});
    const QString before =
        database.scalar(QStringLiteral("select CLIENT||VER||SMO||SMONAME||TERRNAME from sets")).toString();
    const QString path =
        write(QStringLiteral("own.xml"),
              {Appeal(localGuid, QStringLiteral("15.01.2016"), {{QStringLiteral("Smo"), QStringLiteral("0")}},
                      QStringLiteral("Чужое имя"))});
    ASSERT_EQ(import(path), ImportResult::Loaded);
    EXPECT_EQ(
        database.scalar(QStringLiteral("select CLIENT||VER||SMO||SMONAME||TERRNAME from sets")).toString(),
        before);
    EXPECT_EQ(count(QStringLiteral("select count(*) from compl where guid_=?"), {localGuid}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from compl where in_dat='2016-01-15'")), 1);
}

TEST_F(Import, KnownWorkplaceIsRefreshedAndNewOneWithoutSmoIsAFundUnit)
{
    // A known workplace with the old name 'Старое', version 0.5, SMO 1 and SMONAME 'Своя'.
    database.exec(
        QStringLiteral(
            "insert into sets (GUID_, CLIENT, VER, SMO, SMONAME) values (?, 'Старое', '0.5', 1, 'Своя')"),
        {OtherGuid});
    const QString path = write(QStringLiteral("a.xml"),
                               {Appeal(OtherGuid, QStringLiteral("15.01.2016"), {}, QStringLiteral("Новое")),
                                Appeal(ThirdGuid, QStringLiteral("15.01.2016"))});
    ASSERT_EQ(import(path), ImportResult::Loaded);
    // The expected text reads Новое | 0.98 | 1 | Своя | Район: the name, version and TERRNAME are
    // refreshed, while SMO and SMONAME keep their stored values.
    EXPECT_EQ(
        database
            .scalar(QStringLiteral("select CLIENT||VER||SMO||SMONAME||TERRNAME from sets where GUID_=?"),
                    {OtherGuid})
            .toString(),
        QStringLiteral("Новое0.981СвояРайон"));
    // ThirdGuid is new and its record has no Smo, so it is registered with SMO 0.
    EXPECT_EQ(database.scalar(QStringLiteral("select SMO from sets where GUID_=?"), {ThirdGuid}).toInt(), 0);
}

TEST_F(Import, NonXmlAndUnreadableFilesAreRefusedAtOpening)
{
    // Bytes that are not XML, followed by an XML file cut off inside an element.
    WriteBytes(database.file(QStringLiteral("a.dat")), QByteArray("ADTG"));
    WriteBytes(database.file(QStringLiteral("b.xml")), QByteArray("<MAIN><x>"));
    for (const char* name : {"a.dat", "b.xml"}) {
        // Cleared so that each check sees only the lines of its own run.
        protocol.Clear();
        EXPECT_EQ(import(database.file(QString::fromLatin1(name))), ImportResult::NotLoaded);
        EXPECT_TRUE(logged(QStringLiteral("ОШИБКА при открытии файла."))) << name;
    }
}

TEST_F(Import, DeletedRecordsAreSkipped)
{
    // The file's only record is marked deleted=1, so nothing is left to load and no files row is
    // written.
    const QString path =
        write(QStringLiteral("a.xml"), {Appeal(OtherGuid, QStringLiteral("15.01.2016"),
                                               {{QStringLiteral("deleted"), QStringLiteral("1")}})});
    EXPECT_EQ(import(path), ImportResult::NotLoaded);
    EXPECT_TRUE(logged(QStringLiteral("Нет данных для загрузки. Файл не загружен.")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from files")), 0);
}

// A progress that does something to the world at one step of the import.
class ActingProgress : public NullProgress
{
public:
    // m_left counts Step calls down, and act runs once, on exactly the step-th call (step 1 means
    // the first call). After that m_left is negative and never reaches zero again. Step's argument
    // is ignored.
    ActingProgress(int step, std::function<void()> act) : m_left(step), m_act(std::move(act)) {}
    void Step(bool) override
    {
        if (--m_left == 0)
            m_act();
    }

private:
    int m_left;
    std::function<void()> m_act;
};

TEST_F(Import, TheFileIsLoadedAsItWasOpenedWhenAnotherTakesItsNameMeanwhile)
{
    const QString path = write(QStringLiteral("a.xml"), {Appeal(OtherGuid, QStringLiteral("15.01.2016")),
                                                         Appeal(OtherGuid, QStringLiteral("16.01.2016"))});
    // During the check a file of another workplace and month is put in its place, as a program that
    // writes under a temporary name does.
    ActingProgress replace(1, [&] {
        // ASSERT_* inside the lambda returns only from the lambda; it still records the failure.
        const QString other =
            write(QStringLiteral("other.xml"), {Appeal(ThirdGuid, QStringLiteral("20.02.2016")),
                                                Appeal(ThirdGuid, QStringLiteral("21.02.2016")),
                                                Appeal(ThirdGuid, QStringLiteral("22.02.2016"))});
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(other, path));
    });
    const ImportResult result = import(path, ImportMode::Replace, QStringLiteral("compl"), &replace);
    ASSERT_EQ(result, ImportResult::Loaded) << protocol.Text().toStdString();
    // The loaded rows are the two January records of the file that was opened, not the three
    // February records now at the path.
    EXPECT_EQ(
        database.column(QStringLiteral("select guid_||' '||in_dat from compl order by in_dat")),
        (QStringList{OtherGuid + QStringLiteral(" 2016-01-15"), OtherGuid + QStringLiteral(" 2016-01-16")}));
    // No workplace from the substituted file was registered.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sets where GUID_=?"), {ThirdGuid}), 0);
}

TEST_F(Import, AFileWrittenToDuringTheImportIsRefused)
{
    database.exec(QStringLiteral("insert into compl (guid_, in_dat) values (?, '2016-01-20')"), {OtherGuid});
    const QString before = snapshot();
    const QString path = write(QStringLiteral("a.xml"), {Appeal(OtherGuid, QStringLiteral("15.01.2016")),
                                                         Appeal(OtherGuid, QStringLiteral("16.01.2016"))});
    // Written long ago, so that the change below is a change of its time however fast it comes.
    {
        // The modification time is set back to a fixed past moment, so the rewrite below changes
        // the time even when it follows within the clock's resolution.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime(QDate(2016, 2, 1), QTime(9, 0)), QFileDevice::FileModificationTime));
    }
    // During the check the second date is changed in place: same size, same file.
    ActingProgress rewrite(1, [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The replacement has the same length, so the file keeps its size and only its content and
        // time change.
        bytes.replace("16.01.2016", "16.03.2016");
        file.seek(0);
        file.write(bytes);
    });
    EXPECT_EQ(import(path, ImportMode::Replace, QStringLiteral("compl"), &rewrite), ImportResult::NotLoaded);
    EXPECT_TRUE(logged(QStringLiteral("изменился во время загрузки"))) << protocol.Text().toStdString();
    EXPECT_TRUE(logged(QStringLiteral("Файл не загружен.")));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Import, AnElementInsideAValueRefusesTheFile)
{
    const QString path = database.file(QStringLiteral("a.xml"));
    QByteArray bytes = ExchangeDocument(QStringLiteral("COMPLAINT_DOC"), QStringLiteral("COMPLAINT"),
                                        {Appeal(OtherGuid, QStringLiteral("15.01.2016"),
                                                {{QStringLiteral("d_name"), QStringLiteral("AB@CD")}})});
    // The element is put into the bytes after the document is built, so that it appears as markup
    // inside the value of d_name.
    bytes.replace("AB@CD", "AB<i/>CD");
    WriteBytes(path, bytes);
    EXPECT_EQ(import(path), ImportResult::NotLoaded);
    EXPECT_TRUE(logged(QStringLiteral("элемент i внутри значения d_name"))) << protocol.Text().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from compl")), 0);
}

TEST_F(Import, AKeyInAnotherLetterCaseIsTheWorkplaceOfTheDatabase)
{
    database.exec(
        QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO) values (?, 'Филиал', '0.98', 1)"),
        {OtherGuid});
    // One January row under each stored key, both in the month the file replaces.
    for (const QString& guid : {localGuid, OtherGuid})
        database.exec(QStringLiteral("insert into compl (guid_, in_dat) values (?, '2016-01-20')"), {guid});
    const QString path =
        write(QStringLiteral("a.xml"), {Appeal(localGuid.toLower(), QStringLiteral("15.01.2016")),
                                        Appeal(OtherGuid.toLower(), QStringLiteral("15.01.2016"))});
    // The second run shows that the rows loaded under the stored keys are found and replaced
    // again, with no third workplace added.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(import(path), ImportResult::Loaded) << protocol.Text().toStdString();
        EXPECT_EQ(count(QStringLiteral("select count(*) from sets")), 2) << "no workplace of its own";
        EXPECT_EQ(database.column(QStringLiteral("select guid_||' '||in_dat from compl order by guid_")),
                  (QStringList{localGuid + QStringLiteral(" 2016-01-15"),
                               OtherGuid + QStringLiteral(" 2016-01-15")}))
            << "the month of each workplace replaced, the records under the stored keys";
    }
}

TEST_F(Import, AFileOfAnotherKindSaysSo)
{
    // A real MEE file made by ExportToFile from one mee row of the local workplace, to be imported
    // as compl.
    const QString acts = database.file(QStringLiteral("mee.xml"));
    database.exec(QStringLiteral("insert into mee (guid_, in_dat) values (?, '2016-01-20')"), {localGuid});
    ExportRequest request;
    request.kind = QStringLiteral("mee");
    request.path = acts;
    request.workplaces = {localGuid};
    request.begin = QDate(2016, 1, 1);
    request.end = QDate(2016, 2, 1);
    request.showProgress = false;
    NullProgress quiet;
    ASSERT_EQ(ExportToFile(database.db(), request, quiet).count, 1);
    const QString nothing = database.file(QStringLiteral("nothing.xml"));
    // A well-formed file whose COMPLAINT_DOC has no records.
    WriteBytes(nothing, "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n<MAIN><DATAMAIN><DOCUMENTS>"
                        "<COMPLAINT_DOC></COMPLAINT_DOC></DOCUMENTS></DATAMAIN></MAIN>");

    const struct
    {
        QString path;
        QString line;
    } cases[] = {
        {acts,
         QStringLiteral("ОШИБКА! Файл ") + acts +
             QStringLiteral(" содержит данные другого вида (MEE_REESTR), а загружаются COMPLAINT_REESTR.")},
        {nothing, QStringLiteral("ОШИБКА! В файле ") + nothing +
                      QStringLiteral(" нет записей COMPLAINT в элементе COMPLAINT_DOC")},
    };
    for (const auto& c : cases) {
        protocol.Clear();
        EXPECT_EQ(import(c.path), ImportResult::NotLoaded);
        EXPECT_TRUE(logged(c.line)) << protocol.Text().toStdString();
        // Whatever the reason, the refusal line ends the protocol.
        EXPECT_TRUE(protocol.Lines().last().endsWith(QStringLiteral("Файл не загружен.")));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from compl")), 0);
}

} // namespace
