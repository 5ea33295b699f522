/*
 * Tests the card checks that run before a questionnaire is saved. CheckQuestCard walks the card's
 * boxes in a fixed order, tidies the name, and looks the territory and facility up through a
 * QuestPlaces. On success it writes the directory's spelling and number back into the values and
 * returns nullopt; on the first failed check it returns a CardCheckFailure with a message, 0, the
 * box's name and a flag. FakePlaces stands in for the directory in most tests, and
 * DatabaseQuestPlaces is tested against the lpu and Fund tables.
 */
#include "questionnaires/QuestChecks.h"
#include "questionnaires/FormKinds.h"

#include "FormsFixture.h"

#include <functional>

namespace {

// One territory with one facility (number 101) and one fund organisation.
class FakePlaces : public QuestPlaces
{
public:
    // Both territory and name are compared case-insensitively, but the returned place holds the
    // canonical spelling. A facility gets npp 101 and an organisation 0, which lets tests see that
    // the directory's values were copied back.
    std::optional<QuestPlace> Find(bool fundOrganisation, const QString& territory,
                                   const QString& name) const override
    {
        if (territory.compare(QStringLiteral("Город"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        const QString known = fundOrganisation ? QStringLiteral("Союз пациентов") : QStringLiteral("ГБ №1");
        if (name.compare(known, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return QuestPlace{fundOrganisation ? 0 : 101, QStringLiteral("Город"), known};
    }
};

// A questionnaire of kind 3 with every box filled as its card's lists offer: it saves.
QuestCardValues filled(int kind = 3)
{
    // Territory and facility are typed in lowercase, and facilityNpp starts at 7, so a passing
    // check visibly replaces them with the directory's values.
    QuestCardValues v;
    v.kind = kind;
    v.inDate = QStringLiteral("15.03.2025");
    v.inDateCaption = QStringLiteral("Дата анкетирования");
    v.name = QStringLiteral("  Иванов   Иван  ");
    v.careItems = FormCareList(kind);
    // Care is -1 (none) only when the kind has no care list.
    v.care = v.careItems.isEmpty() ? -1 : 0;
    v.sex = 1;
    v.ageItems = FormAgeItems(kind);
    // The access kind picks its age from a band list, here item 1, so its list needs at least two
    // bands. Other kinds type a number of years.
    v.ageItem = kind == AccessFormKind ? 1 : -1;
    v.age = kind == AccessFormKind ? v.ageItems.at(1) : QStringLiteral("40");
    v.ageCaption = QStringLiteral("Возраст (лет)");
    v.incomeItems = FormIncomeItems(kind);
    // value(0) gives an empty income when the kind offers none.
    v.income = v.incomeItems.value(0);
    v.categoryItems = FormCategoryItems(kind);
    v.category = v.categoryItems.at(0);
    v.territoryItems = {QStringLiteral("Город"), QStringLiteral("Район")};
    v.territory = QStringLiteral("город");
    v.facility = kind == AccessFormKind ? QStringLiteral("союз пациентов") : QStringLiteral("гб №1");
    v.facilityItems = {kind == AccessFormKind ? QStringLiteral("Союз пациентов") : QStringLiteral("ГБ №1")};
    v.facilityNpp = 7;
    return v;
}

// The name's extra spaces collapse to single ones, and the territory, facility and number come
// from the directory. For the access kind the organisation is looked up, and its number is 0.
TEST(QuestChecks, AFilledQuestionnairePassesWithItsPlaceFromTheDirectory)
{
    QuestCardValues v = filled();
    EXPECT_EQ(CheckQuestCard(v, FakePlaces()), std::nullopt);
    EXPECT_EQ(v.name, QStringLiteral("Иванов Иван"));
    EXPECT_EQ(v.territory, QStringLiteral("Город"));
    EXPECT_EQ(v.facility, QStringLiteral("ГБ №1"));
    EXPECT_EQ(v.facilityNpp, 101);

    QuestCardValues access = filled(AccessFormKind);
    EXPECT_EQ(CheckQuestCard(access, FakePlaces()), std::nullopt);
    EXPECT_EQ(access.facility, QStringLiteral("Союз пациентов"));
    EXPECT_EQ(access.facilityNpp, 0) << "an organisation has no facility number";
}

// Each row breaks one box of an otherwise passing card and expects the failure for that box. For
// the access kind a typed age must match a band exactly, so "30" fails. Kind 4 with care 1 needs
// the second care box, while kind 3 does not, as the next test shows. "Район" is in the territory
// list but not in the directory, so it fails at the lookup with the directory message.
TEST(QuestChecks, TheFirstFailedCheckNamesItsBox)
{
    // Copies a fresh filled card of the kind and applies one edit, so rows do not share state.
    const auto change = [](int kind, std::function<void(QuestCardValues&)> edit) {
        QuestCardValues v = filled(kind);
        edit(v);
        return v;
    };
    const struct
    {
        const char* what;
        QuestCardValues values;
        CardCheckFailure expected;
    } cases[] = {
        {"a day that does not exist",
         change(3, [](auto& v) { v.inDate = QStringLiteral("31.02.2025"); }),
         {FieldDateMessage(QStringLiteral("Дата анкетирования"), QStringLiteral("31.02.2025")), 0,
          QStringLiteral("EditIn_dat"), false}},
        {"no kind of care",
         change(3, [](auto& v) { v.care = -1; }),
         {QStringLiteral("Не указан вид помощи."), 0, QStringLiteral("ComboBoxF_subtype"), true}},
        {"hospital-replacing care unchosen",
         change(4, [](auto& v) { v.care = 1; }),
         {QStringLiteral("Не указан вид стационарозамещающей помощи."), 0,
          QStringLiteral("ComboBoxF_subtype2"), true}},
        {"no sex",
         change(3, [](auto& v) { v.sex = -1; }),
         {QStringLiteral("Не указан пол."), 0, QStringLiteral("ComboBoxD_sex"), true}},
        {"an age band typed over",
         change(AccessFormKind, [](auto& v) { v.age = QStringLiteral("30"); }),
         {QStringLiteral("Указан некорректный возраст."), 0, QStringLiteral("ComboBoxD_age"), true}},
        {"no age band",
         change(AccessFormKind, [](auto& v) { v.ageItem = -1; }),
         {QStringLiteral("Указан некорректный возраст."), 0, QStringLiteral("ComboBoxD_age"), true}},
        {"an age that is no number",
         change(3, [](auto& v) { v.age = QStringLiteral("сорок"); }),
         {FieldNumberMessage(QStringLiteral("Возраст (лет)"), QStringLiteral("сорок")), 0,
          QStringLiteral("ComboBoxD_age"), false}},
        {"an age of 111",
         change(3, [](auto& v) { v.age = QStringLiteral("111"); }),
         {QStringLiteral("Указан некорректный возраст."), 0, QStringLiteral("ComboBoxD_age"), false}},
        {"an income typed over",
         change(3, [](auto& v) { v.income = QStringLiteral("много"); }),
         {QStringLiteral("Не указано материальное положение (месячный доход)."), 0,
          QStringLiteral("ComboBoxD_finpos"), true}},
        {"a category typed over",
         change(3, [](auto& v) { v.category = QStringLiteral("студент"); }),
         {QStringLiteral("Не указана социальная категория."), 0, QStringLiteral("ComboBoxD_categ"), true}},
        {"a territory not in the list",
         change(3, [](auto& v) { v.territory = QStringLiteral("Село"); }),
         {QStringLiteral("Указано некорректное наименование территории. Выберите подходящее из выпадающего "
                         "списка."),
          0, QStringLiteral("EditTerr"), true}},
        {"no facility",
         change(3, [](auto& v) { v.facility.clear(); }),
         {QStringLiteral("Указано некорректное наименование ЛПУ. Выберите подходящее из выпадающего списка."),
          0, QStringLiteral("EditLpu"), true}},
        {"no organisation",
         change(AccessFormKind, [](auto& v) { v.facility = QStringLiteral("Клуб"); }),
         {QStringLiteral("Указано некорректное наименование организации. Выберите подходящее из выпадающего "
                         "списка."),
          0, QStringLiteral("EditLpu"), true}},
        {"a facility of another territory",
         change(3, [](auto& v) { v.territory = QStringLiteral("Район"); }),
         {QStringLiteral("Укажите территорию и ЛПУ из справочника."), 0, QStringLiteral("EditLpu"), false}},
        {"an organisation of another territory",
         change(AccessFormKind, [](auto& v) { v.territory = QStringLiteral("Район"); }),
         {QStringLiteral("Укажите территорию и наименование организации из справочника."), 0,
          QStringLiteral("EditLpu"), false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // CheckQuestCard changes its argument, so each row checks a copy.
        QuestCardValues v = c.values;
        EXPECT_EQ(CheckQuestCard(v, FakePlaces()), c.expected);
    }
}

// Boxes a kind does not ask are not checked. The access kind's income may hold anything. An empty
// or blank age passes for kind 3, and care -1 passes when the kind has no care list.
TEST(QuestChecks, WhatTheKindDoesNotAskIsNotChecked)
{
    // The access kind asks neither a number of years nor an income.
    QuestCardValues access = filled(AccessFormKind);
    access.income = QStringLiteral("что угодно");
    EXPECT_EQ(CheckQuestCard(access, FakePlaces()), std::nullopt);
    // A kind without a list of care, and an empty age.
    QuestCardValues noAge = filled(3);
    noAge.careItems.clear();
    noAge.care = -1;
    noAge.age = QStringLiteral("  ");
    EXPECT_EQ(CheckQuestCard(noAge, FakePlaces()), std::nullopt);
    // The second care is asked only for hospital-replacing care of the kinds that have it.
    QuestCardValues day = filled(3);
    day.care = 1;
    EXPECT_EQ(CheckQuestCard(day, FakePlaces()), std::nullopt);
}

// Checks that the values are written in order. A failure at sex leaves facilityNpp at 7 but the
// name already tidied. A failure at the place lookup sets facilityNpp to 0 but keeps the typed
// territory.
TEST(QuestChecks, AFailureBeforeThePlaceKeepsTheFacilityNumber)
{
    QuestCardValues early = filled();
    early.sex = -1;
    ASSERT_TRUE(CheckQuestCard(early, FakePlaces()));
    EXPECT_EQ(early.facilityNpp, 7);
    EXPECT_EQ(early.name, QStringLiteral("Иванов Иван")) << "the name is put right once the date is";

    QuestCardValues late = filled();
    late.territory = QStringLiteral("Район");
    ASSERT_TRUE(CheckQuestCard(late, FakePlaces()));
    EXPECT_EQ(late.facilityNpp, 0);
    EXPECT_EQ(late.territory, QStringLiteral("Район")) << "a place that fails keeps what was typed";
}

// Uses only the fixture's database; no fake directory is involved.
class QuestPlacesTest : public FormsFixture
{
};

// Find matches territory and name case-insensitively and returns the stored spelling. A facility
// comes from lpu with its Npp, and an organisation comes from Fund with npp 0. A facility name is
// not found as an organisation, and a known facility under another territory is not found.
TEST_F(QuestPlacesTest, TheDirectoriesOfTheDatabaseInAnyLetterCase)
{
    db.exec(QStringLiteral("insert into lpu (Npp, TerrName, Name) values (?,?,?)"),
            {101, QStringLiteral("Город"), QStringLiteral("ГБ №1")});
    db.exec(QStringLiteral("insert into Fund (TerrName, Name) values (?,?)"),
            {QStringLiteral("Город"), QStringLiteral("Союз пациентов")});
    const DatabaseQuestPlaces places(db.db());

    const std::optional<QuestPlace> facility =
        places.Find(false, QStringLiteral("ГОРОД"), QStringLiteral("гб №1"));
    ASSERT_TRUE(facility);
    EXPECT_EQ(facility->npp, 101);
    EXPECT_EQ(facility->territory, QStringLiteral("Город"));
    EXPECT_EQ(facility->name, QStringLiteral("ГБ №1"));

    const std::optional<QuestPlace> fund =
        places.Find(true, QStringLiteral("город"), QStringLiteral("СОЮЗ ПАЦИЕНТОВ"));
    ASSERT_TRUE(fund);
    EXPECT_EQ(fund->npp, 0);
    EXPECT_EQ(fund->name, QStringLiteral("Союз пациентов"));

    EXPECT_FALSE(places.Find(true, QStringLiteral("Город"), QStringLiteral("ГБ №1")))
        << "a facility is no organisation";
    EXPECT_FALSE(places.Find(false, QStringLiteral("Район"), QStringLiteral("ГБ №1")));
}

} // namespace
