#include "appeals/ComplOverview.h"

#include "appeals/ComplCodes.h"
#include "appeals/ComplForms.h"
#include "appeals/ComplSql.h"
#include "framework/Connections.h"
#include "framework/RegisterSql.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString MonthParam = QStringLiteral("OV_MONTH");
const QString TerrParam = QStringLiteral("OV_TERR");
const QString LpuParam = QStringLiteral("OV_LPU");

QSqlDatabase localDatabase()
{
    return QSqlDatabase::database(LocalConnectionName);
}

QString monthOf(const QString& date)
{
    return QStringLiteral("substr(") + date + QStringLiteral(",1,7)");
}

// The months of the period as "yyyy-MM", the keys the statements group by.
QStringList periodMonths(const ComplReportRequest& request)
{
    QStringList months;
    const QDate end = request.filter.End;
    for (QDate month(request.filter.Begin.year(), request.filter.Begin.month(), 1);
         month.isValid() && month < end; month = month.addMonths(1))
        months << month.toString(QStringLiteral("yyyy-MM"));
    return months;
}

QStringList monthCaptions(const QStringList& months)
{
    QStringList captions;
    for (const QString& month : months)
        captions << month.mid(5) + QLatin1Char('.') + month.left(4);
    return captions;
}

// The appeals of the period, workplaces and filters that also meet `terms`, as a condition of the
// appeals register: the register's rows are exactly those the chart's statement counts.
SqlCondition appealsWhere(const ComplReportConditions& conditions, const QString& terms,
                          const QVariantMap& params = {})
{
    SqlCondition condition;
    condition.text = QStringLiteral(" and c.COMPL_ID in (select c.COMPL_ID") +
                     ComplReportFrom(localDatabase()) + conditions.appeal + terms + QLatin1Char(')');
    condition.params = conditions.params;
    condition.params.insert(params);
    return condition;
}

QString sumOf(const QString& condition, const QString& value = QStringLiteral("1"))
{
    return QStringLiteral("sum(iif(") + condition + QLatin1Char(',') + value + QStringLiteral(",0))");
}

// Runs a statement grouped by month (its first column) and gives each further column as a series.
void readByMonth(OverviewChart& chart, const QString& sql, const ComplReportRequest& request,
                 const ComplReportConditions& conditions,
                 const std::function<SqlCondition(int series, const QString& month)>& appeals)
{
    const QStringList months = periodMonths(request);
    chart.categories = monthCaptions(months);
    ForEachReportRow(sql, request, conditions, [&](const QSqlQuery& row) {
        const int category = int(months.indexOf(row.value(0).toString()));
        if (category < 0)
            return true;
        for (int series = 0; series < chart.series.size(); ++series) {
            const double value = row.value(series + 1).toDouble();
            if (value != 0)
                chart.values.append(
                    {series, category, value, appeals ? appeals(series, months[category]) : SqlCondition{}});
        }
        return true;
    });
}

QString monthTerm()
{
    return QStringLiteral(" and ") + monthOf(ComplReportDate()) + QStringLiteral("=:") + MonthParam;
}

// The appeals of each month meeting each series' term, counted in one statement.
void countByMonth(OverviewChart& chart, const QStringList& terms, const ComplReportRequest& request,
                  const ComplReportConditions& conditions)
{
    QStringList sums;
    for (const QString& term : terms)
        sums << sumOf(term);
    const QString sql = QStringLiteral("select ") + monthOf(ComplReportDate()) + QStringLiteral(", ") +
                        sums.join(QStringLiteral(", ")) + ComplReportFrom(localDatabase()) +
                        conditions.appeal + QStringLiteral(" group by 1");
    readByMonth(chart, sql, request, conditions, [&](int series, const QString& key) {
        return appealsWhere(conditions, QStringLiteral(" and ") + terms[series] + monthTerm(),
                            {{MonthParam, key}});
    });
}

