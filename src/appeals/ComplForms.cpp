#include "appeals/ComplForms.h"

#include "appeals/ComplGroups.h"
#include "framework/Connections.h"
#include "framework/Error.h"
#include "framework/Progress.h"
#include "reports/CellText.h"

#include <QSqlRecord>

namespace {

const QString Fund = QStringLiteral("s.smo=0");
const QString Insurer = QStringLiteral("s.smo>0");
const QString Oral = QStringLiteral("c.c_mode=0");
const QString Written = QStringLiteral("c.c_mode=1");

QString both(const QString& a, const QString& b)
{
    return a + QStringLiteral(" and ") + b;
}

// The sums of ПГ 1.1 and 1.2 by workplace kind: fund, insurers, all.
QList<ReportSum> byWorkplace(const QString& prefix, int first, const QString& condition)
{
    auto name = [&](int i) -> QString { return prefix + QString::number(first + i); };
    auto narrowed = [&](const QString& kind) { return condition.isEmpty() ? kind : both(condition, kind); };
    return {{name(0), narrowed(Fund)},
            {name(1), narrowed(Insurer)},
            {name(2), condition.isEmpty() ? QStringLiteral("1=1") : condition}};
}

const QString OldReasonsAll =
    QStringLiteral("cr_1+cr_2_1+cr_2_2+cr_3+cr_12+cr_4+cr_5+cr_6+cr_7+cr_8_1+cr_8_2+cr_8_3+"
                   "cr_9_1+cr_9_2+cr_10_1+cr_10_2+cr_11");
const QString NewReasonsAll =
    QStringLiteral("cr_1+cr_2_1+cr_2_2+cr_3+cr_12+cr_12_1+cr_12_2+cr_4+cr_5+cr_13+cr_6+cr_7+"
                   "cr_8_1+cr_8_2+cr_8_3+cr_9_1+cr_9_2+cr_14+cr_10_1+cr_10_2+cr_15+cr_11");
const QString ConsultationReasons =
    QStringLiteral("cr_1 + iif(cr_2_1=1,cr_2_1,cr_2_2) + cr_3 + cr_12 + cr_4 + cr_5 + cr_6 + cr_7 + "
                   "iif(cr_8_1=1,cr_8_1,iif(cr_8_2=1,cr_8_2,cr_8_3)) + iif(cr_9_1=1,cr_9_1,cr_9_2) + "
                   "iif(cr_10_1=1,cr_10_1,cr_10_2) + cr_11");

ComplForm pg1_1(bool newLayout)
{
    ComplForm form;
    const QList<ReportSum> columns{{QStringLiteral("c3"), both(Fund, Oral)},
                                   {QStringLiteral("c4"), both(Fund, Written)},
                                   {QStringLiteral("c5"), Fund},
                                   {QStringLiteral("c6"), both(Insurer, Oral)},
                                   {QStringLiteral("c7"), both(Insurer, Written)},
                                   {QStringLiteral("c8"), Insurer},
                                   {QStringLiteral("c9"), QStringLiteral("1=1")}};
    form.queries = {{QStringLiteral("1=1"), FormPeriod::Appeal, columns}};
    if (!newLayout) {
        form.rows = {
            {"1", "Всего обращений", "", ""},
            {"1.1", "  - в т.ч. по телефону \"горячей линии\"", " and c_mode=0 and c_hotline=1", ""},
            {"2", "Жалобы", " and c_type=0", ""},
            {"3", "Заявлений всего\n  в том числе:", " and c_type in (1,2,5)", ""},
            {"3.1",
             "  - о выделении средств для оплаты медицинской помощи в рамках утвержденной тер. программой "
             "гос. "
             "гарантий",
             " and c_type=1", ""},
            {"3.1.1", "    - в т.ч. утвержденной тер. программой ОМС", " and c_type=1 and c_type1=1", ""},
            {"3.2", "  - о выдаче и обмене страхового медицинского полиса", " and c_type=2", ""},
            {"3.3", "  - другие", " and c_type=5", ""},
            {"4", "Обращение за консультацией (разъяснением)", " and c_type=3", ConsultationReasons},
            {"4.1", "  - об обеспечении полисами ОМС", " and c_type=3 and cr_1=1", ""},
            {"4.2", "  - выбор ЛПУ в системе ОМС", " and c_type=3 and (cr_2_1=1 or cr_2_2=1)", ""},
            {"4.3", "  - выбор врача", " and c_type=3 and cr_3=1", ""},
            {"4.4", "  - выбор СМО", " and c_type=3 and cr_12=1", ""},
            {"4.5", "  - организация работы ЛПУ", " and c_type=3 and cr_4=1", ""},
            {"4.6", "  - санитарно-гигиеническое состояние ЛПУ", " and c_type=3 and cr_5=1", ""},
            {"4.7", "  - этика и деонтология медицинских работников", " and c_type=3 and cr_6=1", ""},
            {"4.8", "  - качество медицинской помощи", " and c_type=3 and cr_7=1", ""},
            {"4.9", "  - лекарственное обеспечение при оказании медицинской помощи",
             " and c_type=3 and (cr_8_1=1 or cr_8_2=1 or cr_8_3=1)", ""},
            {"4.10", "  - отказ в медицинской помощи по программе ОМС",
             " and c_type=3 and (cr_9_1=1 or cr_9_2=1)", ""},
            {"4.11", "  - взимание денежных средств за медицинскую помощь по программе ОМС",
             " and c_type=3 and (cr_10_1=1 or cr_10_2=1)", ""},
            {"4.12", "  - прочие причины", " and c_type=3 and cr_11=1", ""},
            {"5", "Предложения", " and c_type=4", ""},
        };
        return form;
    }
    form.rows = {
        {"1", "Всего обращений", "", ""},
        {"1.1", "  - в т.ч. по телефону \"горячей линии\"", " and c_mode=0 and c_hotline=1", ""},
        {"1.2", "  - в т.ч. по сети \"интернет\"", " and c_mode=1 and c_hotline=2", ""},
        {"2", "Жалобы", " and c_type=0", ""},
        {"3", "Заявлений всего, в том числе:", " and c_type in (1,2,5)", ""},
        {"3.1",
         "  - о выделении средств для оплаты медицинской помощи в рамках утвержденной тер. программой гос. "
         "гарантий",
         " and c_type=1", ""},
        {"3.2", "  - о выборе и замене СМО, в том числе:", " and c_type=2", ""},
        {"3.2.1", "    - о выборе СМО", " and c_type=2 and c_type2=1", ""},
        {"3.2.2", "    - о замене СМО", " and c_type=2 and c_type2=2", ""},
        {"3.3", "  - ходатайства о регистрации в качестве застрахованного лица",
         " and c_type=5 and c_type2=3", ""},
        {"3.4", "  - ходатайства об идентификации в качестве застрахованного лица",
         " and c_type=5 and c_type2=4", ""},
        {"3.5", "  - о выдаче дубликата (переоформлении) полиса ОМС, в том числе:",
         " and c_type=5 and c_type2 in (5,6)", ""},
        {"3.5.1", "    - о переоформлении полиса", " and c_type=5 and c_type2=5", ""},
        {"3.5.2", "    - о выдаче дубликата полиса", " and c_type=5 and c_type2=6", ""},
        {"3.6", "  - другие", " and c_type=5 and c_type2 in (7,8,0)", ""},
        {"3.6.1", "    - в том числе по вопросам, не относящимся к сфере ОМС", " and c_type=5 and c_type2=8",
         ""},
        {"4", "Обращения за консультацией (разъяснением)", " and c_type=3", ""},
        {"4.1", "  - об обеспечении полисами ОМС, в том числе:", " and c_type=3 and cr_1=1", ""},
        {"4.1.1", "    - иностранных граждан, беженцев", " and c_type=3 and cr_1=1 and cr_1_1=1", ""},
        {"4.2", "  - выбор ЛПУ в системе ОМС", " and c_type=3 and (cr_2_1=1 or cr_2_2=1)", ""},
        {"4.3", "  - выбор врача", " and c_type=3 and cr_3=1", ""},
        {"4.4", "  - выбор или замена СМО", " and c_type=3 and (cr_12=1 or cr_12_1=1 or cr_12_2=1)", ""},
        {"4.5", "  - организация работы ЛПУ", " and c_type=3 and cr_4=1", ""},
        {"4.6", "  - санитарно-гигиеническое состояние ЛПУ", " and c_type=3 and cr_5=1", ""},
        {"4.7", "  - этика и деонтология медицинских работников", " and c_type=3 and cr_6=1", ""},
        {"4.8", "  - качество медицинской помощи", " and c_type=3 and cr_7=1", ""},
        {"4.9", "  - лекарственное обеспечение при оказании медицинской помощи",
         " and c_type=3 and (cr_8_1=1 or cr_8_2=1 or cr_8_3=1)", ""},
        {"4.10", "  - отказ в медицинской помощи по программе ОМС",
         " and c_type=3 and (cr_9_1=1 or cr_9_2=1)", ""},
        {"4.11", "  - получение мед. помощи по программе ОМС вне территории страхования",
         " and c_type=3 and cr_16=1", ""},
        {"4.12", "  - взимание денежных средств за мед. помощь по программе ОМС, кроме того:",
         " and c_type=3 and (cr_10_1=1 or cr_10_2=1) and cr_10_3=0", ""},
        {"4.12.1", "    - о видах, качестве и условиях предоставления медпомощи по программе ОМС",
         " and c_type=3 and (cr_10_1=1 or cr_10_2=1) and cr_10_3=1", ""},
        {"4.13", "  - платные мед. услуги, оказываемые в ЛПУ", " and c_type=3 and cr_17=1", ""},
        {"4.14", "  - другие", " and c_type=3 and cr_11=1", ""},
        {"5", "Предложения", " and c_type=4", ""},
    };
    return form;
}

// The reason rows shared by the new ПГ 1.2 and ПГ 2.3, from row 3 on.
QList<FormRow> newReasonRows()
{
    return {
        {"3", "Обеспечение полисами ОМС", "", "cr_1"},
        {"4", "Выбор ЛПУ в системе ОМС, всего, из них:", "", "cr_2_1+cr_2_2"},
        {"4.1", "  - на территории страхования", "", "cr_2_1"},
        {"4.2", "  - вне территории страхования", "", "cr_2_2"},
        {"5", "Выбор врача", "", "cr_3"},
        {"6", "Выбор или замена СМО, всего, из них:", "", "cr_12+cr_12_1+cr_12_2"},
        {"6.1", "  - по постоянному месту жительства", "", "cr_12"},
        {"6.2", "  - вне постоянного места жительства", "", "cr_12_1"},
        {"6.3", "  - без регистрации на территории РФ", "", "cr_12_2"},
        {"7", "Организация работы ЛПУ", "", "cr_4"},
        {"8", "Санитарно-гигиеническое состояние ЛПУ", "", "cr_5"},
        {"9", "Материально-техническое обеспечение ЛПУ", "", "cr_13"},
        {"10", "Этика и деонтология медицинских работников", "", "cr_6"},
        {"11", "КМП", "", "cr_7"},
        {"12", "Лекарственное обеспечение при оказании медицинской помощи", "", "cr_8_1+cr_8_2+cr_8_3"},
        {"13", "Отказ в медицинской помощи по программе ОМС, всего, из них:", "", "cr_9_1+cr_9_2"},
        {"13.1", "  - на территории страхования", "", "cr_9_1"},
        {"13.2", "  - вне территории страхования", "", "cr_9_2"},
        {"14", "Неисполнение СМО обязанностей по договору", "", "cr_14"},
        {"15", "Взимание денежных средств за мед. помощь по программе ОМС, всего, из них:", "",
         "cr_10_1+cr_10_2"},
        {"15.1", "  - на территории страхования", "", "cr_10_1"},
        {"15.2", "  - вне территории страхования", "", "cr_10_2"},
        {"16", "Неправомерное распространение персональных данных", "", "cr_15"},
        {"17", "Прочие причины", "", "cr_11"},
        {"17.1", "  - в том числе по вопросам, не относящимся к сфере ОМС", "", "cr_11_1"},
    };
}

ComplForm pg1_2(bool newLayout)
{
    ComplForm form;
    const QString justified = QStringLiteral("c.c_valid=1");
    QList<ReportSum> columns = byWorkplace(QStringLiteral("c"), 3, Written);
    columns += byWorkplace(QStringLiteral("c"), 6, Oral);
    columns += byWorkplace(QStringLiteral("c"), 9, QString());
    columns += byWorkplace(QStringLiteral("c"), 12, justified);
    form.queries = {{QStringLiteral("c.C_TYPE=0"), FormPeriod::Appeal, columns}};
    if (newLayout) {
        form.rows = {{"1", "Поступило жалоб", "", ""},
                     {"2", "Причин, указанных в жалобах, всего, в том числе:", "", NewReasonsAll}};
        form.rows += newReasonRows();
        return form;
    }
    form.rows = {
        {"1", "Поступило жалоб", "", ""},
        {"2", "Причин, указанных в жалобах, всего\nв том числе", "", OldReasonsAll},
        {"3", "Обеспечение полисами ОМС", " and cr_1=1", ""},
        {"4", "Выбор ЛПУ в системе ОМС, всего\nиз них:", "", "cr_2_1+cr_2_2"},
        {"4.1", "  - на территории страхования", " and cr_2_1=1", ""},
        {"4.2", "  - вне территории страхования", " and cr_2_2=1", ""},
        {"5", "Выбор врача", " and cr_3=1", ""},
        {"6", "Выбор СМО", " and cr_12=1", ""},
        {"7", "Организация работы ЛПУ", " and cr_4=1", ""},
        {"8", "Санитарно-гигиеническое состояние ЛПУ", " and cr_5=1", ""},
        {"9", "Этика и деонтология медицинских работников", " and cr_6=1", ""},
        {"10", "КМП", " and cr_7=1", ""},
        {"11", "Лекарственное обеспечение при оказании медицинской помощи, всего\nв том числе:", "",
         "cr_8_1+cr_8_2+cr_8_3"},
        {"11.1", "  - стационарной медицинской помощи", " and cr_8_1=1", ""},
        {"11.2", "  - стационарозамещающей медицинской помощи", " and cr_8_2=1", ""},
        {"11.3", "  - амбулаторно-пликлинической медицинской помощи", " and cr_8_3=1", ""},
        {"12", "Отказ в медицинской помощи по программе ОМС, всего\nиз них:", "", "cr_9_1+cr_9_2"},
        {"12.1", "  - на территории страхования", " and cr_9_1=1", ""},
        {"12.2", "  - вне территории страхования", " and cr_9_2=1", ""},
        {"13", "Взимание денежных средств за мед. помощь по программе ОМС, всего\nиз них:", "",
         "cr_10_1+cr_10_2"},
        {"13.1", "  - на территории страхования", " and cr_10_1=1", ""},
        {"13.2", "  - вне территории страхования", " and cr_10_2=1", ""},
        {"14", "Прочие причины", " and cr_11=1", ""},
    };
    return form;
}

ComplForm pg2_1()
{
    ComplForm form;
    const QString outOfCourt = QStringLiteral("c.cres=0");
    form.queries = {{QStringLiteral("c.C_TYPE=0 and c.C_VALID in (1) and c.CRES in (0,2,3)"),
                     FormPeriod::Appeal,
                     {{QStringLiteral("c3"), QStringLiteral("1=1")},
                      {QStringLiteral("c4"), outOfCourt},
                      {QStringLiteral("c5"), both(outOfCourt, QStringLiteral("c.cres_1_1+c.cres_1_1s>0"))},
                      {QStringLiteral("c6"), outOfCourt, QStringLiteral("c.cres_1_1")},
                      {QStringLiteral("c7"), outOfCourt, QStringLiteral("c.cres_1_1s")}}}};
    form.rows = {
        {"1", "TARVIS", " and s.smo=0", ""}, {"2", "СМО", " and s.smo>0", ""}, {"3", "Итого", "", ""}};
    return form;
}

ComplForm pg2_2()
{
    ComplForm form;
    const QString inCourt = QStringLiteral("c.C_TYPE=0 and c.C_VALID=1 and c.CRES=1");
    const QString won = QStringLiteral("c.cres_2_2=1");
    form.queries = {{inCourt + QStringLiteral(" and (c.ACT_OUT is null or c.ACT_OUT>=:DB)"),
                     FormPeriod::ActPending,
                     {{QStringLiteral("c3"), QStringLiteral("1=1")}}},
                    {inCourt,
                     FormPeriod::ActIn,
                     {{QStringLiteral("c4"), QStringLiteral("1=1")},
                      {QStringLiteral("c5"), QStringLiteral("c.cres_2_2 in (0,1,3)")},
                      {QStringLiteral("c6"), QStringLiteral("c.cres_2_2=0")},
                      {QStringLiteral("c7"), won},
                      {QStringLiteral("c8"), QStringLiteral("c.cres_2_2=3")},
                      {QStringLiteral("c9"), won, QStringLiteral("c.cres_2_2_1+c.cres_2_2_2")},
                      {QStringLiteral("c10"), won, QStringLiteral("c.cres_2_2_1")},
                      {QStringLiteral("c11"), won, QStringLiteral("c.cres_2_2_2")},
                      {QStringLiteral("c12"), won, QStringLiteral("c.cres_2_2_1s+c.cres_2_2_2s")},
                      {QStringLiteral("c13"), won, QStringLiteral("c.cres_2_2_1s")},
                      {QStringLiteral("c14"), won, QStringLiteral("c.cres_2_2_2s")},
                      {QStringLiteral("c15"), won, QStringLiteral("c.cres_2_2_1f+c.cres_2_2_2f")}}}};
    form.rows = {{"1", "Застрахованный", " and cres_2=0", ""},
                 {"2", "TARVIS", " and cres_2=1", ""},
                 {"3", "СМО", " and cres_2=2", ""},
                 {"4", "Страхователь", " and cres_2=3", ""},
                 {"5", "Другие", " and cres_2=4", ""},
                 {"4", "Представитель застрахованного", " and cres_2=5", ""},
                 {"5", "Прокуратура", " and cres_2=6", ""},
                 {"6", "Итого", "", ""}};
    return form;
}

QString plaintiff(int code)
{
    return QStringLiteral("c.cres_2=%1").arg(code);
}

ComplForm pg2_3(bool newLayout)
{
    ComplForm form;
    const int fourth = newLayout ? 5 : 3;
    const int fifth = newLayout ? 6 : 4;
    form.queries = {
        {QStringLiteral("c.C_TYPE=0 and c.C_VALID=1 and c.CRES=0"),
         FormPeriod::Appeal,
         {{QStringLiteral("c3"), Fund},
          {QStringLiteral("c4"), Insurer},
          {QStringLiteral("c5"), QStringLiteral("1=1")}}},
        {QStringLiteral("c.C_TYPE=0 and c.C_VALID=1 and c.CRES=1 and c.CRES_2_2=1 and c.CRES_2 in ") +
             (newLayout ? QStringLiteral("(0,1,2,5,6)") : QStringLiteral("(0,1,2,3,4)")),
         FormPeriod::ActIn,
         {{QStringLiteral("c6"), plaintiff(1)},
          {QStringLiteral("c7"), plaintiff(2)},
          {QStringLiteral("c8"), plaintiff(0)},
          {QStringLiteral("c9"), plaintiff(fourth)},
          {QStringLiteral("c10"), plaintiff(fifth)},
          {QStringLiteral("c11"), QStringLiteral("1=1")}}}};
    if (newLayout) {
        form.rows = {{"1", "Обоснованных обращений", "", ""},
                     {"2", "Причин, указанных в жалобах, всего, в том числе:", "", NewReasonsAll}};
        form.rows += newReasonRows();
        return form;
    }
    form.rows = {
        {"1", "Обоснованных обращений", "", ""},
        {"2", "Причин, указанных в жалобах, всего, в том числе:", "", OldReasonsAll},
        {"3", "Обеспечение полисами ОМС", "", "cr_1"},
        {"4", "Выбор ЛПУ в системе ОМС, всего, из них:", "", "cr_2_1+cr_2_2"},
        {"4.1", "  - на территории страхования", "", "cr_2_1"},
        {"4.2", "  - вне территории страхования", "", "cr_2_2"},
        {"5", "Выбор врача", "", "cr_3"},
        {"6", "Выбор", "", "cr_12"},
        {"7", "Организация работы ЛПУ", "", "cr_4"},
        {"8", "Санитарно-гигиеническое состояние ЛПУ", "", "cr_5"},
        {"9", "Этика и деонтология медицинских работников", "", "cr_6"},
        {"10", "КМП", "", "cr_7"},
        {"11", "Лекарственное обеспечение при оказании медицинской помощи, всего, из них:", "",
         "cr_8_1+cr_8_2+cr_8_3"},
        {"11.1", "  - в стационаре", "", "cr_8_1"},
        {"11.2", "  - в стационарозамещающем учреждении", "", "cr_8_2"},
        {"11.3", "  - в амбулаторно-поликлиническом учреждении", "", "cr_8_3"},
        {"12", "Отказ в медицинской помощи по программе ОМС, всего, из них:", "", "cr_9_1+cr_9_2"},
        {"12.1", "  - на территории страхования", "", "cr_9_1"},
        {"12.2", "  - вне территории страхования", "", "cr_9_2"},
        {"13", "Взимание денежных средств за мед. помощь по программе ОМС, всего, из них:", "",
         "cr_10_1+cr_10_2"},
        {"13.1", "  - на территории страхования", "", "cr_10_1"},
        {"13.2", "  - вне территории страхования", "", "cr_10_2"},
        {"14", "Прочие причины", "", "cr_11"},
    };
    return form;
}

// Report 7: the complaints considered, by reason; a row's condition is that the appeal has one of
// the reasons.
ComplForm complaintsByReason()
{
    ComplForm form;
    form.writesCode = false;
    QList<ReportSum> columns;
    for (const char* name : {"ex_с", "ex_сv", "ex_сvs", "ex_сvsm", "ex_сvsm_"})
        columns << ComplTotalsColumn(QString::fromUtf8(name));
    form.queries = {{QStringLiteral("c_type=0 and c_valid<2"), FormPeriod::Appeal, columns}};
    const QList<std::pair<const char*, const char*>> reasons{
        {"Причин, указанных в жалобах, всего, в том числе", nullptr},
        {"Обеспечение полисами ОМС", "cr_1"},
        {"Выбор ЛПУ в системе ОМС, всего, из них:", "cr_2_1+cr_2_2"},
        {"  - на территории страхования", "cr_2_1"},
        {"  - вне территории страхования", "cr_2_2"},
        {"Выбор врача", "cr_3"},
        {"Выбор или замена СМО", "cr_12+cr_12_1+cr_12_2"},
        {"Организация работы ЛПУ", "cr_4"},
        {"Санитарно-гигиеническое состояние ЛПУ", "cr_5"},
        {"Материально-техническое обеспечение ЛПУ", "cr_13"},
        {"Этика и деонтология медицинских работников", "cr_6"},
        {"КМП", "cr_7"},
        {"Лекарственное обеспечение при оказании медицинской помощи, всего, в том числе:",
         "cr_8_1+cr_8_2+cr_8_3"},
        {"  - стационарной медицинской помощи", "cr_8_1"},
        {"  - стационарозамещающей медицинской помощи", "cr_8_2"},
        {"  - амбулаторно-пликлинической медицинской помощи", "cr_8_3"},
        {"Отказ в медицинской помощи по программе ОМС, всего, из них:", "cr_9_1+cr_9_2"},
        {"  - на территории страхования", "cr_9_1"},
        {"  - вне территории страхования", "cr_9_2"},
        {"Неисполнение СМО обязанностей по договору", "cr_14"},
        {"Взимание денежных средств за мед. помощь по программе ОМС, всего, из них:", "cr_10_1+cr_10_2"},
        {"  - на территории страхования", "cr_10_1"},
        {"  - вне территории страхования", "cr_10_2"},
        {"Неправомерное распространение персональных данных", "cr_15"},
        {"Прочие причины", "cr_11"},
    };
    // A complaint may give several reasons of one group ("на территории" and "вне территории"
    // страхования both): every row counts the reasons it names, not the complaints, so that a row
    // that the rows below it break down ("всего, из них") is the sum of them, and the first row the
    // sum of all reasons, as its label says.
    for (const auto& [label, flags] : reasons) {
        const QString sum = flags ? QString::fromLatin1(flags) : NewReasonsAll;
        form.rows.append({QString(), QString::fromUtf8(label), QStringLiteral(" and 0<") + sum, sum});
    }
    return form;
}

QString periodCondition(FormPeriod period, const ComplReportConditions& conditions)
{
    switch (period) {
    case FormPeriod::ActIn:
        return conditions.actIn;
    case FormPeriod::ActPending:
        return conditions.actPending;
    case FormPeriod::Appeal:
        break;
    }
    return conditions.appeal;
}

QString fromClause(const QSqlDatabase& db, const FormQuery& query, const ComplReportConditions& conditions)
{
    return ComplReportFrom(db) + QStringLiteral(" and ") + query.base +
           periodCondition(query.period, conditions);
}

// The value a row sums for a column: its reasons instead of 1 for a count.
// What a row sums of a column for one appeal: a row with a reasons expression counts the appeal's
// reasons instead of the appeal, and weighs an amount by them alike, so that a row is the sum of the
// rows of its reasons.
QString rowValue(const ReportSum& column, const FormRow& row)
{
    if (row.reasons.isEmpty())
        return column.value;
    if (column.isAmount())
        return QLatin1Char('(') + column.value + QStringLiteral(")*(") + row.reasons + QLatin1Char(')');
    return QLatin1Char('(') + row.reasons + QLatin1Char(')');
}

QVariant cellValue(const QVariant& value, bool amount)
{
    if (amount)
        return DecimalText(value.isNull() ? 0.0 : value.toDouble());
    return value.isNull() ? 0 : value.toLongLong();
}

// The first row of a statement.
QVector<QVariant> firstRow(const QString& sql, const ComplReportRequest& request,
                           const ComplReportConditions& conditions)
{
    QVector<QVariant> values;
    ForEachReportRow(sql, request, conditions, [&values](const QSqlQuery& row) {
        for (int i = 0; i < row.record().count(); ++i)
            values << row.value(i);
        return false;
    });
    return values;
}

// The period's terms of a query alone, without the workplaces and the filters.
QString periodTerms(FormPeriod period, const ComplReportConditions& conditions)
{
    switch (period) {
    case FormPeriod::ActIn:
        return conditions.actInPeriod;
    case FormPeriod::ActPending:
        return conditions.actPendingPeriod;
    case FormPeriod::Appeal:
        break;
    }
    return conditions.appealPeriod;
}

// The sums of a form's query over its appeals grouped by everything the conditions read: the
// appeals are read once, forward, and counted per distinct combination of those columns and their
// workplace key; the rows' sums then run over the few combinations joined with the workplaces
// instead of over every appeal.
class GroupedSums
{
public:
    GroupedSums(const QSqlDatabase& db, const FormQuery& query, const QList<FormRow>& rows)
        : m_db(db), m_query(query), m_rows(rows)
    {
        QStringList texts{QStringLiteral("guid_")};
        for (const ReportSum& column : query.columns) {
            texts << column.condition;
            if (column.isAmount() && !m_amounts.contains(column.value))
                m_amounts << column.value;
        }
        for (const FormRow& row : rows)
            texts << row.condition << row.reasons;
        m_keys = ComplColumnsRead(db, texts);
    }

