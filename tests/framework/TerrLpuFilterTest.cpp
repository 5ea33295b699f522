/*
 * Tests the territory and organisation filter. CheckTerrLpu matches a typed territory and
 * organisation against the lpu table, restores the directory's spelling and sets or clears LpuNpp.
 * BuildCondition appends SQL fragments with named parameters, along with words for a file name and
 * a folder name. ApplyParams then binds the filter's values to whichever of those parameters a
 * query contains. FileNameWords and FolderNameWords are checked on their own, and TerrLpuAppeals
 * runs BuildCondition and ApplyParams together over real compl rows to see which appeals come
 * back.
 */
#include "framework/TerrLpuFilter.h"
#include "framework/DataSet.h"
#include "framework/sDate.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// The lpu table of a few territories; one organisation's name has an apostrophe.
class TerrLpuLookup : public ::testing::Test
{
protected:
    // The tests type these territories in other letter cases, and row 301 contains an apostrophe,
    // so both case-insensitive matching and quoting get exercised.
    void SetUp() override
    {
        for (const auto& [npp, terr, name] :
             {std::tuple{101, "Велмарск", "ГБ №1"}, std::tuple{102, "Велмарск", "ДП №2"},
              std::tuple{201, "Заречный р-н", "ЦРБ"}, std::tuple{301, "Ольшанка", "Больница О'Нила"}})
            database.exec(QStringLiteral("insert into lpu (Npp, TerrName, Name) values (?, ?, ?)"),
                          {npp, QString::fromUtf8(terr), QString::fromUtf8(name)});
    }

    TestDatabase database;
};

TEST_F(TerrLpuLookup, TerritoryAndOrganisationAreCheckedAgainstTheDirectory)
{
    struct Case
    {
        const char* terr;
        const char* lpu;
        TerrLpuCheck result;
        const char* terrAfter;
        const char* lpuAfter;
        const char* npp;
    };
    // A match in any letter case passes and writes back the directory's spelling and number:
    // велмарск with гб №1 becomes Велмарск, ГБ №1 and 101. An organisation of another territory,
    // or an unknown one, gives UnknownFacility. An organisation without a territory, or an unknown
    // or injected territory, gives UnknownTerritory. In every failing or empty case the number is
    // cleared and the typed text is left as it was.
    const Case cases[] = {
        {"", "", TerrLpuCheck::Passed, "", "", ""},
        {"велмарск", "", TerrLpuCheck::Passed, "Велмарск", "", ""},
        {"ВЕЛМАРСК", "гб №1", TerrLpuCheck::Passed, "Велмарск", "ГБ №1", "101"},
        {"ольшанка", "больница о'нила", TerrLpuCheck::Passed, "Ольшанка", "Больница О'Нила", "301"},
        // An organisation of another territory.
        {"велмарск", "ЦРБ", TerrLpuCheck::UnknownFacility, "Велмарск", "ЦРБ", ""},
        {"Велмарск", "Нет такой", TerrLpuCheck::UnknownFacility, "Велмарск", "Нет такой", ""},
        {"", "ГБ №1", TerrLpuCheck::UnknownTerritory, "", "ГБ №1", ""},
        {"Нигде", "", TerrLpuCheck::UnknownTerritory, "Нигде", "", ""},
        {"Велмарск' or '1'='1", "", TerrLpuCheck::UnknownTerritory, "Велмарск' or '1'='1", "", ""},
    };
    for (const Case& c : cases) {
        TerrLpuFilter filter;
        filter.Terr = QString::fromUtf8(c.terr);
        filter.Lpu = QString::fromUtf8(c.lpu);
        // Every row states the number it expects, so this stale value shows it being replaced or
        // cleared in each case.
        filter.LpuNpp = QStringLiteral("999"); // from an earlier OK
        EXPECT_EQ(CheckTerrLpu(filter, TDM::LocalConnection), c.result) << c.terr << " / " << c.lpu;
        EXPECT_EQ(filter.Terr, QString::fromUtf8(c.terrAfter)) << c.terr;
        EXPECT_EQ(filter.Lpu, QString::fromUtf8(c.lpuAfter)) << c.lpu;
        EXPECT_EQ(filter.LpuNpp, QString::fromUtf8(c.npp)) << c.terr << " / " << c.lpu;
    }
}

