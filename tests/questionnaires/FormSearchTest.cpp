/*
 * Tests the register search that turns a kind and the search box into an SQL condition. The helper
 * builds a FormSearchInput with a fixed "today" and passes it to FormSearchCondition. The first
 * tests compare the returned text, bound parameters, year, value box and message against tables of
 * expected results. The fixture then saves three questionnaires of kind 10 and runs each condition
 * against the real register query through registerNumbers, checking which numbers come back and in
 * what order.
 */
#include "questionnaires/FormSearch.h"
#include "questionnaires/FormSave.h"
#include "questionnaires/FormSql.h"

#include "FormsFixture.h"

#include <QSqlError>

namespace {

// Fixed "today" so the month kinds give fixed bounds. For 15 March 2025, this month is 2025-03-01
// up to 2025-04-01 and last month is 2025-02-01 up to 2025-03-01.
const QDate today(2025, 3, 15);

// Every call shares the same today, and territory and keys default to empty, so each row only sets
// what its kind reads.
RegisterSearchResult search(int kind, const QString& value, const QString& territory = {},
                            const QVariantList& keys = {})
{
    FormSearchInput input;
    input.value = value;
    input.territory = territory;
    input.keys = keys;
    input.today = today;
    return FormSearchCondition(kind, input);
}

// Each row is a kind and its inputs, then the expected condition text, parameters and year. Year
// is 0 where the kind fixes no year. A date kind yields the year of its first date. Values reach
// the SQL only as named parameters, never inlined, as the apostrophe row shows.
TEST(FormSearch, EachKindBuildsItsConditionWithBoundValues)
{
    const struct
    {
        int kind;
        QString value;
        QString territory;
        QVariantList keys;
        QString text;
        QVariantMap params;
        int year;
    } cases[] = {
        {fskAll, QStringLiteral("что-то"), {}, {}, {}, {}, 0},
        {fskThisMonth,
         {},
         {},
         {},
         QStringLiteral(" and in_dat>=:db and in_dat<:de"),
         {{QStringLiteral("db"), QStringLiteral("2025-03-01")},
          {QStringLiteral("de"), QStringLiteral("2025-04-01")}},
         2025},
        {fskLastMonth,
         {},
         {},
         {},
         QStringLiteral(" and in_dat>=:db and in_dat<:de"),
         {{QStringLiteral("db"), QStringLiteral("2025-02-01")},
          {QStringLiteral("de"), QStringLiteral("2025-03-01")}},
         2025},
        {fskDate,
         QStringLiteral(" 28.02.2024 "),
         {},
         {},
         QStringLiteral(" and in_dat=:DB"),
         {{QStringLiteral("DB"), QDate(2024, 2, 28)}},
         2024},
        {fskDate,
         QStringLiteral("01.02.2024 01.03.2024"),
         {},
         {},
         QStringLiteral(" and in_dat>=:DB and in_dat<:DE"),
         {{QStringLiteral("DB"), QDate(2024, 2, 1)}, {QStringLiteral("DE"), QDate(2024, 3, 1)}},
         2024},
        {fskDate, {}, {}, {}, {}, {}, 0},
        {fskNumber,
         QStringLiteral("№ 12а"),
         {},
         {},
         QStringLiteral(" and in_numb=:numb"),
         {{QStringLiteral("numb"), 12}},
         0},
        {fskLpu,
         QStringLiteral(" ГБ №1 "),
         QStringLiteral(" Город "),
         {},
         QStringLiteral(" and Terr=:terr and Lpu=:lpu"),
         {{QStringLiteral("terr"), QStringLiteral("Город")},
          {QStringLiteral("lpu"), QStringLiteral("ГБ №1")}},
         0},
        {fskLpu,
         {},
         QStringLiteral("Город"),
         {},
         QStringLiteral(" and Terr=:terr"),
         {{QStringLiteral("terr"), QStringLiteral("Город")}},
         0},
        {fskLpu, QStringLiteral("ГБ №1"), {}, {}, QStringLiteral(" and 1=0"), {}, 0},
        {fskTerritory,
         QStringLiteral("О'Брайен "),
         {},
         {},
         QStringLiteral(" and Terr=:terr"),
         {{QStringLiteral("terr"), QStringLiteral("О'Брайен")}},
         0},
        {fskTerritory, QStringLiteral("  "), {}, {}, {}, {}, 0},
        {fskWorkplaces,
         {},
         {},
         {QStringLiteral("{A}"), QStringLiteral("{B}")},
         QStringLiteral(" and c.guid_ in (:GUID1, :GUID2)"),
         {{QStringLiteral("GUID1"), QStringLiteral("{A}")}, {QStringLiteral("GUID2"), QStringLiteral("{B}")}},
         0},
        {fskWorkplaces, {}, {}, {}, QStringLiteral(" and 1=0"), {}, 0},
        {fskFiles,
         {},
         {},
         {qlonglong(7)},
         QStringLiteral(" and c.file_id in (:FILE1)"),
         {{QStringLiteral("FILE1"), qlonglong(7)}},
         0},
    };
    // The trace names the row's kind and value, so a failure inside the loop points at its case.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value \"" << c.value.toStdString() << '"');
        // Rows of note. fskAll ignores its value and yields no condition. One date is trimmed and
        // matched with equality, while two dates make a half-open range. An empty date or a blank
        // territory yields no condition at all. A facility without a territory, or workplaces
        // without keys, yields " and 1=0", which matches nothing. Keys are bound as GUID1, GUID2
        // and so on, or FILE1, in their order.
        const RegisterSearchResult result = search(c.kind, c.value, c.territory, c.keys);
        EXPECT_TRUE(result.ok);
        EXPECT_TRUE(result.message.isEmpty());
        EXPECT_EQ(result.condition.text, c.text);
        EXPECT_EQ(result.condition.params, c.params);
        EXPECT_EQ(result.year, c.year);
    }
}

