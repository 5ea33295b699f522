/*
 * Turns a register search kind and the typed value into a SQL condition with bound values. The
 * shared register searches are tried first, and the questionnaire's own kinds follow.
 */
#include "questionnaires/FormSearch.h"

#include "questionnaires/FormSql.h"

namespace {

SqlCondition sqlCondition(const FormCondition& condition)
{
    return {condition.where, condition.params};
}

// The range starts on the month's first day and stops before the next month's first day. The year
// is taken from the start, so a December search ends in January but keeps December's year.
RegisterSearchResult monthSearch(const QDate& first)
{
    RegisterSearchResult result;
    result.condition = sqlCondition(FormMonthCondition(first, first.addMonths(1)));
    result.year = first.year();
    return result;
}

} // namespace

RegisterSearchResult FormSearchCondition(int kind, const FormSearchInput& input)
{
    RegisterSearchResult result;
    result.value = input.value;
    const QString value = input.value.trimmed();
    // The months are searched on their own: the questionnaires' period is written as the register's.
    if (std::optional<RegisterSearchResult> common =
            CommonSearch(kind, {-1, -1, fskWorkplaces, fskFiles}, QStringLiteral("in_dat"), input))
        return *common;
    switch (kind) {
    case fskThisMonth:
        return monthSearch(MonthStart(input.today));
    case fskLastMonth:
        return monthSearch(MonthStart(input.today, -1));
    case fskDate:
        return DateSearch(input.value, QStringLiteral("in_dat"), DateSearchRule::Lenient, true);
    case fskNumber: {
        const int number = FormSearchNumber(input.value);
        // The box is rewritten with the number read, so a text with no digits searches for, and
        // shows, 0.
        result.value = QString::number(number);
        result.condition = sqlCondition(FormNumberCondition(number));
        return result;
    }
    case fskLpu:
        result.condition = sqlCondition(FormFacilityCondition(input.territory.trimmed(), value));
        return result;
    case fskTerritory:
        // With a blank value no condition is set, and the search keeps only the register select's
        // own limits.
        if (!value.isEmpty())
            result.condition = sqlCondition(FormTerritoryCondition(value));
        return result;
    // This covers fskAll, whose value box is emptied.
    default:
        result.value.clear();
        return result;
    }
}
