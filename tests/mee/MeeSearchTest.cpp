/*
 * Tests how MeeSearchCondition turns a search kind and typed value into a SQL condition, its
 * parameters and a year. Each result is run as MeeRegisterSelect plus the condition plus
 * MeeRegisterOrder on MeeFixture's database, and the listed names are compared. SetUp adds three
 * acts dated December 2024, January 2025 and March 2025, with different territories, facilities,
 * policies and visit dates. The search helper pins today at 15 March 2025 and resolves facility
 * names through LocalFacilityNumber. Other tests cover the last month across a year boundary, the
 * messages for bad input, and the captions the register's select derives.
 */
#include "mee/MeeSearch.h"
#include "mee/MeeSql.h"

#include "MeeFixture.h"

namespace {

class MeeSearchTest : public MeeFixture
{
protected:
    void SetUp() override
    {
        MeeFixture::SetUp();
        // The policies "6900 123", "50%_1" and "500 1" let a policy search check that a typed "%"
        // or "_" matches only itself.
        addAct({{"d_name", "ИВАНОВ ИВАН"},
                {"in_dat", "2024-12-10"},
                {"in_numb", "12А"},
                {"Terr", "Тверь"},
                {"LpuNpp", 11},
                {"d_npol", "6900 123"},
                {"m_dat", "2024-12-01"}});
        // Its p_name begins like the first act's d_name, so a name search matches either the
        // patient or the representative.
        addAct({{"d_name", "ПЕТРОВ ПЁТР"},
                {"in_dat", "2025-01-20"},
                {"in_numb", 3},
                {"Terr", "Ржев"},
                {"LpuNpp", 21},
                {"p_name", "ИВАНОВА МАРИЯ"},
                {"d_npol", "50%_1"},
                {"m_dat", "2025-01-05"}});
        addAct({{"d_name", "СИДОРОВ"},
                {"in_dat", "2025-03-02"},
                {"in_numb", 4},
                {"Terr", "Тверь"},
                {"LpuNpp", 12},
                {"d_npol", "500 1"},
                {"m_dat", "2025-02-28"}});
    }

    QStringList search(int kind, const QString& value, const QString& territory = {},
                       const QDate& today = QDate(2025, 3, 15))
    {
        MeeSearchInput input;
        input.value = value;
        input.territory = territory;
        input.today = today;
        // A typed facility name is turned into its number by LocalFacilityNumber on the test
        // database.
        input.facilityNumber = [this](const QString& name) { return LocalFacilityNumber(db.db(), name); };
        const RegisterSearchResult result = MeeSearchCondition(kind, input);
        // A refused condition fails the test, but the query is still run with whatever condition
        // text came back.
        EXPECT_TRUE(result.ok) << result.message.toStdString();
        return names(MeeRegisterSelect() + result.condition.text + MeeRegisterOrder(),
                     result.condition.params);
    }
};

TEST_F(MeeSearchTest, KindsListTheirActs)
{
    const struct
    {
        int kind;
        QString value;
        QString territory;
        QStringList expected;
    } cases[] = {
        {mskAll, {}, {}, {"ИВАНОВ ИВАН", "ПЕТРОВ ПЁТР", "СИДОРОВ"}},
        {mskThisMonth, {}, {}, {"СИДОРОВ"}},
        {mskActDate, "02.03.2025", {}, {"СИДОРОВ"}},
        {mskActDate, " 01.12.2024   21.01.2025 ", {}, {"ИВАНОВ ИВАН", "ПЕТРОВ ПЁТР"}},
        {mskActDate, "01.12.2024 20.01.2025", {}, {"ИВАНОВ ИВАН"}}, // the second date is not included
        {mskActNumber, " 12а ", {}, {"ИВАНОВ ИВАН"}},               // lower-case letter finds 12А
        {mskActNumber, "3", {}, {"ПЕТРОВ ПЁТР"}},
        {mskName, "иванов", {}, {"ИВАНОВ ИВАН", "ПЕТРОВ ПЁТР"}}, // the patient or the representative
        {mskName, "иванов  ив", {}, {"ИВАНОВ ИВАН"}},
        {mskName, "ванов", {}, {}},              // matches from the start only
        {mskPolicy, "50%", {}, {"ПЕТРОВ ПЁТР"}}, // a typed "%" stands for itself
        {mskPolicy, "50_", {}, {}},              // and "_" too: neither "50%_1" nor "500 1"
        {mskPolicy, "6900", {}, {"ИВАНОВ ИВАН"}},
        {mskVisitDate, "28.02.2025", {}, {"СИДОРОВ"}},
        {mskLpu, "гбуз городская больница №1", "Ржев", {"ИВАНОВ ИВАН"}}, // the first facility of the name
        {mskLpu, {}, "Тверь", {"ИВАНОВ ИВАН", "СИДОРОВ"}},
        {mskLpu, {}, {}, {}},
        {mskLpu, "нет такого ЛПУ", "Тверь", {"ИВАНОВ ИВАН", "ПЕТРОВ ПЁТР", "СИДОРОВ"}},
        {mskTerritory, "Ржев", {}, {"ПЕТРОВ ПЁТР"}},
        {mskTerritory, "Ржев' or ''='", {}, {}},
        {mskTerritory, {}, {}, {"ИВАНОВ ИВАН", "ПЕТРОВ ПЁТР", "СИДОРОВ"}},
    };
    // Each case is checked separately, and the kind and value are printed on a mismatch. With
    // today at 15 March 2025, mskThisMonth keeps only the act of 2 March.
    for (const auto& c : cases)
        EXPECT_EQ(search(c.kind, c.value, c.territory), c.expected)
            << "kind " << c.kind << " value " << c.value.toStdString();
}

TEST_F(MeeSearchTest, LastMonthInJanuaryIsDecemberOfThePreviousYear)
{
    MeeSearchInput input;
    input.today = QDate(2025, 1, 15);
    // With today at 15 January 2025, the last month is December 2024, so the result carries year
    // 2024 and lists only the December act.
    const RegisterSearchResult result = MeeSearchCondition(mskLastMonth, input);
    EXPECT_EQ(result.year, 2024);
    EXPECT_EQ(
        names(MeeRegisterSelect() + result.condition.text + MeeRegisterOrder(), result.condition.params),
        QStringList{"ИВАНОВ ИВАН"});
}

TEST_F(MeeSearchTest, BadInputIsReported)
{
    MeeSearchInput input;
    input.today = QDate(2025, 3, 15);
    input.value = QStringLiteral("  ");
    // A number of spaces only is refused with MeeNoNumberMessage.
    RegisterSearchResult result = MeeSearchCondition(mskActNumber, input);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, MeeNoNumberMessage);

