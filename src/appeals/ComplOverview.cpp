#include "appeals/ComplOverview.h"

#include "appeals/ComplCodes.h"
#include "appeals/ComplForms.h"
#include "appeals/ComplGroups.h"
#include "appeals/ComplSql.h"
#include "framework/Error.h"
#include "framework/RegisterSql.h"
#include "framework/SqlText.h"
#include "framework/sDate.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>
#include <optional>
#include <vector>

namespace {

const QString MonthParam = QStringLiteral("OV_MONTH");
const QString TerrParam = QStringLiteral("OV_TERR");
const QString LpuParam = QStringLiteral("OV_LPU");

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
SqlCondition appealsWhere(const QSqlDatabase& db, const ComplReportConditions& conditions,
                          const QString& terms, const QVariantMap& params = {})
{
    SqlCondition condition;
    condition.text = QStringLiteral(" and c.COMPL_ID in (select c.COMPL_ID") + ComplReportFrom(db) +
                     conditions.appeal + terms + QLatin1Char(')');
    condition.params = conditions.params;
    condition.params.insert(params);
    return condition;
}

using RowVisitor = std::function<bool(const QSqlQuery& row)>;
using RowSource = std::function<void(const RowVisitor& visit)>;

// A chart's aggregate over the appeals of the period, workplaces and filters: its result is the
// keys, then one sum a series.
struct ChartQuery
{
    QStringList keys;     // expressions grouped by, the first columns of the result
    bool byMonth = false; // the first key is a date, grouped by its month
    QStringList counts;   // per series: the appeals meeting the term are counted
    QStringList values;   // per series: what an appeal counts for ("1", or its reasons)
    QString filter;       // the chart's own condition over "c", without a leading " and"; empty for none
    QString tail;         // grouping and order of the result by column position

    void count(const QString& term, const QString& value = QStringLiteral("1"))
    {
        counts << term;
        values << value;
    }

    QString filterTerms() const { return filter.isEmpty() ? QString() : QStringLiteral(" and ") + filter; }

    // `weight` multiplies each count: "n_*" over the groups of appeals, nothing over the appeals.
    QString statement(const QStringList& keyColumns, const QString& weight, const QString& from) const
    {
        QStringList columns = keyColumns;
        if (byMonth)
            columns.first() = monthOf(columns.first());
        for (int i = 0; i < counts.size(); ++i)
            columns << QStringLiteral("sum(iif(") + counts[i] + QLatin1Char(',') + weight + QLatin1Char('(') +
                           values[i] + QStringLiteral("),0))");
        return QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + from + tail;
    }
};

// A chart over the appeals: what it counts, and how its values come from the count. The count is
// worked out once per combination of the values its keys and terms read: the appeals are counted
// per combination in one pass (shared by the charts read together), then the chart's sums run over
// the combinations, each weighted by its appeals. Where the appeals cannot be grouped the chart's
// statement runs over the appeals.
struct AppealChart
{
    OverviewChart chart;
    ChartQuery query;
    // The chart's values from the rows of its statement.
    std::function<void(OverviewChart& chart, const RowSource& rows)> fill;
    // Where set, the values come from the combinations themselves instead of from SQL over them.
    std::function<void(OverviewChart& chart, const ComplGroups& groups, const QStringList& keyNames)>
        fillFromGroups;
    // The chart's appeals are a small share held by an index of their own: they are read in a pass
    // of their own rather than with the other charts' appeals.
    bool readAlone = false;

