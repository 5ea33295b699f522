/*
 * Builds the questionnaire report workbooks. QuestionnaireQuery chooses one of three SQL shapes:
 * per-question answer counts, fixed indicator shares, or the satisfaction tables of reports 54 and
 * 59. RunQuestQuery reads the rows, and FillQuestionnaireWorkbook writes them band by band through
 * the TFormReportXls2k engine. BuildQuestionnaireReport repeats this once per question, or once
 * for a report without questions, and returns the paths written. Every statement puts G1, G2, Terr
 * and Lpu first, and the line builders read these by position.
 */
#include "questionnaires/QuestReports.h"

#include "framework/Error.h"
#include "framework/Progress.h"
#include "framework/RegisterSql.h"
#include "framework/SqlText.h"
#include "framework/sDate.h"
#include "questionnaires/QuestSatisfaction.h"
#include "reports/CellText.h"
#include "reports/ReportPeriod.h"
#include "reports/SheetColumns.h"
#include "reports/TFormReportXls2k.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// The layout of the per-question templates (their own column numbers, column A = 1): facility,
// number of answers, then a count and a share column for each of six answers, then (FORM1_3) the
// satisfaction index.
constexpr int FirstAnswerColumn = 4;
// With six answers the last answer column is 4 + 2*6 - 1 = 15.
constexpr int TemplateAnswers = 6;
// Field positions in the rows of every statement: G1, G2, Terr, Lpu (or the line's label), values.
constexpr int FieldG1 = 0;
constexpr int FieldG2 = 1;
constexpr int FieldTerr = 2;
constexpr int FieldName = 3;

// Questions 2003 and 3003 carry the satisfaction index: they take the FORM1_3 template and one
// extra index value per line.
bool hasIndex(int questId)
{
    return questId == 2003 || questId == 3003;
}

// " and c.IN_DAT>=:DB and c.IN_DAT<:DE and c.GUID_ in (:WP1, ...)", with its parameters.
QString periodAndWorkplaces(const QuestReportRequest& request, QVariantMap& params)
{
    // The end is exclusive, so rows dated exactly on request.end are left out.
    QVariantList keys;
    for (const QString& key : request.workplaces)
        keys << key;
    params.insert(QStringLiteral("DB"), SqlValue(request.begin));
    params.insert(QStringLiteral("DE"), SqlValue(request.end));
    return QStringLiteral(" and c.IN_DAT>=:DB and c.IN_DAT<:DE") +
           InListCondition(QStringLiteral("c.GUID_"), keys, QStringLiteral("WP"), params);
}

// The facility lines, then per territory a subtotal of every value column and at the end the
// region total, ordered so that each territory's facilities precede its subtotal.
QString withSubtotals(const QString& facilities, const QStringList& valueColumns)
{
    // Each value column is summed under its own name, so the three parts of the union keep the
    // same columns.
    QStringList sums;
    for (const QString& column : valueColumns)
        sums << QStringLiteral("sum(") + column + QStringLiteral(") as ") + column;
    const QString values = sums.join(QStringLiteral(", "));
    // Facilities are (G1 0, G2 0), territory subtotals (0, 1) and the region total (1, 1).
    // Ordering by G1, Terr, G2, Lpu puts each territory's facilities before its subtotal and the
    // region total last. The total has no group by, so it yields one row even when V is empty.
    return QStringLiteral("with V as (") + facilities + QStringLiteral(")\r\n") +
           QStringLiteral("select * from V\r\n union all ") +
           QStringLiteral("select 0 as G1, 1 as G2, Terr, 'Итого '||coalesce(Terr,'')||'', ") + values +
           QStringLiteral(" from V group by Terr\r\n union all ") +
           QStringLiteral("select 1 as G1, 1 as G2, null, 'Итого по области', ") + values +
           QStringLiteral(" from V\r\n order by 1, 3, 2, 4");
}