TEST_F(TerrLpuLookup, MarksAreNeverLookedUp)
{
    // A connection that does not exist: any lookup would raise an error.
    const QString noConnection = QStringLiteral("no_such_connection");
    struct Case
    {
        const char* terr;
        const char* lpu;
        const char* npp;
    };
    // The marks ! and * pass without any query, which the unusable connection name proves. LpuNpp
    // takes the organisation's mark when it is one, and stays empty when the territory is * even
    // with a real organisation typed.
    for (const Case c : {Case{"!", "", ""}, Case{"*", "ГБ №1", ""}, Case{"*", "!", "!"}, Case{"", "*", "*"},
                         Case{"Велмарск", "!", "!"}}) {
        TerrLpuFilter filter;
        filter.Terr = QString::fromUtf8(c.terr);
        filter.Lpu = QString::fromUtf8(c.lpu);
        EXPECT_EQ(CheckTerrLpu(filter, noConnection), TerrLpuCheck::Passed) << c.terr << " / " << c.lpu;
        EXPECT_EQ(filter.Terr, QString::fromUtf8(c.terr));
        EXPECT_EQ(filter.LpuNpp, QString::fromUtf8(c.npp)) << c.terr << " / " << c.lpu;
    }
}

// One BuildCondition case: a filter with the condition, file words and folder words it must
// produce.
struct ConditionCase
{
    const char* name;
    TerrLpuFilter filter;
    const char* condition;
    const char* fileWords;
    const char* folderWords;
};

// Lets a const case table hold filters with a few fields set. A captureless lambda converts to
// this function pointer and fills a default filter.
TerrLpuFilter with(void (*set)(TerrLpuFilter&))
{
    TerrLpuFilter filter;
    set(filter);
    return filter;
}

