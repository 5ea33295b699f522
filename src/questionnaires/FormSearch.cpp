#include "questionnaires/FormSearch.h"

#include "framework/RegisterSql.h"
#include "framework/sDate.h"
#include "questionnaires/FormSql.h"

namespace {

SqlCondition sqlCondition(const FormCondition& condition)
{
    return {condition.where, condition.params};
}

RegisterSearchResult monthSearch(const QDate& first)
{
    RegisterSearchResult result;
    result.condition = sqlCondition(FormMonthCondition(first, first.addMonths(1)));
    result.year = first.year();
    return result;
}

// One date, or two separated by a blank (the second not included). A first date that cannot be
// read stops the search; a second one that cannot be read is reported and the search runs for the
// first date's year without a date condition.
RegisterSearchResult dateSearch(const QString& value)
{
    RegisterSearchResult result;
    const SearchDates dates = ReadSearchDates(value);
    switch (dates.reading) {
    case SearchDates::Nothing:
        return result;
    case SearchDates::BadFirst:
        result.ok = false;
        result.message = BadDateMessage;
        return result;
    case SearchDates::OneDay:
        result.condition = {QStringLiteral(" and in_dat=:db"),
                            {{QStringLiteral("db"), IsoDate(dates.first)}}};
        break;
    case SearchDates::BadSecond:
        result.message = BadDateMessage;
        break;
    case SearchDates::Period:
        result.condition = sqlCondition(FormMonthCondition(dates.first, dates.second));
        break;
    }
    result.year = dates.first.year();
    return result;
}

} // namespace

RegisterSearchResult FormSearchCondition(int kind, const FormSearchInput& input)
{
    RegisterSearchResult result;
    result.value = input.value;
    const QString value = input.value.trimmed();
    switch (kind) {
    case fskThisMonth:
        return monthSearch(MonthStart(input.today));
    case fskLastMonth:
        return monthSearch(MonthStart(input.today, -1));
    case fskDate:
        return dateSearch(input.value);
    case fskNumber: {
        const int number = FormSearchNumber(input.value);
        result.value = QString::number(number);
        result.condition = sqlCondition(FormNumberCondition(number));
        return result;
    }
    case fskLpu:
        result.condition = sqlCondition(FormFacilityCondition(input.territory.trimmed(), value));
        return result;
    case fskTerritory:
        if (!value.isEmpty())
            result.condition = sqlCondition(FormTerritoryCondition(value));
        return result;
    case fskWorkplaces:
        result.condition.text = InListCondition(QStringLiteral("c.guid_"), input.keys, QStringLiteral("GUID"),
                                                result.condition.params);
        return result;
    case fskFiles:
        result.condition.text = InListCondition(QStringLiteral("c.file_id"), input.keys,
                                                QStringLiteral("FILE"), result.condition.params);
        return result;
    default:
        result.value.clear();
        return result;
    }
}