// Per facility, C and ANSW_0 both count the non-empty answers to the question, and ANSW_k counts
// those equal to answer item k, bound as :Ak. For example, answers "1. Yes`x|2. No" give A1 = "1.
// Yes" and A2 = "2. No".
QuestQuery questionQuery(const QuestReportRequest& request, const QuestInfo& question)
{
    QuestQuery query;
    const QStringList answers = QuestAnswerItems(question.allAnswers);
    QString columns = QStringLiteral(", sum(1) as ANSW_0");
    QStringList valueColumns{QStringLiteral("C"), QStringLiteral("ANSW_0")};
    for (int k = 1; k <= answers.size(); ++k) {
        const QString name = QStringLiteral("ANSW_") + QString::number(k);
        const QString item = QStringLiteral("A") + QString::number(k);
        columns += QStringLiteral(", sum(iif(q.ANSW_ in (:") + item + QStringLiteral("),1,0)) as ") + name;
        query.params.insert(item, answers[k - 1]);
        valueColumns << name;
    }
    QString kinds;
    // Report 7 counts over kinds 3, 4 and 6 and its three index questions, whatever question is
    // passed; the question only supplies the answer items.
    if (request.number == 7) {
        kinds = QStringLiteral(" and c.F_TYPE in (3,4,6) and q.QUEST_ID in (2003,3003,6003)");
    } else {
        // Other per-question reports take the form kind and subtype of their report entry,
        // together with the chosen question.
        const QuestReportDef* def = QuestReportByNumber(request.number);
        kinds = QStringLiteral(" and c.F_TYPE=:F_TYPE and c.F_SUBTYPE=:F_SUBTYPE and q.QUEST_ID=:QUEST_ID");
        query.params.insert(QStringLiteral("F_TYPE"), def->fType);
        query.params.insert(QStringLiteral("F_SUBTYPE"), def->fSubtype);
        query.params.insert(QStringLiteral("QUEST_ID"), question.questId);
    }
    const QString facilities =
        QStringLiteral("select 0 as G1, 0 as G2, c.Terr, c.Lpu, count(*) as C") + columns +
        QStringLiteral(" from form c, form_quest_v q where c.FORM_ID=q.FORM_ID") + kinds +
        QStringLiteral(" and q.ANSW<>''") + periodAndWorkplaces(request, query.params) +
        QStringLiteral(" group by c.Terr, c.Lpu");
    query.sql = withSubtotals(facilities, valueColumns);
    return query;
}

// A numerator and a denominator column of the fixed reports: over the answers of its questions,
// the denominator counts them and the numerator weighs each by `weight` (an SQL expression over
// the answer q.ANSW_).
struct FixedColumn
{
    QString name; // "11": the columns CLMN11 and TOTL11
    QList<int> questions;
    QString weight;
};

// AnswerNo weighs 1 when the answer's last three characters are 'Нет'. AnswerWithOne weighs 1 when
// the answer holds a '1' anywhere, and AnswerFirst when it starts with "1.". AnswerOneAndTwo adds
// one for a '1' and one for a '2', so "1, 2" weighs 2.
const QString AnswerNo = QStringLiteral("iif(substr(q.ANSW_,-3)='Нет',1,0)");
const QString AnswerWithOne = QStringLiteral("iif(instr(q.ANSW_,'1')>0,1,0)");
const QString AnswerFirst = QStringLiteral("iif(substr(q.ANSW_,1,2)='1.',1,0)");
const QString AnswerOneAndTwo = QStringLiteral("iif(instr(q.ANSW_,'1')>0,1,0)+iif(instr(q.ANSW_,'2')>0,1,0)");
// The weight comes from the answer's two leading characters: "1." weighs 1.0, "3." weighs 0.25,
// and anything else 0.
const QString ThreeGrades =
    QStringLiteral("case substr(q.ANSW_,1,2) when '1.' then 1.0 when '3.' then 0.25 else 0 end");
const QString ArrivalGrades =
    QStringLiteral("case substr(q.ANSW_,1,2) when '1.' then 1.0 when '2.' then 0.25 else 0 end");
// Five grades step down by a quarter: "1." 1.0, "2." 0.75, "3." 0.5, "4." 0.25, and anything else
// 0.
const QString FiveGrades = QStringLiteral("case substr(q.ANSW_,1,2) when '1.' then 1.0 when '2.' then 0.75 "
                                          "when '3.' then 0.5 when '4.' then 0.25 else 0 end");

// The eight indicators of the polyclinic and hospital questionnaires (report 8, and the first
// group of report 55).
QList<FixedColumn> beforeSurveyColumns(int group)
{
    // Group 0 gives the names "1" to "8" and group 1 gives "11" to "18", so the groups of report
    // 55 line up by their last digit.
    const QString g = group ? QString::number(group) : QString();
    return {{g + "1", {2011, 2012, 2013}, AnswerNo},
            {g + "2", {2001, 2003}, AnswerWithOne},
            {g + "3", {2014}, AnswerNo},
            {g + "4", {2004}, AnswerFirst},
            {g + "5", {3010}, AnswerNo},
            {g + "6", {3011}, AnswerNo},
            {g + "7", {3016}, AnswerFirst},
            {g + "8", {3004}, AnswerFirst}};
}

