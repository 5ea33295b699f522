/*
 * Builds monthly statistics rows from the local database and puts them in place of the same months
 * in the central table em_stat. AggregateStatistics runs two grouped selects on the local
 * connection, appeals first and acts second, both bound to the period's :DB and :DE. Each result
 * row becomes a map keyed by upper-case field name. UploadStatistics checks every row, prepares
 * the central delete and the two inserts, and opens a write transaction. It then deletes the
 * period's 'compl' and 'mee' rows, inserts appeals and then acts, and commits only when both loops
 * finish. Insert column names must equal the upper-cased select aliases, because columnValue looks
 * each column up by name.
 */
#include "central/StatisticsUpload.h"

#include "appeals/ComplCodes.h"
#include "appeals/ComplSql.h"
#include "framework/Error.h"
#include "framework/Progress.h"
#include "framework/WriteTransaction.h"
#include "framework/sDate.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The T values the selects emit and the insert loops filter on. They must match the literals in
// the selects and in the central delete.
const QString Appeals = QStringLiteral("compl");
const QString Acts = QStringLiteral("mee");

// The reason flags the central table counts, in its column order.
const QStringList& CentralReasons()
{
    // 28 names. Each becomes both a flag column of the appeals select (lower-cased, as c.<name>=1)
    // and a column of em_stat, so one list keeps the two in the same order.
    static const QStringList reasons{"CR_1",    "CR_2_1",  "CR_2_2", "CR_3",   "CR_4",   "CR_5",    "CR_6",
                                     "CR_7",    "CR_8_1",  "CR_8_2", "CR_8_3", "CR_8_4", "CR_9_1",  "CR_9_2",
                                     "CR_10_1", "CR_10_2", "CR_11",  "CR_12",  "CR_1_1", "CR_10_3", "CR_11_1",
                                     "CR_12_1", "CR_12_2", "CR_13",  "CR_14",  "CR_15",  "CR_16",   "CR_17"};
    return reasons;
}

// The appeals' columns of em_stat, in the table's order.
QStringList AppealColumns()
{
    // DAT is not selected: columnValue builds it from Y and M. Every other name must equal an
    // upper-cased alias of the appeals select; for example, the alias SmoName is found as SMONAME.
    return QStringList{"DAT",     "T",          "SMO",     "SMONAME",  "TERRNAME", "SMO_ID",
                       "LPUNPP",  "TARVISDEPT", "C_TYPE",  "C_VALID",  "C_EKMP",   "C_ANSWER",
                       "C_TRIAL", "LPUSERV",    "LPUSPEC", "C_HOTLINE"} +
           CentralReasons() + QStringList{"C_TYPE2", "REPRESENT", "CNT"};
}

QStringList ActColumns()
{
    // SUM and CNT match aliases of ActsAggregation. The unaliased s.Smo, s.SmoName and the rest
    // are looked up under their column names, upper-cased when the rows are read.
    return {"DAT", "T", "SMO", "SMONAME", "TERRNAME", "SMO_ID", "LPUNPP", "CNT", "SUM"};
}

// Turns a condition into 1 or 0. For example, flag("c.c_hotline=1") gives iif(c.c_hotline=1,1,0),
// which can be both selected and grouped on.
QString flag(const QString& condition)
{
    return QStringLiteral("iif(") + condition + QStringLiteral(",1,0)");
}