    // The values of every row's sums in row order; false when the appeals cannot be grouped (the
    // caller then sums over the appeals themselves).
    bool compute(const ComplReportRequest& request, const ComplReportConditions& conditions,
                 QVector<QVariant>& values)
    {
        QStringList keys;
        for (const QString& key : m_keys)
            keys << QStringLiteral("c.") + key;
        ComplGroups groups(m_db, keys, m_amounts);
        // The query's own condition under a unary plus, which leaves its value as it is but keeps
        // the planner from reaching for an index by a type code (a third of the appeals, each looked
        // up in the table): the appeals are read by the reporting date or in one pass instead.
        // The workplaces are chosen over the groups.
        if (!groups.read(ComplReportAppealsFrom(m_db) + QStringLiteral(" and +(") + m_query.base +
                             QLatin1Char(')') + periodTerms(m_query.period, conditions) + conditions.filter,
                         request, conditions))
            return false;
        const ComplGroupTable table(m_db, groups, m_keys);
        values = sumsOverGroups(request, conditions);
        return true;
    }

private:
    // Every row's sums over the groups of the chosen workplaces, each joined with its workplace.
    QVector<QVariant> sumsOverGroups(const ComplReportRequest& request,
                                     const ComplReportConditions& conditions)
    {
        QStringList sums;
        for (const FormRow& row : m_rows) {
            for (const ReportSum& column : m_query.columns) {
                const QString amount = QStringLiteral("a_%1").arg(m_amounts.indexOf(column.value));
                const QString value = !column.isAmount() ? QStringLiteral("n_*") + rowValue(column, row)
                                      : row.reasons.isEmpty()
                                          ? amount
                                          : amount + QStringLiteral("*(") + row.reasons + QLatin1Char(')');
                sums << QStringLiteral("sum(iif((") + column.condition + QStringLiteral(") and (") +
                            ComplFormRowTerm(row) + QStringLiteral("),") + value + QStringLiteral(",0))");
            }
        }
        return firstRow(QStringLiteral("select ") + sums.join(QStringLiteral(", ")) +
                            QStringLiteral(" from ") + ComplGroupTable::Name +
                            QStringLiteral(" c cross join sets s where c.GUID_=s.GUID_") +
                            conditions.workplace,
                        request, conditions);
    }