QList<FixedColumn> fixedColumns(int number)
{
    // The order of this list is the order of the CLMN and TOTL columns, which FixedLineValues
    // reads by position.
    switch (number) {
    case 8:
        return beforeSurveyColumns(0);
    case 9:
        return {{"1", {6001}, ThreeGrades}, {"2", {6002}, ArrivalGrades}, {"3", {6003}, FiveGrades},
                {"4", {6004}, FiveGrades},  {"5", {6005}, ThreeGrades},   {"6", {6006}, ThreeGrades},
                {"7", {6007}, ThreeGrades}, {"8", {6008}, ThreeGrades}};
    case 55:
        // Report 55 holds 24 columns: 11..18, 21..28 and 31..38, at positions 0..7, 8..15 and
        // 16..23.
        return beforeSurveyColumns(1) +
               QList<FixedColumn>{{"21", {7104, 7105, 7106}, AnswerOneAndTwo},
                                  {"22", {7111}, AnswerOneAndTwo},
                                  {"23", {7109, 7110}, AnswerOneAndTwo},
                                  {"24", {7103}, AnswerOneAndTwo},
                                  {"25", {7307}, AnswerOneAndTwo},
                                  {"26", {7304}, AnswerOneAndTwo},
                                  {"27", {7306}, AnswerOneAndTwo},
                                  {"28", {7302, 7303, 7305}, AnswerOneAndTwo},
                                  {"31", {8040, 8041, 8042, 8043, 8044}, AnswerOneAndTwo},
                                  {"32", {8050}, AnswerOneAndTwo},
                                  {"33", {8046, 8047}, AnswerOneAndTwo},
                                  {"34", {8036, 8037}, AnswerOneAndTwo},
                                  {"35", {8417}, AnswerOneAndTwo},
                                  {"36", {8414}, AnswerOneAndTwo},
                                  {"37", {8416}, AnswerOneAndTwo},
                                  {"38", {8409, 8410, 8415}, AnswerOneAndTwo}};
    default:
        throw Error(QStringLiteral("Нет отчета по анкетам ") + QString::number(number));
    }
}

QString numberList(const QList<int>& numbers)
{
    QStringList texts;
    for (const int number : numbers)
        texts << QString::number(number);
    return texts.join(QLatin1Char(','));
}

QuestQuery fixedQuery(const QuestReportRequest& request)
{
    // Each answer row of the listed questions is read once. Each numerator sums its column's
    // weight, and each denominator counts 1, only on rows of that column's questions.
    QuestQuery query;
    const QList<FixedColumn> columns = fixedColumns(request.number);
    QStringList numerators;
    QStringList denominators;
    QStringList valueColumns;
    QList<int> questions;
    for (const FixedColumn& column : columns) {
        const QString of =
            QStringLiteral("q.QUEST_ID in (") + numberList(column.questions) + QLatin1Char(')');
        numerators << QStringLiteral("sum(iif(") + of + QStringLiteral(", ") + column.weight +
                          QStringLiteral(", 0)) as CLMN") + column.name;
        denominators << QStringLiteral("sum(iif(") + of + QStringLiteral(", 1, 0)) as TOTL") + column.name;
        questions << column.questions;
    }
    // All CLMN names come before all TOTL names, in the same order as the numerators and then the
    // denominators in the select, so the union parts line up.
    for (const FixedColumn& column : columns)
        valueColumns << QStringLiteral("CLMN") + column.name;
    for (const FixedColumn& column : columns)
        valueColumns << QStringLiteral("TOTL") + column.name;
    const QString facilities =
        QStringLiteral("select 0 as G1, 0 as G2, c.Terr, c.Lpu, ") +
        (numerators + denominators).join(QStringLiteral(", ")) +
        QStringLiteral(" from form c, form_quest_v q where c.FORM_ID=q.FORM_ID") +
        QStringLiteral(" and q.QUEST_ID in (") + numberList(questions) + QStringLiteral(") and q.ANSW<>''") +
        periodAndWorkplaces(request, query.params) + QStringLiteral(" group by c.Terr, c.Lpu");
    query.sql = withSubtotals(facilities, valueColumns);
    return query;
}