// The grouping expressions of the appeals with their names, in the select list's order.
QList<std::pair<QString, QString>> AppealGroups()
{
    // The base condition for a valid complaint. The EKMP and trial flags add to it with "and", so
    // both are 0 for any appeal that fails it.
    const QString valid = QStringLiteral("c.c_type=0 and c.c_valid=1");
    QList<std::pair<QString, QString>> groups{
        {QStringLiteral("year(c.in_dat_)"), QStringLiteral("Y")},
        {QStringLiteral("month(c.in_dat_)"), QStringLiteral("M")},
        {QStringLiteral("s.Smo"), QStringLiteral("Smo")},
        {QStringLiteral("s.SmoName"), QStringLiteral("SmoName")},
        {QStringLiteral("s.Smo_id"), QStringLiteral("Smo_id")},
        {QStringLiteral("s.TerrName"), QStringLiteral("TerrName")},
        {QStringLiteral("c.LpuNpp"), QStringLiteral("LpuNpp")},
        {QStringLiteral("iif(s.smo=0 and s.smo_id=14,c.ex_1,null)"), QStringLiteral("TarvisDept")},
        {QStringLiteral("c.c_type"), QStringLiteral("C_TYPE")},
        {flag(valid), QStringLiteral("C_VALID")},
        {flag(valid + QStringLiteral(" and c.cres=0 and coalesce(c.cres_1_2,'')<>''")),
         QStringLiteral("C_EKMP")},
        // The answer term as the register shows it, sent as 0 in time, 1 late, 2 anything else.
        {QStringLiteral("case ") + ComplDerivedExpression(QStringLiteral("answer_v")) +
             QStringLiteral(" when '") + AnswerInTime + QStringLiteral("' then 0 when '") + AnswerLate +
             QStringLiteral("' then 1 else 2 end"),
         QStringLiteral("C_ANSWER")},
        {flag(valid + QStringLiteral(" and c.cres=1")), QStringLiteral("C_TRIAL")},
        {QStringLiteral("c.LpuServ"), QStringLiteral("LpuServ")},
        {QStringLiteral("c.LpuSpec"), QStringLiteral("LpuSpec")},
        {flag(QStringLiteral("c.c_hotline=1")), QStringLiteral("C_HOTLINE")},
    };
    // One flag per reason, appended after the fixed groups so the select follows the order of
    // AppealColumns. For example, CR_2_1 becomes iif(c.cr_2_1=1,1,0) as CR_2_1.
    for (const QString& reason : CentralReasons())
        groups.append({flag(QStringLiteral("c.") + reason.toLower() + QStringLiteral("=1")), reason});
    // These two come after the reasons, matching the tail of AppealColumns.
    groups.append({QStringLiteral("c.c_type2"), QStringLiteral("C_TYPE2")});
    groups.append({QStringLiteral("c.represent"), QStringLiteral("REPRESENT")});
    return groups;
}

// A complaint counts in the month of its reporting date (one marked not to be counted has none and
// is left out), every other appeal in the month of its registration; rows marked deleted never count.
QString AppealsAggregation()
{
    // T is a constant and is left out of the group by, so every row of this select carries
    // 'compl'.
    QStringList select{QStringLiteral("'compl' as T")};
    QStringList groupBy;
    // Each expression goes into both the select (with its alias) and the group by, so the two
    // lists stay in step when a group is added.
    for (const auto& [expression, name] : AppealGroups()) {
        select << expression + QStringLiteral(" as ") + name;
        groupBy << expression;
    }
    select << QStringLiteral("count(*) as CNT");
    // in_dat_ is computed in the subquery so that the period filter and the year/month grouping
    // use the same date. :DB is inclusive and :DE exclusive.
    return QStringLiteral("select ") + select.join(QStringLiteral(", ")) +
           QStringLiteral(
               " from (select c.*, iif(c.c_type=0, c.ForRprtDate, c.in_dat) as in_dat_ from compl c"
               " where c.deleted=0 or c.deleted is null) c"
               " inner join sets s on c.guid_=s.guid_"
               " where c.in_dat_>=:DB and c.in_dat_<:DE group by ") +
           groupBy.join(QStringLiteral(", "));
}

QString ActsAggregation()
{
    // Acts count in the month of in_dat. SUM treats a NULL q3 as 0: q3 values 100, NULL and 50
    // give SUM 150 with CNT 3.
    return QStringLiteral(
        "select 'mee' as T, year(c.in_dat) as Y, month(c.in_dat) as M, s.Smo, s.SmoName, s.Smo_id, "
        "s.TerrName,"
        " c.LpuNpp, sum(coalesce(c.q3,0)) as SUM, count(*) as CNT"
        " from mee c inner join sets s on c.guid_=s.guid_"
        " where c.in_dat>=:DB and c.in_dat<:DE"
        " group by year(c.in_dat), month(c.in_dat), s.smo, s.SmoName, s.Smo_id, s.TerrName, c.LpuNpp");
}