    QSqlDatabase m_db;
    const FormQuery& m_query;
    const QList<FormRow>& m_rows;
    QStringList m_keys;
    QStringList m_amounts;
};

} // namespace

bool ComplFormNewLayout(const QDate& end)
{
    return end > QDate(2011, 10, 1);
}

ComplForm ComplFormDefinition(int number, bool newLayout)
{
    ComplForm form;
    switch (number) {
    case 2:
        form = pg1_1(newLayout);
        break;
    case 3:
        form = pg1_2(newLayout);
        break;
    case 4:
        form = pg2_1();
        break;
    case 5:
        form = pg2_2();
        break;
    case 6:
        form = pg2_3(newLayout);
        break;
    case 7:
        form = complaintsByReason();
        break;
    default:
        throw Error(QStringLiteral("Нет формы отчета ") + QString::number(number));
    }
    form.number = number;
    form.newLayout = newLayout;
    return form;
}

QString ComplFormRowSql(const QSqlDatabase& db, const ComplForm& form, int query, const FormRow& row,
                        const ComplReportConditions& conditions)
{
    const FormQuery& q = form.queries.at(query);
    QStringList columns;
    for (const ReportSum& column : q.columns) {
        ReportSum counted = column;
        counted.value = rowValue(column, row);
        columns << counted.sql();
    }
    return QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + fromClause(db, q, conditions) +
           row.condition;
}

