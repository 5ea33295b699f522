/*
 * Builds the appeals register's SQL. Each derived column is an expression over the row "c". The
 * expressions are collected once into a lazily built static table keyed by lower-cased name, and
 * the names are kept in select order so that ComplRegisterSelect can splice them into the query
 * over "compl c, sets s". The answer-state expression comes from termStatus. ComplAnswerStates
 * repeats the same logic in C++ over day numbers, caching the date texts it parses, and gives
 * nothing when only the database could decide. The grid's column list adds one column for each
 * reason with a positive width.
 */
#include "appeals/ComplSql.h"

#include "appeals/ComplCodes.h"
#include "framework/sDate.h"

#include <QHash>

namespace {

// A text that is NULL counts as empty.
QString text(const QString& column)
{
    // Wrapped because a NULL operand of || makes the whole concatenated text NULL.
    return QStringLiteral("coalesce(c.") + column + QStringLiteral(",'')");
}

QString quoted(const QString& value)
{
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// Calendar days from the registration date to an answer date (an expression giving an ISO date).
QString daysTo(const QString& answerDate)
{
    // The julianday difference is in days. Plain day dates 31 days apart give 31, and a NULL on
    // either side makes the difference NULL.
    return QStringLiteral("(julianday(") + answerDate + QStringLiteral(")-julianday(c.in_dat))");
}

// The status of an answer term of `limit` days: the answer date when there is one, else today;
// `pending` is the status of an unanswered appeal still within its term.
QString termStatus(const QString& answerDate, const QString& limit, const QString& pending)
{
    // With an answer date, a gap within the limit is in time; a larger gap, or a NULL gap, is
    // late, since iif treats NULL as false. Without an answer date, more than `limit` days since
    // registration is late, and otherwise the result is `pending`. For limit 30: an answer on day
    // 30 is in time and one on day 31 is late; an unanswered appeal 31 days old is late, and one
    // 30 days old is pending.
    return QStringLiteral("case when ") + answerDate + QStringLiteral(" is not null then iif(") +
           daysTo(answerDate) + QStringLiteral("<=") + limit + QLatin1Char(',') + quoted(AnswerInTime) +
           QLatin1Char(',') + quoted(AnswerLate) + QStringLiteral(") when ") +
           daysTo(QStringLiteral("today()")) + QStringLiteral(">") + limit + QStringLiteral(" then ") +
           quoted(AnswerLate) + QStringLiteral(" else ") + pending + QStringLiteral(" end");
}

// The answer date of an oral appeal: aw_5 is typed as dd.mm.yyyy text; text that is no date counts
// as no answer date.
const QString OralAnswerDate = QStringLiteral("cdate(nullif(c.aw_5,''))");

// Oral appeals (c_mode 0) are measured against the parsed aw_5 with 30 days. Written appeals
// (c_mode 1) count only when prolonged is set: prolonged=1 gives 60 days with the pending status
// AnswerProlonged, and any other value gives 30 days with AnswerDateMissing. Any other mode, NULL
// included, and a written appeal with NULL prolonged give ''.
QString answerStatus()
{
    const QString prolonged = QStringLiteral("c.prolonged=1");
    return QStringLiteral("case when c.c_mode=0 then ") +
           termStatus(OralAnswerDate, QStringLiteral("30"), quoted(AnswerDateMissing)) +
           QStringLiteral(" when c.c_mode=1 and c.prolonged is not null then ") +
           termStatus(QStringLiteral("c.out_dat"),
                      QStringLiteral("iif(") + prolonged + QStringLiteral(",60,30)"),
                      QStringLiteral("iif(") + prolonged + QLatin1Char(',') + quoted(AnswerProlonged) +
                          QLatin1Char(',') + quoted(AnswerDateMissing) + QLatin1Char(')')) +
           QStringLiteral(" else '' end");
}

// A complaint (c_type 0) judged substantiated (c_valid 1). Both the result text and the amount
// columns use it.
const QString Substantiated = QStringLiteral("c.c_type=0 and c.c_valid=1");

// For a substantiated complaint the text follows cres, and for cres 1 it follows the court outcome
// in cres_2_2. An unsubstantiated complaint shows c_valid0, and other types show their own result
// column. Codes outside these cases, including a complaint not yet judged, give NULL.
QString resultText()
{
    return QStringLiteral("case when ") + Substantiated +
           QStringLiteral(" then case c.cres"
                          " when 0 then 'Удовл. в досудебном порядке. '||") +
           text(QStringLiteral("cres_1")) +
           QStringLiteral(" when 1 then case c.cres_2_2"
                          " when 0 then 'Рассм. в судебном порядке: отказано.'"
                          " when 1 then 'Рассм. в судебном порядке: удовлетворено.'"
                          " when 2 then 'Рассм. в судебном порядке: в производстве.'"
                          " when 3 then 'Рассм. в судебном порядке: дело прекращено.' end"
                          " when 2 then 'Не удовлетворена. '||") +
           text(QStringLiteral("cres_3")) +
           QStringLiteral(" when 3 then 'Прочее.' end"
                          " when c.c_type=0 and c.c_valid=0 then c.c_valid0"
                          " when c.c_type=1 then c.ares_1_1 when c.c_type=2 then c.ares_1_2"
                          " when c.c_type=5 then c.ares_1_3 when c.c_type=3 then c.ares_2"
                          " when c.c_type=4 then c.ares_3 end");
}

// Sums the columns with NULL counted as 0: {a, b} gives coalesce(c.a,0)+coalesce(c.b,0). An empty
// list gives an empty string.
QString amountSum(const QStringList& columns)
{
    QStringList terms;
    for (const QString& column : columns)
        terms << QStringLiteral("coalesce(c.") + column + QStringLiteral(",0)");
    return terms.join(QLatin1Char('+'));
}

// Fills `names` in the order of the add calls, which is the select order. Expressions are keyed by
// lower-cased name so lookups ignore case; a repeated name would be listed twice but keep only its
// last expression.
QHash<QString, QString> buildExpressions(QStringList& names)
{
    QHash<QString, QString> expressions;
    auto add = [&](const QString& name, const QString& expression) {
        names << name;
        expressions.insert(name.toLower(), expression);
    };
    add(QStringLiteral("argument_"), QStringLiteral("trim(c.argument)"));
    add(QStringLiteral("d_type_v"), QStringLiteral("iif(c.d_type=0,'Гр.','Юр. лицо')"));
    add(QStringLiteral("d_pol_v"),
        QStringLiteral("case c.d_pol when 0 then 'Жен' when 1 then 'Муж' else '' end"));
    add(QStringLiteral("d_status_v"), QStringLiteral("iif(c.d_type=0,iif(c.d_status=1,'Раб.','Нераб.'),'')"));
    add(QStringLiteral("c_type_v"),
        QStringLiteral(
            "case c.c_type when 0 then 'Жалоба'"
            " when 1 then 'Заявление о выд. ср-в для оплаты МП'||iif(c.c_type1=1,'(в т.ч. утв-ой ТП ОМС)','')"
            " when 2 then 'Заявление о выборе, замене СМО' when 3 then 'Обращение за консультацией'"
            " when 4 then 'Предложение' else 'Заявление' end"));
    add(QStringLiteral("c_mode_v"),
        QStringLiteral("iif(c.c_mode=0,'устн.','письм.')||iif(c.c_hotline>0,' [!]','')"));
    // Gives one 'да'/NULL column per reason. The flag counts only for complaints and consultations
    // (c_type 0 and 3).
    for (const ComplReason& reason : ComplReasons()) {
        add(reason.column + QStringLiteral("_v"),
            QStringLiteral("iif(c.") + reason.column + QStringLiteral("=1 and c.c_type in (0,3),'да',null)"));
    }
    add(QStringLiteral("c_valid_v"),
        QStringLiteral(
            "iif(c.c_type=0,case c.c_valid when 1 then 'да' when 0 then 'нет' else 'не рассм.' end,null)"));
    // 1 when the appeal has a result: a complaint with c_valid 0 or 1, or another type with a
    // non-empty result text. A NULL result text compares as NULL and gives 0.
    add(QStringLiteral("ex"),
        QStringLiteral("iif((c.c_type=0 and c.c_valid<2) or (c.c_type=1 and c.ares_1_1<>'')"
                       " or (c.c_type=2 and c.ares_1_2<>'') or (c.c_type=5 and c.ares_1_3<>'')"
                       " or (c.c_type=3 and c.ares_2<>'') or (c.c_type=4 and c.ares_3<>''),1,0)"));
    add(QStringLiteral("res_v"), resultText());
    // The pre-trial amount is shown only for a substantiated complaint settled before court (cres
    // 0); otherwise the column is NULL.
    add(QStringLiteral("cres_1_1_v"),
        QStringLiteral("iif(") + Substantiated + QStringLiteral(" and c.cres=0,") +
            amountSum({QStringLiteral("cres_1_1"), QStringLiteral("cres_1_1s")}) + QStringLiteral(",null)"));
    // Court amounts are shown only for a substantiated complaint taken to court (cres 1) and won
    // (cres_2_2 1).
    const QString suitWon = Substantiated + QStringLiteral(" and c.cres=1 and c.cres_2_2=1");
    add(QStringLiteral("cres_2_2_1_v"),
        QStringLiteral("iif(") + suitWon + QLatin1Char(',') +
            amountSum({QStringLiteral("cres_2_2_1"), QStringLiteral("cres_2_2_1s"),
                       QStringLiteral("cres_2_2_1f")}) +
            QStringLiteral(",null)"));
    add(QStringLiteral("cres_2_2_2_v"),
        QStringLiteral("iif(") + suitWon + QLatin1Char(',') +
            amountSum({QStringLiteral("cres_2_2_2"), QStringLiteral("cres_2_2_2s"),
                       QStringLiteral("cres_2_2_2f")}) +
            QStringLiteral(",null)"));
    // Written appeals give out_dat. Oral appeals give the parsed aw_5, falling back to the raw
    // aw_5 text when it parses to no date, so typed text still shows. Other modes give NULL.
    add(QStringLiteral("answer_dat"),
        QStringLiteral("case c.c_mode when 1 then c.out_dat when 0 then coalesce(") + OralAnswerDate +
            QStringLiteral(",c.aw_5) end"));
    add(QStringLiteral("answer_v"), answerStatus());
    add(QStringLiteral("represent_v"), QStringLiteral("iif(c.represent=1,'да',null)"));
    add(QStringLiteral("ComplDate"),
        QStringLiteral("iif(c.c_type=0,iif(c.dontrprt=1,'Не учитывать жалобу',c.ForRprtDate),null)"));
    return expressions;
}

// Builds names and expressions in one pass, so both describe the same set of columns.
struct Derived
{
    QStringList names;
    QHash<QString, QString> expressions;
    Derived() { expressions = buildExpressions(names); }
};

const Derived& derived()
{
    // Built on first use. Initialisation of a function-local static is thread-safe since C++11.
    static const Derived instance;
    return instance;
}

} // namespace

namespace {

// A whole number or NULL (nullopt); false for anything else.
bool wholeNumber(const QVariant& value, std::optional<qint64>& number)
{
    // Cleared first so that a rejected value leaves no number behind from an earlier call.
    number.reset();
    if (value.isNull())
        return true;
    // Only integer variants pass. A double or a numeric string gives false, which leaves the state
    // to the SQL.
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int)
        return false;
    number = value.toLongLong();
    return true;
}

// YYYY-MM-DD: digits and the two hyphens, nothing else.
bool plainIsoDateText(const QString& text)
{
    // Checks only length and shape. A shape that is no calendar date, such as month 13, passes
    // here and is then rejected by QDate::fromString in isoDay.
    if (text.size() != 10)
        return false;
    for (int i = 0; i < 10; ++i) {
        if (i == 4 || i == 7 ? text[i] != QLatin1Char('-') : !text[i].isDigit())
            return false;
    }
    return true;
}

// termStatus over day numbers: a comparison with a NULL day is NULL, which takes the "else" branch.
QString termState(std::optional<qint64> answer, std::optional<qint64> registered, qint64 today, int limit,
                  const QString& pending)
{
    // Mirrors termStatus: a known answer is in time only when the registration day is known and
    // the gap is within the limit. Registered on day 100, answered on day 130, limit 30: 30 <= 30,
    // so in time.
    if (answer)
        return registered && *answer - *registered <= limit ? AnswerInTime : AnswerLate;
    // Without an answer: today 131, registration 100 and limit 30 give late. A NULL registration
    // day falls to `pending`, as the SQL comparison with NULL does.
    return registered && today - *registered > limit ? AnswerLate : pending;
}

} // namespace

