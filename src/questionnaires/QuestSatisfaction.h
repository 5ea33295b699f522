#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

// The arithmetic of the questionnaire reports: shares rounded halves to even, and the satisfaction
// reports' records whose parts are whole numbers adding up to their total.

// Amounts with four decimals, kept exactly as whole ten-thousandths.
using Fixed4 = qint64;
constexpr Fixed4 Fixed4One = 10000;
Fixed4 ToFixed4(double value);
double FromFixed4(Fixed4 value);

// numerator / denominator (denominator > 0) to the nearest whole number, halves to even.
qint64 RoundHalfEven(qint64 numerator, qint64 denominator);
// A fixed-point amount to the nearest whole number, halves to even (as a fixed-point amount).
Fixed4 RoundFixed4(Fixed4 value);

// 100 * part / whole in per cent with `decimals` decimals, halves to even; 0 when whole is below 1.
// Parts and wholes are counts or weighted counts with at most four decimals.
double ShareOf(double part, double whole, int decimals);

// The satisfaction index of the answer counts (answer k weighs 1 - 0.25 * (k - 1)), in per cent with
// two decimals, halves to even; false when the counts add up to 0.
bool SatisfactionIndex(const QList<qint64>& counts, double& index);

// Makes parts p1..p5 whole numbers adding up to the total: each is rounded (halves to even); while
// their sum differs, the part rounded down the most gains 1 (the sum is short) or the part rounded
// up the most loses 1 (the sum is over), the first one on ties. A total with a fraction is taken to
// its nearest whole number first, so the adjustment always ends.
void RoundParts(std::array<Fixed4, 5>& parts, Fixed4& total);

// One line of the satisfaction reports 54 and 59: a facility's, territory's or region's amounts of
// one questionnaire kind (0 for all kinds together). c[0] holds c11..c16 (insurers' workplaces),
// c[1] c21..c26 (the fund's): the respondents, then the answers 1., 4., 2., 3. and 99.
struct TSatRec
{
    int G1 = 0;
    int G2 = 0;
    QString Terr;
    QString Name;
    int Kind = 0;
    std::array<std::array<Fixed4, 6>, 2> c{};

    void add(const TSatRec& other);
    // RoundParts over c12..c16 to c11 and c22..c26 to c21.
    void roundParts();
};

// The lines of reports 54 and 59 in their order, from the rows of the facilities by kind (in the
// order of the query: the territories and facilities are taken in their first appearance's order):
// four lines per facility (all kinds, hospital, day hospital, polyclinic), four subtotal lines
// after each territory's facilities, four region total lines at the end. `hospitalKind` is 9 for
// the first level and 12 for the second; the day hospital and polyclinic kinds are the two below.
QList<TSatRec> SatisfactionLines(const QList<TSatRec>& facilityRows, int hospitalKind);

// The category text and the line code of a line's kind in reports 54 and 59.
QString SatisfactionCategory(int kind, int hospitalKind);
int SatisfactionLineCode(int kind, int hospitalKind);