QList<QVariantList> ComplFormValues(const ComplForm& form, const ComplReportRequest& request,
                                    const ComplReportConditions& conditions, Progress& progress)
{
    QList<QVariantList> rows;
    for (const FormRow& row : form.rows) {
        rows.append({ReportText(row.label)});
        if (form.writesCode)
            rows.last().append(ReportText(row.code));
    }
    const QSqlDatabase db = QSqlDatabase::database(LocalConnectionName);
    for (const FormQuery& q : form.queries) {
        // One pass over the appeals of the query, grouped; every row's sums over the groups.
        QVector<QVariant> sumValues;
        GroupedSums grouped(db, q, form.rows);
        if (!grouped.compute(request, conditions, sumValues)) {
            // A blob in a column the conditions read: every row's sums side by side over the appeals.
            QStringList sums;
            for (const FormRow& row : form.rows) {
                for (const ReportSum& column : q.columns) {
                    sums << QStringLiteral("sum(iif((") + column.condition + QStringLiteral(") and (") +
                                ComplFormRowTerm(row) + QStringLiteral("),") + rowValue(column, row) +
                                QStringLiteral(",0))");
                }
            }
            sumValues = firstRow(QStringLiteral("select ") + sums.join(QStringLiteral(", ")) +
                                     fromClause(db, q, conditions),
                                 request, conditions);
        }
        int field = 0;
        for (QVariantList& values : rows) {
            for (const ReportSum& column : q.columns)
                values.append(cellValue(sumValues.value(field++), column.isAmount()));
        }
        progress.Step();
        if (StopRequested())
            return {};
    }
    return rows;
}