// The kinds of appeal: the rows of ПГ 1.1 that count them.
OverviewChart appealsByMonth(const ComplReportRequest& request, const ComplReportConditions& conditions)
{
    OverviewChart chart;
    chart.kind = OverviewChartKind::AppealsByMonth;
    chart.title = QStringLiteral("Обращения по месяцам и видам");
    chart.series = {QStringLiteral("Жалобы"), QStringLiteral("Заявления"), QStringLiteral("Консультации"),
                    QStringLiteral("Предложения")};
    const ComplForm form = ComplFormDefinition(2, ComplFormNewLayout(request.filter.End));
    QStringList kinds;
    for (const char* code : {"2", "3", "4", "5"})
        kinds << ComplFormRowTerm(*ComplFormRow(form, QString::fromLatin1(code)));
    countByMonth(chart, kinds, request, conditions);
    return chart;
}

// The reason groups: the rows of ПГ 1.2 below "Причин, указанных в жалобах", counted as the form
// counts them (a complaint counts once per reason of the group it gives).
OverviewChart complaintsByReason(const ComplReportRequest& request, const ComplReportConditions& conditions)
{
    OverviewChart chart;
    chart.kind = OverviewChartKind::ComplaintsByReason;
    chart.title = QStringLiteral("Жалобы по группам причин");
    chart.pie = true;
    chart.series = {QStringLiteral("Причины")};
    const ComplForm form = ComplFormDefinition(3, ComplFormNewLayout(request.filter.End));
    const FormQuery& query = form.queries.first();
    QList<FormRow> groups;
    for (const FormRow& row : form.rows) {
        if (!row.code.contains(QLatin1Char('.')) && row.code.toInt() >= 3)
            groups << row;
    }
    QStringList sums;
    for (const FormRow& row : groups)
        sums << sumOf(ComplFormRowTerm(row), row.reasons.isEmpty()
                                                 ? QStringLiteral("1")
                                                 : QLatin1Char('(') + row.reasons + QLatin1Char(')'));
    const QString sql = QStringLiteral("select ") + sums.join(QStringLiteral(", ")) +
                        ComplReportFrom(localDatabase()) + QStringLiteral(" and ") + query.base +
                        conditions.appeal;
    ForEachReportRow(sql, request, conditions, [&](const QSqlQuery& row) {
        for (int i = 0; i < groups.size(); ++i) {
            const double value = row.value(i).toDouble();
            if (value == 0)
                continue;
            QString terms =
                QStringLiteral(" and ") + query.base + QStringLiteral(" and ") + ComplFormRowTerm(groups[i]);
            if (!groups[i].reasons.isEmpty())
                terms += QStringLiteral(" and 0<(") + groups[i].reasons + QLatin1Char(')');
            chart.categories << groups[i].label.section(QLatin1Char(','), 0, 0).trimmed();
            chart.values.append(
                {0, int(chart.categories.size()) - 1, value, appealsWhere(conditions, terms)});
        }
        return false;
    });
    return chart;
}

OverviewChart topFacilities(const ComplReportRequest& request, const ComplReportConditions& conditions)
{
    OverviewChart chart;
    chart.kind = OverviewChartKind::TopFacilities;
    chart.title = QStringLiteral("Десять ЛПУ с наибольшим числом обоснованных жалоб");
    chart.series = {QStringLiteral("Обоснованные жалобы")};
    const QString justified = ComplTotalsColumn(QStringLiteral("ex_сv")).condition;
    const QString terr = QStringLiteral("coalesce(c.Terr,'')");
    const QString lpu = QStringLiteral("coalesce(c.Lpu,'')");
    const QString sql = QStringLiteral("select ") + terr + QStringLiteral(", ") + lpu +
                        QStringLiteral(", count(*)") + ComplReportFrom(localDatabase()) +
                        QStringLiteral(" and ") + justified + conditions.appeal +
                        QStringLiteral(" group by 1, 2 order by 3 desc, 2, 1 limit 10");
    ForEachReportRow(sql, request, conditions, [&](const QSqlQuery& row) {
        const QString territory = row.value(0).toString();
        const QString facility = row.value(1).toString();
        chart.categories << (facility.isEmpty() ? QStringLiteral("(ЛПУ не указано)") : facility);
        const QString terms = QStringLiteral(" and ") + justified + QStringLiteral(" and ") + terr +
                              QStringLiteral("=:") + TerrParam + QStringLiteral(" and ") + lpu +
                              QStringLiteral("=:") + LpuParam;
        chart.values.append(
            {0, int(chart.categories.size()) - 1, row.value(2).toDouble(),
             appealsWhere(conditions, terms, {{TerrParam, territory}, {LpuParam, facility}})});
        return true;
    });
    return chart;
}