// julianday() of in_dat or out_dat: a YYYY-MM-DD text is its day.
ComplAnswerStates::Day ComplAnswerStates::isoDay(const QString& text)
{
    // Both the shape check and the date check must pass. Anything else gives a Day with known
    // false, so `of` returns nothing.
    const QDate date = plainIsoDateText(text) ? QDate::fromString(text, Qt::ISODate) : QDate();
    return date.isValid() ? Day{true, date.toJulianDay()} : Day{};
}

// julianday(cdate(nullif(aw_5,''))): the day of a date text, none for an empty text or one that is
// no date; a time of day is left to the expression.
ComplAnswerStates::Day ComplAnswerStates::oralDay(const QString& text)
{
    // An empty text is no answer, as nullif(aw_5,'') makes it NULL. A text that does not parse is
    // likewise a known absence of an answer day.
    const QDateTime date = text.isEmpty() ? QDateTime() : ParseAnyDateTime(text);
    if (!date.isValid())
        return {true, std::nullopt};
    // A time other than midnight would add a fraction to julianday, so such a value is left
    // unknown.
    return date.time() == QTime(0, 0) ? Day{true, date.date().toJulianDay()} : Day{};
}

// The day of a value by `read` for a text, kept in `known`; NULL is no day.
ComplAnswerStates::Day ComplAnswerStates::dayOf(const QVariant& value, QHash<QString, Day>& known,
                                                Day (*read)(const QString&))
{
    // NULL is a known absence, and any non-text variant is unknown. Each text is parsed once per
    // cache, since the same dates recur across rows.
    if (value.isNull())
        return {true, std::nullopt};
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    auto day = known.constFind(text);
    if (day == known.cend())
        day = known.insert(text, read(text));
    return *day;
}