// Reports 54 and 59: per territory, facility and kind the respondents and their answers 1., 4.,
// 2., 3. and 99., of insurers' workplaces (c11..c16) and of the fund's (c21..c26). Each
// questionnaire's answers are counted once (form_quest is read directly: an answer's first
// characters are the same as those of its text before the backquote), then weighed.
QuestQuery satisfactionQuery(const QuestReportRequest& request)
{
    QuestQuery query;
    // Report 54 is the first level; the other report handled here, 59, is the second.
    const bool firstLevel = request.number == 54;
    static const QStringList answers{QStringLiteral("a1"), QStringLiteral("a4"), QStringLiteral("a2"),
                                     QStringLiteral("a3"), QStringLiteral("a99")};
    // The first level shares each questionnaire among its answers, so that it adds up to one
    // respondent; the second level asks one question per kind, each answer one respondent.
    auto weighed = [firstLevel](const QString& count) {
        // For example, on the first level a questionnaire with four counted answers, three
        // starting "1." and one "2.", adds 0.75 to the a1 column and 0.25 to a2.
        return firstLevel ? QStringLiteral("1.0*") + count + QStringLiteral("/dv") : count;
    };
    QStringList sums;
    // Group 1 covers insurers' workplaces (smo 1) and group 2 the fund's (smo 0). Each group gives
    // a respondent column c?1, then five answer columns c?2..c?6 in the order a1, a4, a2, a3, a99.
    for (int group = 1; group <= 2; ++group) {
        const QString from = group == 1 ? QStringLiteral("smo=1") : QStringLiteral("smo=0");
        const QString prefix = QStringLiteral("c") + QString::number(group);
        sums << QStringLiteral("sum(iif(") + from + QStringLiteral(", ") +
                    (firstLevel ? QStringLiteral("1") : QStringLiteral("dv")) + QStringLiteral(", 0)) as ") +
                    prefix + QLatin1Char('1');
        for (int x = 0; x < answers.size(); ++x)
            sums << QStringLiteral("sum(iif(") + from + QStringLiteral(", ") + weighed(answers[x]) +
                        QStringLiteral(", 0)) as ") + prefix + QString::number(x + 2);
    }
    const QString questions =
        firstLevel ? QStringLiteral(" and c.f_type in (7,8,9) and q.QUEST_ID>=0"
                                    " and q.QUEST_ID not in (7112,7209,7310)")
                   : QStringLiteral(" and c.f_type in (10,11,12) and q.QUEST_ID in (8028,8207,8405)");
    // Grouped by FORM_ID, dv is the number of the form's non-empty answers among the chosen
    // questions, and a1..a99 count them by their leading characters. The sets subquery folds each
    // workplace into one row holding its largest SMO, so the join cannot repeat a form.
    const QString perForm =
        QStringLiteral(
            "select c.Terr as Terr, c.Lpu as Lpu, c.f_type as f_type, s.smo as smo, count(*) as dv,"
            " sum(substr(q.ANSW,1,2)='1.') as a1, sum(substr(q.ANSW,1,2)='4.') as a4,"
            " sum(substr(q.ANSW,1,2)='2.') as a2, sum(substr(q.ANSW,1,2)='3.') as a3,"
            " sum(substr(q.ANSW,1,3)='99.') as a99"
            " from form c inner join (select GUID_, max(coalesce(SMO,0)) as smo from sets group by GUID_) s"
            " on s.GUID_=c.guid_ inner join form_quest q on q.FORM_ID=c.FORM_ID where q.ANSW<>''") +
        questions + periodAndWorkplaces(request, query.params) + QStringLiteral(" group by c.FORM_ID");
    // G1 and G2 are always 0 here; the totals of these reports are built later by
    // SatisfactionLines.
    query.sql = QStringLiteral("select 0 as G1, 0 as G2, Terr, Lpu, f_type, ") +
                sums.join(QStringLiteral(", ")) + QStringLiteral(" from (") + perForm +
                QStringLiteral(") group by Terr, Lpu, f_type order by Terr, Lpu, f_type desc");
    return query;
}

QString kindText(const QuestReportRequest& request)
{
    if (request.number == 7)
        return QStringLiteral("(всех видов)");
    const QuestReportDef* def = QuestReportByNumber(request.number);
    // The form kind of the report entry picks the header text; kinds 9 and 12, and any other kind,
    // fall to the default.
    switch (def->fType) {
    case 1:
    case 3:
        return QStringLiteral("(поликлинической)");
    case 2:
    case 4:
        return def->fSubtype == 2 ? QStringLiteral("(стационарозамещающей)")
                                  : QStringLiteral("(стационарной)");
    case 6:
        return QStringLiteral("(скорой медпомощи)");
    case 7:
    case 10:
        return QStringLiteral("(в поликлинике)");
    case 8:
    case 11:
        return QStringLiteral("(в дневном стационаре)");
    default:
        return QStringLiteral("(в стационаре)");
    }
}

// Room for n placeholders and n row values (the engine's arrays grow with the report).
void makeRoom(TFormReportXls2k& engine, int n)
{
    // The arrays only grow, so they keep entries from earlier, longer bands; the count given to
    // OutputBand and OutputRow tells how many are meant. Names is kept one longer than Values.
    if (engine.Values.size() < n) {
        engine.Values.resize(n);
        engine.Names.resize(n + 1);
    }
    if (engine.RowValues.size() < n)
        engine.RowValues.resize(n);
}

void outputBand(TFormReportXls2k& engine, const QStringList& names, const QVariantList& values)
{
    makeRoom(engine, int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        engine.Names[i] = names[i];
        // A name without a value gets an invalid QVariant.
        engine.Values[i] = values.value(i);
    }
    engine.OutputBand(int(names.size()));
}

void outputRow(TFormReportXls2k& engine, const QVariantList& values)
{
    makeRoom(engine, int(values.size()));
    for (int i = 0; i < values.size(); ++i)
        engine.RowValues[i] = values[i];
    engine.OutputRow(int(values.size()));
}

// The band of a line: "#L1#" for a territory subtotal, "#L2#" for the region total, else "#L#".
QString lineBand(int g1, int g2)
{
    // For example, G1 0 with G2 1 is a territory subtotal and gives "#L1#"; G1 1 is the region
    // total whatever G2 is.
    if (g1 == 1)
        return QStringLiteral("#L2#");
    return g2 == 1 ? QStringLiteral("#L1#") : QStringLiteral("#L#");
}

