#include "mee/MeeSearch.h"

#include "framework/Error.h"
#include "framework/RegisterSql.h"
#include "framework/sDate.h"
#include "shell/TDM.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

QString collapsedUpper(const QString& text)
{
    return text.toUpper().simplified();
}

SqlCondition periodCondition(const QString& column, const QDate& begin, const QDate& end)
{
    return {QStringLiteral(" and ") + column + QStringLiteral(">=:DB and ") + column + QStringLiteral("<:DE"),
            {{QStringLiteral("DB"), begin}, {QStringLiteral("DE"), end}}};
}

ComplSearchResult monthResult(const QDate& begin)
{
    ComplSearchResult result;
    result.condition = periodCondition(QStringLiteral("c.in_dat"), begin, begin.addMonths(1));
    result.year = begin.year();
    return result;
}

// One date, or two separated by a blank (the second not included). A first date that cannot be
// read stops the search; a second one that cannot be read is reported and the search runs for the
// first date's year without a date condition.
ComplSearchResult dateSearch(const QString& value, const QString& column, bool setYear)
{
    ComplSearchResult result;
    const QString text = collapsedUpper(value);
    if (text.isEmpty())
        return result;
    const QStringList parts = text.split(QLatin1Char(' '));
    const QDate first = ParseDisplayDate(parts[0]);
    if (!first.isValid()) {
        result.ok = false;
        result.message = BadDateMessage;
        return result;
    }
    if (setYear)
        result.year = first.year();
    if (parts.size() == 1) {
        result.condition = {QStringLiteral(" and ") + column + QStringLiteral("=:DB"),
                            {{QStringLiteral("DB"), first}}};
        return result;
    }
    const QDate second = ParseDisplayDate(parts[1]);
    if (parts.size() > 2 || !second.isValid()) {
        result.message = BadDateMessage; // shown, and the search goes on without the dates
        return result;
    }
    result.condition = periodCondition(column, first, second);
    return result;
}

// The words upper-cased, each followed by "%": a match from the start of the text.
QString startPattern(const QString& value)
{
    QStringList words;
    for (const QString& word : collapsedUpper(value).split(QLatin1Char(' ')))
        words << LikeLiteral(word);
    return words.join(QStringLiteral("% ")) + QLatin1Char('%');
}

} // namespace

const QStringList& MeeSearchKindItems()
{
    static const QStringList items{QStringLiteral("...все"),
                                   QStringLiteral("...все за текущий месяц"),
                                   QStringLiteral("...все за прошлый месяц"),
                                   QStringLiteral("по дате/периоду акта"),
                                   QStringLiteral("по номеру акта"),
                                   QStringLiteral("по ФИО пациента"),
                                   QStringLiteral("по номеру полиса"),
                                   QStringLiteral("по дате/периоду обращения в ЛПУ"),
                                   QStringLiteral("...по ЛПУ"),
                                   QStringLiteral("по территории"),
                                   QStringLiteral("...по рабочим местам"),
                                   QStringLiteral("...по принятым файлам")};
    return items;
}

std::optional<qlonglong> LocalFacilityNumber(const QString& name)
{
    QSqlQuery query(DM->Local());
    query.prepare(QStringLiteral("select NPP from lpu where lcase(Name)=lcase(:name) order by rowid"));
    query.bindValue(QStringLiteral(":name"), name);
    if (!query.exec())
        throw Error(query.lastError().text());
    if (!query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

ComplSearchResult MeeSearchCondition(int kind, const MeeSearchInput& input)
{
    ComplSearchResult result;
    result.value = input.value;
    const QDate monthStart(input.today.year(), input.today.month(), 1);
    switch (kind) {
    case mskThisMonth:
        return monthResult(monthStart);
    case mskLastMonth:
        return monthResult(monthStart.addMonths(-1));
    case mskActDate:
        return dateSearch(input.value, QStringLiteral("c.in_dat"), true);
    case mskVisitDate:
        return dateSearch(input.value, QStringLiteral("c.m_dat"), false);
    case mskActNumber: {
        const QString number = input.value.trimmed();
        if (number.isEmpty()) {
            result.ok = false;
            result.message = MeeNoNumberMessage;
            return result;
        }
        result.condition = {QStringLiteral(" and upper(c.in_numb)=upper(:in_numb)"),
                            {{QStringLiteral("in_numb"), number}}};
        return result;
    }
    case mskName: {
        const QString pattern = startPattern(input.value);
        result.condition = {
            QStringLiteral(" and (c.d_name like :D_NAME escape '\\' or c.p_name like :P_NAME escape '\\')"),
            {{QStringLiteral("D_NAME"), pattern}, {QStringLiteral("P_NAME"), pattern}}};
        return result;
    }
    case mskPolicy:
        result.condition = {QStringLiteral(" and c.d_npol like :D_NPOL escape '\\'"),
                            {{QStringLiteral("D_NPOL"), startPattern(input.value)}}};
        return result;
    case mskLpu: {
        const QString facility = input.value.trimmed();
        const QString territory = input.territory.trimmed();
        if (!facility.isEmpty()) {
            const std::optional<qlonglong> npp =
                input.facilityNumber ? input.facilityNumber(facility) : std::nullopt;
            if (npp)
                result.condition = {QStringLiteral(" and c.LpuNpp=:LPUNPP"),
                                    {{QStringLiteral("LPUNPP"), *npp}}};
        } else if (!territory.isEmpty()) {
            result.condition = {QStringLiteral(" and c.Terr=:TERR"), {{QStringLiteral("TERR"), territory}}};
        } else {
            // No territory chosen: nothing is listed.
            result.condition.text = QStringLiteral(" and 1=0");
        }
        return result;
    }
    case mskTerritory:
        if (!input.value.isEmpty())
            result.condition = {QStringLiteral(" and c.Terr=:TERR"), {{QStringLiteral("TERR"), input.value}}};
        return result;
    case mskWorkplaces:
        result.condition.text = InListCondition(QStringLiteral("c.guid_"), input.keys, QStringLiteral("GUID"),
                                                result.condition.params);
        return result;
    case mskFiles:
        result.condition.text = InListCondition(QStringLiteral("c.file_id"), input.keys,
                                                QStringLiteral("FILE"), result.condition.params);
        return result;
    default:
        return result;
    }
}