std::optional<QString> ComplAnswerStates::of(const ComplAnswerValues& values)
{
    std::optional<qint64> mode;
    std::optional<qint64> prolonged;
    // in_dat is checked before the mode is looked at. An unreadable in_dat therefore gives nothing
    // even for rows the SQL would map to ''.
    if (!wholeNumber(values.c_mode, mode) || !wholeNumber(values.prolonged, prolonged))
        return std::nullopt;
    const Day registered = dayOf(values.in_dat, m_isoDays, isoDay);
    if (!registered.known)
        return std::nullopt;
    // An empty optional never equals 0 or 1, so a NULL mode falls through to '' as in the SQL.
    if (mode == 0) {
        const Day answered = dayOf(values.aw_5, m_oralDays, oralDay);
        if (!answered.known)
            return std::nullopt;
        return termState(answered.day, registered.day, m_today, 30, AnswerDateMissing);
    }
    // Written appeals need prolonged set. Any prolonged value other than 1 counts as not
    // prolonged, matching iif(c.prolonged=1,...).
    if (mode == 1 && prolonged) {
        const Day answered = dayOf(values.out_dat, m_isoDays, isoDay);
        if (!answered.known)
            return std::nullopt;
        const bool longer = prolonged == 1;
        return termState(answered.day, registered.day, m_today, longer ? 60 : 30,
                         longer ? AnswerProlonged : AnswerDateMissing);
    }
    return QString();
}