TEST(TerrLpuCondition, EachFilterAppendsItsConditionAndWord)
{
    // Every condition fragment starts with " and " and every file word with a blank, so both
    // append to existing text; folder words come without a blank. The mark ! turns a field into an
    // empty or IS NULL test, and * into a non-empty or IS NOT NULL test. Pensioners and working
    // status both add c.D_TYPE=0 before their own test. The insurer's folder word is its name cut
    // to ten characters, then stripped of quotes: АО "Страхо has ten and becomes АО Страхо.
    const ConditionCase cases[] = {
        {"nothing", {}, "", "", ""},
        {"terr !", with([](TerrLpuFilter& f) { f.Terr = "!"; }), " and c.TERR=''", " терр_не_указана", ""},
        {"terr *", with([](TerrLpuFilter& f) { f.Terr = "*"; }), " and c.TERR<>''", " терр_указана", ""},
        {"terr", with([](TerrLpuFilter& f) { f.Terr = "Велмарск"; }), " and c.TERR=:TERR", " Велмарск", ""},
        {"lpu !", with([](TerrLpuFilter& f) { f.LpuNpp = f.Lpu = "!"; }), " and c.LPUNPP IS NULL",
         " МО_не_указана", ""},
        {"lpu *", with([](TerrLpuFilter& f) { f.LpuNpp = f.Lpu = "*"; }), " and c.LPUNPP IS NOT NULL",
         " МО_указана", ""},
        {"lpu", with([](TerrLpuFilter& f) {
             f.Lpu = "ГБ 1";
             f.LpuNpp = "101";
         }),
         " and c.LPUNPP=:LPUNPP", " ГБ 1", ""},
        // An organisation typed but not found has no number and sets no filter.
        {"lpu unchecked", with([](TerrLpuFilter& f) { f.Lpu = "ГБ 1"; }), "", "", ""},
        {"serv !", with([](TerrLpuFilter& f) { f.LpuServ = "!"; }), " and c.LPUSERV =''",
         " служба_не_указана", ""},
        {"serv *", with([](TerrLpuFilter& f) { f.LpuServ = "*"; }), " and c.LPUSERV <>''", " служба_указана",
         ""},
        {"serv", with([](TerrLpuFilter& f) { f.LpuServ = "Стационар"; }), " and c.LPUSERV=:LPUSERV",
         " Стационар", ""},
        {"spec !", with([](TerrLpuFilter& f) { f.LpuSpec = "!"; }), " and c.LPUSPEC=''", " спец_не_указана",
         ""},
        {"spec *", with([](TerrLpuFilter& f) { f.LpuSpec = "*"; }), " and c.LPUSPEC<>''", " спец_указана",
         ""},
        {"spec", with([](TerrLpuFilter& f) { f.LpuSpec = "Хирург"; }), " and c.LPUSPEC=:LPUSPEC", " Хирург",
         ""},
        {"lpudept !", with([](TerrLpuFilter& f) { f.LpuDept = "!"; }), " and c.LPUDEPT=''",
         " подразделение_МО_не_указано", ""},
        {"lpudept *", with([](TerrLpuFilter& f) { f.LpuDept = "*"; }), " and c.LPUDEPT<>''",
         " подразделение_указано", ""},
        {"lpudept", with([](TerrLpuFilter& f) { f.LpuDept = "ДС на дому"; }), " and c.LPUDEPT=:LPUDEPT",
         " ДС на дому", ""},
        {"pensioners", with([](TerrLpuFilter& f) { f.Pens = true; }),
         " and c.D_TYPE=0 and (c.D_DR<:d60 or (c.D_DR<:d55 and ucase(right(c.D_NAME,2))='НА'))", "", "Пенс"},
        {"not working", with([](TerrLpuFilter& f) { f.StatusIndex = 1; }),
         " and c.D_TYPE=0 and c.D_STATUS=:D_STATUS", " нераб", ""},
        {"working", with([](TerrLpuFilter& f) { f.StatusIndex = 2; }),
         " and c.D_TYPE=0 and c.D_STATUS=:D_STATUS", " раб", ""},
        {"hot line", with([](TerrLpuFilter& f) { f.Hotline = true; }), " and c.C_HOTLINE=1", "", "Гор.линия"},
        {"represent", with([](TerrLpuFilter& f) { f.Represent = true; }), " and c.REPRESENT=1", "",
         "Страх.предст"},
        {"insurer", with([](TerrLpuFilter& f) { f.D_smo = "АО \"Страховая компания\""; }),
         " and D_SMO=:D_SMO", "", "АО Страхо"},
        {"dept", with([](TerrLpuFilter& f) { f.Dept = "Юридический отдел"; }), " and c.EX_1=:DEPT", "",
         "Юридический отдел"},
        {"dept !", with([](TerrLpuFilter& f) { f.Dept = "!"; }), " and c.EX_1=''", "",
         "подразделение_СМО_не_указано"},
        {"dept *", with([](TerrLpuFilter& f) { f.Dept = "*"; }), " and c.EX_1<>''", "",
         "подразделение_СМО_указано"},
    };
    // Each case starts from empty strings, so the outputs are exactly what the filter appends.
    for (const ConditionCase& c : cases) {
        QString condition, fileWords, folderWords;
        BuildCondition(c.filter, condition, fileWords, folderWords);
        EXPECT_EQ(condition, QString::fromUtf8(c.condition)) << c.name;
        EXPECT_EQ(fileWords, QString::fromUtf8(c.fileWords)) << c.name;
        EXPECT_EQ(folderWords, QString::fromUtf8(c.folderWords)) << c.name;
    }
}

TEST(TerrLpuCondition, PartsComeInTheirOrderAndAppendToWhatIsGiven)
{
    // Every part is set, to check the order of the fragments: territory, organisation, service,
    // speciality, pensioners, status, hot line, representative, insurer, department.
    TerrLpuFilter filter;
    filter.Terr = QStringLiteral("Заречный р-н");
    filter.Lpu = QStringLiteral("ФАП \"Луговое\" №3");
    filter.LpuNpp = QStringLiteral("2201");
    filter.LpuServ = QStringLiteral("*");
    filter.LpuSpec = QStringLiteral("!");
    filter.Pens = true;
    filter.StatusIndex = 2;
    filter.Hotline = true;
    filter.Represent = true;
    filter.D_smo = QStringLiteral("ООО Медстрах-Запад");
    filter.Dept = QStringLiteral("Отдел защиты прав");

    // Non-empty starting text shows that BuildCondition appends; the folder words join Отчёты with
    // one blank.
    QString condition = QStringLiteral("c.IN_DAT>=:DB");
    QString fileWords = QStringLiteral("Отчёт");
    QString folderWords = QStringLiteral("Отчёты");
    BuildCondition(filter, condition, fileWords, folderWords);
    EXPECT_EQ(condition,
              QStringLiteral("c.IN_DAT>=:DB and c.TERR=:TERR and c.LPUNPP=:LPUNPP and c.LPUSERV <>''"
                             " and c.LPUSPEC='' and c.D_TYPE=0 and (c.D_DR<:d60 or (c.D_DR<:d55 and "
                             "ucase(right(c.D_NAME,2))='НА')) and c.D_TYPE=0 and "
                             "c.D_STATUS=:D_STATUS and c.C_HOTLINE=1 and c.REPRESENT=1 and "
                             "D_SMO=:D_SMO and c.EX_1=:DEPT"));
    // Not a single value in the text: they all travel as parameters.
    for (const QString& value : {filter.Terr, filter.Lpu, filter.LpuNpp, filter.D_smo, filter.Dept})
        EXPECT_FALSE(condition.contains(value)) << value.toStdString();
    // The organisation ФАП "Луговое" №3 reaches the file words as ФАП Луговое 3, with its quotes
    // and № dropped.
    EXPECT_EQ(fileWords,
              QStringLiteral("Отчёт Заречный р-н ФАП Луговое 3 служба_указана спец_не_указана раб"));
    EXPECT_EQ(folderWords, QStringLiteral("Отчёты Пенс Гор.линия Страх.предст ООО Медстр Отдел защиты прав"));
}

