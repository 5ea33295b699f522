/*
 * Tests the act checks and the record mapping of an MEE act without any window. The two passport
 * tests call their helpers directly. The fixture tests start from validAct, change one or two
 * fields and run CheckMeeAct against a FixtureDirectory. CheckMeeAct both reports the first
 * failure and rewrites the values in place, so a passing act can then go through MeeRecordOf and,
 * for the round trip, back through MeeValuesOfRecord.
 */
#include "mee/MeeChecks.h"
#include "mee/MeeCodes.h"

#include "MeeFixture.h"

namespace {

TEST(MeeActTest, PassportsAreNormalised)
{
    // Read from the expectations: once the blanks are dropped, "7501 123456" leaves 10 characters,
    // saved as groups of 2, 2 and the rest. "IV-AB 123" is regrouped the same way, letters and
    // all. The length notes on the rows mark where that regrouping stops.
    const struct
    {
        QString typed;
        QString saved;
    } cases[] = {
        {"7501 123456", "75 01 123456"},
        {"  7501   123456 ", "75 01 123456"},
        {"75 01 123456", "75 01 123456"},
        {"IV-AB 123", "IV -A B123"},          // 9 characters: rewritten whatever they are
        {"1234", "1234"},                     // shorter than 5: blanks only
        {"AB 12 345678 9", "AB 12 345678 9"}, // 12 characters or more keep their blanks
        {"AB  12   3456789", "AB 12 3456789"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizePassport(c.typed), c.saved) << c.typed.toStdString();
}

TEST(MeeActTest, PassportEditsRefuseSymbols)
{
    // Digits, Latin and Cyrillic letters and the blank must pass. The refused set holds
    // punctuation and also Ё and ё, even though А to я pass.
    for (const QChar c : QStringLiteral("09AZaz АяЖж"))
        EXPECT_TRUE(PassportAcceptsChar(c)) << QString(c).toStdString();
    for (const QChar c : QStringLiteral("!/-.:@[`{~№«»Ёё§"))
        EXPECT_FALSE(PassportAcceptsChar(c)) << QString(c).toStdString();
}

// The local directory with the fixture's territories in place of the directory file's.
class FixtureDirectory : public LocalMeeDirectory
{
public:
    using LocalMeeDirectory::LocalMeeDirectory;
    // Only these two territories exist for the checks, so "Нигде" and an empty territory fail,
    // while "тВЕРЬ" is matched to Тверь.
    QStringList Territories() const override { return {QStringLiteral("Тверь"), QStringLiteral("Ржев")}; }
};

class MeeChecksTest : public MeeFixture
{
protected:
    // A baseline that passes every check, so each case changes only what it tests. pName is left
    // empty, so a case that sets rType to 1 fails on the representative's name.
    static MeeActValues validAct()
    {
        MeeActValues v;
        v.inDat = QStringLiteral("15.03.2025");
        v.inNumb = QStringLiteral("7");
        v.terr = QStringLiteral("Тверь");
        v.lpu = QStringLiteral("ГБУЗ Областная больница");
        v.dName = QStringLiteral("ИВАНОВ");
        v.rText = QStringLiteral("заявление от 01.03.2025");
        v.mDat = QStringLiteral("01.03.2025");
        return v;
    }

    // The values go by reference because CheckMeeAct rewrites them, and AValidActIsNormalised
    // reads the result back from v.
    std::optional<MeeCheckFailure> check(MeeActValues& v) { return CheckMeeAct(v, directory); }

    // The facility with Npp 12 that AValidActIsNormalised expects matches the lpu row MeeFixture
    // inserts for Тверь.
    FixtureDirectory directory{db.db()};
};

TEST_F(MeeChecksTest, FailuresComeInOrderWithPageAndControl)
{
    const QString badTerr = QStringLiteral(
        "Указано некорректное наименование территории. Выберите подходящее из выпадающего списка.");
    const QString badLpu =
        QStringLiteral("Указано некорректное наименование ЛПУ. Выберите подходящее из выпадающего списка.");
    // Each case pairs one change with the failure it must give: the message, the page (mpPersonal
    // or mpQuestions), the control's object name, and a fourth flag set only on the two combo-box
    // cases.
    const struct
    {
        std::function<void(MeeActValues&)> change;
        MeeCheckFailure expected;
    } cases[] = {
        {[](MeeActValues& v) { v.q3 = "12 руб"; },
         {FieldAmountMessage(MeeRefundCaption, "12 руб"), mpQuestions, "EditQ3"}},
        {[](MeeActValues& v) { v.inDat = EmptyDateMask; },
         {"Не указана дата составления акта МЭЭ", mpPersonal, "EditInDat"}},
        {[](MeeActValues& v) { v.inNumb = "  "; }, {"Не указан номер акта МЭЭ", mpPersonal, "EditInNumb"}},
        {[](MeeActValues& v) { v.inNumb = "12А"; }, {MeeNumberNotWholeMessage, mpPersonal, "EditInNumb"}},
        {[](MeeActValues& v) { v.terr = "Нигде"; }, {badTerr, mpPersonal, "ComboBoxTerr", true}},
        {[](MeeActValues& v) { v.terr.clear(); }, {badTerr, mpPersonal, "ComboBoxTerr", true}},
        {[](MeeActValues& v) { v.lpu = "Больница"; }, {badLpu, mpPersonal, "ComboBoxLpu", true}},
        {[](MeeActValues& v) { v.dName = " "; }, {"Не указаны ФИО гражданина", mpPersonal, "EditDName"}},
        {[](MeeActValues& v) { v.rText.clear(); },
         {"Не указаны реквизиты документа, содержащего обращение", mpPersonal, "EditRText"}},
        {[](MeeActValues& v) { v.rType = 1; },
         {"Не указаны ФИО представителя застрахованного", mpPersonal, "EditPName"}},
        {[](MeeActValues& v) { v.mDat = EmptyDateMask; },
         {"Не указана дата обращения гражданина в медицинское учреждение", mpQuestions, "EditMDat"}},
        {[](MeeActValues& v) { v.dDr = "31.02.1950"; },
         {FieldDateMessage("Дата рождения", "31.02.1950"), mpPersonal, "EditDDr"}},
        {[](MeeActValues& v) { v.mMkb = "Z99"; },
         {"Укажите код МКБ из справочника.", mpQuestions, "EditMMkb"}},
        {[](MeeActValues& v) { v.mMkb2 = "Z99"; },
         {"Укажите код МКБ из справочника.", mpQuestions, "EditMMkb2"}},
        // Two faults at once: the earlier check speaks.
        {[](MeeActValues& v) {
             // Both the name and the number are missing, and the number's failure is expected, so
             // the number check runs before the name check.
             v.dName.clear();
             v.inNumb.clear();
         },
         {"Не указан номер акта МЭЭ", mpPersonal, "EditInNumb"}},
    };
    // Each case starts from a fresh validAct, so no change carries into the next case.
    for (const auto& c : cases) {
        MeeActValues v = validAct();
        c.change(v);
        const std::optional<MeeCheckFailure> failure = check(v);
        ASSERT_TRUE(failure.has_value()) << c.expected.message.toStdString();
        EXPECT_EQ(*failure, c.expected);
    }
}

TEST_F(MeeChecksTest, AValidActIsNormalised)
{
    // Mixed case and extra blanks are accepted and rewritten. Territory and facility take the
    // directory's spelling, lpuNpp becomes "12", the name's blanks collapse, the passport is
    // grouped and the MKB code upper-cased.
    MeeActValues v = validAct();
    v.terr = QStringLiteral("тВЕРЬ");
    v.lpu = QStringLiteral("гбуз областная БОЛЬНИЦА");
    v.dName = QStringLiteral("  ИВАНОВ   ИВАН ");
    v.dPasp = QStringLiteral("7501 123456");
    v.mMkb = QStringLiteral("i10");
    v.mMkb2.clear(); // an empty accompanying diagnosis is allowed
    // An empty amount passes and is saved as the text "0", which MeeRecordOf stores as 0.0.
    v.q3.clear();
    v.rType = 0;
    v.pName.clear(); // the insured person applied: no representative needed
    EXPECT_EQ(check(v), std::nullopt);
    EXPECT_EQ(v.terr, "Тверь");
    EXPECT_EQ(v.lpu, "ГБУЗ Областная больница");
    EXPECT_EQ(v.lpuNpp, "12");
    EXPECT_EQ(v.dName, "ИВАНОВ ИВАН");
    EXPECT_EQ(v.dPasp, "75 01 123456");
    EXPECT_EQ(v.mMkb, "I10");
    EXPECT_EQ(v.q3, "0");
    EXPECT_EQ(MeeRecordOf(v, true, Now()).value("q3").toDouble(), 0.0);
}

TEST_F(MeeChecksTest, AmountsAreReadAsNumbers)
{
    // Comma and point both read as the decimal separator. A grouping blank, letters and a minus
    // sign are refused, and an empty field is valid and stored as 0.
    const struct
    {
        QString typed;
        bool ok;
        double stored;
    } cases[] = {{"", true, 0},     {"0", true, 0},      {"1500,50", true, 1500.5}, {"1500.5", true, 1500.5},
                 {"abc", false, 0}, {"1 500", false, 0}, {"-5", false, 0}};
    for (const auto& c : cases) {
        MeeActValues v = validAct();
        v.q3 = c.typed;
        const std::optional<MeeCheckFailure> failure = check(v);
        EXPECT_EQ(!failure.has_value(), c.ok) << c.typed.toStdString();
        if (c.ok) {
            EXPECT_DOUBLE_EQ(MeeRecordOf(v, false, Now()).value("q3").toDouble(), c.stored);
        }
    }
}

TEST_F(MeeChecksTest, RecordRoundTripsThroughTheValues)
{
    MeeActValues v = validAct();
    v.afterPay = 1;
    v.rType = 1;
    v.pName = QStringLiteral("ПЕТРОВА");
    v.pDr = QStringLiteral("02.02.1960");
    v.mType = 1;
    v.q3 = QStringLiteral("10,5");
    ASSERT_EQ(check(v), std::nullopt);
    // The record holds the facility by number, 12, and the territory by name. m_db is null because
    // validAct sets no mDb, and it reads back as EmptyDateMask.
    const QVariantMap record = MeeRecordOf(v, true, Now());
    EXPECT_EQ(record.value("LpuNpp").toLongLong(), 12);
    EXPECT_EQ(record.value("Terr").toString(), "Тверь");
    EXPECT_TRUE(record.value("m_db").isNull());
    // The reader answers the column Lpu with the facility name and gives every other column from
    // the record, which lets back.lpu equal v.lpu.
    MeeActValues back = MeeValuesOfRecord([&record](const QString& column) {
        return column == QLatin1String("Lpu") ? QVariant(QStringLiteral("ГБУЗ Областная больница"))
                                              : record.value(column);
    });
    EXPECT_EQ(back.inDat, v.inDat);
    EXPECT_EQ(back.afterPay, 1);
    EXPECT_EQ(back.rType, 1);
    EXPECT_EQ(back.pName, v.pName);
    EXPECT_EQ(back.pDr, v.pDr);
    EXPECT_EQ(back.mType, 1);
    EXPECT_EQ(back.lpu, v.lpu);
    EXPECT_EQ(back.mDb, EmptyDateMask);
    EXPECT_EQ(back.q3, v.q3) << "the amount comes back with its decimal comma";
}

} // namespace
