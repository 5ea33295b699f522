#pragma once

#include "appeals/ComplReportSql.h"
#include "appeals/ComplSearch.h"

#include <QList>
#include <QString>
#include <QStringList>

// The year at a glance: five charts over the period and workplaces a report asks for, each from
// one aggregate statement with bound values. The charts count with the forms' own definitions:
// the kinds of appeal are the rows of ПГ 1.1, the reason groups the rows of ПГ 1.2, "justified"
// the totals' justified complaints, "overdue" the answer state of the register.
//
// Each value carries the condition that selects the appeals it counts, for the appeals register
// ("compl c, sets s" with the period and filters bound from the request's filter).

enum class OverviewChartKind {
    AppealsByMonth,     // bars: month × kind of appeal
    ComplaintsByReason, // slices: reason group of ПГ 1.2 (reasons counted, as the form does)
    TopFacilities,      // bars: the ten facilities with most justified complaints
    AnswersByMonth,     // bars: month × answered late / in time
    MeeRefundsByMonth,  // bars: month, sum refunded by the acts of MEE
};
const QList<OverviewChartKind>& OverviewChartKinds();

struct OverviewValue
{
    int series = 0;
    int category = 0;
    double value = 0;
    SqlCondition appeals; // the appeals the value counts; empty text for values that are no appeals
};

struct OverviewChart
{
    OverviewChartKind kind = OverviewChartKind::AppealsByMonth;
    QString title;
    bool pie = false;
    bool amounts = false;
    QStringList series;
    QStringList categories;
    QList<OverviewValue> values; // only the values that are not 0
    double valueAt(int series, int category) const;
};

// One chart over `db`. Database errors raise Error.
OverviewChart ComplOverviewChart(const QSqlDatabase& db, OverviewChartKind kind,
                                 const ComplReportRequest& request, const ComplReportConditions& conditions);
// Every chart in the order of OverviewChartKinds.
QList<OverviewChart> ComplOverview(const QSqlDatabase& db, const ComplReportRequest& request);