TEST(TerrLpuCondition, FileWordsKeepOnlyFileNameSafeCharacters)
{
    // Dropped: " * + : < = > ? \ | / № the tab, a Ukrainian і, é and DEL.
    const QString words = QStringLiteral(" a\"b*c+d:e<f=g>h?i\\j|k/l№мЁё\tZ~{}[]^_`@;,-.09'!#$%&()іé\x7f");
    // Everything else in the sample survives, including Cyrillic letters with Ё and ё, the
    // apostrophe and the brackets.
    EXPECT_EQ(FileNameWords(words), QStringLiteral(" abcdefghijklмЁёZ~{}[]^_`@;,-.09'!#$%&()"));
    const QString alphabet =
        QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя");
    // The whole Russian alphabet, in both cases, passes unchanged.
    EXPECT_EQ(FileNameWords(alphabet), alphabet);
}

TEST(TerrLpuCondition, FolderWordsAreCollapsedTrimmedAndFiltered)
{
    // Runs of blanks collapse to one and the ends are trimmed, then /, * and the double quote are
    // dropped while the colon and backslash stay, so C:\x/y*z becomes C:\xyz.
    EXPECT_EQ(FolderNameWords(QStringLiteral("   Пенс    Гор.линия  C:\\x/y*z \"q\"  ")),
              QStringLiteral("Пенс Гор.линия C:\\xyz q"));
    // Characters dropped after collapsing leave their blanks, as the words were written.
    EXPECT_EQ(FolderNameWords(QStringLiteral(" a * b ")), QStringLiteral("a  b"));
    // Blanks alone give an empty result.
    EXPECT_EQ(FolderNameWords(QStringLiteral("   ")), QString());
}