    QStringList keyNames; // the combinations' columns: k_0, k_1, ... for the keys, then the columns read
    std::unique_ptr<ComplGroups> groups;
};

// The appeals of the period, workplaces and filters, each workplace's appeals one range of the
// overview's indexes (which begin with the workplace key and the reporting date): the chosen
// workplaces are read first, so that no appeal is looked up in sets.
QString groupedFrom(const QSqlDatabase& db, const ComplReportRequest& request,
                    const ComplReportConditions& conditions)
{
    QVariantList keys;
    for (const QString& key : request.workplaces)
        keys << key;
    QVariantMap params; // the names and values of the conditions' own workplace parameters
    return QStringLiteral(" from sets s cross join ") + ComplReportSource(db) + QStringLiteral(" c where ") +
           ComplReportCommonCond() + conditions.appealPeriod +
           InListCondition(QStringLiteral("s.GUID_"), keys, QStringLiteral("WP"), params) + conditions.filter;
}

// Counts the charts' appeals per combination in one pass; false when they cannot be grouped.
bool readGroups(const QSqlDatabase& db, const std::vector<AppealChart*>& charts,
                const ComplReportRequest& request, const ComplReportConditions& conditions)
{
    QString from = groupedFrom(db, request, conditions);
    QList<ComplGroups*> all;
    for (AppealChart* chart : charts) {
        QStringList keys = chart->query.keys;
        chart->keyNames.clear();
        for (int i = 0; i < keys.size(); ++i)
            chart->keyNames << QStringLiteral("k_%1").arg(i);
        for (const QString& column : ComplColumnsRead(db, chart->query.counts + chart->query.values)) {
            keys << QStringLiteral("c.") + column;
            chart->keyNames << column;
        }
        chart->groups = std::make_unique<ComplGroups>(db, keys);
        // A chart read alone narrows the scan, so that an index of its appeals can serve it.
        if (charts.size() == 1)
            from += chart->query.filterTerms();
        else
            chart->groups->setFilter(chart->query.filter);
        all << chart->groups.get();
    }
    return ComplGroups::Read(all, from, request, conditions);
}

void fillFromGroups(const QSqlDatabase& db, AppealChart& chart, const ComplReportRequest& request,
                    const ComplReportConditions& conditions)
{
    if (chart.fillFromGroups) {
        chart.fillFromGroups(chart.chart, *chart.groups, chart.keyNames);
        return;
    }
    const ComplGroupTable table(db, *chart.groups, chart.keyNames);
    const QString sql =
        chart.query.statement(chart.keyNames.mid(0, chart.query.keys.size()), QStringLiteral("n_*"),
                              QStringLiteral(" from ") + ComplGroupTable::Name + QStringLiteral(" c"));
    chart.fill(chart.chart,
               [&](const RowVisitor& visit) { ForEachReportRow(db, sql, request, conditions, visit); });
}

void fillFromAppeals(const QSqlDatabase& db, AppealChart& chart, const ComplReportRequest& request,
                     const ComplReportConditions& conditions)
{
    const QString sql = chart.query.statement(
        chart.query.keys, {}, ComplReportFrom(db) + chart.query.filterTerms() + conditions.appeal);
    chart.fill(chart.chart,
               [&](const RowVisitor& visit) { ForEachReportRow(db, sql, request, conditions, visit); });
}

void makeCharts(const QSqlDatabase& db, const std::vector<AppealChart*>& charts,
                const ComplReportRequest& request, const ComplReportConditions& conditions)
{
    const bool grouped = readGroups(db, charts, request, conditions);
    for (AppealChart* chart : charts) {
        if (grouped)
            fillFromGroups(db, *chart, request, conditions);
        else
            fillFromAppeals(db, *chart, request, conditions);
        chart->groups.reset();
    }
}

OverviewChart newChart(OverviewChartKind kind, const QString& title, const QStringList& series)
{
    OverviewChart chart;
    chart.kind = kind;
    chart.title = title;
    chart.series = series;
    return chart;
}

// The sums of each month and series, given to the chart in month order.
class MonthSums
{
public:
    MonthSums(const ComplReportRequest& request, int series)
        : m_months(periodMonths(request)), m_sums(m_months.size() * series), m_series(series)
    {
        for (int category = 0; category < m_months.size(); ++category)
            m_categories.insert(m_months[category], category);
    }

    void add(const QString& month, int series, double value)
    {
        const int category = m_categories.value(month, -1);
        if (category >= 0 && series >= 0 && series < m_series)
            m_sums[category * m_series + series] += value;
    }

