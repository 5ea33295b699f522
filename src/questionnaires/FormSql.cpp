/*
 * Builds the SQL text of the questionnaire register: the select with its computed care-type, sex
 * and answer columns, the default column lists and the search conditions. Values typed by the user
 * travel as bound parameters, while kind numbers and fixed captions are written into the text
 * itself.
 */
#include "questionnaires/FormSql.h"

#include "framework/RegisterSearch.h"
#include "framework/sDate.h"
#include "questionnaires/FormAnswers.h"
#include "questionnaires/FormKinds.h"

namespace {

QString SurveyCareType(int kind, const QString& text)
{
    // Yields the caption only on rows whose f_type equals the kind, so a row of another kind shows
    // an empty care type.
    return QStringLiteral("iif(f_type=%1, '%2', '') as f_subtype_v").arg(kind).arg(text);
}

FormColumnLists FrontPiece(int kind)
{
    // Returns three parallel backquote lists that must keep the same number of entries, nine in
    // the common part. Kinds 7 to 9 add phone and region, kinds 10 and above add education,
    // category, income and region, and the rest add category and income.
    if (kind == AccessFormKind)
        return {QStringLiteral("in_dat`in_numb`Terr`Lpu`d_sex_v`d_categ`d_age_v"),
                QStringLiteral(
                    "Дата`Номер`Территория`1. Наименование общественной организации`2. Пол`3. Социальная "
                    "категория`4. Возраст"),
                QStringLiteral("61`40`100`150`30`80`60")};
    const QString common = QStringLiteral("in_dat`in_numb`f_subtype_v`Terr`Lpu`LpuDept`d_name`d_sex_v`d_age");
    const QString commonCaptions =
        QStringLiteral("Дата`Номер`Вид помощи`Территория`Наименование ЛПУ`Подразделение ЛПУ`ФИО`Пол`Возраст");
    const QString commonWidths = QStringLiteral("61`40`80`100`150`110`100`30`45");
    if (kind >= 7 && kind <= 9)
        return {common + QStringLiteral("`d_phone`d_region`d_rayon"),
                commonCaptions + QStringLiteral("`Телефон`Субъект РФ`Муниципальный район (городской округ)"),
                commonWidths + QStringLiteral("`70`150`150")};
    if (kind >= 10)
        return {common + QStringLiteral("`d_degree`d_categ`d_finpos`d_phone`d_region`d_rayon"),
                commonCaptions +
                    QStringLiteral("`Образование`Социальное положение`Месячный доход`Телефон`Субъект "
                                   "РФ`Муниципальный район (городской округ)"),
                commonWidths + QStringLiteral("`100`80`60`70`150`150")};
    return {common + QStringLiteral("`d_categ`d_finpos"),
            commonCaptions + QStringLiteral("`Социальная категория`Месячный доход"),
            commonWidths + QStringLiteral("`80`60")};
}

} // namespace

QString FormCareTypeExpression(int kind)
{
    // The switch tests FormKind(kind).kind, while the survey cases pass the raw kind to
    // SurveyCareType.
    switch (FormKind(kind).kind) {
    // Kind 5 shows an age band under the alias d_age_v. d_age 16, 26 and 46 give the first three
    // bands, and any other value gives the last one.
    case 5:
        return QStringLiteral(
            "iif(d_age=16, 'до 25 лет', iif(d_age=26, '26-45 лет', iif(d_age=46, '46-60 лет', "
            "'старше 60 лет'))) as d_age_v");
    case 6:
        return QStringLiteral("iif(f_type=6, 'скорая медпомощь', '') as f_subtype_v");
    case 7:
    case 10:
        return SurveyCareType(kind, QStringLiteral("поликлиника"));
    case 8:
    case 11:
        return SurveyCareType(kind, QStringLiteral("дневной стационар"));
    case 9:
    case 12:
        return SurveyCareType(kind, QStringLiteral("стационар"));
    default:
        // Rows of f_type 1 or 3 are ambulatory; any other row is stationary when f_subtype is 1,
        // else hospital-replacing.
        return QStringLiteral("iif(f_type in (1,3), 'амб.- поликлиническая',  "
                              "iif(f_subtype=1,'стационарная','стационаро-замещающая')) as f_subtype_v");
    }
}