// Late and in time as the register's answer state tells them.
OverviewChart answersByMonth(const ComplReportRequest& request, const ComplReportConditions& conditions)
{
    OverviewChart chart;
    chart.kind = OverviewChartKind::AnswersByMonth;
    chart.title = QStringLiteral("Ответы с нарушением срока и в срок по месяцам");
    chart.series = {QStringLiteral("Нарушен срок"), QStringLiteral("В срок")};
    const QString answer = ComplDerivedExpression(QStringLiteral("answer_v"));
    const QStringList states{answer + QStringLiteral("='") + AnswerLate + QLatin1Char('\''),
                             answer + QStringLiteral("='") + AnswerInTime + QLatin1Char('\'')};
    countByMonth(chart, states, request, conditions);
    return chart;
}

// The acts of MEE of the period and workplaces by the month of their date: the sums to be refunded.
OverviewChart meeRefundsByMonth(const ComplReportRequest& request, const ComplReportConditions& conditions)
{
    OverviewChart chart;
    chart.kind = OverviewChartKind::MeeRefundsByMonth;
    chart.title = QStringLiteral("Суммы к возмещению по актам МЭЭ по месяцам");
    chart.amounts = true;
    chart.series = {QStringLiteral("Сумма, руб.")};
    const QString sql =
        QStringLiteral("select ") + monthOf(QStringLiteral("c.in_dat")) +
        QStringLiteral(", sum(coalesce(c.q3,0)) from mee c where c.in_dat>=:DB and c.in_dat<:DE") +
        conditions.workplace + QStringLiteral(" group by 1");
    readByMonth(chart, sql, request, conditions, {});
    return chart;
}

} // namespace

const QList<OverviewChartKind>& OverviewChartKinds()
{
    static const QList<OverviewChartKind> kinds{
        OverviewChartKind::AppealsByMonth, OverviewChartKind::ComplaintsByReason,
        OverviewChartKind::TopFacilities, OverviewChartKind::AnswersByMonth,
        OverviewChartKind::MeeRefundsByMonth};
    return kinds;
}

double OverviewChart::valueAt(int seriesIndex, int category) const
{
    for (const OverviewValue& value : values) {
        if (value.series == seriesIndex && value.category == category)
            return value.value;
    }
    return 0;
}

OverviewChart ComplOverviewChart(OverviewChartKind kind, const ComplReportRequest& request,
                                 const ComplReportConditions& conditions)
{
    switch (kind) {
    case OverviewChartKind::ComplaintsByReason:
        return complaintsByReason(request, conditions);
    case OverviewChartKind::TopFacilities:
        return topFacilities(request, conditions);
    case OverviewChartKind::AnswersByMonth:
        return answersByMonth(request, conditions);
    case OverviewChartKind::MeeRefundsByMonth:
        return meeRefundsByMonth(request, conditions);
    case OverviewChartKind::AppealsByMonth:
        break;
    }
    return appealsByMonth(request, conditions);
}

QList<OverviewChart> ComplOverview(const ComplReportRequest& request)
{
    const ComplReportConditions conditions = BuildComplReportConditions(request);
    QList<OverviewChart> charts;
    for (OverviewChartKind kind : OverviewChartKinds())
        charts << ComplOverviewChart(kind, request, conditions);
    return charts;
}
