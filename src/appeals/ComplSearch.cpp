#include "appeals/ComplSearch.h"

#include "appeals/ComplSql.h"

namespace {

// The smallest text above every text that begins with the prefix; empty when there is none.
QString prefixEnd(QString prefix)
{
    while (!prefix.isEmpty()) {
        const char16_t last = prefix.back().unicode();
        if (last < 0xFFFF && !QChar::isSurrogate(last)) {
            prefix.back() = QChar(char16_t(last + 1));
            return prefix;
        }
        prefix.chop(1);
    }
    return prefix;
}

// Bounds of the index range that holds every text beginning with the word in any letter case.
// Upper-case letters sort below lower-case ones (Latin and Cyrillic alike), so such a text lies
// between the word in upper case and the end of the word in lower case. The range is narrow only
// when the word begins with a character without case (a digit, as policy numbers do): for a
// leading letter it would span most of the alphabet, and none is given.
bool caseBlindPrefixRange(const QString& word, QString& from, QString& to)
{
    if (word.isEmpty() || word.front().toUpper() != word.front().toLower())
        return false;
    from = word.toUpper();
    to = prefixEnd(word.toLower());
    return !to.isEmpty();
}

// The digits of the value read as a whole number, 0 when there are none.
qlonglong digitsNumber(const QString& value)
{
    return SearchDigits(value).left(18).toLongLong();
}

// The year's complaints of a person; with no year, every year's.
QString complaintsOfPerson(int year, const QString& from, const QString& to, SqlCondition& condition)
{
    QString text = QStringLiteral(" from compl where d_type=0 and d_name is not null and d_dr is not null"
                                  " and c_type=0");
    if (year > 0) {
        // The unary plus keeps the year's range from choosing the index by date, which would read
        // every row of the year: the covering index compl_person answers the rest alone.
        text += QStringLiteral(" and +IN_DAT>=:") + from + QStringLiteral(" and +IN_DAT<:") + to;
        condition.params.insert(from, QDate(year, 1, 1));
        condition.params.insert(to, QDate(year + 1, 1, 1));
    }
    return text;
}

// The complaints of people who complained more than once in the year: the year's complaints of a
// person (the name in upper case and the birth date) whose counted complaints (not deleted, not
// anonymous) are more than one. The people are counted in one pass over the covering index
// compl_person with a hash (keys_of_repeated), which gives the keys of their complaints; grouping
// by the person would sort every complaint of the year. The first six letters are taken by substr,
// which counts characters where mid counts UTF-16 units: both give "АНОНИМ" for the same names.
SqlCondition repeatedComplaints(int year)
{
    const QString person = QStringLiteral("ucase(d_name)||' '||d_dr");
    SqlCondition condition;
    condition.text =
        QStringLiteral(" and c.compl_id in (select value from json_each((select keys_of_repeated(") + person +
        QStringLiteral(", ((deleted=0 or deleted is null) and substr(ucase(d_name),1,6)<>'АНОНИМ') is true,"
                       " compl_id)") +
        complaintsOfPerson(year, QStringLiteral("YB1"), QStringLiteral("YE1"), condition) +
        QStringLiteral(")))");
    return condition;
}

// A reason flag that is NULL counts as 0.
QString flag(const QString& column)
{
    return QStringLiteral("coalesce(c.") + column + QStringLiteral(",0)");
}

QString eitherFlag(const QStringList& columns)
{
    QString expression = flag(columns.last());
    for (qsizetype i = columns.size() - 2; i >= 0; --i)
        expression = QStringLiteral("iif(") + flag(columns[i]) + QStringLiteral("=1,1,") + expression +
                     QLatin1Char(')');
    return expression;
}

SqlCondition badReasons()
{
    const QString sum = QStringList{flag(QStringLiteral("cr_1")),
                                    eitherFlag({QStringLiteral("cr_2_1"), QStringLiteral("cr_2_2")}),
                                    flag(QStringLiteral("cr_3")),
                                    flag(QStringLiteral("cr_12")),
                                    flag(QStringLiteral("cr_4")),
                                    flag(QStringLiteral("cr_5")),
                                    flag(QStringLiteral("cr_6")),
                                    flag(QStringLiteral("cr_7")),
                                    eitherFlag({QStringLiteral("cr_8_1"), QStringLiteral("cr_8_2"),
                                                QStringLiteral("cr_8_3")}),
                                    eitherFlag({QStringLiteral("cr_9_1"), QStringLiteral("cr_9_2")}),
                                    eitherFlag({QStringLiteral("cr_10_1"), QStringLiteral("cr_10_2")}),
                                    flag(QStringLiteral("cr_11"))}
                            .join(QStringLiteral(" + "));
    return {QStringLiteral(" and (c.c_type=3 and iif(") + sum +
                QStringLiteral("=1,1,0)<>1 or c.c_type=0 and ") + sum + QStringLiteral("=0)"),
            {}};
}

SqlCondition incomplete()
{
    return {
        QStringLiteral(" and ((s.Sets_id=(select min(Sets_id) from sets) and (c.ex_1 is null or c.ex_1=''))"
                       " or case when c.c_mode=0 and cdate(nullif(c.aw_5,'')) is not null then 0"
                       " when c.c_mode=1 and c.out_dat is not null then 0 else 2 end=2)"),
        {}};
}

} // namespace

