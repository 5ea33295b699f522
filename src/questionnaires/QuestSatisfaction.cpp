/*
 * Turns the satisfaction reports' amounts into exact whole ten-thousandths (Fixed4) so that every
 * rounding, halves to even, goes through RoundHalfEven on integers. ShareOf, SatisfactionIndex,
 * RoundParts and TSatRec::roundParts all end in it. SatisfactionLines groups the facility rows by
 * territory and facility, then builds each line with fourLines, which sums raw rows through
 * TSatRec::add. Subtotals and the region total are therefore sums of the original rows, not of
 * lines already built.
 */
#include "questionnaires/QuestSatisfaction.h"

#include <QHash>
#include <QStringList>

#include <cmath>
#include <numeric>

Fixed4 ToFixed4(double value)
{
    // llround rounds halves away from zero; a value given with four decimals lands near a whole
    // ten-thousandth in binary, and this absorbs the error.
    return std::llround(value * double(Fixed4One));
}

double FromFixed4(Fixed4 value)
{
    return double(value) / double(Fixed4One);
}

qint64 RoundHalfEven(qint64 numerator, qint64 denominator)
{
    qint64 quotient = numerator / denominator;
    qint64 remainder = numerator % denominator;
    if (remainder < 0) { // floor division, so that the remainder lies in [0, denominator)
        --quotient;
        remainder += denominator;
    }
    // Examples: 7/2 gives quotient 3, remainder 1; twice equals 2 and 3 is odd, so 4. 5/2 stays 2.
    // For -7/2, C++ gives -3 and -1, corrected to -4 and 1, which stays -4.
    const qint64 twice = 2 * remainder;
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

Fixed4 RoundFixed4(Fixed4 value)
{
    // 25000 (2.5) becomes 2, returned as 20000; 35000 becomes 40000.
    return RoundHalfEven(value, Fixed4One) * Fixed4One;
}

double ShareOf(double part, double whole, int decimals)
{
    // Fractional wholes such as 0.5 count as no data as well.
    if (whole < 1)
        return 0;
    qint64 scale = 100;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Both sides are in ten-thousandths, so the ratio is unchanged; scale is 100 times
    // 10^decimals. Part 1, whole 3, two decimals: 100000000 / 30000 rounds to 3333, returned as
    // 33.33.
    const qint64 scaled = RoundHalfEven(ToFixed4(part) * scale, ToFixed4(whole));
    return double(scaled) / double(scale / 100);
}

bool SatisfactionIndex(const QList<qint64>& counts, double& index)
{
    // 100 * (1 - 0.25 * (k - 1)) = 25 * (5 - k) for answer k (1-based).
    qint64 weighted = 0;
    qint64 all = 0;
    for (qsizetype k = 1; k <= counts.size(); ++k) {
        // Answer 1 weighs 100, 2 weighs 75, 3 weighs 50, 4 weighs 25, 5 weighs 0.
        weighted += counts[k - 1] * 25 * (5 - k);
        all += counts[k - 1];
    }
    if (all == 0)
        return false;
    // Counts {1, 1}: weighted 175, all 2; 17500 / 2 = 8750, so 87.50.
    index = double(RoundHalfEven(weighted * 100, all)) / 100.0;
    return true;
}

void RoundParts(std::array<Fixed4, 5>& parts, Fixed4& total)
{
    total = RoundFixed4(total);
    std::array<Fixed4, 5> rounded{};
    for (size_t i = 0; i < parts.size(); ++i)
        rounded[i] = RoundFixed4(parts[i]);
    Fixed4 sum = std::accumulate(rounded.begin(), rounded.end(), Fixed4(0));
    // Total and rounded parts are whole, so each step moves the sum one unit toward the total.
    // Parts 0.5, 0.5, 0.5, 0.5, 3 with total 5 round to a sum of 3; the first and second parts
    // then gain 1 each.
    while (sum != total) {
        size_t pick = 0;
        for (size_t i = 1; i < parts.size(); ++i) {
            const Fixed4 difference = rounded[i] - parts[i];
            const Fixed4 best = rounded[pick] - parts[pick];
            if (sum < total ? difference < best : difference > best)
                pick = i;
        }
        const Fixed4 step = sum < total ? Fixed4One : -Fixed4One;
        rounded[pick] += step;
        sum += step;
    }
    parts = rounded;
}

void TSatRec::add(const TSatRec& other)
{
    // The respondents at index 0 are summed too; G1, G2, Terr, Name and Kind are left as they are.
    for (size_t group = 0; group < c.size(); ++group)
        for (size_t i = 0; i < c[group].size(); ++i)
            c[group][i] += other.c[group][i];
}

void TSatRec::roundParts()
{
    for (std::array<Fixed4, 6>& group : c) {
        // group[0] is the total; RoundParts rounds it in place.
        std::array<Fixed4, 5> parts{group[1], group[2], group[3], group[4], group[5]};
        RoundParts(parts, group[0]);
        for (size_t i = 0; i < parts.size(); ++i)
            group[i + 1] = parts[i];
    }
}

namespace {

// The kinds of a facility's four lines: all kinds, hospital, day hospital, polyclinic.
std::array<int, 4> lineKinds(int hospitalKind)
{
    // With 9, the lines are 0, 9, 8 and 7.
    return {0, hospitalKind, hospitalKind - 1, hospitalKind - 2};
}

// Four lines named `name`, each the sum of `rows` of its kind (the first one of every kind).
QList<TSatRec> fourLines(const QList<const TSatRec*>& rows, int hospitalKind, int g1, int g2,
                         const QString& terr, const QString& name)
{
    QList<TSatRec> lines;
    for (const int kind : lineKinds(hospitalKind)) {
        TSatRec line;
        line.G1 = g1;
        line.G2 = g2;
        line.Terr = terr;
        line.Name = name;
        line.Kind = kind;
        for (const TSatRec* row : rows) {
            // Rows of a kind outside the three go into no line.
            if (kind == 0 ? row->Kind >= hospitalKind - 2 && row->Kind <= hospitalKind : row->Kind == kind)
                line.add(*row);
        }
        lines << line;
    }
    return lines;
}

} // namespace

QList<TSatRec> SatisfactionLines(const QList<TSatRec>& facilityRows, int hospitalKind)
{
    // Territories and their facilities in order of first appearance, with each facility's rows.
    QStringList territories;
    QHash<QString, QStringList> facilities;
    QHash<QString, QList<const TSatRec*>> rowsOf; // by territory and facility
    for (const TSatRec& row : facilityRows) {
        if (!facilities.contains(row.Terr))
            territories << row.Terr;
        // The separator keeps a territory and a name from running together into another pair's
        // key.
        const QString key = row.Terr + QChar(0x1f) + row.Name;
        QList<const TSatRec*>& rows = rowsOf[key];
        if (rows.isEmpty())
            facilities[row.Terr] << row.Name;
        // The pointers refer to elements of facilityRows and are used only within this call.
        rows << &row;
    }
    QList<TSatRec> lines;
    QList<const TSatRec*> everything;
    for (const QString& terr : territories) {
        QList<const TSatRec*> ofTerritory;
        for (const QString& name : facilities.value(terr)) {
            const QList<const TSatRec*>& ofFacility = rowsOf[terr + QChar(0x1f) + name];
            lines << fourLines(ofFacility, hospitalKind, 0, 0, terr, name);
            ofTerritory << ofFacility;
        }
        // G1 and G2 mark the line: 0, 0 for a facility, 0, 1 for a territory subtotal and 1, 1 for
        // the region total.
        lines << fourLines(ofTerritory, hospitalKind, 0, 1, terr, QStringLiteral("Итого ") + terr);
        everything << ofTerritory;
    }
    lines << fourLines(everything, hospitalKind, 1, 1, QString(), QStringLiteral("Итого по области"));
    return lines;
}

QString SatisfactionCategory(int kind, int hospitalKind)
{
    if (kind == 0)
        return QStringLiteral("Количество опрошенных застрахованных по вопросам КМП всего, в том числе:");
    if (kind == hospitalKind)
        return QStringLiteral("при получении медицинской помощи в стационаре");
    if (kind == hospitalKind - 1)
        return QStringLiteral("при получении медицинской помощи в дневном стационаре");
    // Any other kind gets the polyclinic text.
    return QStringLiteral("при получении медицинской помощи в поликлинике");
}

int SatisfactionLineCode(int kind, int hospitalKind)
{
    if (kind == 0)
        return 1;
    if (kind == hospitalKind)
        return 2;
    return kind == hospitalKind - 1 ? 3 : 4;
}