// After a search the value box shows what was searched. For the number kind that is the digits
// read from the input, or "0" when none can be read. The all kind empties the box, and the
// territory kind keeps the text.
TEST(FormSearch, TheValueBoxAfterASearch)
{
    EXPECT_EQ(search(fskNumber, QStringLiteral("№ 12а")).value, QStringLiteral("12"));
    EXPECT_EQ(search(fskNumber, QStringLiteral("нет")).value, QStringLiteral("0"));
    EXPECT_EQ(search(fskAll, QStringLiteral("что-то")).value, QString()) << "all questionnaires: emptied";
    EXPECT_EQ(search(fskTerritory, QStringLiteral("Город")).value, QStringLiteral("Город"));
}

// 31.02.2025 is no real day, so nothing is searched. An unreadable second date is still reported,
// but the first date's year is kept and no date condition is added.
TEST(FormSearch, DatesThatCannotBeRead)
{
    const RegisterSearchResult first = search(fskDate, QStringLiteral("31.02.2025"));
    EXPECT_FALSE(first.ok) << "nothing is searched";
    EXPECT_EQ(first.message, BadDateMessage);

    // The second date: reported, and the first date's year is searched without a date condition.
    const RegisterSearchResult second = search(fskDate, QStringLiteral("01.02.2024 потом"));
    EXPECT_TRUE(second.ok);
    EXPECT_EQ(second.message, BadDateMessage);
    EXPECT_EQ(second.year, 2024);
    EXPECT_TRUE(second.condition.text.isEmpty());
}

// Three questionnaires of kind 10, all under the fixture's workplace. Number 12 is dated 28 Feb,
// 13 is dated 1 Mar and 14 is dated 14 Mar, so this month finds 13 and 14, and last month finds
// only 12.
class FormSearchFixture : public FormsFixture
{
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        add(QStringLiteral("2025-02-28"), 12, QStringLiteral("Город"), QStringLiteral("ГБ №1"));
        add(QStringLiteral("2025-03-01"), 13, QStringLiteral("О'Брайен"), QStringLiteral("ЦРБ"));
        add(QStringLiteral("2025-03-14"), 14, QStringLiteral("Город"), QStringLiteral("ГП №2"));
    }

    // Saves one questionnaire with no answers, stamped at 9:00 on the fixed today.
    void add(const QString& date, int number, const QString& terr, const QString& lpu)
    {
        FormSaveRequest request;
        request.columns = {{QStringLiteral("f_type"), 10},   {QStringLiteral("guid_"), guid},
                           {QStringLiteral("in_dat"), date}, {QStringLiteral("in_numb"), number},
                           {QStringLiteral("Terr"), terr},   {QStringLiteral("Lpu"), lpu},
                           {QStringLiteral("d_sex"), 1}};
        SaveQuestionnaire(db.db(), request, QDateTime(today, QTime(9, 0)));
    }

    // The numbers of the questionnaires the search finds in the register of kind 10, in order.
    QList<int> found(int kind, const QString& value, const QString& territory = {},
                     const QVariantList& keys = {})
    {
        // A search that is not ok fails the test here, but its condition is still run.
        const RegisterSearchResult result = search(kind, value, territory, keys);
        EXPECT_TRUE(result.ok);
        return registerNumbers(10, result.condition.text, result.condition.params);
    }
};

// Runs each kind against the three saved questionnaires. The range 28.02.2025 to 14.03.2025 finds
// 12 and 13 but not 14, because the end date is exclusive. Workplaces finds all three only with
// the fixture's own guid. The empty facility search and the file key 1 find none.
TEST_F(FormSearchFixture, KindsFindTheirQuestionnaires)
{
    const struct
    {
        int kind;
        QString value;
        QString territory;
        QVariantList keys;
        QList<int> expected;
    } cases[] = {
        {fskAll, {}, {}, {}, {12, 13, 14}},
        {fskThisMonth, {}, {}, {}, {13, 14}},
        {fskLastMonth, {}, {}, {}, {12}},
        {fskDate, QStringLiteral("01.03.2025"), {}, {}, {13}},
        {fskDate, QStringLiteral("28.02.2025 14.03.2025"), {}, {}, {12, 13}},
        {fskNumber, QStringLiteral("№ 14"), {}, {}, {14}},
        {fskLpu, QStringLiteral("ГП №2"), QStringLiteral("Город"), {}, {14}},
        {fskLpu, {}, QStringLiteral("Город"), {}, {12, 14}},
        {fskLpu, {}, {}, {}, {}},
        {fskTerritory, QStringLiteral("О'Брайен"), {}, {}, {13}},
        {fskWorkplaces, {}, {}, {guid}, {12, 13, 14}},
        {fskWorkplaces, {}, {}, {QStringLiteral("{no such workplace}")}, {}},
        {fskFiles, {}, {}, {qlonglong(1)}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value \"" << c.value.toStdString() << '"');
        EXPECT_EQ(found(c.kind, c.value, c.territory, c.keys), c.expected);
    }
}

} // namespace