QStringList ComplRegisterDateColumns()
{
    return {QStringLiteral("ComplDate"), QStringLiteral("answer_dat")};
}

QString ComplDerivedExpression(const QString& name)
{
    // The lookup ignores case. An unknown name gives an empty QString from QHash::value.
    return derived().expressions.value(name.toLower());
}

const QStringList& ComplDerivedNames()
{
    return derived().names;
}

QString ComplDerivedSelectList()
{
    QStringList items;
    // Each item looks like "trim(c.argument) as argument_".
    for (const QString& name : derived().names)
        items << ComplDerivedExpression(name) + QStringLiteral(" as ") + name;
    return items.join(QStringLiteral(", "));
}

QString ComplRegisterSelect()
{
    // Rows are joined on GUID_, so an appeal without a matching sets row is not listed. The where
    // part ends in a complete condition, so callers can append " and ...".
    return QStringLiteral("select c.*, ") + ComplDerivedSelectList() +
           QStringLiteral(
               ", s.client, s.smo, s.SmoName, s.TerrName, s.Smo_id"
               " from compl c, sets s where  (c.DELETED=0 or c.DELETED is null) and c.GUID_=s.GUID_");
}

QString ComplRegisterOrder()
{
    // Starts with a space so it can follow the where part directly.
    return QStringLiteral(" order by c.IN_DAT, c.IN_NUMB, c.COMPL_ID");
}