const QStringList& ComplSearchKindItems()
{
    static const QStringList items{SearchAllCaption,
                                   QStringLiteral("...все за сегодня"),
                                   SearchThisMonthCaption,
                                   SearchLastMonthCaption,
                                   QStringLiteral("по ФИО/наим. юр. лица"),
                                   QStringLiteral("по дате/периоду обращения"),
                                   QStringLiteral("по дате/периоду ответа"),
                                   QStringLiteral("по номеру вх. документа"),
                                   QStringLiteral("по номеру исх. документа"),
                                   QStringLiteral("по номеру полиса"),
                                   QStringLiteral("...по ЛПУ и территории"),
                                   QStringLiteral("по типу медуслуги"),
                                   QStringLiteral("по стр. подразделению"),
                                   SearchWorkplacesCaption,
                                   SearchFilesCaption,
                                   QStringLiteral("...жалобы пенсионеров"),
                                   QStringLiteral("...некорректные конс. и жалобы"),
                                   QStringLiteral("...не полностью заполненные"),
                                   QStringLiteral("...повторные жалобы"),
                                   QStringLiteral("по СМО полиса"),
                                   QStringLiteral("по дате/периоду учета жалобы"),
                                   QStringLiteral("...расширенный поиск")};
    return items;
}

QString ComplFlagsCondition(const ComplFlags& flags)
{
    QString condition;
    QStringList channels;
    if (flags.exceptHotline)
        channels << QStringLiteral("0");
    if (flags.onlyHotline)
        channels << QStringLiteral("1");
    if (flags.internetOffice)
        channels << QStringLiteral("3");
    // Rows older than the channel column have none: they count as channel 0.
    if (!channels.isEmpty())
        condition += QStringLiteral(" and coalesce(c.c_hotline,0) in (") + channels.join(QLatin1Char(',')) +
                     QLatin1Char(')');
    if (flags.badLpu)
        condition += QStringLiteral(" and (c.LpuNpp=0 or c.LpuNpp is null) and ("
                                    " c.Terr<>'' or c.Terr is not null  or c.c_type=0 or c.c_type is null)");
    if (flags.juridical)
        condition += QStringLiteral(" and c.c_juridical=1");
    const QString answer = ComplDerivedExpression(QStringLiteral("answer_v"));
    if (flags.lateAnswer)
        condition += QStringLiteral(" and ") + answer + QStringLiteral("='Нарушены сроки ответа'");
    if (flags.prolonged)
        condition += QStringLiteral(" and ") + answer + QStringLiteral("='Продлены сроки ответа'");
    if (flags.notCounted)
        condition += QStringLiteral(" and c.dontrprt=1 ");
    if (flags.onlyComplaints) {
        condition += QStringLiteral(" and c.c_type=0");
        if (flags.substantiated)
            condition += QStringLiteral(" and c.c_valid=1");
    }
    if (flags.onlyOral)
        condition += QStringLiteral(" and c.c_mode=0");
    return condition;
}