QString FormAnswerColumns(int kind)
{
    QStringList columns;
    // There is one correlated subquery per question, evaluated for every row the query returns; a
    // question with no answer row gives null.
    for (int id : FormQuestIds(kind))
        columns << QStringLiteral(
                       "(select ANSW from form_quest where FORM_ID=c.FORM_ID and QUEST_ID=%1) as %2")
                       .arg(id)
                       .arg(AnswerColumnName(id));
    return columns.join(QStringLiteral(", "));
}

QString FormRegisterSelect(int kind)
{
    // "where 1=1" lets every later condition begin with " and". The kind is written into the text
    // as a number rather than bound.
    return QStringLiteral("select c.* , ") + FormCareTypeExpression(kind) +
           QStringLiteral(" , iif(d_sex=1, 'муж.',  'жен.') as d_sex_v , ") + FormAnswerColumns(kind) +
           QStringLiteral(
               ", s.Client, s.Ver, s.Smo, s.SmoName, s.TerrName, s.Smo_id from form c inner join sets s "
               "on c.guid_=s.guid_ where 1=1 and +c.F_TYPE=") +
           QString::number(kind);
}

FormColumnLists FormDefaultColumns(int kind, const QList<QuestColumn>& questions)
{
    FormColumnLists lists = FrontPiece(FormKind(kind).kind);
    for (const QuestColumn& question : questions) {
        // For example, name "5. ..." with sub-name "a)" gives the caption "5. ...|a)". A backquote
        // inside a caption becomes an apostrophe so that it cannot split the list.
        const QString caption =
            question.subName.isEmpty() ? question.name : question.name + QLatin1Char('|') + question.subName;
        lists.fields += QStringLiteral("`answ_") + QString::number(question.questId);
        lists.captions += QLatin1Char('`') + QString(caption).replace(QLatin1Char('`'), QLatin1Char('\''));
        lists.widths += QStringLiteral("`120");
    }
    // The fixed tail of four fields, four captions and four widths always ends the lists.
    lists.fields += QStringLiteral("`smoname`client`dateins`dateoper");
    lists.captions +=
        QStringLiteral("`Наименовение СМО/филиала TARVIS`Наименование базы данных`Добавлено`Изменено");
    lists.widths += QStringLiteral("`150`132`61`58");
    return lists;
}

QStringList FormSearchKinds(int kind)
{
    // Each caption's position is its FormSearchKind value, from fskAll at 0 to fskFiles at 8, so
    // the two must change together.
    return {SearchAllCaption,
            SearchThisMonthCaption,
            SearchLastMonthCaption,
            QStringLiteral("по дате/периоду ввода анкеты"),
            QStringLiteral("по номеру анкеты"),
            kind == AccessFormKind ? QStringLiteral("...по наим. обществ. орг.")
                                   : QStringLiteral("...по ЛПУ"),
            QStringLiteral("по территории"),
            SearchWorkplacesCaption,
            SearchFilesCaption};
}

FormCondition FormMonthCondition(const QDate& firstDay, const QDate& nextFirstDay)
{
    // This is a half-open range: in_dat from firstDay inclusive to nextFirstDay exclusive, both
    // bound as ISO dates.
    return {QStringLiteral(" and in_dat>=:db and in_dat<:de"),
            {{QStringLiteral("db"), IsoDate(firstDay)}, {QStringLiteral("de"), IsoDate(nextFirstDay)}}};
}

int FormSearchNumber(const QString& value)
{
    bool ok = false;
    // toInt fails on an empty digit string or one beyond int, and both cases give 0.
    const int number = SearchDigits(value).toInt(&ok);
    return ok ? number : 0;
}

FormCondition FormNumberCondition(int number)
{
    return {QStringLiteral(" and in_numb=:numb"), {{QStringLiteral("numb"), number}}};
}

FormCondition FormTerritoryCondition(const QString& territory)
{
    return {QStringLiteral(" and Terr=:terr"), {{QStringLiteral("terr"), territory}}};
}

FormCondition FormFacilityCondition(const QString& territory, const QString& facility)
{
    // " and 1=0" keeps the query valid while matching no row.
    if (territory.isEmpty())
        return {QStringLiteral(" and 1=0"), {}};
    if (facility.isEmpty())
        return FormTerritoryCondition(territory);
    return {QStringLiteral(" and Terr=:terr and Lpu=:lpu"),
            {{QStringLiteral("terr"), territory}, {QStringLiteral("lpu"), facility}}};
}