void outputLine(TFormReportXls2k& engine, int g1, int g2, const QVariantList& values)
{
    const QString band = lineBand(g1, g2);
    // A total line switches to its band only for its own row, then switches back to "#L#" so the
    // next facility line goes into the detail band.
    if (band != QLatin1String("#L#"))
        engine.SelectBand(band);
    outputRow(engine, values);
    if (band != QLatin1String("#L#"))
        engine.SelectBand(QStringLiteral("#L#"));
}

qint64 count(const QVariant& value)
{
    // Sums over no rows come back null, as in the region total over nothing; such values count as
    // 0.
    return value.isNull() ? 0 : value.toLongLong();
}

qlonglong wholeShare(double part, double whole)
{
    // Calls ShareOf with its last argument 0 and casts the result to a whole number.
    return qlonglong(ShareOf(part, whole, 0));
}

// The template shaped for `answers` answers: the unused answer columns deleted, or the last answer's
// columns repeated. The path of the shaped copy in `folder`.
QString shapedTemplate(const QString& templatePath, const QTemporaryDir& folder, int answers)
{
    const QString shaped = folder.filePath(QStringLiteral("template.xlsx"));
    const int lastAnswerColumn = FirstAnswerColumn + 2 * TemplateAnswers - 1;
    // With four answers, columns 12 to 15 are deleted. With eight, columns 14 and 15 are repeated
    // twice. With exactly six the original template is used and nothing is copied.
    if (answers < TemplateAnswers)
        CopyTemplateWithoutColumns(templatePath, shaped, FirstAnswerColumn + 2 * answers, lastAnswerColumn);
    else if (answers > TemplateAnswers)
        CopyTemplateRepeatingColumns(templatePath, shaped, lastAnswerColumn - 1, lastAnswerColumn,
                                     answers - TemplateAnswers);
    else
        return templatePath;
    return shaped;
}

bool stopped(Progress& progress)
{
    // Step comes before the stop test, so the progress counts the line just written.
    progress.Step();
    progress.ProcessEvents();
    return StopRequested();
}

} // namespace

const QList<QuestReportDef>& QuestReportDefs()
{
    // The entries whose three numbers are all zero (reports 7, 8, 9, 54, 55 and 59) are not per
    // question, though report 7 is still run per question by its number. "sQNum" in a title prefix
    // is replaced by the question number text.
    static const QList<QuestReportDef> defs{
        {1, "ActionRepForm1", 1, 1, 1, "Поликлиника sQNum с ", "FORM1"},
        {2, "ActionRepForm21", 2, 2, 1, "Стационар sQNum с ", "FORM1"},
        {4, "ActionRepForm3", 3, 3, 1, "Поликлиника sQNum с ", "FORM1"},
        {5, "ActionRepForm41", 4, 4, 1, "Стационар sQNum с ", "FORM1"},
        {6, "ActionRepForm42", 4, 4, 2, "Стационарозам. sQNum с ", "FORM1"},
        {12, "ActionRepForm6", 6, 6, 1, "Скорая медпомощь sQNum с ", "FORM1"},
        {51, "ActionRepForm51", 7, 7, 1, "Поликлиника sQNum с ", "FORM1"},
        {52, "ActionRepForm52", 8, 8, 1, "Дневной стационар sQNum с ", "FORM1"},
        {53, "ActionRepForm53", 9, 9, 1, "Стационар sQNum с ", "FORM1"},
        {56, "ActionRepForm56", 10, 10, 1, "Поликлиника sQNum с ", "FORM1"},
        {57, "ActionRepForm57", 11, 11, 1, "Дневной стационар sQNum с ", "FORM1"},
        {58, "ActionRepForm58", 12, 12, 1, "Стационар sQNum с ", "FORM1"},
        {7, "ActionRepFormAll", 0, 0, 0, "Удовлетворенность медпомощью по всем анкетам с ", "FORM1_3"},
        {8, "ActionRepFormAll2", 0, 0, 0, "Удовлетворенность качеством медпомощи с ", "form038"},
        {9, "ActionRepFormAllsmp", 0, 0, 0, "Удовлетворенность качеством скорой медпомощи с ", "form_smp"},
        {54, "ActionRepForm54", 0, 0, 0, "Удовлетворенность КМП по анкетам 1-го уровня c ", "form063"},
        {55, "ActionRepForm55", 0, 0, 0, "Удовлетворенность качеством медпомощи с ", "form073"},
        {59, "ActionRepForm59", 0, 0, 0, "Удовлетворенность КМП по анкетам 2-го уровня c ", "form063"},
    };
    return defs;
}

const QuestReportDef* QuestReportByNumber(int number)
{
    // Returns a pointer into the static list, which stays valid for the program's life, or nullptr
    // for an unknown number.
    for (const QuestReportDef& def : QuestReportDefs()) {
        if (def.number == number)
            return &def;
    }
    return nullptr;
}