void appendRows(const QSqlDatabase& local, const QString& sql, const StatisticsPeriod& period,
                QList<StatisticsRow>& rows)
{
    QSqlQuery query(local);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw Error(query.lastError().text());
    // The local selects get the dates as ISO text, while the central delete binds the QDate values
    // themselves.
    query.bindValue(QStringLiteral(":DB"), IsoDate(period.begin));
    query.bindValue(QStringLiteral(":DE"), IsoDate(period.end));
    if (!query.exec())
        throw Error(query.lastError().text());
    while (query.next()) {
        const QSqlRecord record = query.record();
        StatisticsRow row;
        // Names are upper-cased so that lookups by Y, M, SMO and the rest work whatever case the
        // driver reports.
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i).toUpper(), record.value(i));
        rows.append(row);
    }
}

// Named parameters, one per column. For example, {DAT,T} gives insert into em_stat(DAT,T)
// values(:DAT,:T).
QString insertStatement(const QStringList& columns)
{
    QStringList params;
    for (const QString& column : columns)
        params << QLatin1Char(':') + column;
    return QStringLiteral("insert into em_stat(") + columns.join(QLatin1Char(',')) +
           QStringLiteral(") values(") + params.join(QLatin1Char(',')) + QLatin1Char(')');
}

// DAT is the 1st of the row's Y/M month. Any other column is read from the map by name, giving an
// invalid QVariant when it is absent.
QVariant columnValue(const StatisticsRow& row, const QString& column)
{
    if (column == QLatin1String("DAT"))
        return QDate(row.value(QStringLiteral("Y")).toInt(), row.value(QStringLiteral("M")).toInt(), 1);
    return row.value(column);
}

// Adds the SQL text to the driver's message so the failing statement can be identified.
void exec(QSqlQuery& query)
{
    if (!query.exec())
        throw Error(query.lastError().text() + QStringLiteral("\r\n") + query.lastQuery());
}

// The central statements, prepared before the transaction begins so that they outlive it: a
// statement freed inside a failed transaction cannot be released on the server.
struct CentralStatements
{
    // Every statement is tied to the central connection. A failed prepare throws here, before any
    // transaction exists.
    explicit CentralStatements(const QSqlDatabase& central)
        : removal(central), appeals(central), acts(central)
    {
        prepare(removal,
                QStringLiteral("delete from em_stat where DAT>=:DB and DAT<:DE and T in ('compl','mee')"));
        prepare(appeals, insertStatement(AppealColumns()));
        prepare(acts, insertStatement(ActColumns()));
    }
    // Throws with the driver's message and the SQL that could not be prepared.
    static void prepare(QSqlQuery& query, const QString& sql)
    {
        if (!query.prepare(sql))
            throw Error(query.lastError().text() + QStringLiteral("\r\n") + sql);
    }

    // Deletes only the period's 'compl' and 'mee' rows; rows with other T values in em_stat are
    // kept.
    QSqlQuery removal;
    // Insert with one parameter per name in AppealColumns.
    QSqlQuery appeals;
    // Insert with one parameter per name in ActColumns.
    QSqlQuery acts;
};

// Inserts the rows of one kind; false when the user stopped.
bool insertRows(QSqlQuery& insert, const QStringList& columns, const QList<StatisticsRow>& rows,
                const QString& kind, Progress& progress, int& inserted)
{
    // A first pass counts the rows of this kind so the progress has a known total. Each matching
    // row adds 1 through the bool-to-int conversion.
    int count = 0;
    for (const StatisticsRow& row : rows)
        count += row.value(QStringLiteral("T")) == kind;
    progress.Start(count, QStringLiteral("Загрузка ") + kind);
    for (const StatisticsRow& row : rows) {
        if (row.value(QStringLiteral("T")) != kind)
            continue;
        // Events are processed before each row so a stop from the UI can be seen. On a stop, false
        // is returned before any more binding, and the caller leaves without committing.
        progress.ProcessEvents();
        if (StopRequested())
            return false;
        // Every column is bound on each row, so no value from the previous row carries over.
        for (const QString& column : columns)
            insert.bindValue(QLatin1Char(':') + column, columnValue(row, column));
        exec(insert);
        // inserted is shared by both calls, so after both it holds the total for appeals and acts.
        ++inserted;
        progress.Step();
    }
    return true;
}

} // namespace