TEST(TerrLpuParams, EveryParameterTheQueryHasIsAssigned)
{
    TestDatabase database;
    // With the clock fixed, d60 and d55 are the days sixty and fifty-five years before it.
    SetClockOverride(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
    TerrLpuFilter filter;
    filter.Begin = QDate(2024, 3, 1);
    filter.End = QDate(2024, 4, 1);
    filter.Terr = QStringLiteral("Велмарск");
    filter.Lpu = QStringLiteral("ГБ №1");
    filter.LpuNpp = QStringLiteral("101");
    filter.LpuServ = QStringLiteral("Поликлиника");
    filter.LpuSpec = QStringLiteral("Терапевт");
    filter.LpuDept = QStringLiteral("Стационар");
    filter.Dept = QStringLiteral("Отдел");
    filter.D_smo = QStringLiteral("АО Первая");
    filter.StatusIndex = 2;

    // Names in another letter case, such as :de and :Terr, are still bound. :DB and :DB1 both get
    // Begin, and StatusIndex 2 gives D_STATUS 1.
    DataSet query(TDM::LocalConnection);
    query.setSql(QStringLiteral("select :DB a, :de b, :DB1 c, :Terr d, :LPUNPP e, :LPU f, :LPUSERV g, "
                                ":LPUSPEC h, :LPUDEPT i, :DEPT j, :D_SMO k, :D_STATUS l, :d60 m, :d55 n"));
    ApplyParams(filter, &query);
    query.open();
    const QVariantList expected = {
        "2024-03-01", "2024-04-01", "2024-03-01", "Велмарск",  101, "ГБ №1",      "Поликлиника",
        "Терапевт",   "Стационар",  "Отдел",      "АО Первая", 1,   "1964-06-15", "1969-06-15"};
    // Values are compared as text, so dates, numbers and strings compare alike.
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(query.fieldValue(i).toString(), expected[i].toString()) << query.fieldName(i).toStdString();

    // StatusIndex 1 gives D_STATUS 0, and parameters the statement lacks are left unset rather
    // than added.
    filter.StatusIndex = 1;
    DataSet fewer(TDM::LocalConnection);
    fewer.setSql(QStringLiteral("select :D_STATUS"));
    ApplyParams(filter, &fewer);
    EXPECT_EQ(fewer.param(QStringLiteral("D_STATUS")).toInt(), 0);
    EXPECT_FALSE(fewer.param(QStringLiteral("TERR")).isValid());
    EXPECT_FALSE(fewer.param(QStringLiteral("DB")).isValid());
}

// Appeals of March 2024 (and one of April) with every field a filter looks at; today is fixed so
// that the pensioners are known.
class TerrLpuAppeals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is fixed before any row goes in, so the pensioner limits that select() binds
        // are the same on every run.
        SetClockOverride(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
        struct Row
        {
            int id;
            const char* inDat;
            const char* terr;
            QVariant npp;
            const char* serv;
            const char* spec;
            const char* lpuDept;
            const char* smo;
            int status;
            int type;
            const char* name;
            QVariant born;
            int hotline;
            int represent;
            const char* dept;
        };
        // The fifth row repeats the first in April, so the March range always excludes it. Row 3
        // has no territory, organisation number, speciality or insurer. Row 4 has d_type 1 and no
        // birth date, which keeps it out of the status and pensioner filters. Row 2's name ends in
        // НА and row 3's does not, which the pensioner rule tests.
        const Row rows[] = {
            {1, "2024-03-05", "Велмарск", 101, "Поликлиника", "Терапевт", "Поликлиника", "АО \"Первая\"", 1,
             0, "ИВАНОВ ИВАН ИВАНОВИЧ", "1950-01-01", 1, 0, "Отдел защиты прав"},
            {2, "2024-03-10", "О'Нил-Сити", 301, "", "", "", "ООО \"Д'Арт\"", 0, 0, "ПЕТРОВА АННА",
             "1966-01-01", 0, 1, ""},
            {3, "2024-03-15", "", QVariant(), "Стационар", "", "Стационар", "", 1, 0, "СИДОРОВ ПЁТР",
             "1966-01-01", 0, 0, "Юридический отдел"},
            {4, "2024-03-20", "Велмарск", 102, "Поликлиника", "Педиатр", "", "", 1, 1, "ООО РОМАШКА",
             QVariant(), 0, 0, ""},
            {5, "2024-04-10", "Велмарск", 101, "Поликлиника", "Терапевт", "Поликлиника", "АО \"Первая\"", 1,
             0, "ИВАНОВ ИВАН ИВАНОВИЧ", "1950-01-01", 1, 0, "Отдел защиты прав"},
        };
        for (const Row& r : rows)
            database.exec(
                QStringLiteral("insert into compl (compl_id, deleted, in_dat, Terr, LpuNpp, LpuServ, "
                               "LpuSpec, LpuDept, d_smo, d_status, d_type, d_name, d_dr, c_hotline, "
                               "represent, ex_1) values (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {r.id, QString::fromUtf8(r.inDat), QString::fromUtf8(r.terr), r.npp,
                 QString::fromUtf8(r.serv), QString::fromUtf8(r.spec), QString::fromUtf8(r.lpuDept),
                 QString::fromUtf8(r.smo), r.status, r.type, QString::fromUtf8(r.name), r.born, r.hotline,
                 r.represent, QString::fromUtf8(r.dept)});
    }

    // The appeals of March the filter selects, through the built condition and the parameters.
    QList<int> select(TerrLpuFilter filter)
    {
        filter.Begin = QDate(2024, 3, 1);
        filter.End = QDate(2024, 4, 1);
        QString condition, fileWords, folderWords;
        BuildCondition(filter, condition, fileWords, folderWords);
        DataSet query(TDM::LocalConnection);
        query.setSql(QStringLiteral("select compl_id from compl c where (c.DELETED=0 or c.DELETED is null)") +
                     condition + QStringLiteral(" and c.IN_DAT>=:DB and c.IN_DAT<:DE order by compl_id"));
        ApplyParams(filter, &query);
        query.open();
        QList<int> ids;
        // Ids come back in compl_id order, so each case lists them ascending.
        for (query.first(); !query.eof(); query.next())
            ids << query.fieldValue(0).toInt();
        return ids;
    }

    TestDatabase database;
};