bool QuestReportPerQuestion(int number)
{
    const QuestReportDef* def = QuestReportByNumber(number);
    // A non-zero questionKind marks a per-question report; an unknown number counts as not per
    // question.
    return def && def->questionKind != 0;
}

QuestInfo ReadQuestInfo(const QSqlDatabase& db, int questId)
{
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("select QUEST_ID, F_TYPE, NUMB, NAME, SUBNAME, ALLANSW from quest where QUEST_ID=?"));
    query.addBindValue(questId);
    if (!query.exec())
        throw Error(query.lastError().text());
    // A question missing from the directory throws instead of yielding an empty description.
    if (!query.next())
        throw Error(QStringLiteral("В справочнике нет вопроса ") + QString::number(questId));
    QuestInfo info;
    info.questId = query.value(0).toInt();
    info.fType = query.value(1).toInt();
    info.numb = query.value(2).toInt();
    info.name = query.value(3).toString();
    info.subName = query.value(4).toString();
    info.allAnswers = query.value(5).toString();
    return info;
}

QString QuestionNumberText(const QuestInfo& question)
{
    // For example, name "5. ..." with sub-name "b) ..." gives "5b". With a sub-name lacking ')'
    // and NUMB 53, it gives "53".
    QString text = question.name.section(QLatin1Char('.'), 0, 0);
    if (question.subName.isEmpty())
        return text;
    if (question.subName.contains(QLatin1Char(')')))
        return text + question.subName.section(QLatin1Char(')'), 0, 0);
    return text + QString::number(question.numb % 10);
}

QStringList QuestAnswerItems(const QString& allAnswers)
{
    // An empty text gives one empty item, so a question without answers still has one answer
    // column.
    QStringList items = allAnswers.split(QLatin1Char('|'));
    for (QString& item : items)
        item = item.section(QLatin1Char('`'), 0, 0);
    return items;
}

QString AnswerCaption(const QString& item)
{
    qsizetype start = 0;
    // Leading blanks, dots and digits are dropped, so "12. Good" gives "Good".
    while (start < item.size() &&
           (item[start] == QLatin1Char(' ') || item[start] == QLatin1Char('.') || item[start].isDigit()))
        ++start;
    return item.mid(start);
}

QString QuestReportTemplateName(int number, int questId)
{
    const QuestReportDef* def = QuestReportByNumber(number);
    if (!def)
        throw Error(QStringLiteral("Нет отчета по анкетам ") + QString::number(number));
    // The index questions switch per-question reports to FORM1_3; report 7's entry already names
    // that template.
    if (def->questionKind != 0 && hasIndex(questId))
        return QStringLiteral("FORM1_3");
    return def->templateName;
}

QString QuestReportTitle(const QuestReportRequest& request, const QuestInfo* question)
{
    const QuestReportDef* def = QuestReportByNumber(request.number);
    if (!def)
        throw Error(QStringLiteral("Нет отчета по анкетам ") + QString::number(request.number));
    QString title = def->titlePrefix;
    if (def->questionKind != 0 && question)
        title.replace(QStringLiteral("sQNum"), QuestionNumberText(*question));
    return title + DisplayDate(request.begin) + QStringLiteral(" по ") + DisplayDate(request.end);
}

QuestQuery QuestionnaireQuery(const QuestReportRequest& request, const QuestInfo* question)
{
    // Report 7 is not per question in its entry, but it needs a question for its answer items.
    if (QuestReportPerQuestion(request.number) || request.number == 7) {
        if (!question)
            throw Error(QStringLiteral("Не выбран вопрос"));
        return questionQuery(request, *question);
    }
    if (request.number == 54 || request.number == 59)
        return satisfactionQuery(request);
    return fixedQuery(request);
}

QuestRows RunQuestQuery(const QSqlDatabase& db, const QuestQuery& query)
{
    // Jet-style calls are rewritten and the named placeholders made positional; each positional
    // placeholder is then bound by looking up its occurrence name.
    const PositionalSql positional = ToPositionalSql(RewriteJetCalls(query.sql));
    QVariantMap params;
    for (auto it = query.params.cbegin(); it != query.params.cend(); ++it)
        params.insert(it.key().toUpper(), it.value());
    QSqlQuery sql(db);
    // Rows are read forward only. The error check after the loop catches a failure that happens
    // while stepping through rows.
    sql.setForwardOnly(true);
    if (!sql.prepare(positional.text))
        throw Error(sql.lastError().text());
    for (int i = 0; i < positional.occurrences.size(); ++i)
        sql.bindValue(i, params.value(positional.occurrences[i]));
    if (!sql.exec())
        throw Error(sql.lastError().text());
    QuestRows result;
    const QSqlRecord record = sql.record();
    for (int i = 0; i < record.count(); ++i)
        result.fields << record.fieldName(i);
    while (sql.next()) {
        QVector<QVariant> row(record.count());
        for (int i = 0; i < row.size(); ++i)
            row[i] = sql.value(i);
        result.rows << row;
    }
    if (sql.lastError().isValid())
        throw Error(sql.lastError().text());
    return result;
}

