/*
 * Builds the SQL text the appeal reports run, and runs it. BuildComplReportConditions turns a
 * request into condition fragments and named parameters. ComplReportSource, ComplReportFrom,
 * ComplReportAppealsFrom and ComplListSql give the FROM clauses over compl and sets, and
 * ComplTotalsSql builds one aggregate row from the ReportSum table of ComplTotalsColumns. A caller
 * joins a select, one of these FROM texts and the fragments, then passes the text with the same
 * request and conditions to ForEachReportRow, which binds the parameters and hands each row to a
 * visitor.
 */
#include "appeals/ComplReportSql.h"

#include "appeals/ComplSql.h"
#include "appeals/ReasonLetters.h"
#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/RegisterSql.h"
#include "framework/SqlText.h"
#include "framework/sDate.h"
#include "shell/Schema.h"

#include <QLocale>
#include <QSqlError>

namespace {

// The columns read as 0 when they are NULL: flags whose NULL means "no" and amounts.
bool zeroWhenNull(const QString& column)
{
    // Names are matched after lower-casing, so this list must stay in lower case. With the cr_
    // prefix rule, "CR_2_1" and "Cres_1_1" give true, while "cr_1smo" gives false because it holds
    // the policy company rather than a flag.
    static const QStringList others{
        QStringLiteral("dontrprt"),    QStringLiteral("represent"),   QStringLiteral("c_hotline"),
        QStringLiteral("cres_1_1"),    QStringLiteral("cres_1_1s"),   QStringLiteral("cres_2_2_1"),
        QStringLiteral("cres_2_2_2"),  QStringLiteral("cres_2_2_1s"), QStringLiteral("cres_2_2_2s"),
        QStringLiteral("cres_2_2_1f"), QStringLiteral("cres_2_2_2f")};
    const QString name = column.toLower();
    return (name.startsWith(QLatin1String("cr_")) && name != QLatin1String("cr_1smo")) ||
           others.contains(name);
}

// SQL fragments over the alias c, combined in ComplTotalsColumns. The money sums add amount
// columns directly. That works only because ComplReportSource turns their NULLs into 0; one NULL
// term would make the whole sum NULL and the test >0 false.
const QString Justified = QStringLiteral("c.c_type=0 and c.c_valid=1");
const QString OutOfCourtMoney = QStringLiteral("c.cres_1_1+c.cres_1_1s");
const QString CourtMoney =
    QStringLiteral("c.cres_2_2_1+c.cres_2_2_2+c.cres_2_2_1s+c.cres_2_2_2s+c.cres_2_2_1f+c.cres_2_2_2f");
const QString Satisfied = QStringLiteral("(c.cres=0 or (c.cres=1 and c.cres_2_2=1))");

} // namespace

// Returned as an expression so that period conditions test each appeal against the date of its
// type: c_type 0 uses ForRprtDate, every other type uses in_dat.
QString ComplReportDate()
{
    return QStringLiteral("iif(c.c_type=0, c.ForRprtDate, c.in_dat)");
}

ComplReportConditions BuildComplReportConditions(const ComplReportRequest& request)
{
    ComplReportConditions conditions;
    // The workplace keys are copied into variants for InListCondition, which also gets the
    // parameter prefix WP and the conditions' own parameter map.
    QVariantList keys;
    for (const QString& key : request.workplaces)
        keys << key;
    conditions.workplace =
        InListCondition(QStringLiteral("c.GUID_"), keys, QStringLiteral("WP"), conditions.params);
    BuildCondition(request.filter, conditions.filter, conditions.fileWords, conditions.folderWords);
    const QString reportDate = ComplReportDate();
    // Begin is included and End excluded: the report date must be >= :DB and < :DE.
    conditions.appealPeriod = QStringLiteral(" and ") + reportDate + QStringLiteral(">=:DB and ") +
                              reportDate + QStringLiteral("<:DE");
    conditions.actInPeriod = QStringLiteral(" and c.ACT_IN>=:DB and c.ACT_IN<:DE");
    // A court case is pending when it was filed before :DB1 and not closed before :DB; a NULL
    // ACT_OUT counts as still open.
    conditions.actPendingPeriod =
        QStringLiteral(" and (c.ACT_OUT is null or c.ACT_OUT>=:DB) and c.ACT_IN<:DB1");
    // Each full condition is its period terms, then the workplace terms, then the filter terms.
    // All of them start with " and", so a caller appends them straight after a where clause that
    // already has terms, such as the one from ComplReportFrom.
    conditions.appeal = conditions.appealPeriod + conditions.workplace + conditions.filter;
    conditions.actIn = conditions.actInPeriod + conditions.workplace + conditions.filter;
    conditions.actPending = conditions.actPendingPeriod + conditions.workplace + conditions.filter;
    // The reasons term stays separate from appeal because only reports 11 and 12 append it; its
    // parameters still go into the shared map.
    const SqlCondition reasons = ReasonsCond(request.reasons, request.reasonsCompany);
    conditions.reasons = reasons.text;
    conditions.params.insert(reasons.params);
    return conditions;
}