    input.value = QStringLiteral("32.13.2025");
    // Month 13 is no date, so the act date search is refused with BadDateMessage.
    result = MeeSearchCondition(mskActDate, input);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, BadDateMessage);

    // A bad second date: the message, then the first date's year without a date condition.
    input.value = QStringLiteral("01.02.2024 99.99.9999");
    result = MeeSearchCondition(mskActDate, input);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.message, BadDateMessage);
    EXPECT_EQ(result.year, 2024);
    EXPECT_TRUE(result.condition.text.isEmpty());

    // The visit date leaves the year alone.
    input.value = QStringLiteral("01.02.2024");
    EXPECT_EQ(MeeSearchCondition(mskVisitDate, input).year, 0);
}

TEST_F(MeeSearchTest, RegisterDerivesCaptionsAndNames)
{
    // The act's codes are joined in the select into caption columns ending in _v, the facility
    // name Lpu and the workplace's client name.
    addAct({{"d_name", "ДЕРИВ"},
            {"after_pay", 1},
            {"r_type", 1},
            {"m_type", 1},
            {"LpuNpp", 12},
            {"m_mkb", "I10"},
            {"m_mkb2", "J06.9"}});
    DataSet rows(db.dm().LocalConnection);
    rows.setSql(MeeRegisterSelect() + QStringLiteral(" and c.d_name='ДЕРИВ'") + MeeRegisterOrder());
    rows.open();
    ASSERT_EQ(rows.recordCount(), 1);
    auto at = [&rows](const char* field) { return rows.fieldValue(QLatin1String(field)).toString(); };
    EXPECT_EQ(at("after_pay_v"), "после расчета с ЛПУ");
    EXPECT_EQ(at("r_type_v"), "представитель застрахованного");
    EXPECT_EQ(at("m_type_v"), "амбулаторная карта");
    EXPECT_EQ(at("Lpu"), "ГБУЗ Областная больница");
    EXPECT_EQ(at("m_mkb_v"), "Гипертензия");
    EXPECT_EQ(at("m_mkb2_v"), "Острая инфекция");
    EXPECT_EQ(at("client"), "Тестовое рабочее место");
    // The register defines 38 columns.
    EXPECT_EQ(MeeRegisterColumns().size(), 38);
}

} // namespace