const QList<ComplRegisterColumn>& ComplRegisterColumns()
{
    static const QList<ComplRegisterColumn> columns = [] {
        QList<ComplRegisterColumn> list{
            {"d_name", "Заявитель", 148},
            {"d_type_v", "Гр. / юр. лицо", 30},
            {"d_status_v", "Соц. статус", 40},
            {"c_type_v", "Обращение|Вид", 77},
            {"c_mode_v", "Обращение|Способ", 41},
            {"in_dat", "Дата обращения", 61},
            {"ComplDate", "Дата учета жалобы", 85},
            {"in_numb", "Вх. номер", 46},
            {"argument_", "Краткое содержание обращения", 171},
            {"c_valid_v", "Обосн. жалоба", 42},
            {"res_v", "Результат рассмотрения", 124},
            {"cres_1_1_v", "Мат. возм. в досуд. порядке", 46},
            {"cres_2_2_1_v", "Сумма возм. по удовл. искам|с мат. ущербом", 50},
            {"cres_2_2_2_v", "Сумма возм. по удовл. искам|с моральным вредом", 64},
            {"answer_dat", "Дата ответа", 58},
            {"out_numb", "Исх. номер", 36},
            {"answer_v", "Ответ направлен", 58},
            {"act_in", "Судебный иск|Подан", 58},
            {"act_out", "Судебный иск|Рассмотрен", 66},
        };
        // Reason columns go between the court columns and the LPU columns. A reason with width 0
        // gets no grid column, though its _v expression is still selected.
        for (const ComplReason& reason : ComplReasons()) {
            if (reason.width > 0)
                list.append({reason.column + QStringLiteral("_v"),
                             QStringLiteral("Причины жалоб/консультаций|") + reason.shortCaption,
                             reason.width});
        }
        list.append({
            {"Terr", "ЛПУ|Территория", 99},
            {"Lpu", "ЛПУ|Наименование", 156},
            {"LpuDept", "ЛПУ|Подразделение", 108},
            {"LpuServ", "ЛПУ|Служба", 132},
            {"LpuSpec", "ЛПУ|Специальность", 132},
            {"LpuDoct", "ЛПУ|ФИО врача", 121},
            {"d_addr", "Гражданин|Адрес", 150},
            {"d_tel", "Гражданин|Телефон", 132},
            {"d_email", "Гражданин|E-mail", 61},
            {"d_npol", "Гражданин|Полис", 100},
            {"d_dr", "Гражданин|ДР", 58},
            {"d_pol_v", "Гражданин|Пол", 30},
            {"d_smo", "Гражданин|СМО по полису", 100},
            {"ex_1", "Структурное подразделение TARVIS (СМО)", 114},
            {"ex_2", "ФИО ответственного исполнителя", 111},
            {"ex_3", "ФИО исполнителей", 112},
            {"ex_4", "На личном приеме граждан (ФИО руководителя)", 115},
            {"represent_v", "Страховой представитель", 80},
            {"smoname", "Наименовение СМО/филиала TARVIS", 127},
            {"client", "Наименование базы данных", 114},
            {"dateins", "Добавлено", 61},
            {"dateoper", "Изменено", 58},
            {"compl_id", "compl_id", 58},
        });
        return list;
    }();
    return columns;
}
