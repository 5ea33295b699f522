/*
 * Turns a chosen search kind and the typed text into a condition over the MEE register's query,
 * with every typed value bound as a parameter. The kinds shared with other registers (this month,
 * last month, workplaces, files) go to CommonSearch first, over the act date c.in_dat, and its
 * answer is used as is. The rest are settled by the switch. The facility search turns a typed name
 * into a facility number through the lookup the caller puts in the input, and LocalFacilityNumber
 * is such a lookup over one database.
 */
#include "mee/MeeSearch.h"

#include "framework/Error.h"

#include <QSqlError>
#include <QSqlQuery>

const QStringList& MeeSearchKindItems()
{
    // The item order must follow MeeSearchKind, because the combo box's current index is taken as
    // the kind. For example, item 4, "по номеру акта", is mskActNumber and item 8, "...по ЛПУ", is
    // mskLpu.
    static const QStringList items{SearchAllCaption,
                                   SearchThisMonthCaption,
                                   SearchLastMonthCaption,
                                   QStringLiteral("по дате/периоду акта"),
                                   QStringLiteral("по номеру акта"),
                                   QStringLiteral("по ФИО пациента"),
                                   QStringLiteral("по номеру полиса"),
                                   QStringLiteral("по дате/периоду обращения в ЛПУ"),
                                   QStringLiteral("...по ЛПУ"),
                                   QStringLiteral("по территории"),
                                   SearchWorkplacesCaption,
                                   SearchFilesCaption};
    return items;
}

std::optional<qlonglong> LocalFacilityNumber(const QSqlDatabase& db, const QString& name)
{
    QSqlQuery query(db);
    // lcase on both sides makes the match ignore letter case. When several facilities share the
    // name, order by rowid returns the earliest row.
    query.prepare(QStringLiteral("select NPP from lpu where lcase(Name)=lcase(:name) order by rowid"));
    query.bindValue(QStringLiteral(":name"), name);
    if (!query.exec())
        throw Error(query.lastError().text());
    // A name matching no row gives an empty optional; only a failing statement throws.
    if (!query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

RegisterSearchResult MeeSearchCondition(int kind, const MeeSearchInput& input)
{
    RegisterSearchResult result;
    result.value = input.value;
    // The four kinds named here may be answered by CommonSearch over c.in_dat; when it answers,
    // the switch is skipped.
    if (std::optional<RegisterSearchResult> common = CommonSearch(
            kind, {mskThisMonth, mskLastMonth, mskWorkplaces, mskFiles}, QStringLiteral("c.in_dat"), input))
        return *common;
    switch (kind) {
    case mskActDate:
        return DateSearch(input.value, QStringLiteral("c.in_dat"), DateSearchRule::Lenient, true);
    case mskVisitDate:
        return DateSearch(input.value, QStringLiteral("c.m_dat"), DateSearchRule::Lenient, false);
    case mskActNumber: {
        const QString number = input.value.trimmed();
        // A blank or all-space number stops the search with MeeNoNumberMessage instead of listing
        // every act.
        if (number.isEmpty()) {
            result.ok = false;
            result.message = MeeNoNumberMessage;
            return result;
        }
        // Exact match on the trimmed number, with letter case ignored on both sides.
        result.condition = {QStringLiteral(" and upper(c.in_numb)=upper(:in_numb)"),
                            {{QStringLiteral("in_numb"), number}}};
        return result;
    }
    case mskName: {
        // The name may be the patient's or the representative's. The same pattern is bound under
        // two names, one for each placeholder, and the escape clause makes an escaped "%" or "_"
        // match itself.
        const QString pattern = WordsPattern(input.value.toUpper().simplified());
        result.condition = {
            QStringLiteral(" and (c.d_name like :D_NAME escape '\\' or c.p_name like :P_NAME escape '\\')"),
            {{QStringLiteral("D_NAME"), pattern}, {QStringLiteral("P_NAME"), pattern}}};
        return result;
    }
    case mskPolicy:
        result.condition = LikeCondition(QStringLiteral("c.d_npol"), QStringLiteral("D_NPOL"),
                                         WordsPattern(input.value.toUpper().simplified()));
        return result;
    case mskLpu: {
        const QString facility = input.value.trimmed();
        const QString territory = input.territory.trimmed();
        if (!facility.isEmpty()) {
            // With no lookup, or a name matching no facility, the condition stays as it was, so
            // only the year filter limits the list.
            const std::optional<qlonglong> npp =
                input.facilityNumber ? input.facilityNumber(facility) : std::nullopt;
            if (npp)
                result.condition =
                    EqualsCondition(QStringLiteral("c.LpuNpp"), QStringLiteral("LPUNPP"), *npp);
        } else if (!territory.isEmpty()) {
            // With no facility typed, the territory chosen in the second box narrows the acts to
            // that territory.
            result.condition = EqualsCondition(QStringLiteral("c.Terr"), QStringLiteral("TERR"), territory);
        } else {
            // No territory chosen: nothing is listed.
            result.condition.text = QStringLiteral(" and 1=0");
        }
        return result;
    }
    case mskTerritory:
        // An empty value adds no condition, so every act of the year filter is listed.
        if (!input.value.isEmpty())
            result.condition = EqualsCondition(QStringLiteral("c.Terr"), QStringLiteral("TERR"), input.value);
        return result;
    // mskAll and any number outside the enum add no condition.
    default:
        return result;
    }
}