QString ComplFormConsultationCheck(const ComplReportRequest& request, const ComplReportConditions& conditions)
{
    if (ComplFormNewLayout(request.filter.End) || request.filter.Begin < QDate(2008, 1, 1))
        return {};
    const QString sql = QStringLiteral("select sum(iif(c.c_type=3 and (") + ConsultationReasons +
                        QStringLiteral(")<>1,1,0))") +
                        ComplReportFrom(QSqlDatabase::database(LocalConnectionName)) + conditions.appeal;
    const qlonglong count = firstRow(sql, request, conditions).value(0).toLongLong();
    if (count <= 0)
        return {};
    return QStringLiteral("За указанный период имеется ") + QString::number(count) +
           QStringLiteral(
               " некорректно введенных обращений за консультациями - \r\n"
               "не указана ни одна или более одной причины обращения. Должна быть только одна. \r\n"
               "Зайдите в реестр обращений, в списке справа от слова \"Искать\" выберите "
               "\"некорректные консультации\" - \r\n"
               "Выведутся все консультации, у которых необходимо исправить количество их причин.\r\n"
               "После чего можно делать отчет по форме ПГ 1.1.");
}

const FormRow* ComplFormRow(const ComplForm& form, const QString& code)
{
    for (const FormRow& row : form.rows) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

QString ComplFormRowTerm(const FormRow& row)
{
    const QString text = row.condition.trimmed();
    if (text.isEmpty())
        return QStringLiteral("1=1");
    return text.startsWith(QLatin1String("and "), Qt::CaseInsensitive) ? text.mid(4) : text;
}