QString ComplReportSource(const QSqlDatabase& db)
{
    QStringList columns;
    // Every column of compl is listed by name so that the columns picked by zeroWhenNull can be
    // wrapped and keep their name: cres_1_1 becomes "coalesce(cres_1_1,0) as cres_1_1".
    for (const QString& column : TableColumns(db, QStringLiteral("compl"))) {
        if (zeroWhenNull(column))
            columns << QStringLiteral("coalesce(") + column + QStringLiteral(",0) as ") + column;
        else
            columns << column;
    }
    return QStringLiteral("(select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from compl)");
}

namespace {

// The appeal-only part of ComplReportCommonCond, without the join to sets. Change both texts
// together, so that grouped reports and joined reports select the same appeals.
const QString AppealReported =
    QStringLiteral("c.COMPL_ID is not null and (c.DELETED=0 or c.DELETED is null) and not (c.dontrprt=1)");

} // namespace

// The term c.GUID_=s.GUID_ turns the cross join into a pairing of each appeal with its own
// workplace row in sets.
QString ComplReportCommonCond()
{
    return QStringLiteral("c.COMPL_ID is not null and (c.DELETED=0 or c.DELETED is null) and c.GUID_=s.GUID_"
                          " and not (c.dontrprt=1)");
}

QString ComplReportFrom(const QSqlDatabase& db)
{
    return QStringLiteral(" from ") + ComplReportSource(db) + QStringLiteral(" c cross join sets s where ") +
           ComplReportCommonCond();
}

QString ComplReportAppealsFrom(const QSqlDatabase& db)
{
    return QStringLiteral(" from ") + ComplReportSource(db) + QStringLiteral(" c where ") + AppealReported;
}

// Unlike ComplReportFrom, this keeps appeals marked dontrprt; each list report appends its own
// exclusion after AppealCond.
QString ComplListSql(const QSqlDatabase& db, const QStringList& columns)
{
    static const QStringList workplace{QStringLiteral("client"), QStringLiteral("smo"),
                                       QStringLiteral("smoname"), QStringLiteral("terrname"),
                                       QStringLiteral("smo_id")};
    QStringList items;
    for (const QString& column : columns) {
        // Each column is resolved in three steps. A derived expression, if ComplDerivedExpression
        // gives one, is aliased to the requested name. A workplace column, matched without case,
        // is read from s, so "SmoName" becomes s.SmoName. Anything else is read from c. The select
        // keeps the order of columns, which list readers rely on when they read by position.
        const QString derived = ComplDerivedExpression(column);
        if (!derived.isEmpty())
            items << derived + QStringLiteral(" as ") + column;
        else if (workplace.contains(column.toLower()))
            items << QStringLiteral("s.") + column;
        else
            items << QStringLiteral("c.") + column;
    }
    return QStringLiteral("select ") + items.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
           ComplReportSource(db) +
           QStringLiteral(
               " c cross join sets s where (c.DELETED=0 or c.DELETED is null) and c.GUID_=s.GUID_");
}

// For {"c_mode0", "c.c_mode=0"} with the default value this gives "sum(iif(c.c_mode=0,1,0)) as
// c_mode0".
QString ReportSum::sql() const
{
    return QStringLiteral("sum(iif(") + condition + QLatin1Char(',') + value + QStringLiteral(",0)) as ") +
           name;
}