TEST_F(TerrLpuAppeals, TheConditionSelectsExactlyTheMatchingAppeals)
{
    struct Case
    {
        const char* name;
        TerrLpuFilter filter;
        QList<int> ids;
    };
    // The apostrophe territory and insurer match only because they travel as parameters, and the
    // injected territory matches nothing. Row 4 is selected by its service but never by status or
    // pensioners, whose D_TYPE=0 test excludes it. Row 3's null organisation number makes it the
    // only row the no-organisation case selects.
    const Case cases[] = {
        {"nothing", {}, {1, 2, 3, 4}},
        {"territory with an apostrophe", with([](TerrLpuFilter& f) { f.Terr = "О'Нил-Сити"; }), {2}},
        {"territory", with([](TerrLpuFilter& f) { f.Terr = "Велмарск"; }), {1, 4}},
        {"no territory", with([](TerrLpuFilter& f) { f.Terr = "!"; }), {3}},
        {"any territory", with([](TerrLpuFilter& f) { f.Terr = "*"; }), {1, 2, 4}},
        {"injected territory", with([](TerrLpuFilter& f) { f.Terr = "x' or '1'='1"; }), {}},
        {"organisation",
         with([](TerrLpuFilter& f) {
             f.Lpu = "ГБ №1";
             f.LpuNpp = "101";
         }),
         {1}},
        {"no organisation", with([](TerrLpuFilter& f) { f.LpuNpp = f.Lpu = "!"; }), {3}},
        {"any organisation", with([](TerrLpuFilter& f) { f.LpuNpp = f.Lpu = "*"; }), {1, 2, 4}},
        {"service", with([](TerrLpuFilter& f) { f.LpuServ = "Поликлиника"; }), {1, 4}},
        {"no service", with([](TerrLpuFilter& f) { f.LpuServ = "!"; }), {2}},
        {"any service", with([](TerrLpuFilter& f) { f.LpuServ = "*"; }), {1, 3, 4}},
        {"speciality", with([](TerrLpuFilter& f) { f.LpuSpec = "Педиатр"; }), {4}},
        {"no speciality", with([](TerrLpuFilter& f) { f.LpuSpec = "!"; }), {2, 3}},
        {"organisation's department", with([](TerrLpuFilter& f) { f.LpuDept = "Стационар"; }), {3}},
        {"no organisation's department", with([](TerrLpuFilter& f) { f.LpuDept = "!"; }), {2, 4}},
        {"department", with([](TerrLpuFilter& f) { f.Dept = "Юридический отдел"; }), {3}},
        {"no department", with([](TerrLpuFilter& f) { f.Dept = "!"; }), {2, 4}},
        {"any department", with([](TerrLpuFilter& f) { f.Dept = "*"; }), {1, 3}},
        {"insurer with an apostrophe", with([](TerrLpuFilter& f) { f.D_smo = "ООО \"Д'Арт\""; }), {2}},
        {"not working", with([](TerrLpuFilter& f) { f.StatusIndex = 1; }), {2}},
        {"working", with([](TerrLpuFilter& f) { f.StatusIndex = 2; }), {1, 3}},
        // Born before 1964-06-15, or a woman born before 1969-06-15.
        {"pensioners", with([](TerrLpuFilter& f) { f.Pens = true; }), {1, 2}},
        {"hot line", with([](TerrLpuFilter& f) { f.Hotline = true; }), {1}},
        {"insurer's representative", with([](TerrLpuFilter& f) { f.Represent = true; }), {2}},
        {"together",
         with([](TerrLpuFilter& f) {
             f.Terr = "Велмарск";
             f.LpuServ = "Поликлиника";
             f.StatusIndex = 2;
         }),
         {1}},
    };
    // Each case is named in the failure message, so a mismatch shows which filter went wrong.
    for (const Case& c : cases)
        EXPECT_EQ(select(c.filter), c.ids) << c.name;
}

} // namespace
