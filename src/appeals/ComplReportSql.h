#pragma once

#include "framework/TerrLpuFilter.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class DataSet;

// The SQL the appeal reports share: the appeals as the reports read them, the conditions of the
// chosen workplaces, period, filters and reasons, the list and the totals statements.
//
// Every value is a bound parameter: the period (DB, DE, DB1), the filter values (see ApplyParams of
// TerrLpuFilter), the workplace keys (WP1, WP2, ...) and the company of the policy reason (CR_1SMO).
// A reason flag, "not to be reported" mark, "represented" mark, hot-line mark or amount that is NULL
// counts as 0, as on the appeal card: the reports read compl through ComplReportSource, which gives
// those columns as 0 when they are NULL, so no sum of flags turns NULL and drops an appeal.

// What a report asks the user for.
struct ComplReportRequest
{
    int number = 0;         // the report number: 1 to 8, 11 to 14
    TerrLpuFilter filter;   // the period (Begin included, End excluded) and the filters
    QStringList workplaces; // the chosen workplaces' keys (GUID_)
    QString client;         // the name of the last chosen workplace ("#CLIENT#")
    QString reasons;        // reports 11 and 12: the letters of the chosen reasons
    QString reasonsCompany; // reports 11 and 12: the company chosen beside the policy reason
};

// The conditions of one report, built once; each text is a run of terms beginning with " and".
struct ComplReportConditions
{
    QString workplace;  // WorkplaceCond
    QString filter;     // the period dialog's filters
    QString appeal;     // AppealCond: reporting period, workplaces, filters
    QString actIn;      // ActInCond: court cases filed in the period
    QString actPending; // ActPendingCond: court cases filed before the period and still open
    // The period's terms of the three alone: appeal = appealPeriod + workplace + filter, and so on.
    QString appealPeriod;
    QString actInPeriod;
    QString actPendingPeriod;
    QString reasons;    // ReasonsCond
    QVariantMap params; // the workplace keys and the reasons company
    QString fileWords;  // words of the filters for the result's file name
    QString folderWords;
};
// The date an appeal is reported under: a complaint's reporting date, any other appeal's registration.
QString ComplReportDate();
ComplReportConditions BuildComplReportConditions(const ComplReportRequest& request);

// compl as the reports read it, to be used with the alias "c": every column of the table, with the
// reason flags, dontrprt, represent, c_hotline and the amounts 0 where they are NULL.
QString ComplReportSource(const QSqlDatabase& db);

// The conditions every report query holds over "<source> c, sets s".
QString ComplReportCommonCond();
// " from <source> c cross join sets s where <common conditions>": the appeals are read in one pass
// in the table's order, each joined with its workplace.
QString ComplReportFrom(const QSqlDatabase& db);

// " from <source> c where <the common conditions on the appeal alone>": the appeals in one pass in the
// table's order, not joined with their workplaces (a report that groups the appeals first joins the
// groups with the workplaces instead of every appeal).
QString ComplReportAppealsFrom(const QSqlDatabase& db);

// One column of an aggregate report query: sum(iif(condition, value, 0)) as name. A value "1"
// counts the appeals (a form row with a reasons expression counts their reasons instead); any other
// value is an amount summed.
struct ReportSum
{
    QString name;
    QString condition;
    QString value = QStringLiteral("1");
    bool isAmount() const { return value != QLatin1String("1"); }
    QString sql() const;
};

// ListSql: the columns of compl, derived values (see ComplDerivedExpression) and the workplace's
// columns (client, smo, SmoName, TerrName, Smo_id) named, from compl and sets without deleted rows.
QString ComplListSql(const QSqlDatabase& db, const QStringList& columns);
// TotalsSql: one row of sums (c, c_mode0, c_mode1, ex, ex_с, ex_сv, ex_сvs, ex_сvs0, ex_сvsm,
// ex_сvsm_, ex_сvs0m, ex_сvs0m_, ex_a1, ex_a2, ex_a3) over the common conditions; a report appends
// its conditions.
QString ComplTotalsSql(const QSqlDatabase& db);
// The columns of TotalsSql.
const QList<ReportSum>& ComplTotalsColumns();
const ReportSum& ComplTotalsColumn(const QString& name);
// The totals band's columns in their order.
const QStringList& ComplTotalsBandColumns();

// A number as the reports write it: two decimals, the user's decimal separator, no group separators.
QString DecimalText(double value);

// A data set over the statement with the period, filter and condition parameters it names.
void BindComplReportParams(DataSet& query, const ComplReportRequest& request,
                           const ComplReportConditions& conditions);

// Runs a report statement on `db` once, reading forward, with the parameters it names; the visitor gets each
// row (values in the order of the select) and returns false to stop. Database errors raise Error.
void ForEachReportRow(const QSqlDatabase& db, const QString& sql, const ComplReportRequest& request,
                      const ComplReportConditions& conditions,
                      const std::function<bool(const QSqlQuery& row)>& visit);
