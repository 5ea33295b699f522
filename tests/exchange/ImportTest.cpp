#include "ExchangeFiles.h"

#include "exchange/ExchangeImport.h"
#include "exchange/ImportProtocol.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

class Import : public ::testing::Test
{
protected:
    void SetUp() override
    {
        localGuid = database.addWorkplace();
        SetStopFlag(false);
    }
    void TearDown() override { SetStopFlag(false); }

    QString write(const QString& name, const QList<FileRecord>& records,
                  const QString& kind = QStringLiteral("compl"))
    {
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
        return ImportFile(kind, path, mode, options, protocol, progress ? *progress : quiet);
    }

    int count(const QString& sql, const QVariantList& values = {})
    {
        return database.scalar(sql, values).toInt();
    }
    bool logged(const QString& text) const
    {
        for (const QString& line : protocol.Lines())
            if (line.contains(text))
                return true;
        return false;
    }
    // What the database holds, to compare before and after a refused file.
    QString snapshot()
    {
        QString text;
        for (const char* sql : {"select group_concat(GUID_||CLIENT||VER||coalesce(SMO,'')) from sets",
                                "select count(*) from files", "select group_concat(guid_||in_dat) from compl",
                                "select count(*) from form_quest"})
            text += database.scalar(QString::fromLatin1(sql)).toString() + QLatin1Char('|');
        return text;
    }

    TestDatabase database;
    QString localGuid;
    ImportOptions options;
    ImportProtocol protocol;
};

