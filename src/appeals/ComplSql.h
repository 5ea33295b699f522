#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The derived values of an appeal as SQL expressions over the row of compl with the alias "c".
// The register, the list reports, the printouts and the benchmark take them from here. Flags and
// codes that are NULL count as 0 / "no"; a NULL text part counts as empty; days are calendar days
// counted with julianday(), "today" is the connection's today().

// The expression of a derived column by its name (argument_, d_type_v, d_pol_v, d_status_v,
// c_type_v, c_mode_v, cr_..._v, c_valid_v, ex, res_v, cres_1_1_v, cres_2_2_1_v, cres_2_2_2_v,
// answer_dat, answer_v, represent_v, ComplDate); empty for any other name.
QString ComplDerivedExpression(const QString& name);
// The values the answer state (answer_v) reads, as the appeal's row holds them.
struct ComplAnswerValues
{
    QVariant c_mode;
    QVariant prolonged;
    QVariant in_dat;
    QVariant out_dat;
    QVariant aw_5;
};
// answer_v worked out without the database, on the day `today`, for values as the program writes
// them: whole numbers or NULL in c_mode and prolonged, dates as ISO text (YYYY-MM-DD) or NULL in
// in_dat and out_dat, a text in aw_5 that is empty, NULL or a date without a time of day. For any
// other value it gives nothing, and only the expression can tell. The days of the date texts met
// are kept, as the same dates come again and again.
class ComplAnswerStates
{
public:
    explicit ComplAnswerStates(const QDate& today) : m_today(today.toJulianDay()) {}
    std::optional<QString> of(const ComplAnswerValues& values);

private:
    // A date value as a day number: `known` false when the value is no date as the program writes
    // it; `day` empty for NULL (and, in aw_5, for a text that is no date).
    struct Day
    {
        bool known = false;
        std::optional<qint64> day;
    };
    static Day isoDay(const QString& text);
    static Day oralDay(const QString& text);
    static Day dayOf(const QVariant& value, QHash<QString, Day>& known, Day (*read)(const QString&));

    qint64 m_today;
    QHash<QString, Day> m_isoDays;
    QHash<QString, Day> m_oralDays;
};
// The names of the derived columns in the order the register's query selects them.
const QStringList& ComplDerivedNames();
// "<expression> as <name>" for every derived column, joined by ", ".
QString ComplDerivedSelectList();

// The register's query: c.*, the derived columns and the workplace's client, smo, SmoName,
// TerrName and Smo_id, from "compl c, sets s" without deleted rows. Every further condition is
// appended with a leading " and".
QString ComplRegisterSelect();
// The register's order: registration date, incoming number, key.
QString ComplRegisterOrder();

// One column of the register's grid.
struct ComplRegisterColumn
{
    QString field;
    QString caption; // "|" separates the levels of the title
    int width;
};
// The 69 columns of the register in their order.
const QList<ComplRegisterColumn>& ComplRegisterColumns();
// Derived columns of the register that hold dates: an expression has no declared type, so the
// register declares them to show the dates as the other date columns.
QStringList ComplRegisterDateColumns();