// Both ends move to the 1st of their month. A start on the 15th of month 1 and an end on the 10th
// of month 3 give begin 1st of month 1 and end 1st of month 3, so months 1 and 2 are uploaded.
StatisticsPeriod StatisticsMonths(const QDate& start, const QDate& end)
{
    return {QDate(start.year(), start.month(), 1), QDate(end.year(), end.month(), 1)};
}

// One list holds both kinds; insertRows later picks each kind out by T.
QList<StatisticsRow> AggregateStatistics(const QSqlDatabase& local, const StatisticsPeriod& period)
{
    QList<StatisticsRow> rows;
    appendRows(local, AppealsAggregation(), period, rows);
    appendRows(local, ActsAggregation(), period, rows);
    return rows;
}

// The checks run in order and the first message wins: SMO_ID 0; then SMO 0 with a blank TERRNAME;
// then SMO 0 with SMO_ID 14 and a blank TARVISDEPT. The last check needs that key, which only the
// appeals' rows have. A missing value reads as 0 or empty.
QString StatisticsRowProblem(const StatisticsRow& row)
{
    const QString name = row.value(QStringLiteral("SMONAME")).toString();
    const int smo = row.value(QStringLiteral("SMO")).toInt();
    const int smoId = row.value(QStringLiteral("SMO_ID")).toInt();
    if (smoId == 0)
        return QStringLiteral("Для страховой компании/филиала TARVIS \"") + name +
               QStringLiteral("\" не указано точное соответствие из справочника наименований. "
                              "Зайдите в \"Рабочие места\" и исправьте запись.");
    if (smo == 0 && row.value(QStringLiteral("TERRNAME")).toString().trimmed().isEmpty())
        return QStringLiteral("Для филиала TARVIS \"") + name +
               QStringLiteral("\" не указана территория. Зайдите в \"Рабочие места\" и исправьте запись.");
    if (smo == 0 && smoId == 14 && row.contains(QStringLiteral("TARVISDEPT")) &&
        row.value(QStringLiteral("TARVISDEPT")).toString().trimmed().isEmpty())
        return QStringLiteral(
            "В \"Обращениях\" присутствуют записи, введенные в TARVIS без указания отдела, в "
            "котором они были введены. Зайдите в \"Реестр обращений\", найдите \"не полностью "
            "заполненные\" записи и исправьте.");
    return {};
}

StatisticsUploadOutcome UploadStatistics(const QSqlDatabase& local, QSqlDatabase central,
                                         const StatisticsPeriod& period, Progress& progress)
{
    // Declared first, so it stays in scope through every return and throw below.
    ProgressGuard finish(progress);
    progress.Start(0, QStringLiteral("Идет обработка..."));
    progress.ProcessEvents();

    // Every row is aggregated and checked before the central table is touched.
    const QList<StatisticsRow> rows = AggregateStatistics(local, period);
    // The first faulty row raises its message before any central statement has been prepared.
    for (const StatisticsRow& row : rows) {
        if (const QString problem = StatisticsRowProblem(row); !problem.isEmpty())
            throw Error(problem);
    }

    StatisticsUploadOutcome outcome;
    // Constructed before the transaction, so these statements are destroyed after it; locals are
    // destroyed in reverse order.
    CentralStatements statements(central);
    WriteTransaction transaction(central);
    statements.removal.bindValue(QStringLiteral(":DB"), period.begin);
    statements.removal.bindValue(QStringLiteral(":DE"), period.end);
    exec(statements.removal);
    // The && short-circuits: if the user stops during the appeals, the acts loop never starts.
    const bool finished =
        insertRows(statements.appeals, AppealColumns(), rows, Appeals, progress, outcome.inserted) &&
        insertRows(statements.acts, ActColumns(), rows, Acts, progress, outcome.inserted);
    // Returns without commit, so nothing of this upload is kept, and the result reports 0 inserted
    // with stopped set.
    if (!finished)
        return {0, true};
    transaction.commit();
    return outcome;
}