QVariantList QuestionLineValues(const QVector<QVariant>& row, int answers, bool withIndex)
{
    // G1, G2, Terr, Lpu, C, ANSW_0, ANSW_1 .. ANSW_n
    const qint64 all = count(row.value(5));
    // The answer total is ANSW_0 at position 5, not C at 4. The output holds the label and the
    // total, then a count and a two-decimal share for each answer, then the index last when asked.
    // An index that SatisfactionIndex cannot give is left empty.
    QVariantList values{row.value(FieldName), qlonglong(all)};
    QList<qint64> counts;
    for (int k = 1; k <= answers; ++k) {
        const qint64 answered = count(row.value(5 + k));
        counts << answered;
        values << qlonglong(answered) << ShareOf(double(answered), double(all), 2);
    }
    if (withIndex) {
        double index = 0;
        values << (SatisfactionIndex(counts, index) ? QVariant(index) : QVariant());
    }
    return values;
}

QVariantList FixedLineValues(int number, const QVector<QVariant>& row)
{
    // G1, G2, Terr, Lpu, CLMN.. (columns), TOTL.. (columns)
    const int columns = int(fixedColumns(number).size());
    // CLMN i sits at position 4 + i and TOTL i at 4 + columns + i; with report 8's eight columns,
    // TOTL 0 is at position 12.
    auto clmn = [&](int i) { return row.value(4 + i).toDouble(); };
    auto totl = [&](int i) { return row.value(4 + columns + i).toDouble(); };
    QVariantList values{row.value(FieldName)};
    if (number != 55) {
        for (int i = 0; i < columns; ++i)
            values << wholeShare(clmn(i), totl(i));
        return values;
    }
    // Report 55 first gives eight shares over the three groups together, adding the columns with
    // the same last digit (11, 21 and 31, and so on). It then gives the 24 shares of each column
    // alone.
    for (int n = 0; n < 8; ++n)
        values << wholeShare(clmn(n) + clmn(8 + n) + clmn(16 + n), totl(n) + totl(8 + n) + totl(16 + n));
    for (int i = 0; i < columns; ++i)
        values << wholeShare(clmn(i), totl(i));
    return values;
}

namespace {

// A line of a workbook: its band (G1, G2) and its values.
struct ReportLine
{
    // G1 and G2 pick the band, as in lineBand.
    int g1 = 0;
    int g2 = 0;
    QVariantList values;
};

// The lines of reports 54 and 59: the facilities' rows by kind added up and numbered.
QList<ReportLine> satisfactionLines(const QuestReportRequest& request, const QuestRows& rows)
{
    // The hospital kind is 9 for report 54 and 12 for report 59, the last of the kinds each query
    // reads (7 to 9 and 10 to 12).
    const int hospitalKind = request.number == 54 ? 9 : 12;
    QList<TSatRec> facilityRows;
    for (const QVector<QVariant>& row : rows.rows) {
        // G1, G2, Terr, Lpu, f_type, c11 .. c16, c21 .. c26
        TSatRec rec;
        rec.Terr = row.value(FieldTerr).toString();
        rec.Name = row.value(FieldName).toString();
        rec.Kind = row.value(4).toInt();
        for (int group = 0; group < 2; ++group)
            for (int x = 0; x < 6; ++x)
                rec.c[size_t(group)][size_t(x)] = ToFixed4(row.value(5 + group * 6 + x).toDouble());
        rec.roundParts();
        facilityRows << rec;
    }
    QList<ReportLine> lines;
    int number = 0;
    for (const TSatRec& line : SatisfactionLines(facilityRows, hospitalKind)) {
        // Lines are numbered from 1, and each amount goes through RoundHalfEven with Fixed4One and
        // is written as a whole number.
        QVariantList values{++number, line.Name, ReportText(SatisfactionCategory(line.Kind, hospitalKind)),
                            SatisfactionLineCode(line.Kind, hospitalKind)};
        for (const auto& group : line.c)
            for (const Fixed4 amount : group)
                values << qlonglong(RoundHalfEven(amount, Fixed4One));
        lines << ReportLine{line.G1, line.G2, values};
    }
    return lines;
}

// The lines of the other reports: one per row of the statement.
QList<ReportLine> rowLines(const QuestReportRequest& request, const QuestRows& rows, int answers,
                           bool byQuestion, bool withIndex)
{
    QList<ReportLine> lines;
    for (const QVector<QVariant>& row : rows.rows) {
        lines << ReportLine{row.value(FieldG1).toInt(), row.value(FieldG2).toInt(),
                            byQuestion ? QuestionLineValues(row, answers, withIndex)
                                       : FixedLineValues(request.number, row)};
    }
    return lines;
}

} // namespace

