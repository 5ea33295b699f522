/*
 * Produces the appeal reports into templates through TFormReportXls2k. RunComplReport builds the
 * conditions, checks consultations for report 2, opens the template and hands over to
 * ReportWriter. ReportWriter fills the header band, then writes one of three bodies: a form (2 to
 * 7) from ComplFormValues, the age and sex table (14) counted in one pass, or a list (1, 8, 11,
 * 12, 13) read row by row through ListRow using the fields, conditions and row builder from
 * listReport. The result is saved only when the body finishes; a stop or an empty form closes the
 * template without saving. ComplReportDefs gives each report's number, template name and title
 * prefix.
 */
#include "appeals/ComplReports.h"

#include "appeals/ComplCodes.h"
#include "appeals/ComplForms.h"
#include "framework/Error.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "reports/CellText.h"
#include "reports/ReportPeriod.h"
#include "reports/TFormReportXls2k.h"

#include <QHash>
#include <QLocale>
#include <QSqlRecord>

#include <cmath>

namespace {

// Every value of a band is written to this placeholder by position; header sets ValueMarks of them
// to null in the #L# band.
const QString ValueMark = QStringLiteral("#C#");
constexpr int ValueMarks = 21;

// Blanks doubled inside the text collapsed, blanks at both ends removed.
QString collapseBlanks(QString text)
{
    // Repeated because one pass can leave a pair behind: three blanks become two, and the next
    // pass makes them one.
    while (text.contains(QStringLiteral("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return text.trimmed();
}

// A filter box's text for the header: "!" and "*" in words.
QString filterText(const QString& value, const QString& field)
{
    // EmptyFieldMark and FilledFieldMark are the filter's special values; any other text is shown
    // as typed.
    if (value == EmptyFieldMark)
        return QStringLiteral("Все с незаполненным полем ") + field;
    if (value == FilledFieldMark)
        return QStringLiteral("Все с заполненным полем ") + field;
    return value;
}

// The parts that are not empty, without their blanks at the ends, joined by the separator: an empty
// part is left out with its separator.
QString joinedParts(const QStringList& parts, const QString& separator)
{
    QStringList kept;
    for (const QString& part : parts) {
        // A part made only of blanks counts as empty: {"A", " ", "B "} with ". " gives "A. B".
        if (!part.trimmed().isEmpty())
            kept << part.trimmed();
    }
    return kept.join(separator);
}

// The non-empty parts, each followed by ". ", blanks at the ends removed.
QString sentences(const QStringList& parts)
{
    const QString text = joinedParts(parts, QStringLiteral(". "));
    // An empty result stays empty instead of becoming a lone dot; {"A", "B"} gives "A. B.".
    return text.isEmpty() ? text : text + u'.';
}

// Every blank-separated word with a capital first letter and the rest in lower case.
QString capitalWords(const QString& text)
{
    // Splits on single blanks, so a double blank yields an empty word that is left as it is and
    // restored on joining: "ab  cD" becomes "Ab  Cd".
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

// A date column's ISO text as a date, so that it is written dd.mm.yyyy.
QVariant cellDate(const QVariant& value)
{
    const QString text = value.toString();
    // Only the first ten characters are parsed, so a date-time text is cut to its date. Text that
    // is not an ISO date is returned unchanged.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date.isValid() ? QVariant(date) : value;
}

QVariant wholeNumber(const QVariant& value)
{
    // NULL is written as 0; other values are rounded, so 2.5 becomes 3.
    return value.isNull() ? 0 : qRound64(value.toDouble());
}

// A share in per cent as the reports write it: "33,33" (the user's separator), 0 without a whole.
QVariant percent(qlonglong part, qlonglong whole)
{
    if (whole == 0)
        return 0;
    // Rounded to two decimals before formatting. For 2 of 3: 2 × 10000 / 3 = 6666.67, which rounds
    // to 6667 and divides to 66.67.
    return DecimalText(std::round(double(part) * 10000.0 / double(whole)) / 100.0);
}

// One row of a list as the report reads it: fields by name.
class ListRow
{
public:
    // Names are indexed in lower case, so lookups ignore case. A name's position in the list must
    // match its column position in the select.
    explicit ListRow(const QStringList& names) : m_names(names)
    {
        for (int i = 0; i < m_names.size(); ++i)
            m_index.insert(m_names[i].toLower(), i);
    }
    // Only the address is kept. The vector must outlive every lookup, and list() refills the same
    // vector for each row.
    void set(const QVector<QVariant>& values) { m_values = &values; }
    QVariant value(const QString& name) const
    {
        const auto it = m_index.constFind(name.toLower());
        // A name that is not among the fields reads as a null value. toInt gives 0 for it, so
        // ComplReasonsText treats it as an unset flag.
        return it == m_index.cend() ? QVariant() : m_values->at(*it);
    }
    QString text(const QString& name) const { return value(name).toString(); }
    QVariant date(const QString& name) const { return cellDate(value(name)); }

private:
    QStringList m_names;
    QHash<QString, int> m_index;
    const QVector<QVariant>* m_values = nullptr;
};

// One list report. The fields are selected in this order and read back by position, and the
// conditions follow AppealCond. The order clause is appended only to the reading query, not the
// count. values builds one row's output cells from the row and its running number.
struct ListReport
{
    QStringList fields; // what the row values read
    QString conditions; // after AppealCond
    QString order;
    // Only reports 1 and 11 set this, which writes the totals band after the rows.
    bool totals;
    std::function<QVariantList(const ListRow&, int number)> values;
};

QStringList reasonFields()
{
    // cr_1smo comes first so that ComplReasonsText can read the company of the policy reason.
    QStringList fields{QStringLiteral("cr_1smo")};
    for (const ComplReason& reason : ComplReasons())
        fields << reason.column;
    return fields;
}

QStringList facilityFields()
{
    return {QStringLiteral("Terr"), QStringLiteral("lpu"), QStringLiteral("LpuDept"),
            QStringLiteral("LpuServ"), QStringLiteral("LpuSpec")};
}

QStringList rep1Fields(bool withReasons)
{
    QStringList fields{"d_name", "c_type_v", "c_mode_v", "lpu", "in_dat", "argument", "res_v", "answer_dat"};
    return withReasons ? fields + reasonFields() : fields;
}

// Cells in this order: number, applicant, "type (mode)", facility, registration date, then the
// reasons text for report 11, then argument, result and answer date.
QVariantList rep1Row(const ListRow& row, int number, bool withReasons)
{
    QVariantList values{number, row.value(QStringLiteral("d_name")),
                        QString(row.text(QStringLiteral("c_type_v")) + QStringLiteral(" (") +
                                row.text(QStringLiteral("c_mode_v")) + QLatin1Char(')')),
                        row.value(QStringLiteral("lpu")), row.date(QStringLiteral("in_dat"))};
    if (withReasons)
        values << ComplReasonsText([&row](const QString& name) { return row.value(name); });
    values << row.value(QStringLiteral("argument")) << row.value(QStringLiteral("res_v"))
           << row.date(QStringLiteral("answer_dat"));
    return values;
}

QVariantList facility(const ListRow& row)
{
    return {row.value(QStringLiteral("Terr")), row.value(QStringLiteral("lpu")),
            row.value(QStringLiteral("LpuDept")), row.value(QStringLiteral("LpuServ")),
            row.value(QStringLiteral("LpuSpec"))};
}

ListReport listReport(int number, const ComplReportConditions& conditions)
{
    // ComplListSql does not exclude appeals marked dontrprt, so every list adds this term itself.
    const QString notExcluded = QStringLiteral(" and not (c.dontrprt=1)");
    // COMPL_ID as the last key gives a fixed order to appeals with the same facility, date and
    // number.
    const QString byFacility = QStringLiteral(" order by c.LPU, c.IN_DAT, c.IN_NUMB, c.COMPL_ID");
    switch (number) {
    case 1:
        return {rep1Fields(false), notExcluded, byFacility, true,
                [](const ListRow& row, int n) { return rep1Row(row, n, false); }};
    case 11:
        // Only the reason reports put the reasons term first; its parameters are bound from the
        // shared map.
        return {rep1Fields(true), conditions.reasons + notExcluded, byFacility, true,
                [](const ListRow& row, int n) { return rep1Row(row, n, true); }};
    case 12:
        // Justified complaints only, the same test as Justified in ComplReportSql.
        return {QStringList{"d_name", "d_dr", "c_mode_v", "in_dat", "in_numb", "argument", "res_v"} +
                    facilityFields() + reasonFields(),
                conditions.reasons + QStringLiteral(" and c.c_type=0 and c.c_valid=1 ") + notExcluded,
                byFacility, false, [](const ListRow& row, int n) {
                    QVariantList values{
                        n,
                        row.value(QStringLiteral("d_name")),
                        row.date(QStringLiteral("d_dr")),
                        row.value(QStringLiteral("c_mode_v")),
                        row.date(QStringLiteral("in_dat")),
                        row.value(QStringLiteral("in_numb")),
                        row.value(QStringLiteral("argument")),
                        row.value(QStringLiteral("res_v")),
                        ComplReasonsText([&row](const QString& name) { return row.value(name); })};
                    return values + facility(row);
                }};
    case 13:
        // Complaints whose cres_1_2 is not empty, ordered by registration date and number;
        // cres_1_2 is also written as a cell.
        return {QStringList{"in_dat", "in_numb", "c_mode_v", "argument", "res_v", "cres_1_2"} +
                    facilityFields(),
                QStringLiteral(" and c.c_type=0 and c.cres_1_2<>'' ") + notExcluded,
                QStringLiteral(" order by c.IN_DAT, c.IN_NUMB"), false, [](const ListRow& row, int n) {
                    QVariantList values{n,
                                        row.date(QStringLiteral("in_dat")),
                                        row.value(QStringLiteral("in_numb")),
                                        row.value(QStringLiteral("c_mode_v")),
                                        row.value(QStringLiteral("argument")),
                                        row.value(QStringLiteral("res_v")),
                                        row.value(QStringLiteral("cres_1_2"))};
                    return values + facility(row);
                }};
    case 8:
        return {
            QStringList{"d_name", "d_addr", "d_smo", "d_npol", "c_type", "c_valid", "c_type_v", "argument_",
                        "Lpu", "LpuSpec", "LpuDoct", "res_v", "cres_note"},
            notExcluded + QStringLiteral(" and c.REPRESENT=1"),
            QStringLiteral(" order by c.D_NAME, c.D_DR, c.D_NPOL, c.D_SMO, c.IN_DAT, c.IN_NUMB, c.COMPL_ID"),
            false, [](const ListRow& row, int n) {
                // toInt gives 0 for NULL, so the null check stops an appeal without a type from
                // passing as a complaint.
                const bool justified = row.value(QStringLiteral("c_type")).toInt() == 0 &&
                                       !row.value(QStringLiteral("c_type")).isNull() &&
                                       row.value(QStringLiteral("c_valid")).toInt() == 1;
                // Joins the texts of the named fields and leaves out empty ones with their
                // separators.
                const auto joined = [&row](const QStringList& names, const QString& separator) {
                    QStringList parts;
                    for (const QString& name : names)
                        parts << row.text(name);
                    return joinedParts(parts, separator);
                };
                const QString sentence = QStringLiteral(". ");
                const QString comma = QStringLiteral(", ");
                // The result is written only for justified complaints; other rows get an empty
                // cell.
                return QVariantList{n,
                                    capitalWords(joined({"d_name", "d_addr"}, sentence)),
                                    joined({"d_smo", "d_npol"}, sentence),
                                    joined({"c_type_v", "argument_"}, sentence),
                                    joined({"Lpu", "LpuSpec", "LpuDoct"}, comma),
                                    justified ? row.value(QStringLiteral("res_v")) : QVariant(QString()),
                                    row.value(QStringLiteral("cres_note"))};
            }};
    default:
        // Reached for the form numbers and 14, which RunComplReport never sends to list().
        throw Error(QStringLiteral("Нет списка отчета ") + QString::number(number));
    }
}

class ReportWriter
{
public:
    ReportWriter(const QSqlDatabase& db, TFormReportXls2k& engine, const ComplReportRequest& request,
                 const ComplReportConditions& conditions, Progress& progress, const QString& title)
        : m_db(db), m_engine(engine), m_request(request), m_conditions(conditions), m_progress(progress),
          m_title(title)
    {
    }

    // The five header placeholders are set by position from ComplReportHeader, whose values come
    // in the same order.
    void header()
    {
        static const QStringList names{QStringLiteral("#CLIENT#"), QStringLiteral("#Terr#"),
                                       QStringLiteral("#Serv#"), QStringLiteral("#Add#"),
                                       QStringLiteral("#Dat#")};
        const QStringList values = ComplReportHeader(m_request);
        m_engine.SelectBand(QStringLiteral("#H#"));
        for (int i = 0; i < names.size(); ++i)
            m_engine.SetPlaceholder(i, names[i], ReportText(values[i]));
        m_engine.OutputBand(int(names.size()));
        // After the header, the #L# band stays selected and its 21 value slots are set to null
        // before any body writes into it.
        m_engine.SelectBand(QStringLiteral("#L#"));
        for (int i = 0; i < ValueMarks; ++i)
            m_engine.SetPlaceholder(i, ValueMark, QVariant());
    }

    bool form()
    {
        // The layout depends on the period's end date; progress moves one step per form query.
        const ComplForm form =
            ComplFormDefinition(m_request.number, ComplFormNewLayout(m_request.filter.End));
        m_progress.Start(int(form.queries.size()), m_title + QStringLiteral(" (2/2)"));
        const QList<QVariantList> rows = ComplFormValues(m_db, form, m_request, m_conditions, m_progress);
        // An empty result counts as not done, so RunComplReport closes the template without
        // saving.
        if (rows.isEmpty())
            return false;
        for (const QVariantList& values : rows)
            band(values);
        return true;
    }

    // The list is counted first (" (1/2)"), then read once and each row written as it is read
    // (" (2/2)", a step per row): no more than one row is held at a time.
    bool list()
    {
        const ListReport report = listReport(m_request.number, m_conditions);
        // The same statement, without its order clause, is first counted and then read, so the
        // progress total matches the rows written.
        const QString sql = ComplListSql(m_db, report.fields) + m_conditions.appeal + report.conditions;
        m_progress.Start(1, m_title + QStringLiteral(" (1/2)"));
        qlonglong count = 0;
        ForEachReportRow(m_db, QStringLiteral("select count(*) from (") + sql + QLatin1Char(')'), m_request,
                         m_conditions, [&count](const QSqlQuery& row) {
                             // The count arrives in the only row; returning false stops reading.
                             count = row.value(0).toLongLong();
                             return false;
                         });
        m_progress.Step();
        if (StopRequested())
            return false;
        m_progress.Start(int(count), m_title + QStringLiteral(" (2/2)"));
        ListRow row(report.fields);
        QVector<QVariant> values(report.fields.size());
        int number = 0;
        bool stopped = false;
        // Values are copied from the query by position into the shared vector that the ListRow
        // points at; rows are numbered from 1.
        ForEachReportRow(m_db, sql + report.order, m_request, m_conditions, [&](const QSqlQuery& query) {
            for (int i = 0; i < values.size(); ++i)
                values[i] = query.value(i);
            row.set(values);
            outputRow(report.values(row, ++number));
            m_progress.Step();
            // StopRequested is checked after every row, and a false from the visitor ends the
            // query. The totals are then skipped and the result is not saved.
            stopped = StopRequested();
            return !stopped;
        });
        if (stopped)
            return false;
        if (report.totals)
            totals();
        return true;
    }

    bool ageAndSex();

private:
    // While rows are read: the window stays responsive and F10 is heard; true when stopped.
    bool keepResponding(qsizetype rowsRead)
    {
        // Events are processed once every 1000 rows, at rows 1000, 2000 and so on, while a stop
        // request is checked on every row.
        if (rowsRead % 1000 == 0)
            m_progress.ProcessEvents();
        return StopRequested();
    }

    // A band gets its values through the #C# placeholders by position and is output with the
    // number of values.
    void band(const QVariantList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_engine.SetPlaceholder(i, ValueMark, values[i]);
        m_engine.OutputBand(int(values.size()));
    }

    // A row goes through the engine's RowValues array instead of placeholders.
    void outputRow(const QVariantList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_engine.RowValues[i] = values[i];
        m_engine.OutputRow(int(values.size()));
    }

    void totals()
    {
        // The reasons term is added only for reports 11 and 12, so the totals cover the same
        // appeals as the list above them.
        const QString conditions =
            ComplReportNeedsReasons(m_request.number) ? m_conditions.reasons : QString();
        QVariantList values;
        ForEachReportRow(m_db, ComplTotalsSql(m_db) + m_conditions.appeal + conditions, m_request,
                         m_conditions, [&values](const QSqlQuery& query) {
                             const QSqlRecord record = query.record();
                             auto field = [&](const QString& name) {
                                 // Fields are looked up by name because the band order differs
                                 // from the select order; for example, ex_a3 comes before ex_a2 in
                                 // the band.
                                 return query.value(record.indexOf(name));
                             };
                             for (const QString& name : ComplTotalsBandColumns()) {
                                 // The "-" cell is all appeals minus those dealt with: c 40 and ex
                                 // 31 give 9.
                                 if (name == QLatin1String("-"))
                                     values << field(QStringLiteral("c")).toLongLong() -
                                                   field(QStringLiteral("ex")).toLongLong();
                                 else
                                     values << wholeNumber(field(name));
                             }
                             return false;
                         });
        // Nothing is written when the query returned no row, or when SelectBand returns 0 because
        // the template has no #E# band.
        if (values.isEmpty() || m_engine.SelectBand(QStringLiteral("#E#")) == 0)
            return;
        band(values);
    }

    QSqlDatabase m_db;
    TFormReportXls2k& m_engine;
    const ComplReportRequest& m_request;
    const ComplReportConditions& m_conditions;
    Progress& m_progress;
    QString m_title;
};

// The age groups of report 14.
const QStringList& ageGroups()
{
    // Twelve labels, indexed from 0 here, while ageGroup numbers the groups 1 to 12.
    static const QStringList groups{QStringLiteral("До 18 лет"),       QStringLiteral("От 18 до 25 лет"),
                                    QStringLiteral("От 25 до 30 лет"), QStringLiteral("От 30 до 35 лет"),
                                    QStringLiteral("От 35 до 40 лет"), QStringLiteral("От 40 до 45 лет"),
                                    QStringLiteral("От 45 до 50 лет"), QStringLiteral("От 50 до 55 лет"),
                                    QStringLiteral("От 55 до 60 лет"), QStringLiteral("От 60 до 65 лет"),
                                    QStringLiteral("От 65 до 70 лет"), QStringLiteral("Старше 70 лет")};
    return groups;
}

// An age of 37.2 years gives 3 + int(12.2 / 5) = 5, the fifth label; 69.9 gives 11 and 70 gives
// 12.
int ageGroup(double age)
{
    if (age < 18)
        return 1;
    if (age < 25)
        return 2;
    if (age >= 70)
        return 12;
    return 3 + int((age - 25) / 5);
}

// True when the trimmed text parses as a whole number, so a sex value "1" passes and "x" or an
// empty text does not.
bool isInteger(const QVariant& value)
{
    bool ok = false;
    value.toString().trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

// Counts identified appeals by age group and sex, and unidentified ones by cause, in one forward
// read of the appeals with d_type 0. It then writes every band from these counts.
bool ReportWriter::ageAndSex()
{
    m_progress.Start(1, m_title + QStringLiteral(" (1/2)"));
    // Indexed by group 1 to 12 and by cause 1 to 4; slot 0 is never used.
    qlonglong males[13] = {};
    qlonglong females[13] = {};
    qlonglong unidentified[5] = {};
    qlonglong identified = 0;
    qlonglong count = 0;
    bool stopped = false;
    ForEachReportRow(m_db,
                     QStringLiteral("select c.d_name, c.in_dat, c.d_npol, c.d_dr, c.d_pol") +
                         ComplReportFrom(m_db) + m_conditions.appeal +
                         QStringLiteral(" and c.d_type=0 order by c.IN_DAT, c.IN_NUMB"),
                     m_request, m_conditions, [&](const QSqlQuery& row) {
                         ++count;
                         const QDate in = QDate::fromString(row.value(1).toString().left(10), Qt::ISODate);
                         const QDate born = QDate::fromString(row.value(3).toString().left(10), Qt::ISODate);
                         // Causes are tested in this order and the first match wins: an anonymous
                         // applicant, an invalid registration date, an empty policy number, then a
                         // missing or unreadable birth date or sex.
                         if (row.value(0).toString().toUpper().contains(QStringLiteral("АНОНИМ")))
                             ++unidentified[4];
                         else if (!in.isValid())
                             ++unidentified[1];
                         else if (row.value(2).toString().trimmed().isEmpty())
                             ++unidentified[2];
                         else if (row.value(3).isNull() || row.value(4).isNull() || !born.isValid() ||
                                  !isInteger(row.value(4)))
                             ++unidentified[3];
                         else {
                             ++identified;
                             // Age is the day difference divided by 365.25; for example, 13600
                             // days give 37.2 years.
                             const int group = ageGroup(std::abs(double(born.daysTo(in))) / 365.25);
                             // Sex 1 counts as male and 0 as female.
                             const int sex = row.value(4).toInt();
                             if (sex == 1)
                                 ++males[group];
                             else if (sex == 0)
                                 ++females[group];
                         }
                         // count doubles as the row number that keepResponding uses.
                         stopped = keepResponding(count);
                         return !stopped;
                     });
    m_progress.Step();
    if (stopped)
        return false;
    m_progress.Start(1, m_title + QStringLiteral(" (2/2)"));

    // The row numbers and labels are the report's own texts, written as they are ("1.10" stays
    // "1.10"); the counts and shares after them are numbers.
    auto rowBand = [this](const QString& marker, const QStringList& labels, const QVariantList& values) {
        m_engine.SelectBand(marker);
        QVariantList row;
        for (const QString& label : labels)
            row << ReportText(label);
        outputRow(row + values);
    };
    const auto number = [](int section, int k) -> QString {
        return QString::number(section) + u'.' + QString::number(k);
    };
    rowBand(QStringLiteral("#L#"), {QStringLiteral("1. Идентифицированные")}, {});
    qlonglong allMales = 0;
    qlonglong allFemales = 0;
    for (int k = 1; k <= 12; ++k) {
        // Each sex's share is of the group total, and the group's own share is of all identified
        // appeals.
        const qlonglong total = males[k] + females[k];
        allMales += males[k];
        allFemales += females[k];
        rowBand(QStringLiteral("#L1#"), {number(1, k), ageGroups()[k - 1]},
                {males[k], percent(males[k], total), females[k], percent(females[k], total), total,
                 percent(total, identified)});
    }
    const qlonglong all = count;
    // Every row read is either identified or counted under exactly one cause, so notIdentified
    // equals the sum of the four cause counts.
    const qlonglong notIdentified = all - identified;
    rowBand(QStringLiteral("#L2#"),
            {number(1, 13), QStringLiteral("Общее количество обращений по всем возрастным категориям")},
            {allMales, percent(allMales, identified), allFemales, percent(allFemales, identified), identified,
             percent(identified, all)});
    rowBand(QStringLiteral("#L#"), {QStringLiteral("2. Неидентифицированные")}, {});
    rowBand(QStringLiteral("#L3#"), {}, {});
    // Ordered to match cause indexes 1 to 4 in the counting visitor.
    static const QStringList reasons{QStringLiteral("Некорректная дата регистрации обращения"),
                                     QStringLiteral("Не указан номер полиса"),
                                     QStringLiteral("Нет данных по полису в БД Kelvo"),
                                     QStringLiteral("В поле Ф.И.О. заявителя указано \"АНОНИМ\"")};
    // Blank cells leave the male and female columns empty on the unidentified rows.
    const QVariant blank = QString();
    for (int k = 1; k <= 4; ++k) {
        rowBand(QStringLiteral("#L4#"), {number(2, k), reasons[k - 1]},
                {blank, blank, blank, blank, unidentified[k], percent(unidentified[k], notIdentified)});
    }
    rowBand(QStringLiteral("#L5#"),
            {number(2, 5), QStringLiteral("Общее количество неидентифицированных обращений")},
            {blank, blank, blank, blank, notIdentified, percent(notIdentified, all)});
    rowBand(QStringLiteral("#L6#"), {QStringLiteral("3. Общее количество обращений")},
            {blank, blank, blank, blank, blank, all, percent(all, all)});
    return true;
}

const QList<ComplReportDef>& ComplReportDefs()
{
    // Entries are looked up by number and by template name, and ComplReportTitle puts the last
    // text in front of the period.
    static const QList<ComplReportDef> defs{
        {1, "ActionRep1", "Отчет о работе с обращениями граждан", "rep1", "Отчет о работе с обращениями с "},
        {11, "ActionRep1_1", "Отчет по причинам обращений", "rep1_1", "Отчет по причинам обращений с "},
        {12, "ActionRep1_2", "Обоснованные жалобы (с выбором по причинам)", "rep1_2",
         "Отчет по обоснованным жалобам с "},
        {13, "ActionRep1_3", "Отчет по жалобам с ЭКМП", "rep1_3", "Отчет по жалобам с ЭКМП "},
        {14, "ActionRep1_4", "Половозрастной состав обращений", "rep1_4", "Половозрастной состав обращений"},
        {2, "ActionRep_Pg1_1", "Форма ПГ 1.1", "rep_pg1_1", "ПГ 1.1. С "},
        {3, "ActionRep_Pg1_2", "Форма ПГ 1.2", "rep_pg1_2", "ПГ 1.2. С "},
        {4, "ActionRep_Pg2_1", "Форма ПГ 2.1", "rep_pg2_1", "ПГ 2.1. С "},
        {5, "ActionRep_Pg2_2", "Форма ПГ 2.2", "rep_pg2_2", "ПГ 2.2. С "},
        {6, "ActionRep_Pg2_3", "Форма ПГ 2.3", "rep_pg2_3", "ПГ 2.3. С "},
        {7, "ActionRep2", "Причины обращений с жалобами", "rep2", "Жалобы с "},
        {8, "ActionRep3", "Результаты рассмотрения обращений страховыми представителями", "rep3",
         "Стр представители с "},
    };
    return defs;
}

const ComplReportDef* ComplReportByNumber(int number)
{
    for (const ComplReportDef& def : ComplReportDefs()) {
        if (def.number == number)
            return &def;
    }
    return nullptr;
}

const ComplReportDef* ComplReportByTemplate(const QString& templateName)
{
    // rep_pg2_3n is not in the table. ComplReportTemplateName gives it to report 6 for the new
    // layout, so here it maps back to 6.
    if (templateName.compare(QLatin1String("rep_pg2_3n"), Qt::CaseInsensitive) == 0)
        return ComplReportByNumber(6);
    for (const ComplReportDef& def : ComplReportDefs()) {
        if (def.templateName.compare(templateName, Qt::CaseInsensitive) == 0)
            return &def;
    }
    return nullptr;
}

bool ComplReportNeedsReasons(int number)
{
    // Only these two reports add the reasons term and the reasons text.
    return number == 11 || number == 12;
}

bool ComplReportIsForm(int number)
{
    // Forms are numbers 2 to 7; every other number is either a list or report 14.
    return number >= 2 && number <= 7;
}

QString ComplReportTemplateName(int number, const QDate& end)
{
    const ComplReportDef* def = ComplReportByNumber(number);
    // An unknown number raises Error before any template name is chosen.
    if (!def)
        throw Error(QStringLiteral("Нет отчета ") + QString::number(number));
    if (number == 6 && ComplFormNewLayout(end))
        return QStringLiteral("rep_pg2_3n");
    return def->templateName;
}

QString ComplReportTitle(const ComplReportRequest& request, const ComplReportConditions& conditions)
{
    const ComplReportDef* def = ComplReportByNumber(request.number);
    if (!def)
        throw Error(QStringLiteral("Нет отчета ") + QString::number(request.number));
    // The period is written as prefix, begin date, " по ", end date. Filter words are added only
    // when there is a filter term, and collapseBlanks removes the blanks these joins leave
    // doubled.
    QString title = def->titlePrefix + DisplayDate(request.filter.Begin) + QStringLiteral(" по ") +
                    DisplayDate(request.filter.End);
    if (!conditions.filter.isEmpty())
        title += conditions.fileWords;
    return collapseBlanks(title);
}

QStringList ComplReportHeader(const ComplReportRequest& request)
{
    const TerrLpuFilter& f = request.filter;
    // A StatusIndex of 0 means no status was chosen, and the status cell stays empty.
    const QString status = f.StatusIndex > 0 ? capitalWords(StatusItems().value(f.StatusIndex)) : QString();
    // Values follow the placeholder order of ReportWriter::header: client, territory and facility,
    // service and specialty, further filters, period.
    QStringList values{request.client,
                       sentences({filterText(f.Terr, QStringLiteral("территории МО")),
                                  filterText(f.Lpu, QStringLiteral("наименования МО"))}),
                       sentences({filterText(f.LpuServ, QStringLiteral("службы")),
                                  filterText(f.LpuSpec, QStringLiteral("специальности"))}),
                       sentences({f.Hotline ? QStringLiteral("Горячая линия") : QString(), f.D_smo, f.Dept,
                                  f.Pens ? QStringLiteral("Обращения пенсионеров") : QString(), status}),
                       ReportPeriodText(f.Begin, f.End)};
    // Report 12 keeps only the period.
    if (request.number == 12) {
        for (int i = 0; i < 4; ++i)
            values[i].clear();
    }
    return values;
}

ComplReportFiles ComplReportFilesFor(TFormReportXls2k& engine, const ComplReportRequest& request)
{
    // The conditions are built here only for the file words; RunComplReport builds them again.
    const ComplReportConditions conditions = BuildComplReportConditions(request);
    ComplReportFiles files;
    files.templatePath =
        engine.TemplatePath(ComplReportTemplateName(request.number, request.filter.End), false);
    files.result = engine.ResultPath(ComplReportTitle(request, conditions), false, conditions.folderWords);
    return files;
}

ComplReportOutcome RunComplReport(const QSqlDatabase& db, TFormReportXls2k& engine,
                                  const ComplReportRequest& request, const ComplReportFiles& files,
                                  Progress& progress)
{
    const ComplReportConditions conditions = BuildComplReportConditions(request);
    // Report 2 first runs a consultation check. A non-empty message stops the report with an Error
    // before the template is opened.
    if (request.number == 2) {
        const QString problem = ComplFormConsultationCheck(db, request, conditions);
        if (!problem.isEmpty())
            throw Error(problem);
    }
    // A true result from OpenTemplate means it failed.
    if (engine.OpenTemplate(files.templatePath, files.result))
        return ComplReportOutcome::TemplateFailed;
    const QString title = ComplReportTitle(request, conditions);
    ReportWriter writer(db, engine, request, conditions, progress, title);
    writer.header();
    bool done = false;
    if (ComplReportIsForm(request.number))
        done = writer.form();
    else if (request.number == 14)
        done = writer.ageAndSex();
    else
        done = writer.list();
    // Progress is finished for both outcomes, before the template is closed.
    progress.Finish();
    if (!done) {
        engine.Close();
        return ComplReportOutcome::Stopped;
    }
    engine.SaveResult(files.result);
    engine.Close();
    return ComplReportOutcome::Saved;
}

QString ComplReasonsText(const std::function<QVariant(const QString&)>& field)
{
    // Captions are written in this order, which need not be the order of ComplReasons.
    static const QList<std::pair<const char*, const char*>> lines{
        {"cr_1", "Обеспечение полисами СМО"},
        {"cr_1_1", " иностранных граждан, беженцев"},
        {"cr_2_1", "Выбор ЛПУ на территории страхования"},
        {"cr_2_2", "Выбор ЛПУ вне территории страхования"},
        {"cr_3", "Выбор врача"},
        {"cr_4", "Организация работы ЛПУ"},
        {"cr_5", "Санитарно-гигиеническое состояние ЛПУ"},
        {"cr_6", "Этика и деонтология медицинских работников"},
        {"cr_7", "Качество медицинской помощи"},
        {"cr_8_1", "Лекарственное обеспечение в стационаре"},
        {"cr_8_2", "Лекарственное обеспечение в стац.замещающем учреждении"},
        {"cr_8_3", "Лекарственное обеспечение в амб.поликл. учреждении"},
        {"cr_8_4", " по ДЛО отдельных категорий граждан"},
        {"cr_9_1", "Отказ в медицинской помощи по программе ОМС на территории страхования"},
        {"cr_9_2", "Отказ в медицинской помощи по программе ОМС вне территории страхования"},
        {"cr_10_1",
         "Взнимание денежных средств за  медицинскую помощь по программе ОМС на территории страхования"},
        {"cr_10_2",
         "Взнимание денежных средств за  медицинскую помощь по программе ОМС вне территории страхования"},
        {"cr_10_3",
         " - консультация о видах, качестве и условиях предоставления медицинской помощи по программе ОМС"},
        {"cr_11", "Прочие причины"},
        {"cr_11_1", ", не относящиеся к сфере ОМС"},
        {"cr_12", "Выбор СМО: по постоянному месту жительства"},
        {"cr_12_1", "Выбор СМО: вне постоянного места жительства"},
        {"cr_12_2", "Выбор СМО: без регистрации на территории РФ"},
        {"cr_13", "Материально-техническое обеспечение ЛПУ"},
        {"cr_14", "Неисполнение СМО обязанностей по договору"},
        {"cr_15", "Неправомерное распространение персональных данных"},
        {"cr_16", "Получение медицинской помощи по базовой программе ОМС вне территории страхования"},
        {"cr_17", "Платные медицинские услуги, оказываемые в ЛПУ"},
    };
    QString text;
    // Each flag that reads 1 adds its caption and a line break. Right after the cr_1 line, the
    // company from cr_1smo is added in quotes when it is not empty, whether or not cr_1 is set.
    for (const auto& [column, caption] : lines) {
        const QString name = QString::fromLatin1(column);
        if (field(name).toInt() == 1)
            text += QString::fromUtf8(caption) + QLatin1Char('\n');
        if (name == QLatin1String("cr_1")) {
            const QString company = field(QStringLiteral("cr_1smo")).toString();
            if (!company.isEmpty())
                text += QStringLiteral(" '") + company + QStringLiteral("'\n");
        }
    }
    return text;
}
