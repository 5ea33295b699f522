/*
 * Holds the fixed tables of exchange kinds and questionnaire sets in function-local statics, which
 * are built once on the first call and never changed. Lookups compare names exactly, with letter
 * case, so the pointers they return point into those statics and stay valid for the rest of the
 * run.
 */
#include "exchange/ExchangeKinds.h"

namespace {

// Expands inclusive ranges in the order given: {{1,3},{10,11}} gives 1,2,3,10,11. A range whose
// start is above its end adds nothing, and overlapping ranges would repeat numbers.
QList<int> numbers(std::initializer_list<std::pair<int, int>> ranges)
{
    QList<int> result;
    for (const auto& [from, to] : ranges)
        for (int n = from; n <= to; ++n)
            result << n;
    return result;
}

} // namespace

const ExchangeKind* FindExchangeKind(const QString& name)
{
    static const QList<ExchangeKind> kinds = {
        {QStringLiteral("compl"), QStringLiteral("compl"), QStringLiteral("compl_id"),
         QStringLiteral("COMPLAINT_REESTR"), QStringLiteral("COMPLAINT_DOC"), QStringLiteral("COMPLAINT")},
        {QStringLiteral("form"), QStringLiteral("form"), QStringLiteral("form_id"),
         QStringLiteral("FORM_REESTR"), QStringLiteral("FORM_DOC"), QStringLiteral("FORM")},
        {QStringLiteral("mee"), QStringLiteral("mee"), QStringLiteral("mee_id"), QStringLiteral("MEE_REESTR"),
         QStringLiteral("MEE_DOC"), QStringLiteral("MEE")},
    };
    // A linear search over three entries; any name but the three listed gives nullptr.
    for (const ExchangeKind& kind : kinds)
        if (kind.name == name)
            return &kind;
    return nullptr;
}

const QList<FormSet>& FormSets()
{
    // The ranges of each set are listed in ascending order, which keeps its question numbers
    // ascending.
    static const QList<FormSet> sets = {
        {QStringLiteral("old"), QStringLiteral("f_type<7"),
         numbers({{1, 15}, {1001, 1013}, {2001, 2017}, {3001, 3023}, {5001, 5033}, {6001, 6008}})},
        {QStringLiteral("2016_L1"), QStringLiteral("f_type in (7,8,9)"),
         numbers({{7101, 7113}, {7201, 7210}, {7301, 7311}})},
        {QStringLiteral("2016_L2_p"), QStringLiteral("f_type in (10)"), numbers({{8001, 8117}})},
        {QStringLiteral("2016_L2_d"), QStringLiteral("f_type in (11)"), numbers({{8201, 8293}})},
        {QStringLiteral("2016_L2_s"), QStringLiteral("f_type in (12)"), numbers({{8401, 8497}})},
    };
    return sets;
}

// Same exact-name search as FindExchangeKind, over the list FormSets returns.
const FormSet* FindFormSet(const QString& name)
{
    for (const FormSet& set : FormSets())
        if (set.name == name)
            return &set;
    return nullptr;
}
