#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The derived values of an appeal as SQL expressions over the row of compl with the alias "c".
// The register, the list reports, the printouts and the benchmark take them from here. Flags and
// codes that are NULL count as 0 / "no"; a NULL text part counts as empty; days are calendar days
// counted with julianday(), "today" is the connection's today().

// The expression of a derived column by its name (argument_, d_type_v, d_pol_v, d_status_v,
// c_type_v, c_mode_v, cr_..._v, c_valid_v, ex, res_v, cres_1_1_v, cres_2_2_1_v, cres_2_2_2_v,
// answer_dat, answer_v, represent_v, ComplDate); empty for any other name.
QString ComplDerivedExpression(const QString& name);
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