TEST_F(Import, SameFileTwiceInReplaceModeKeepsOneCopy)
{
    const QString path = write(QStringLiteral("a.xml"), {Appeal(OtherGuid, QStringLiteral("15.01.2016")),
                                                         Appeal(OtherGuid, QStringLiteral("16.01.2016"))});
    EXPECT_EQ(import(path), ImportResult::Loaded);
    EXPECT_TRUE(logged(QStringLiteral("Загружается впервые")));
    EXPECT_EQ(import(path), ImportResult::Loaded);
    EXPECT_TRUE(logged(QStringLiteral("Удалено записей 2")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from compl")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from files where loaded=2")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sets where GUID_=?"), {OtherGuid}), 1);
}

TEST_F(Import, SameFileTwiceInAddModeGivesTwoCopies)
{
    const QString path = write(QStringLiteral("a.xml"), {Appeal(OtherGuid, QStringLiteral("15.01.2016"))});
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
    EXPECT_TRUE(texts.value(expected.size()).startsWith(QStringLiteral("==== Завершено за ")));
    EXPECT_EQ(protocol.Lines().last().size(), 22); // the time alone
}

struct PeriodCase
{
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
    database.exec(QStringLiteral("insert into compl (guid_, in_dat, in_numb) values (?, '2016-01-20', 99)"),
                  {ThirdGuid});
    const QString path = write(QStringLiteral("a.xml"), {Appeal(OtherGuid, QStringLiteral("15.01.2016")),
                                                         Appeal(OtherGuid, QStringLiteral("10.02.2016"))});
    ASSERT_EQ(import(path), ImportResult::Loaded);
    EXPECT_EQ(count(QStringLiteral("select count(*) from compl where in_numb=99 and guid_=?"), {OtherGuid}),
              GetParam().kept);
    EXPECT_EQ(count(QStringLiteral("select count(*) from compl where guid_=?"), {ThirdGuid}), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportPeriod,
                         ::testing::Values(PeriodCase{false, 2},  // 01.01.2016 .. 29.02.2016 go
                                           PeriodCase{true, 4})); // 15.01.2016 .. 10.02.2016 go

TEST_F(Import, QuestionnaireFileReplacesOnlyItsKinds)
{
    for (int kind : {7, 8, 9}) {
        database.exec(QStringLiteral("insert into form (guid_, in_dat, f_type) values (?, '2016-01-10', ?)"),
                      {OtherGuid, kind});
        database.exec(QStringLiteral("insert into form_quest (FORM_ID, QUEST_ID, ANSW) "
                                     "values ((select max(form_id) from form), 7101, 'старый')"));
    }
    auto form = [](const QString& kind, const QString& answer) {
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
    EXPECT_EQ(count(QStringLiteral("select count(*) from form where f_type=8")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from form")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from form_quest where ANSW='старый'")), 1);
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
    EXPECT_EQ(count(QStringLiteral("select cr_8_3 from compl where in_dat='2016-01-15'")), 1);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from compl where cr_1=0 and cres_2_2_2f=0 and c_type2=0")), 2);
    EXPECT_EQ(
        database.scalar(QStringLiteral("select ForRprtDate from compl where in_dat='2016-01-15'")).toString(),
        QStringLiteral("2016-01-15"));
    EXPECT_TRUE(
        database.scalar(QStringLiteral("select ForRprtDate from compl where in_dat='2016-01-16'")).isNull());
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
    EXPECT_EQ(database.scalar(QStringLiteral("select d_npol||'|'||typeof(d_npol) from compl")).toString(),
              QStringLiteral("00123|text"));
    EXPECT_EQ(database.scalar(QStringLiteral("select d_tel from compl")).toString(), QStringLiteral("12.5"));
    EXPECT_EQ(database.scalar(QStringLiteral("select cres_1_1 from compl")).toDouble(), 12.5);
    EXPECT_EQ(database.scalar(QStringLiteral("select typeof(d_type) from compl")).toString(),
              QStringLiteral("integer"));
    EXPECT_EQ(database.scalar(QStringLiteral("select dateins from compl")).toString(),
              QStringLiteral("2016-02-01 10:05:00"));
    EXPECT_EQ(database.scalar(QStringLiteral("select d_dr from compl")).toString(),
              QStringLiteral("1980-03-04"));
}

struct RefusedCase
{
    const char* name;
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
    database.exec(QStringLiteral("insert into compl (guid_, in_dat, in_numb) values (?, '2016-01-20', 99)"),
                  {OtherGuid});
    database.exec(
        QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO) values (?, 'Старое имя', '0.5', 1)"),
        {OtherGuid});
    const QString before = snapshot();
    // Every record has the same elements; the last one has the bad value.
    const QString column = QString::fromLatin1(c.column);
    const bool own = column == QLatin1String("d_dr") || column == QLatin1String("d_type");
    auto record = [&](const QString& guid, const QString& date, const QString& key) {
        FileRecord fields = {{QStringLiteral("compl_id"), key}};
        if (own)
            fields << qMakePair(column, QString());
        FileRecord result = Appeal(guid, date, fields);
        result << qMakePair(QStringLiteral("Smo"), QStringLiteral("1"));
        return result;
    };
    QList<FileRecord> records = {record(OtherGuid, QStringLiteral("15.01.2016"), QStringLiteral("5")),
                                 record(ThirdGuid, QStringLiteral("16.01.2016"), QStringLiteral("6")),
                                 record(QStringLiteral("{CCCCCCCC-2222-3333-4444-555555555555}"),
                                        QStringLiteral("17.01.2016"), QStringLiteral("7"))};
    for (auto& [name, value] : records.last())
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            value = QString::fromUtf8(c.value);
    const QString path = write(QStringLiteral("bad.xml"), records);
    EXPECT_EQ(import(path), ImportResult::NotLoaded);
    EXPECT_TRUE(logged(QString::fromUtf8(c.line))) << protocol.Text().toStdString();
    EXPECT_TRUE(logged(QStringLiteral("Файл не загружен."))) << protocol.Text().toStdString();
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
        RefusedCase{"BadCompany", "Smo", "страховая", "Ошибка в параметре Smo"}),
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
    EXPECT_EQ(import(path, ImportMode::Replace, QStringLiteral("form")), ImportResult::NotLoaded);
    EXPECT_TRUE(logged(QStringLiteral("Ошибка в параметре f_type")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from sets")), 1);
}

TEST_F(Import, CancelRollsTheFileBack)
{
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
    database.exec(
        QStringLiteral(
            "insert into sets (GUID_, CLIENT, VER, SMO, SMONAME) values (?, 'Старое', '0.5', 1, 'Своя')"),
        {OtherGuid});
    const QString path = write(QStringLiteral("a.xml"),
                               {Appeal(OtherGuid, QStringLiteral("15.01.2016"), {}, QStringLiteral("Новое")),
                                Appeal(ThirdGuid, QStringLiteral("15.01.2016"))});
    ASSERT_EQ(import(path), ImportResult::Loaded);
    EXPECT_EQ(
        database
            .scalar(QStringLiteral("select CLIENT||VER||SMO||SMONAME||TERRNAME from sets where GUID_=?"),
                    {OtherGuid})
            .toString(),
        QStringLiteral("Новое0.981СвояРайон"));
    EXPECT_EQ(database.scalar(QStringLiteral("select SMO from sets where GUID_=?"), {ThirdGuid}).toInt(), 0);
}

TEST_F(Import, NonXmlAndUnreadableFilesAreRefusedAtOpening)
{
    WriteBytes(database.file(QStringLiteral("a.dat")), QByteArray("ADTG"));
    WriteBytes(database.file(QStringLiteral("b.xml")), QByteArray("<MAIN><x>"));
    for (const char* name : {"a.dat", "b.xml"}) {
        protocol.Clear();
        EXPECT_EQ(import(database.file(QString::fromLatin1(name))), ImportResult::NotLoaded);
        EXPECT_TRUE(logged(QStringLiteral("ОШИБКА при открытии файла."))) << name;
    }
}

TEST_F(Import, DeletedRecordsAreSkipped)
{
    const QString path =
        write(QStringLiteral("a.xml"), {Appeal(OtherGuid, QStringLiteral("15.01.2016"),
                                               {{QStringLiteral("deleted"), QStringLiteral("1")}})});
    EXPECT_EQ(import(path), ImportResult::NotLoaded);
    EXPECT_TRUE(logged(QStringLiteral("Нет данных для загрузки. Файл не загружен.")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from files")), 0);
}

} // namespace
