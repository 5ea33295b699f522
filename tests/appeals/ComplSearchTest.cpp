/*
 * Checks the search conditions the appeals register builds for each search kind and flag box. It
 * runs them against a test database and compares the names of the appeals they list. The fixture's
 * search() fills a ComplSearchInput with a fixed today and a year, and keeps the
 * ComplSearchCondition result in last so tests can read the year and value it settled on. It then
 * hands the condition to list(), which appends it and the YearCondition to the register's select
 * and order and merges their parameters. flagged() runs a ComplFlagsCondition the same way, and
 * ReasonLetters and ReasonsCond are tested at the end.
 */
#include "appeals/ComplSearch.h"
#include "appeals/ComplCodes.h"
#include "appeals/ComplSql.h"
#include "appeals/ReasonLetters.h"

#include "AppealsFixture.h"

namespace {

class ComplSearchTest : public AppealsFixture
{
protected:
    // The names a search kind lists within a year (0: all years).
    QStringList search(int kind, const ComplSearchInput& given, int year = 0)
    {
        // Copied so the caller's input keeps its own fields. Every search here runs against the
        // same fixed day, so periods such as this month or last month do not depend on the real
        // clock.
        ComplSearchInput input = given;
        input.today = Today2025();
        input.year = year;
        // Kept in last before the check, so a test can read the year and value the condition chose
        // even when ok is false. The list below still runs on whatever condition came back, since
        // EXPECT_TRUE does not stop the test.
        last = ComplSearchCondition(kind, input);
        EXPECT_TRUE(last.ok) << last.message.toStdString();
        return list(last.condition, year);
    }

    QStringList list(const SqlCondition& condition, int year = 0)
    {
        // Year 0 puts no limit on the year: the tests that pass 0, or leave it out, list appeals
        // of every year.
        const SqlCondition years = YearCondition(year);
        QVariantMap params = condition.params;
        // Inserting a whole map copies every year parameter into params and replaces a search
        // parameter of the same key, so the two conditions must name their parameters apart.
        params.insert(years.params);
        // Conditions are plain text placed between the register's select and its order, so each
        // must read as a further clause of the select's where part, like the 'and c.compl_id=:ID'
        // that ComplSqlTest appends.
        return names(ComplRegisterSelect() + condition.text + years.text + ComplRegisterOrder(), params);
    }

    // Flag conditions carry no parameters: the empty map is all that is bound, and no year clause
    // limits the result.
    QStringList flagged(const ComplFlags& flags) { return list({ComplFlagsCondition(flags), {}}); }