    // `appeals` gives the condition of the appeals a value counts; none for values that are no appeals.
    void giveTo(OverviewChart& chart,
                const std::function<SqlCondition(int series, const QString& month)>& appeals) const
    {
        chart.categories = monthCaptions(m_months);
        for (int category = 0; category < m_months.size(); ++category) {
            for (int series = 0; series < m_series; ++series) {
                const double value = m_sums[category * m_series + series];
                if (value != 0)
                    chart.values.append({series, category, value,
                                         appeals ? appeals(series, m_months[category]) : SqlCondition{}});
            }
        }
    }

private:
    QStringList m_months;
    QHash<QString, int> m_categories;
    QVector<double> m_sums;
    int m_series;
};

// Rows grouped by month (the first column), each further column a series.
void readByMonth(OverviewChart& chart, const ComplReportRequest& request, const RowSource& rows,
                 const std::function<SqlCondition(int series, const QString& month)>& appeals)
{
    MonthSums sums(request, int(chart.series.size()));
    rows([&](const QSqlQuery& row) {
        for (int series = 0; series < chart.series.size(); ++series)
            sums.add(row.value(0).toString(), series, row.value(series + 1).toDouble());
        return true;
    });
    sums.giveTo(chart, appeals);
}

QString monthTerm()
{
    return QStringLiteral(" and ") + monthOf(ComplReportDate()) + QStringLiteral("=:") + MonthParam;
}

// The appeals of each month meeting each series' term.
AppealChart countByMonth(const QSqlDatabase& db, OverviewChartKind kind, const QString& title,
                         const QStringList& series, const QStringList& terms,
                         const ComplReportRequest& request, const ComplReportConditions& conditions)
{
    AppealChart chart{newChart(kind, title, series), {}, {}, {}, false, {}, {}};
    // The appeals are counted by their date, which the scan reads as it is, and the dates by month.
    chart.query.keys << ComplReportDate();
    chart.query.byMonth = true;
    for (const QString& term : terms)
        chart.query.count(term);
    chart.query.tail = QStringLiteral(" group by 1");
    chart.fill = [db, &request, &conditions, terms](OverviewChart& filled, const RowSource& rows) {
        readByMonth(filled, request, rows, [&](int index, const QString& key) {
            return appealsWhere(db, conditions, QStringLiteral(" and ") + terms[index] + monthTerm(),
                                {{MonthParam, key}});
        });
    };
    return chart;
}

// The kinds of appeal: the rows of ПГ 1.1 that count them.
AppealChart appealsByMonth(const QSqlDatabase& db, const ComplReportRequest& request,
                           const ComplReportConditions& conditions)
{
    const ComplForm form = ComplFormDefinition(2, ComplFormNewLayout(request.filter.End));
    QStringList kinds;
    for (const char* code : {"2", "3", "4", "5"})
        kinds << ComplFormRowTerm(*ComplFormRow(form, QString::fromLatin1(code)));
    return countByMonth(db, OverviewChartKind::AppealsByMonth, QStringLiteral("Обращения по месяцам и видам"),
                        {QStringLiteral("Жалобы"), QStringLiteral("Заявления"),
                         QStringLiteral("Консультации"), QStringLiteral("Предложения")},
                        kinds, request, conditions);
}

// The reason groups: the rows of ПГ 1.2 below "Причин, указанных в жалобах", counted as the form
// counts them (a complaint counts once per reason of the group it gives).
AppealChart complaintsByReason(const QSqlDatabase& db, const ComplReportRequest& request,
                               const ComplReportConditions& conditions)
{
    AppealChart chart{newChart(OverviewChartKind::ComplaintsByReason,
                               QStringLiteral("Жалобы по группам причин"), {QStringLiteral("Причины")}),
                      {},
                      {},
                      {},
                      false,
                      {},
                      {}};
    chart.chart.pie = true;
    const ComplForm form = ComplFormDefinition(3, ComplFormNewLayout(request.filter.End));
    const QString base = form.queries.first().base;
    QList<FormRow> groups;
    for (const FormRow& row : form.rows) {
        if (!row.code.contains(QLatin1Char('.')) && row.code.toInt() >= 3) {
            groups << row;
            chart.query.count(ComplFormRowTerm(row),
                              row.reasons.isEmpty() ? QStringLiteral("1") : row.reasons);
        }
    }
    chart.query.filter = base;
    chart.fill = [db, &conditions, groups, base](OverviewChart& filled, const RowSource& rows) {
        rows([&](const QSqlQuery& row) {
            for (int i = 0; i < groups.size(); ++i) {
                const double value = row.value(i).toDouble();
                if (value == 0)
                    continue;
                QString terms =
                    QStringLiteral(" and ") + base + QStringLiteral(" and ") + ComplFormRowTerm(groups[i]);
                if (!groups[i].reasons.isEmpty())
                    terms += QStringLiteral(" and 0<(") + groups[i].reasons + QLatin1Char(')');
                filled.categories << groups[i].label.section(QLatin1Char(','), 0, 0).trimmed();
                filled.values.append(
                    {0, int(filled.categories.size()) - 1, value, appealsWhere(db, conditions, terms)});
            }
            return false;
        });
    };
    return chart;
}

AppealChart topFacilities(const QSqlDatabase& db, const ComplReportConditions& conditions)
{
    AppealChart chart{newChart(OverviewChartKind::TopFacilities,
                               QStringLiteral("Десять ЛПУ с наибольшим числом обоснованных жалоб"),
                               {QStringLiteral("Обоснованные жалобы")}),
                      {},
                      {},
                      {},
                      true,
                      {},
                      {}};
    const QString justified = ComplTotalsColumn(QStringLiteral("ex_сv")).condition;
    const QString terr = QStringLiteral("coalesce(c.Terr,'')");
    const QString lpu = QStringLiteral("coalesce(c.Lpu,'')");
    chart.query.keys = QStringList{terr, lpu};
    chart.query.count(QStringLiteral("1=1"));
    chart.query.filter = justified;
    chart.query.tail = QStringLiteral(" group by 1, 2 order by 3 desc, 2, 1 limit 10");
    chart.fill = [db, &conditions, justified, terr, lpu](OverviewChart& filled, const RowSource& rows) {
        rows([&](const QSqlQuery& row) {
            const QString territory = row.value(0).toString();
            const QString facility = row.value(1).toString();
            filled.categories << (facility.isEmpty() ? QStringLiteral("(ЛПУ не указано)") : facility);
            const QString terms = QStringLiteral(" and ") + justified + QStringLiteral(" and ") + terr +
                                  QStringLiteral("=:") + TerrParam + QStringLiteral(" and ") + lpu +
                                  QStringLiteral("=:") + LpuParam;
            filled.values.append(
                {0, int(filled.categories.size()) - 1, row.value(2).toDouble(),
                 appealsWhere(db, conditions, terms, {{TerrParam, territory}, {LpuParam, facility}})});
            return true;
        });
    };
    return chart;
}

// The answer state of values ComplAnswerState cannot tell, from the register's own expression.
class AnswerStates
{
public:
    AnswerStates(const QSqlDatabase& db, const QDate& today) : m_db(db), m_known(today) {}