bool FillQuestionnaireWorkbook(TFormReportXls2k& engine, const QString& templatePath,
                               const QString& resultPath, const QuestReportRequest& request,
                               const QuestInfo* question, const QuestRows& rows, Progress& progress)
{
    // The region total is a row even over nothing: the facility lines tell whether there are data.
    const bool anyFacility =
        std::any_of(rows.rows.cbegin(), rows.rows.cend(), [](const QVector<QVariant>& row) {
            // Facility lines are exactly those with G1 0 and G2 0, and every satisfaction row
            // qualifies.
            return row.value(FieldG1).toInt() == 0 && row.value(FieldG2).toInt() == 0;
        });
    if (!anyFacility)
        throw Error(QuestNoDataText);
    const bool byQuestion = QuestReportPerQuestion(request.number) || request.number == 7;
    // A per-question report needs a non-null question, because it is dereferenced here.
    const QStringList answers = byQuestion ? QuestAnswerItems(question->allAnswers) : QStringList();
    const bool withIndex = byQuestion && hasIndex(question->questId);

    // The temporary folder lives until the function returns, so the shaped copy outlives the
    // engine's use of it.
    QTemporaryDir folder;
    QString source = templatePath;
    if (byQuestion) {
        try {
            source = shapedTemplate(templatePath, folder, int(answers.size()));
        } catch (const std::exception&) {
            source = templatePath; // the engine tells the user the template is not readable
        }
    }
    // A true result from OpenTemplate ends the fill with false before any band is written.
    if (engine.OpenTemplate(source, resultPath))
        return false;

    engine.SelectBand(QStringLiteral("#H#"));
    const QString period = ReportPeriodText(request.begin, request.end);
    if (byQuestion) {
        // The header band holds "#C#" once per answer, each paired with that answer's caption, so
        // the names list repeats that name.
        QStringList names{QStringLiteral("#CLIENT#"), QStringLiteral("#Dat#"), QStringLiteral("#F_type#"),
                          QStringLiteral("#Quest#")};
        QString questText = question->name;
        if (!question->subName.isEmpty())
            questText += QLatin1Char('\n') + question->subName;
        QVariantList values{ReportText(request.client), period, kindText(request), ReportText(questText)};
        for (const QString& answer : answers) {
            names << QStringLiteral("#C#");
            values << ReportText(AnswerCaption(answer));
        }
        outputBand(engine, names, values);
    } else {
        outputBand(engine, {QStringLiteral("#Dat#")}, {period});
    }

    engine.SelectBand(QStringLiteral("#L#"));
    // All lines are built before writing, so the progress knows its count in advance.
    const QList<ReportLine> lines = request.number == 54 || request.number == 59
                                        ? satisfactionLines(request, rows)
                                        : rowLines(request, rows, int(answers.size()), byQuestion, withIndex);
    // Every report stops the same way on F10: after the line in hand, closed without saving.
    progress.Start(int(lines.size()), resultPath + QStringLiteral(" (2/2)"));
    for (const ReportLine& line : lines) {
        outputLine(engine, line.g1, line.g2, line.values);
        if (stopped(progress)) {
            engine.Close();
            return false;
        }
    }
    engine.SaveResult(resultPath);
    engine.Close();
    return true;
}

QStringList BuildQuestionnaireReport(const QSqlDatabase& db, TFormReportXls2k& engine,
                                     const QuestReportRequest& request, Progress& progress)
{
    const QuestReportDef* def = QuestReportByNumber(request.number);
    if (!def)
        throw Error(QStringLiteral("Нет отчета по анкетам ") + QString::number(request.number));
    QList<int> questions = request.questions;
    // Report 7 always reads question 2003 for its answer items. A report without questions runs
    // once with 0, which means no question.
    if (request.number == 7)
        questions = {2003};
    else if (def->questionKind == 0)
        questions = {0};
    QStringList results;
    for (const int questId : questions) {
        QuestInfo question;
        // Each question gives its own workbook, with its own template and title.
        if (questId != 0)
            question = ReadQuestInfo(db, questId);
        const QuestInfo* asked = questId != 0 ? &question : nullptr;
        const QString templatePath =
            engine.TemplatePath(QuestReportTemplateName(request.number, questId), false);
        const QString resultPath = engine.ResultPath(QuestReportTitle(request, asked), false);
        // Each question takes two steps, the query and then the fill, and the fill restarts the
        // progress with its own line count.
        progress.Start(2, resultPath + QStringLiteral(" (1/2)"));
        const QuestRows rows = RunQuestQuery(db, QuestionnaireQuery(request, asked));
        progress.Step();
        if (!FillQuestionnaireWorkbook(engine, templatePath, resultPath, request, asked, rows, progress)) {
            progress.Finish();
            // A stop or an open failure in any workbook returns an empty list, even when earlier
            // workbooks were saved.
            return {};
        }
        results << resultPath;
    }
    progress.Finish();
    return results;
}