const QList<ReportSum>& ComplTotalsColumns()
{
    // Built once, on the first call. The list lives until the program ends, so references returned
    // by ComplTotalsColumn stay valid. Entries with two texts keep the value "1" and count
    // appeals; those with a third text sum that amount.
    static const QList<ReportSum> columns = [] {
        const QString justifiedSatisfied = Justified + QStringLiteral(" and ") + Satisfied;
        // ex_сvsm counts justified, satisfied complaints that had money returned. It takes
        // out-of-court amounts when cres is 0, and court amounts when cres is 1 and cres_2_2 is
        // set. ex_сvsm_ sums both kinds of amount over all justified, satisfied complaints.
        return QList<ReportSum>{
            {QStringLiteral("c"), QStringLiteral("1=1")},
            {QStringLiteral("c_mode0"), QStringLiteral("c.c_mode=0")},
            {QStringLiteral("c_mode1"), QStringLiteral("c.c_mode=1")},
            {QStringLiteral("ex"), ComplDerivedExpression(QStringLiteral("ex")) + QStringLiteral("=1")},
            {QStringLiteral("ex_с"), QStringLiteral("c.c_type=0 and c.c_valid<2")},
            {QStringLiteral("ex_сv"), Justified},
            {QStringLiteral("ex_сvs"), justifiedSatisfied},
            {QStringLiteral("ex_сvs0"), Justified + QStringLiteral(" and c.cres=0")},
            {QStringLiteral("ex_сvsm"), Justified + QStringLiteral(" and ((c.cres=0 and ") + OutOfCourtMoney +
                                            QStringLiteral(">0) or (c.cres=1 and c.cres_2_2=1 and ") +
                                            CourtMoney + QStringLiteral(">0))")},
            {QStringLiteral("ex_сvsm_"), justifiedSatisfied, OutOfCourtMoney + QLatin1Char('+') + CourtMoney},
            {QStringLiteral("ex_сvs0m"),
             Justified + QStringLiteral(" and c.cres=0 and ") + OutOfCourtMoney + QStringLiteral(">0")},
            {QStringLiteral("ex_сvs0m_"), Justified + QStringLiteral(" and c.cres=0"), OutOfCourtMoney},
            {QStringLiteral("ex_a1"), QStringLiteral("((c.c_type=1 and c.ares_1_1<>'') or (c.c_type=2 and "
                                                     "c.ares_1_2<>'') or (c.c_type=5 and c.ares_1_3<>''))")},
            {QStringLiteral("ex_a2"), QStringLiteral("c.c_type=3 and c.ares_2<>''")},
            {QStringLiteral("ex_a3"), QStringLiteral("c.c_type=4 and c.ares_3<>''")},
        };
    }();
    return columns;
}

const ReportSum& ComplTotalsColumn(const QString& name)
{
    for (const ReportSum& column : ComplTotalsColumns()) {
        if (column.name == name)
            return column;
    }
    // An unknown name raises Error with the name in the message.
    throw Error(QStringLiteral("Нет итога ") + name);
}

QString ComplTotalsSql(const QSqlDatabase& db)
{
    QStringList columns;
    for (const ReportSum& column : ComplTotalsColumns())
        columns << column.sql();
    // The text ends with the common conditions, so a report appends its own " and ..." terms
    // directly.
    return QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + ComplReportFrom(db);
}

const QStringList& ComplTotalsBandColumns()
{
    // "-" stands for the appeals not yet dealt with: c - ex.
    static const QStringList columns{
        QStringLiteral("c"),        QStringLiteral("c_mode0"),   QStringLiteral("c_mode1"),
        QStringLiteral("-"),        QStringLiteral("ex"),        QStringLiteral("ex_с"),
        QStringLiteral("ex_сv"),    QStringLiteral("ex_сvs"),    QStringLiteral("ex_сvs0"),
        QStringLiteral("ex_сvs0m"), QStringLiteral("ex_сvs0m_"), QStringLiteral("ex_a1"),
        QStringLiteral("ex_a3"),    QStringLiteral("ex_a2")};
    return columns;
}

void BindComplReportParams(DataSet& query, const ComplReportRequest& request,
                           const ComplReportConditions& conditions)
{
    ApplyParams(request.filter, &query);
    // A condition parameter is set only when the statement has it. The same map can therefore
    // serve statements that use only some of the conditions, for example one without the workplace
    // or reasons terms.
    for (auto it = conditions.params.cbegin(); it != conditions.params.cend(); ++it) {
        if (query.hasParam(it.key()))
            query.setParam(it.key(), it.value());
    }
}

// Uses the default locale, so the decimal separator follows the user's settings: 1234.5 becomes
// "1234.50" or "1234,50", with no thousands separator.
QString DecimalText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

void ForEachReportRow(const QSqlDatabase& db, const QString& sql, const ComplReportRequest& request,
                      const ComplReportConditions& conditions,
                      const std::function<bool(const QSqlQuery& row)>& visit)
{
    // The data set resolves the parameters by name; the statement runs once, forward only.
    DataSet names(db.connectionName());
    names.setSql(sql);
    BindComplReportParams(names, request, conditions);
    // The named statement is rewritten into positional form. Each occurrence is bound from the
    // value the data set resolved for its name, so a name used twice is bound at both places.
    const PositionalSql positional = ToPositionalSql(RewriteJetCalls(sql));
    QSqlQuery query(names.database());
    query.setForwardOnly(true);
    if (!query.prepare(positional.text))
        throw Error(query.lastError().text());
    for (int i = 0; i < positional.occurrences.size(); ++i)
        query.bindValue(i, SqlValue(names.param(positional.occurrences[i])));
    if (!query.exec())
        throw Error(query.lastError().text());
    // A false from the visitor ends the loop early; the count query uses this to read only its
    // single row.
    while (query.next()) {
        if (!visit(query))
            break;
    }
    // Checked after the loop so that a failure while fetching raises an error instead of looking
    // like the end of the rows.
    if (query.lastError().isValid())
        throw Error(query.lastError().text());
}