RegisterSearchResult ComplSearchCondition(int kind, const ComplSearchInput& input)
{
    RegisterSearchResult result;
    result.value = input.value;
    const QDate today = input.today;
    if (std::optional<RegisterSearchResult> common = CommonSearch(
            kind, {skThisMonth, skLastMonth, skWorkplaces, skFiles}, QStringLiteral("c.in_dat"), input))
        return *common;
    switch (kind) {
    case skToday:
        return PeriodSearch(QStringLiteral("c.in_dat"), today, today.addDays(1));
    case skName:
        result.condition = LikeCondition(QStringLiteral("c.d_name"), QStringLiteral("D_NAME"),
                                         QLatin1Char('%') + WordsPattern(input.value.toUpper().simplified()));
        return result;
    case skInDate:
        return DateSearch(input.value, QStringLiteral("c.in_dat"), DateSearchRule::Strict, true);
    case skOutDate:
        return DateSearch(input.value, QStringLiteral("c.out_dat"), DateSearchRule::Strict, false);
    case skReportDate: {
        RegisterSearchResult dates =
            DateSearch(input.value, QStringLiteral("c.ForRprtDate"), DateSearchRule::Strict, true);
        // Only complaints are counted by the date of their counting.
        if (dates.ok && !dates.condition.text.isEmpty())
            dates.condition.text.prepend(QStringLiteral(" and c.c_type=0"));
        return dates;
    }
    case skInNumber:
    case skOutNumber: {
        const qlonglong number = digitsNumber(input.value);
        result.value = QString::number(number);
        result.condition =
            EqualsCondition(kind == skInNumber ? QStringLiteral("c.in_numb") : QStringLiteral("c.out_numb"),
                            QStringLiteral("NUMB"), number);
        return result;
    }
    case skPolicy: {
        const QString text = input.value.trimmed().toUpper();
        result.condition =
            LikeCondition(QStringLiteral("c.d_npol"), QStringLiteral("D_NPOL"), WordsPattern(text));
        // The number begins with the first typed word: the policy index finds the candidates and
        // the like above picks the matches among them. Written as keys of a subquery, so that the
        // planner starts from them rather than from the year or the workplace, whose indexes would
        // have it read every appeal of the year.
        QString from;
        QString to;
        if (caseBlindPrefixRange(text.section(QLatin1Char(' '), 0, 0), from, to)) {
            result.condition.text += QStringLiteral(" and c.compl_id in (select compl_id from compl"
                                                    " where d_npol>=:D_NPOL_FROM and d_npol<:D_NPOL_TO)");
            result.condition.params.insert(QStringLiteral("D_NPOL_FROM"), from);
            result.condition.params.insert(QStringLiteral("D_NPOL_TO"), to);
        }
        return result;
    }
    case skLpu:
        if (input.territory.isEmpty()) {
            // No territory chosen: nothing is listed.
            result.condition.text = QStringLiteral(" and 1=0");
        } else {
            result.condition =
                EqualsCondition(QStringLiteral("c.Terr"), QStringLiteral("TERR"), input.territory);
            if (!input.value.isEmpty()) {
                result.condition.text += QStringLiteral(" and c.Lpu=:LPU");
                result.condition.params.insert(QStringLiteral("LPU"), input.value);
            }
        }
        return result;
    case skLpuDept:
        if (!input.value.isEmpty())
            result.condition =
                EqualsCondition(QStringLiteral("c.LpuDept"), QStringLiteral("LPUDEPT"), input.value);
        return result;
    case skDept:
        if (input.value.isEmpty())
            result.condition.text = QStringLiteral(" and (c.ex_1 is null or c.ex_1='')");
        else
            result.condition = EqualsCondition(QStringLiteral("c.ex_1"), QStringLiteral("EX_1"), input.value);
        return result;
    case skCompany:
        if (!input.value.isEmpty())
            result.condition =
                EqualsCondition(QStringLiteral("c.d_smo"), QStringLiteral("D_SMO"), input.value);
        return result;
    case skPensioners:
        // A woman is recognised by the last two letters of her name.
        result.condition = {
            QStringLiteral(" and c.d_type=0 and (c.d_dr<:D60 or (c.d_dr<:D55 and"
                           " ucase(right(c.d_name,2))='НА'))"),
            {{QStringLiteral("D60"), today.addYears(-60)}, {QStringLiteral("D55"), today.addYears(-55)}}};
        return result;
    case skBadReasons:
        result.condition = badReasons();
        return result;
    case skIncomplete:
        result.condition = incomplete();
        return result;
    case skRepeated:
        result.condition = repeatedComplaints(input.year);
        return result;
    default:
        return result;
    }
}