    // Result of the latest search(). Tests check its year and value after the listed names.
    RegisterSearchResult last;
};

// Input with only the typed text set; search() adds today and the year.
ComplSearchInput value(const QString& text)
{
    ComplSearchInput input;
    input.value = text;
    return input;
}

// The start day of a period is included and its end day left out. Of 31 January, 1 and 28 February
// and 1 March, only the two February days fall from 01.02.2015 up to but not including 01.03.2015.
// Blanks around and between the dates are ignored.
TEST_F(ComplSearchTest, DatePeriodIncludesTheStartAndExcludesTheEnd)
{
    addAppeal({{"d_name", "ЯНВАРЬ"}, {"in_dat", "2015-01-31"}});
    addAppeal({{"d_name", "ФЕВРАЛЬ-1"}, {"in_dat", "2015-02-01"}});
    addAppeal({{"d_name", "ФЕВРАЛЬ-28"}, {"in_dat", "2015-02-28"}});
    addAppeal({{"d_name", "МАРТ"}, {"in_dat", "2015-03-01"}});
    EXPECT_EQ(search(skInDate, value(QStringLiteral(" 01.02.2015   01.03.2015 "))),
              (QStringList{QStringLiteral("ФЕВРАЛЬ-1"), QStringLiteral("ФЕВРАЛЬ-28")}));
    // A period inside one year sets that year on the result, which the register uses to switch its
    // year box.
    EXPECT_EQ(last.year, 2015);
    // A single date finds that day alone.
    EXPECT_EQ(search(skInDate, value(QStringLiteral("01.03.2015"))), QStringList{QStringLiteral("МАРТ")});
    // An empty value puts no limit on the date, and year 0 none on the year, so all four appeals
    // come back.
    EXPECT_EQ(search(skInDate, value(QString())).size(), 4);
}

TEST_F(ComplSearchTest, UnreadableDateSearchesNothing)
{
    // Each text fails in its own way: a day February lacks, extra text after a valid date, and
    // three parts where one or two dates are read.
    for (const char* text : {"31.02.2015", "01.02.2015 xx", "1 2 3"}) {
        ComplSearchInput input = value(QString::fromUtf8(text));
        input.today = Today2025();
        const RegisterSearchResult result = ComplSearchCondition(skInDate, input);
        EXPECT_FALSE(result.ok) << text;
        // The message starts with the wrong-date-format text that the register shows the user.
        EXPECT_TRUE(result.message.startsWith(QStringLiteral("Указан некорректный формат даты")));
    }
}

TEST_F(ComplSearchTest, AnswerAndReportDatesSearchTheirOwnColumns)
{
    addAppeal({{"d_name", "ОТВЕТ"}, {"out_dat", "2025-02-10"}, {"c_type", 3}});
    addAppeal({{"d_name", "УЧЕТ"}, {"ForRprtDate", "2025-02-10"}, {"c_type", 0}});
    addAppeal({{"d_name", "УЧЕТ НЕ ЖАЛОБЫ"}, {"ForRprtDate", "2025-02-10"}, {"c_type", 3}});
    // The answer date search matches out_dat and leaves the result's year at 0, unlike the other
    // date kinds.
    EXPECT_EQ(search(skOutDate, value(QStringLiteral("10.02.2025"))), QStringList{QStringLiteral("ОТВЕТ")});
    EXPECT_EQ(last.year, 0);
    // The report date search lists only the complaint (c_type 0). The consultation with the same
    // ForRprtDate is left out, and the year becomes 2025.
    EXPECT_EQ(search(skReportDate, value(QStringLiteral("10.02.2025"))), QStringList{QStringLiteral("УЧЕТ")});
    EXPECT_EQ(last.year, 2025);
}

// Typed names are matched without letter case, and no typed character acts as a pattern: the
// apostrophe, the percent sign and the underscore each stand for themselves.
TEST_F(ComplSearchTest, TypedNamesAreMatchedLiterally)
{
    addAppeal({{"d_name", "О'БРАЙЕН ПАТРИК"}});
    addAppeal({{"d_name", "ООО 100% ЗДОРОВЬЕ"}});
    addAppeal({{"d_name", "ООО 1000 ЗДОРОВЬЕ"}});
    addAppeal({{"d_name", "ИВАНОВ ИВАН ИВАНОВИЧ"}});
    EXPECT_EQ(search(skName, value(QStringLiteral("о'брайен"))),
              QStringList{QStringLiteral("О'БРАЙЕН ПАТРИК")});
    // '100%' must not reach '1000': a percent read as a wildcard would let it through.
    EXPECT_EQ(search(skName, value(QStringLiteral("100%"))),
              QStringList{QStringLiteral("ООО 100% ЗДОРОВЬЕ")});
    // Several blanks between the two fragments still find the name that holds both of them.
    EXPECT_EQ(search(skName, value(QStringLiteral("ива   ива"))),
              QStringList{QStringLiteral("ИВАНОВ ИВАН ИВАНОВИЧ")});
    // The underscore matches only an underscore, so it does not stand in for the blank between the
    // two words.
    EXPECT_TRUE(search(skName, value(QStringLiteral("ИВАНОВ_ИВАН"))).isEmpty());
}

TEST_F(ComplSearchTest, NumbersAreReadFromTheirDigits)
{
    // in_numb is stored as a number and out_numb as text; both searches read only the digits of
    // what is typed.
    addAppeal({{"d_name", "ДВЕНАДЦАТЬ"}, {"in_numb", 12}, {"out_numb", "7"}});
    addAppeal({{"d_name", "ТРИНАДЦАТЬ"}, {"in_numb", 13}});
    // '№ 1-2' keeps its digits 1 and 2, giving 12, which last.value shows.
    EXPECT_EQ(search(skInNumber, value(QStringLiteral("№ 1-2"))), QStringList{QStringLiteral("ДВЕНАДЦАТЬ")});
    EXPECT_EQ(last.value, QStringLiteral("12"));
    EXPECT_EQ(search(skOutNumber, value(QStringLiteral("7"))), QStringList{QStringLiteral("ДВЕНАДЦАТЬ")});
    // Text with no digits reads as 0, which neither appeal carries, so nothing is listed.
    EXPECT_TRUE(search(skInNumber, value(QStringLiteral("нет"))).isEmpty());
    EXPECT_EQ(last.value, QStringLiteral("0"));
}

// Typed digits act as the beginning of a stored policy number. A typed series narrows the search
// to number and series, matched in any letter case.
TEST_F(ComplSearchTest, PolicySearchFindsTheNumberWithItsSeries)
{
    addAppeal({{"d_name", "ВРЕМЕННОЕ"}, {"d_npol", "123456 AB"}});
    addAppeal({{"d_name", "ДРУГОЙ"}, {"d_npol", "9123456"}});
    addAppeal({{"d_name", "СТРОЧНЫЕ"}, {"d_npol", "1234567 cd"}});
    addAppeal({{"d_name", "ДЕВЯТКИ"}, {"d_npol", "1299"}});
    // The series typed in lower case finds the stored 'AB'; '1234567 cd' is not found because its
    // number is longer.
    EXPECT_EQ(search(skPolicy, value(QStringLiteral("123456 ab"))), QStringList{QStringLiteral("ВРЕМЕННОЕ")});
    // The bare number finds '123456 AB' and '1234567 cd', which begin with it, but not '9123456',
    // which only contains it.
    EXPECT_EQ(search(skPolicy, value(QStringLiteral("123456"))),
              (QStringList{QStringLiteral("ВРЕМЕННОЕ"), QStringLiteral("СТРОЧНЫЕ")}));
    EXPECT_EQ(search(skPolicy, value(QStringLiteral("1234567 CD"))), QStringList{QStringLiteral("СТРОЧНЫЕ")});
    // A beginning that ends in 9 still finds '1299', whose next character is another 9.
    EXPECT_EQ(search(skPolicy, value(QStringLiteral("129"))), QStringList{QStringLiteral("ДЕВЯТКИ")});
}

// A number with letters is found by its whole text in any letter case and by its beginning, however
// the letters were stored.
TEST_F(ComplSearchTest, PolicySearchFindsANumberWithLettersByItsTextAndItsBeginning)
{
    addAppeal({{"d_name", "ПРОПИСНЫЕ"}, {"d_npol", "77001122AB"}});
    addAppeal({{"d_name", "СТРОЧНЫЕ"}, {"d_npol", "77001122ab"}});
    addAppeal({{"d_name", "СМЕШАННЫЕ"}, {"d_npol", "77001122Ab"}});
    addAppeal({{"d_name", "СОСЕД"}, {"d_npol", "77001123AB"}});
    addAppeal({{"d_name", "КИРИЛЛИЦА"}, {"d_npol", "5500ЕП"}});
    // The three spellings of one number with letters, expected together for every form of it.
    const QStringList all{QStringLiteral("ПРОПИСНЫЕ"), QStringLiteral("СТРОЧНЫЕ"),
                          QStringLiteral("СМЕШАННЫЕ")};
    // The cases run from the whole text in each letter case, with blanks around, through shorter
    // beginnings: digits only, one letter, and one digit less, which also reaches the neighbouring
    // number. Then come a different last letter and a longer text, which find nothing, and
    // Cyrillic letters, matched without case as well.
    const QList<std::pair<const char*, QStringList>> cases{
        {"77001122AB", all},
        {"77001122ab", all},
        {" 77001122aB ", all},
        {"77001122", all},
        {"77001122a", all},
        {"7700112", all + QStringList{QStringLiteral("СОСЕД")}},
        {"77001122AC", {}},
        {"77001122ABC", {}},
        {"5500еп", {QStringLiteral("КИРИЛЛИЦА")}},
        {"5500Е", {QStringLiteral("КИРИЛЛИЦА")}},
    };
    // The typed text labels the failing case.
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(search(skPolicy, value(QString::fromUtf8(typed))), expected) << typed;
}

// The policy search starts from the policy index, whatever the letter case typed.
TEST_F(ComplSearchTest, PolicySearchReadsThePolicyIndex)
{
    for (const char* typed : {"77001122AB", "77001122ab", "7700"}) {
        ComplSearchInput input = value(QString::fromUtf8(typed));
        input.today = Today2025();
        input.year = 2025;
        const RegisterSearchResult result = ComplSearchCondition(skPolicy, input);
        const SqlCondition years = YearCondition(2025);
        // Runs the same select, condition, year clause and order as list(), prepared under
        // SQLite's EXPLAIN QUERY PLAN, so the rows describe how the search is carried out rather
        // than the appeals.
        QSqlQuery plan(db.db());
        ASSERT_TRUE(plan.prepare(QStringLiteral("explain query plan ") + ComplRegisterSelect() +
                                 result.condition.text + years.text + ComplRegisterOrder()));
        QVariantMap params = result.condition.params;
        params.insert(years.params);
        // Each parameter is bound by its name with the leading colon the condition text uses.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            plan.bindValue(QLatin1Char(':') + it.key(), SqlValue(it.value()));
        ASSERT_TRUE(plan.exec()) << plan.lastError().text().toStdString();
        QStringList steps;
        // Column 3 of each plan row is the step's description.
        while (plan.next())
            steps << plan.value(3).toString();
        // For all three typed forms the plan must search compl_npol as a range bounded on both
        // sides of d_npol. A lower-case entry or a bare beginning that fell back to scanning the
        // table would fail here.
        EXPECT_TRUE(steps.join(QLatin1Char('\n'))
                        .contains(QStringLiteral("INDEX compl_npol (d_npol>? AND d_npol<?)")))
            << typed << ": " << steps.join(QLatin1Char('\n')).toStdString();
    }
}

// The facility search is limited by territory first. Without one nothing is listed, even with no
// facility typed. With one, an empty facility lists the whole territory, and a typed facility
// narrows it.
TEST_F(ComplSearchTest, FacilitySearchNeedsATerritory)
{
    addAppeal({{"d_name", "СЕВЕР-1"}, {"Terr", "Северный"}, {"Lpu", "Больница 1"}});
    addAppeal({{"d_name", "СЕВЕР-2"}, {"Terr", "Северный"}, {"Lpu", "Больница 2"}});
    addAppeal({{"d_name", "ЮГ"}, {"Terr", "Южный"}, {"Lpu", "Больница 1"}});
    ComplSearchInput input;
    EXPECT_TRUE(search(skLpu, input).isEmpty());
    input.territory = QStringLiteral("Северный");
    EXPECT_EQ(search(skLpu, input).size(), 2);
    input.value = QStringLiteral("Больница 1");
    EXPECT_EQ(search(skLpu, input), QStringList{QStringLiteral("СЕВЕР-1")});
}

TEST_F(ComplSearchTest, ListValuesAndEmptyDepartment)
{
    addAppeal({{"d_name", "ОТДЕЛ"}, {"ex_1", "Отдел защиты"}, {"LpuDept", "Стационар"}, {"d_smo", "СК"}});
    addAppeal({{"d_name", "ПУСТО"}, {"ex_1", ""}});
    addAppeal({{"d_name", "НЕТ"}});
    // With an empty value the department search lists appeals whose ex_1 is an empty text as well
    // as the one where it was never set.
    EXPECT_EQ(search(skDept, value(QString())),
              (QStringList{QStringLiteral("ПУСТО"), QStringLiteral("НЕТ")}));
    EXPECT_EQ(search(skDept, value(QStringLiteral("Отдел защиты"))), QStringList{QStringLiteral("ОТДЕЛ")});
    EXPECT_EQ(search(skLpuDept, value(QStringLiteral("Стационар"))), QStringList{QStringLiteral("ОТДЕЛ")});
    // The facility department search takes an empty value as no limit and lists all three, unlike
    // the department search.
    EXPECT_EQ(search(skLpuDept, value(QString())).size(), 3);
    // The company search matches d_smo.
    EXPECT_EQ(search(skCompany, value(QStringLiteral("СК"))), QStringList{QStringLiteral("ОТДЕЛ")});
}

// Appeals count as repeated here by name, compared without letter case, and birth date among
// appeals that are not deleted. A different birth date, a deleted twin and the АНОНИМ pair all
// stay out.
TEST_F(ComplSearchTest, RepeatedComplaintsIgnoreLetterCase)
{
    addAppeal({{"d_name", "ПЕТРОВА АННА"}, {"d_type", 0}, {"c_type", 0}, {"d_dr", "1950-05-01"}});
    addAppeal({{"d_name", "Петрова Анна"}, {"d_type", 0}, {"c_type", 0}, {"d_dr", "1950-05-01"}});
    addAppeal({{"d_name", "ПЕТРОВА АННА"}, {"d_type", 0}, {"c_type", 0}, {"d_dr", "1960-05-01"}});
    addAppeal({{"d_name", "АНОНИМ"}, {"d_type", 0}, {"c_type", 0}, {"d_dr", "1950-05-01"}});
    addAppeal({{"d_name", "Аноним"}, {"d_type", 0}, {"c_type", 0}, {"d_dr", "1950-05-01"}});
    addAppeal({{"d_name", "СИДОРОВ"}, {"d_type", 0}, {"c_type", 0}, {"d_dr", "1950-05-01"}});
    addAppeal({{"d_name", "СИДОРОВ"}, {"d_type", 0}, {"c_type", 0}, {"d_dr", "1950-05-01"}, {"deleted", 1}});
    addAppeal({{"d_name", "Старый Год"},
               {"d_type", 0},
               {"c_type", 0},
               {"d_dr", "1940-01-01"},
               {"in_dat", "2024-05-01"}});
    addAppeal({{"d_name", "СТАРЫЙ ГОД"}, {"d_type", 0}, {"c_type", 0}, {"d_dr", "1940-01-01"}});
    // With 2025 the 2024 appeal has no namesake in the year, so only the pair that differs just in
    // letter case is listed. Without a year it pairs with its namesake, giving four.
    EXPECT_EQ(search(skRepeated, {}, 2025),
              (QStringList{QStringLiteral("ПЕТРОВА АННА"), QStringLiteral("Петрова Анна")}));
    // Without a year the complaints of every year count.
    EXPECT_EQ(search(skRepeated, {}, 0).size(), 4);
}

// Against the fixed 2025 day, the one born in 1964 is listed. Of those born in 1969, only the
// names read as women's are listed, in either letter case. The legal entity (d_type 1) is left out
// despite its 1900 date.
TEST_F(ComplSearchTest, PensionersByAgeAndWomenByTheirName)
{
    addAppeal({{"d_name", "ПЕТРОВА АННА"}, {"d_type", 0}, {"d_dr", "1969-01-01"}});
    addAppeal({{"d_name", "Смирнова Нина"}, {"d_type", 0}, {"d_dr", "1969-01-01"}});
    addAppeal({{"d_name", "ПЕТРОВ ИВАН"}, {"d_type", 0}, {"d_dr", "1969-01-01"}});
    addAppeal({{"d_name", "СТАРИК"}, {"d_type", 0}, {"d_dr", "1964-01-01"}});
    addAppeal({{"d_name", "ФИРМА"}, {"d_type", 1}, {"d_dr", "1900-01-01"}});
    EXPECT_EQ(search(skPensioners, {}),
              (QStringList{QStringLiteral("ПЕТРОВА АННА"), QStringLiteral("Смирнова Нина"),
                           QStringLiteral("СТАРИК")}));
}

// The appeals whose reason count looks wrong are listed: consultations with two reasons or none,
// where a cr_1 of 0 counts as none, and complaints with none. One reason, in either kind, keeps an
// appeal out.
TEST_F(ComplSearchTest, IncorrectReasonCounts)
{
    addAppeal({{"d_name", "КОНС ДВЕ"}, {"c_type", 3}, {"cr_1", 1}, {"cr_3", 1}});
    addAppeal({{"d_name", "КОНС ОДНА"}, {"c_type", 3}, {"cr_9_2", 1}});
    addAppeal({{"d_name", "КОНС НИ ОДНОЙ"}, {"c_type", 3}, {"cr_1", 0}});
    addAppeal({{"d_name", "ЖАЛОБА БЕЗ ПРИЧИН"}, {"c_type", 0}});
    addAppeal({{"d_name", "ЖАЛОБА С ПРИЧИНОЙ"}, {"c_type", 0}, {"cr_7", 1}});
    EXPECT_EQ(search(skBadReasons, {}),
              (QStringList{QStringLiteral("КОНС ДВЕ"), QStringLiteral("КОНС НИ ОДНОЙ"),
                           QStringLiteral("ЖАЛОБА БЕЗ ПРИЧИН")}));
}

// Expected as incomplete: the oral appeal without an aw_5 answer and the written one without an
// ex_1 department. An oral appeal with aw_5 and a written one with out_dat, both with ex_1, stay
// out.
TEST_F(ComplSearchTest, IncompleteAppeals)
{
    addAppeal({{"d_name", "УСТНО С ОТВЕТОМ"}, {"c_mode", 0}, {"aw_5", "01.03.2025"}, {"ex_1", "Отдел"}});
    addAppeal({{"d_name", "УСТНО БЕЗ ОТВЕТА"}, {"c_mode", 0}, {"ex_1", "Отдел"}});
    addAppeal({{"d_name", "ПИСЬМО С ОТВЕТОМ"}, {"c_mode", 1}, {"out_dat", "2025-03-05"}, {"ex_1", "Отдел"}});
    addAppeal({{"d_name", "БЕЗ ОТДЕЛА"}, {"c_mode", 1}, {"out_dat", "2025-03-05"}});
    EXPECT_EQ(search(skIncomplete, {}),
              (QStringList{QStringLiteral("УСТНО БЕЗ ОТВЕТА"), QStringLiteral("БЕЗ ОТДЕЛА")}));
}

// Today is 15 March 2025 here: today finds the 15th, this month 1 to 15 March and last month 28
// February, each setting the year to 2025.
TEST_F(ComplSearchTest, PeriodsOfTodayAndMonthsSetTheYear)
{
    addAppeal({{"d_name", "СЕГОДНЯ"}, {"in_dat", "2025-03-15"}});
    addAppeal({{"d_name", "МАРТ"}, {"in_dat", "2025-03-01"}});
    addAppeal({{"d_name", "ФЕВРАЛЬ"}, {"in_dat", "2025-02-28"}});
    EXPECT_EQ(search(skToday, {}), QStringList{QStringLiteral("СЕГОДНЯ")});
    EXPECT_EQ(search(skThisMonth, {}), (QStringList{QStringLiteral("МАРТ"), QStringLiteral("СЕГОДНЯ")}));
    EXPECT_EQ(search(skLastMonth, {}), QStringList{QStringLiteral("ФЕВРАЛЬ")});
    EXPECT_EQ(last.year, 2025);
    // On 10 January last month is December, so the year the condition sets goes back to 2024. Both
    // the clock override and the input's today are set to that day.
    SetClockOverride(QDateTime(QDate(2025, 1, 10), QTime(9, 0)));
    ComplSearchInput january;
    january.today = QDate(2025, 1, 10);
    EXPECT_EQ(ComplSearchCondition(skLastMonth, january).year, 2024);
}

// skFiles matches file_id against the keys. A workplace key holding a quote and an SQL comment
// marker lists nothing, and search() still sees ok, while the fixture's own guid lists both
// appeals.
TEST_F(ComplSearchTest, WorkplacesAndFilesAreBoundKeys)
{
    addAppeal({{"d_name", "ФАЙЛ 7"}, {"file_id", 7}});
    addAppeal({{"d_name", "ФАЙЛ 8"}, {"file_id", 8}});
    ComplSearchInput input;
    input.keys = {7};
    EXPECT_EQ(search(skFiles, input), QStringList{QStringLiteral("ФАЙЛ 7")});
    input.keys = {QStringLiteral("{00000000-0000-0000-0000-000000000000}')--")};
    EXPECT_TRUE(search(skWorkplaces, input).isEmpty());
    input.keys = {guid};
    EXPECT_EQ(search(skWorkplaces, input).size(), 2);
}

// The two appeals sit on either side of the year boundary.
TEST_F(ComplSearchTest, YearBoxLimitsToItsYearOrListsEveryYear)
{
    addAppeal({{"d_name", "2024"}, {"in_dat", "2024-12-31"}});
    addAppeal({{"d_name", "2025"}, {"in_dat", "2025-01-01"}});
    EXPECT_EQ(search(skAll, {}, 2025), QStringList{QStringLiteral("2025")});
    EXPECT_EQ(search(skAll, {}, 0).size(), 2);
}

TEST_F(ComplSearchTest, FlagBoxes)
{
    addAppeal({{"d_name", "ОБЫЧНОЕ"}, {"c_hotline", 0}, {"c_type", 0}, {"c_valid", 1}, {"c_mode", 0}});
    addAppeal({{"d_name", "ГОРЯЧАЯ"}, {"c_hotline", 1}, {"c_type", 0}, {"c_valid", 0}, {"c_mode", 0}});
    addAppeal({{"d_name", "ИНТЕРНЕТ"}, {"c_hotline", 2}, {"c_type", 3}, {"c_mode", 1}});
    addAppeal({{"d_name", "ПРИЕМНАЯ"}, {"c_hotline", 3}, {"c_type", 3}, {"c_mode", 1}, {"c_juridical", 1}});
    addAppeal(
        {{"d_name", "СТАРОЕ"}, {"c_mode", 1}, {"prolonged", 0}, {"in_dat", "2025-01-01"}, {"dontrprt", 1}});
    ComplFlags flags;
    flags.exceptHotline = true;
    flags.onlyHotline = true;
    // With both hotline boxes set, the appeals with c_hotline 2 and 3 drop out and those with 0, 1
    // or none stay.
    EXPECT_EQ(flagged(flags),
              (QStringList{QStringLiteral("СТАРОЕ"), QStringLiteral("ОБЫЧНОЕ"), QStringLiteral("ГОРЯЧАЯ")}));
    flags = {};
    flags.internetOffice = true;
    // internetOffice keeps only c_hotline 3.
    EXPECT_EQ(flagged(flags), QStringList{QStringLiteral("ПРИЕМНАЯ")});
    flags = {};
    flags.onlyComplaints = true;
    // onlyComplaints keeps the two c_type 0 appeals.
    EXPECT_EQ(flagged(flags).size(), 2);
    flags.substantiated = true;
    // substantiated then narrows them to c_valid 1.
    EXPECT_EQ(flagged(flags), QStringList{QStringLiteral("ОБЫЧНОЕ")});
    flags = {};
    flags.lateAnswer = true;
    // lateAnswer finds the written, unprolonged appeal received 2025-01-01 that has no answer
    // date.
    EXPECT_EQ(flagged(flags), QStringList{QStringLiteral("СТАРОЕ")});
    flags = {};
    flags.juridical = true;
    EXPECT_EQ(flagged(flags), QStringList{QStringLiteral("ПРИЕМНАЯ")});
    flags = {};
    flags.notCounted = true;
    // notCounted keeps dontrprt 1.
    EXPECT_EQ(flagged(flags), QStringList{QStringLiteral("СТАРОЕ")});
    flags = {};
    flags.onlyOral = true;
    // onlyOral keeps the two c_mode 0 appeals.
    EXPECT_EQ(flagged(flags).size(), 2);
}

TEST(ReasonLettersTest, LettersFollowTheDialogOrder)
{
    // No columns give an empty text.
    EXPECT_EQ(ReasonLetters({}), QString());
    // Letters follow the dialog's order, not the order the columns are given in: cr_1, cr_3 and
    // cr_17 give '1', '3' and 'X'.
    EXPECT_EQ(ReasonLetters({QStringLiteral("cr_17"), QStringLiteral("cr_3"), QStringLiteral("cr_1")}),
              QStringLiteral("13X"));
    QSet<QString> all;
    for (const ComplReason& reason : ComplReasons())
        all << reason.column;
    // Every reason column together gives the dialog's full sequence.
    EXPECT_EQ(ReasonLetters(all), QStringLiteral("1A2B345678CDE9FGHIJKLMNOPQRX"));
}

class ReasonsCondTest : public AppealsFixture
{
protected:
    // ReasonsCond is run on the whole register, with no year clause.
    QStringList selected(const QString& letters, const QString& company = {})
    {
        const SqlCondition condition = ReasonsCond(letters, company);
        return names(ComplRegisterSelect() + condition.text + ComplRegisterOrder(), condition.params);
    }
};

TEST_F(ReasonsCondTest, ChosenReasonsSelectTheirAppeals)
{
    addAppeal({{"d_name", "ПОЛИС СК"}, {"cr_1", 1}, {"cr_1smo", "СК 'Надежда'"}});
    addAppeal({{"d_name", "ПОЛИС ИНОСТР"}, {"cr_1", 1}, {"cr_1_1", 1}, {"cr_1smo", "Другая"}});
    addAppeal({{"d_name", "ЛЕКАРСТВА"}, {"cr_8_3", 1}});
    addAppeal({{"d_name", "ЛЕКАРСТВА ДЛО"}, {"cr_8_3", 1}, {"cr_8_4", 1}});
    addAppeal({{"d_name", "ПЛАТНЫЕ"}, {"cr_17", 1}});
    // No letters select nothing, not every appeal.
    EXPECT_TRUE(selected(QString()).isEmpty());
    EXPECT_EQ(selected(QStringLiteral("1")).size(), 2);
    // The company narrows reason 1 to the appeal whose cr_1smo equals it.
    EXPECT_EQ(selected(QStringLiteral("1"), QStringLiteral("СК 'Надежда'")),
              QStringList{QStringLiteral("ПОЛИС СК")});
    // A letter written with its reason narrows it: '1A' keeps only the appeal that also has
    // cr_1_1, and 'DE' only the one with both cr_8_3 and cr_8_4.
    EXPECT_EQ(selected(QStringLiteral("1A")), QStringList{QStringLiteral("ПОЛИС ИНОСТР")});
    EXPECT_EQ(selected(QStringLiteral("DE")), QStringList{QStringLiteral("ЛЕКАРСТВА ДЛО")});
    // 'E' on its own finds nothing.
    EXPECT_TRUE(selected(QStringLiteral("E")).isEmpty());
    // Separate reasons widen the choice: 'DX' lists the appeals of either.
    EXPECT_EQ(selected(QStringLiteral("DX")),
              (QStringList{QStringLiteral("ЛЕКАРСТВА"), QStringLiteral("ЛЕКАРСТВА ДЛО"),
                           QStringLiteral("ПЛАТНЫЕ")}));
    // The company, quote included, is passed as a parameter: its text does not appear in the
    // condition.
    EXPECT_FALSE(ReasonsCond(QStringLiteral("1"), QStringLiteral("СК 'Надежда'"))
                     .text.contains(QStringLiteral("Надежда")));
}

} // namespace
