/*
 * Validates the questionnaire card before saving. Each check either passes or returns a failure
 * that names the control to focus. The place checks end with a directory lookup through the
 * QuestPlaces interface, which DatabaseQuestPlaces answers from the lpu or Fund table of one
 * database.
 */
#include "questionnaires/QuestChecks.h"

#include "questionnaires/FormKinds.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

CardCheckFailure failure(const char* control, const QString& message, bool dropDown)
{
    // The control is the card's object name, and dropDown is passed as true by the checks of list
    // choices.
    return {message, 0, QString::fromLatin1(control), dropDown};
}

QString normalisedName(const QString& text)
{
    // Runs of blanks become one and the ends are trimmed, so "  A   B " becomes "A B"; tabs are
    // kept.
    return QString(text).replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" ")).trimmed();
}

// An empty age is allowed; anything else is a whole number of years below 111.
std::optional<CardCheckFailure> checkAge(const QuestCardValues& values)
{
    const QString text = values.age.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Any text ReadWholeNumber rejects fails with the field's number message. An age of 110 passes
    // and 111 fails.
    const std::optional<qlonglong> age = ReadWholeNumber(text);
    if (!age)
        return failure("ComboBoxD_age", FieldNumberMessage(values.ageCaption, text), false);
    if (*age >= 111)
        return failure("ComboBoxD_age", QStringLiteral("Указан некорректный возраст."), false);
    return std::nullopt;
}

// A text typed into a list box that is one of its items, in any letter case.
bool listed(const QStringList& items, const QString& text)
{
    // An empty text never counts, even when the list holds an empty item.
    return !text.isEmpty() && items.contains(text, Qt::CaseInsensitive);
}

} // namespace

std::optional<QuestPlace> DatabaseQuestPlaces::Find(bool fundOrganisation, const QString& territory,
                                                    const QString& name) const
{
    QSqlQuery query(m_db);
    // Both sides are lower-cased, so the match ignores letter case. The Fund query selects a
    // constant 0 as the place number.
    query.prepare(fundOrganisation ? QStringLiteral("select 0, TerrName, Name from Fund where "
                                                    "lcase(TerrName)=lcase(:t) and lcase(Name)=lcase(:n)")
                                   : QStringLiteral("select Npp, TerrName, Name from lpu where "
                                                    "lcase(TerrName)=lcase(:t) and lcase(Name)=lcase(:n)"));
    query.bindValue(QStringLiteral(":t"), territory);
    query.bindValue(QStringLiteral(":n"), name);
    // A failing query counts as no place, the same as a missing one; of several matching rows only
    // the first is taken.
    if (!query.exec() || !query.next())
        return std::nullopt;
    return QuestPlace{query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()};
}

std::optional<CardCheckFailure> CheckQuestCard(QuestCardValues& values, const QuestPlaces& places)
{
    if (std::optional<CardCheckFailure> bad =
            FirstInvalidDate({{values.inDate, {values.inDateCaption, 0, QStringLiteral("EditIn_dat")}}}))
        return bad;
    // The name is normalised only once the date has passed, so a date failure leaves it untouched.
    values.name = normalisedName(values.name);
    // The care choice is required only when the card offers care items. The second choice is
    // required only for kinds with hospital-replacing care when care item 1 is chosen.
    if (!values.careItems.isEmpty() && values.care < 0)
        return failure("ComboBoxF_subtype", QStringLiteral("Не указан вид помощи."), true);
    if (HasHospitalReplacingCare(values.kind) && values.care == 1 && values.care2 < 0)
        return failure("ComboBoxF_subtype2", QStringLiteral("Не указан вид стационарозамещающей помощи."),
                       true);
    if (values.sex < 0)
        return failure("ComboBoxD_sex", QStringLiteral("Не указан пол."), true);
    const bool access = values.kind == AccessFormKind;
    // The access kind asks an age band, chosen from its list.
    if (access && (values.ageItem < 0 || !values.ageItems.contains(values.age)))
        return failure("ComboBoxD_age", QStringLiteral("Указан некорректный возраст."), true);
    // Other kinds take a typed age and must pick an income from its list; this comparison is
    // case-sensitive.
    if (!access) {
        if (std::optional<CardCheckFailure> bad = checkAge(values))
            return bad;
        if (!values.incomeItems.contains(values.income))
            return failure("ComboBoxD_finpos",
                           QStringLiteral("Не указано материальное положение (месячный доход)."), true);
    }
    if (!values.categoryItems.contains(values.category))
        return failure("ComboBoxD_categ", QStringLiteral("Не указана социальная категория."), true);
    // The number is reset first, so any failure below leaves it at 0 rather than at the number of
    // an earlier place.
    values.facilityNpp = 0;
    if (!listed(values.territoryItems, values.territory))
        return failure("EditTerr",
                       QStringLiteral("Указано некорректное наименование территории. Выберите подходящее из "
                                      "выпадающего списка."),
                       true);
    if (!listed(values.facilityItems, values.facility))
        return failure("EditLpu",
                       access ? QStringLiteral("Указано некорректное наименование организации. Выберите "
                                               "подходящее из выпадающего списка.")
                              : QStringLiteral("Указано некорректное наименование ЛПУ. Выберите подходящее "
                                               "из выпадающего списка."),
                       true);
    const std::optional<QuestPlace> place = places.Find(access, values.territory, values.facility);
    if (!place)
        return failure("EditLpu",
                       access
                           ? QStringLiteral("Укажите территорию и наименование организации из справочника.")
                           : QStringLiteral("Укажите территорию и ЛПУ из справочника."),
                       false);
    values.facilityNpp = place->npp;
    values.territory = place->territory;
    values.facility = place->name;
    return std::nullopt;
}