    QString of(const ComplAnswerValues& values)
    {
        if (const std::optional<QString> state = m_known.of(values))
            return *state;
        if (!m_query) {
            m_query.emplace(m_db);
            const QString sql =
                QStringLiteral("select ") + ComplDerivedExpression(QStringLiteral("answer_v")) +
                QStringLiteral(
                    " from (select ? as c_mode, ? as prolonged, ? as in_dat, ? as out_dat, ? as aw_5) c");
            if (!m_query->prepare(RewriteJetCalls(sql)))
                throw Error(m_query->lastError().text());
        }
        int i = 0;
        for (const QVariant& value :
             {values.c_mode, values.prolonged, values.in_dat, values.out_dat, values.aw_5})
            m_query->bindValue(i++, value);
        if (!m_query->exec() || !m_query->next())
            throw Error(m_query->lastError().text());
        return m_query->value(0).toString();
    }

private:
    QSqlDatabase m_db;
    ComplAnswerStates m_known;
    std::optional<QSqlQuery> m_query;
};

// Late and in time as the register's answer state tells them, worked out once per combination of
// the values the state reads.
AppealChart answersByMonth(const QSqlDatabase& db, const ComplReportRequest& request,
                           const ComplReportConditions& conditions)
{
    const QString answer = ComplDerivedExpression(QStringLiteral("answer_v"));
    const QStringList states{AnswerLate, AnswerInTime};
    AppealChart chart = countByMonth(db, OverviewChartKind::AnswersByMonth,
                                     QStringLiteral("Ответы с нарушением срока и в срок по месяцам"),
                                     {QStringLiteral("Нарушен срок"), QStringLiteral("В срок")},
                                     {answer + QStringLiteral("='") + states[0] + QLatin1Char('\''),
                                      answer + QStringLiteral("='") + states[1] + QLatin1Char('\'')},
                                     request, conditions);
    chart.fillFromGroups = [db, &request, &conditions, states, terms = chart.query.counts](
                               OverviewChart& filled, const ComplGroups& groups, const QStringList& names) {
        const auto at = [&names](const char* column) { return names.indexOf(QString::fromLatin1(column)); };
        const qsizetype mode = at("c_mode"), prolonged = at("prolonged"), inDat = at("in_dat"),
                        outDat = at("out_dat"), aw5 = at("aw_5");
        AnswerStates answerStates(db, Today());
        MonthSums sums(request, int(states.size()));
        for (const ComplGroups::Group& group : groups.groups()) {
            const QString state = answerStates.of({group.keys[mode], group.keys[prolonged], group.keys[inDat],
                                                   group.keys[outDat], group.keys[aw5]});
            sums.add(group.keys[0].toString().left(7), int(states.indexOf(state)), double(group.count));
        }
        sums.giveTo(filled, [&](int index, const QString& key) {
            return appealsWhere(db, conditions, QStringLiteral(" and ") + terms[index] + monthTerm(),
                                {{MonthParam, key}});
        });
    };
    return chart;
}

AppealChart appealChart(const QSqlDatabase& db, OverviewChartKind kind, const ComplReportRequest& request,
                        const ComplReportConditions& conditions)
{
    switch (kind) {
    case OverviewChartKind::ComplaintsByReason:
        return complaintsByReason(db, request, conditions);
    case OverviewChartKind::TopFacilities:
        return topFacilities(db, conditions);
    case OverviewChartKind::AnswersByMonth:
        return answersByMonth(db, request, conditions);
    case OverviewChartKind::AppealsByMonth:
    case OverviewChartKind::MeeRefundsByMonth:
        break;
    }
    return appealsByMonth(db, request, conditions);
}

// The acts of MEE of the period and workplaces by the month of their date: the sums to be refunded.
OverviewChart meeRefundsByMonth(const QSqlDatabase& db, const ComplReportRequest& request,
                                const ComplReportConditions& conditions)
{
    OverviewChart chart = newChart(OverviewChartKind::MeeRefundsByMonth,
                                   QStringLiteral("Суммы к возмещению по актам МЭЭ по месяцам"),
                                   {QStringLiteral("Сумма, руб.")});
    chart.amounts = true;
    const QString sql =
        QStringLiteral("select ") + monthOf(QStringLiteral("c.in_dat")) +
        QStringLiteral(", sum(coalesce(c.q3,0)) from mee c where c.in_dat>=:DB and c.in_dat<:DE") +
        conditions.workplace + QStringLiteral(" group by 1");
    readByMonth(chart, request,
                [&](const RowVisitor& visit) { ForEachReportRow(db, sql, request, conditions, visit); }, {});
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

OverviewChart ComplOverviewChart(const QSqlDatabase& db, OverviewChartKind kind,
                                 const ComplReportRequest& request, const ComplReportConditions& conditions)
{
    if (kind == OverviewChartKind::MeeRefundsByMonth)
        return meeRefundsByMonth(db, request, conditions);
    AppealChart chart = appealChart(db, kind, request, conditions);
    makeCharts(db, {&chart}, request, conditions);
    return chart.chart;
}

QList<OverviewChart> ComplOverview(const QSqlDatabase& db, const ComplReportRequest& request)
{
    const ComplReportConditions conditions = BuildComplReportConditions(request);
    // The appeals' charts in as few passes over the appeals as their indexes allow.
    std::vector<AppealChart> appeals;
    for (OverviewChartKind kind : OverviewChartKinds()) {
        if (kind != OverviewChartKind::MeeRefundsByMonth)
            appeals.push_back(appealChart(db, kind, request, conditions));
    }
    std::vector<AppealChart*> together;
    for (AppealChart& chart : appeals) {
        if (chart.readAlone)
            makeCharts(db, {&chart}, request, conditions);
        else
            together.push_back(&chart);
    }
    makeCharts(db, together, request, conditions);
    QList<OverviewChart> charts;
    for (OverviewChartKind kind : OverviewChartKinds()) {
        if (kind == OverviewChartKind::MeeRefundsByMonth) {
            charts << meeRefundsByMonth(db, request, conditions);
            continue;
        }
        for (const AppealChart& chart : appeals) {
            if (chart.chart.kind == kind)
                charts << chart.chart;
        }
    }
    return charts;
}
