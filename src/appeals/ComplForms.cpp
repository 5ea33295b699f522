#include "appeals/ComplForms.h"

#include "appeals/ComplGroups.h"
#include "framework/Error.h"
#include "framework/Progress.h"
#include "framework/SqliteHandle.h"
#include "reports/CellText.h"

#include <QScopeGuard>
#include <QSqlRecord>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

// The forms as tables: a row's code, label, condition (terms each beginning with " and") and
// reasons expression; a column's name, condition and summed value (nullptr: a count).
struct RowData
{
    const char* code;
    const char* label;
    const char* condition;
    const char* reasons;
};

struct ColumnData
{
    const char* name;
    const char* condition;
    const char* value;
};

QString text(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

QList<FormRow> rowsOf(std::initializer_list<RowData> data)
{
    QList<FormRow> rows;
    for (const RowData& row : data)
        rows.append({text(row.code), text(row.label), text(row.condition), text(row.reasons)});
    return rows;
}

QList<ReportSum> columnsOf(std::initializer_list<ColumnData> data)
{
    QList<ReportSum> columns;
    for (const ColumnData& column : data) {
        ReportSum sum{text(column.name), text(column.condition)};
        if (column.value)
            sum.value = text(column.value);
        columns.append(sum);
    }
    return columns;
}

// The columns of ПГ 1.1 and 1.2: by the kind of workplace (fund s.smo=0, insurers s.smo>0, all).
const std::initializer_list<ColumnData> Pg1_1Columns{
    {"c3", "s.smo=0 and c.c_mode=0", nullptr},
    {"c4", "s.smo=0 and c.c_mode=1", nullptr},
    {"c5", "s.smo=0", nullptr},
    {"c6", "s.smo>0 and c.c_mode=0", nullptr},
    {"c7", "s.smo>0 and c.c_mode=1", nullptr},
    {"c8", "s.smo>0", nullptr},
    {"c9", "1=1", nullptr},
};

const std::initializer_list<ColumnData> Pg1_2Columns{
    {"c3", "c.c_mode=1 and s.smo=0", nullptr},
    {"c4", "c.c_mode=1 and s.smo>0", nullptr},
    {"c5", "c.c_mode=1", nullptr},
    {"c6", "c.c_mode=0 and s.smo=0", nullptr},
    {"c7", "c.c_mode=0 and s.smo>0", nullptr},
    {"c8", "c.c_mode=0", nullptr},
    {"c9", "s.smo=0", nullptr},
    {"c10", "s.smo>0", nullptr},
    {"c11", "1=1", nullptr},
    {"c12", "c.c_valid=1 and s.smo=0", nullptr},
    {"c13", "c.c_valid=1 and s.smo>0", nullptr},
    {"c14", "c.c_valid=1", nullptr},
};

// The topics of a consultation in the old ПГ 1.1: one per consultation, the parts of a topic counted
// once.
const char* const ConsultationReasons =
    "cr_1 + iif(cr_2_1=1,cr_2_1,cr_2_2) + cr_3 + cr_12 + cr_4 + cr_5 + cr_6 + cr_7 + "
    "iif(cr_8_1=1,cr_8_1,iif(cr_8_2=1,cr_8_2,cr_8_3)) + iif(cr_9_1=1,cr_9_1,cr_9_2) + "
    "iif(cr_10_1=1,cr_10_1,cr_10_2) + cr_11";

const std::initializer_list<RowData> Pg1_1OldRows{
    {"1", "Всего обращений", "", ""},
    {"1.1", "  - в т.ч. по телефону \"горячей линии\"", " and c_mode=0 and c_hotline=1", ""},
    {"2", "Жалобы", " and c_type=0", ""},
    {"3", "Заявлений всего\n  в том числе:", " and c_type in (1,2,5)", ""},
    {"3.1",
     "  - о выделении средств для оплаты медицинской помощи в рамках утвержденной тер. программой гос. "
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
    {"4.10", "  - отказ в медицинской помощи по программе ОМС", " and c_type=3 and (cr_9_1=1 or cr_9_2=1)",
     ""},
    {"4.11", "  - взимание денежных средств за медицинскую помощь по программе ОМС",
     " and c_type=3 and (cr_10_1=1 or cr_10_2=1)", ""},
    {"4.12", "  - прочие причины", " and c_type=3 and cr_11=1", ""},
    {"5", "Предложения", " and c_type=4", ""},
};

const std::initializer_list<RowData> Pg1_1NewRows{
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
    {"3.3", "  - ходатайства о регистрации в качестве застрахованного лица", " and c_type=5 and c_type2=3",
     ""},
    {"3.4", "  - ходатайства об идентификации в качестве застрахованного лица", " and c_type=5 and c_type2=4",
     ""},
    {"3.5", "  - о выдаче дубликата (переоформлении) полиса ОМС, в том числе:",
     " and c_type=5 and c_type2 in (5,6)", ""},
    {"3.5.1", "    - о переоформлении полиса", " and c_type=5 and c_type2=5", ""},
    {"3.5.2", "    - о выдаче дубликата полиса", " and c_type=5 and c_type2=6", ""},
    {"3.6", "  - другие", " and c_type=5 and c_type2 in (7,8,0)", ""},
    {"3.6.1", "    - в том числе по вопросам, не относящимся к сфере ОМС", " and c_type=5 and c_type2=8", ""},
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
    {"4.10", "  - отказ в медицинской помощи по программе ОМС", " and c_type=3 and (cr_9_1=1 or cr_9_2=1)",
     ""},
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

// The reasons of complaints, each once, in the order of the forms that list them: ПГ 1.2 and 2.3
// (in both layouts) and report 7. A reason is a sum of flags; a row of a group of reasons ("всего,
// из них") sums the flags of its rows. Its label is the same in every form unless the form's own
// is given; a form without its code (or report 7 with ByReasonLeft) has no row of it.
struct Reason
{
    const char* flags;
    const char* newCode; // ПГ 1.2 and 2.3 since 01.10.2011
    const char* oldCode; // ПГ 1.2 and 2.3 before
    const char* label;
    const char* byReasonLabel; // report 7
    const char* old1_2Label;
    const char* old2_3Label;
};

// Report 7 has the rows of every reason of the new layout but the parts of the choice of an insurer
// and of other reasons, and the parts of the medicines of the old one.
const char* const ByReasonLeft = "";

const Reason Reasons[] = {
    {"cr_1", "3", "3", "Обеспечение полисами ОМС", nullptr, nullptr, nullptr},
    {"cr_2_1+cr_2_2", "4", "4", "Выбор ЛПУ в системе ОМС, всего, из них:", nullptr,
     "Выбор ЛПУ в системе ОМС, всего\nиз них:", nullptr},
    {"cr_2_1", "4.1", "4.1", "  - на территории страхования", nullptr, nullptr, nullptr},
    {"cr_2_2", "4.2", "4.2", "  - вне территории страхования", nullptr, nullptr, nullptr},
    {"cr_3", "5", "5", "Выбор врача", nullptr, nullptr, nullptr},
    {"cr_12+cr_12_1+cr_12_2", "6", nullptr, "Выбор или замена СМО, всего, из них:", "Выбор или замена СМО",
     nullptr, nullptr},
    {"cr_12", "6.1", "6", "  - по постоянному месту жительства", ByReasonLeft, "Выбор СМО", "Выбор"},
    {"cr_12_1", "6.2", nullptr, "  - вне постоянного места жительства", ByReasonLeft, nullptr, nullptr},
    {"cr_12_2", "6.3", nullptr, "  - без регистрации на территории РФ", ByReasonLeft, nullptr, nullptr},
    {"cr_4", "7", "7", "Организация работы ЛПУ", nullptr, nullptr, nullptr},
    {"cr_5", "8", "8", "Санитарно-гигиеническое состояние ЛПУ", nullptr, nullptr, nullptr},
    {"cr_13", "9", nullptr, "Материально-техническое обеспечение ЛПУ", nullptr, nullptr, nullptr},
    {"cr_6", "10", "9", "Этика и деонтология медицинских работников", nullptr, nullptr, nullptr},
    {"cr_7", "11", "10", "КМП", nullptr, nullptr, nullptr},
    {"cr_8_1+cr_8_2+cr_8_3", "12", "11", "Лекарственное обеспечение при оказании медицинской помощи",
     "Лекарственное обеспечение при оказании медицинской помощи, всего, в том числе:",
     "Лекарственное обеспечение при оказании медицинской помощи, всего\nв том числе:",
     "Лекарственное обеспечение при оказании медицинской помощи, всего, из них:"},
    {"cr_8_1", nullptr, "11.1", "  - стационарной медицинской помощи", nullptr, nullptr, "  - в стационаре"},
    {"cr_8_2", nullptr, "11.2", "  - стационарозамещающей медицинской помощи", nullptr, nullptr,
     "  - в стационарозамещающем учреждении"},
    {"cr_8_3", nullptr, "11.3", "  - амбулаторно-пликлинической медицинской помощи", nullptr, nullptr,
     "  - в амбулаторно-поликлиническом учреждении"},
    {"cr_9_1+cr_9_2", "13", "12", "Отказ в медицинской помощи по программе ОМС, всего, из них:", nullptr,
     "Отказ в медицинской помощи по программе ОМС, всего\nиз них:", nullptr},
    {"cr_9_1", "13.1", "12.1", "  - на территории страхования", nullptr, nullptr, nullptr},
    {"cr_9_2", "13.2", "12.2", "  - вне территории страхования", nullptr, nullptr, nullptr},
    {"cr_14", "14", nullptr, "Неисполнение СМО обязанностей по договору", nullptr, nullptr, nullptr},
    {"cr_10_1+cr_10_2", "15", "13",
     "Взимание денежных средств за мед. помощь по программе ОМС, всего, из них:", nullptr,
     "Взимание денежных средств за мед. помощь по программе ОМС, всего\nиз них:", nullptr},
    {"cr_10_1", "15.1", "13.1", "  - на территории страхования", nullptr, nullptr, nullptr},
    {"cr_10_2", "15.2", "13.2", "  - вне территории страхования", nullptr, nullptr, nullptr},
    {"cr_15", "16", nullptr, "Неправомерное распространение персональных данных", nullptr, nullptr, nullptr},
    {"cr_11", "17", "14", "Прочие причины", nullptr, nullptr, nullptr},
    {"cr_11_1", "17.1", nullptr, "  - в том числе по вопросам, не относящимся к сфере ОМС", ByReasonLeft,
     nullptr, nullptr},
};

enum class ReasonList { New, Old1_2, Old2_3, ByReason };

bool listed(const Reason& reason, ReasonList list)
{
    switch (list) {
    case ReasonList::New:
        return reason.newCode != nullptr;
    case ReasonList::Old1_2:
    case ReasonList::Old2_3:
        return reason.oldCode != nullptr;
    case ReasonList::ByReason:
        return reason.byReasonLabel != ByReasonLeft && (reason.newCode || reason.oldCode);
    }
    return false;
}

QString label(const Reason& reason, ReasonList list)
{
    const char* own = list == ReasonList::ByReason ? reason.byReasonLabel
                      : list == ReasonList::Old1_2 ? reason.old1_2Label
                      : list == ReasonList::Old2_3 ? reason.old2_3Label
                                                   : nullptr;
    return text(own ? own : reason.label);
}

QString code(const Reason& reason, ReasonList list)
{
    return text(list == ReasonList::New        ? reason.newCode
                : list == ReasonList::ByReason ? nullptr
                                               : reason.oldCode);
}

// A reason that is a row of its own above the rows of its parts, or one with no parts in the list:
// the reasons of the total row. Its code has no point ("3", "4", not "4.1"); report 7 takes the
// reasons of the new layout.
bool isTopLevel(const Reason& reason, ReasonList list)
{
    const char* c =
        list == ReasonList::Old1_2 || list == ReasonList::Old2_3 ? reason.oldCode : reason.newCode;
    return c && !QByteArray(c).contains('.');
}

// The sum of every reason of the list's layout, each once.
QString allReasons(ReasonList list)
{
    QStringList flags;
    for (const Reason& reason : Reasons) {
        if (isTopLevel(reason, list))
            flags << text(reason.flags);
    }
    return flags.join(QLatin1Char('+'));
}

// The reason rows of a list. A row counts the reasons it names, weighing every sum alike; the old
// ПГ 1.2 counts the complaints that give a single reason instead.
QList<FormRow> reasonRows(ReasonList list)
{
    QList<FormRow> rows;
    for (const Reason& reason : Reasons) {
        if (!listed(reason, list))
            continue;
        const QString flags = text(reason.flags);
        if (list == ReasonList::Old1_2 && !flags.contains(QLatin1Char('+')))
            rows.append({code(reason, list), label(reason, list),
                         QStringLiteral(" and ") + flags + QStringLiteral("=1"), QString()});
        else
            rows.append({code(reason, list), label(reason, list), QString(), flags});
    }
    return rows;
}

ComplForm pg1_1(bool newLayout)
{
    ComplForm form;
    form.queries = {{QStringLiteral("1=1"), FormPeriod::Appeal, columnsOf(Pg1_1Columns)}};
    form.rows = rowsOf(newLayout ? Pg1_1NewRows : Pg1_1OldRows);
    return form;
}

// ПГ 1.2 and 2.3: the first rows, then the reasons.
QList<FormRow> complaintRows(const char* first, ReasonList list)
{
    QList<FormRow> rows{{QStringLiteral("1"), text(first), QString(), QString()},
                        {QStringLiteral("2"),
                         list == ReasonList::Old1_2
                             ? QStringLiteral("Причин, указанных в жалобах, всего\nв том числе")
                             : QStringLiteral("Причин, указанных в жалобах, всего, в том числе:"),
                         QString(), allReasons(list)}};
    return rows + reasonRows(list);
}

ComplForm pg1_2(bool newLayout)
{
    ComplForm form;
    form.queries = {{QStringLiteral("c.C_TYPE=0"), FormPeriod::Appeal, columnsOf(Pg1_2Columns)}};
    form.rows = complaintRows("Поступило жалоб", newLayout ? ReasonList::New : ReasonList::Old1_2);
    return form;
}

ComplForm pg2_1()
{
    ComplForm form;
    form.queries = {{QStringLiteral("c.C_TYPE=0 and c.C_VALID in (1) and c.CRES in (0,2,3)"),
                     FormPeriod::Appeal,
                     columnsOf({{"c3", "1=1", nullptr},
                                {"c4", "c.cres=0", nullptr},
                                {"c5", "c.cres=0 and c.cres_1_1+c.cres_1_1s>0", nullptr},
                                {"c6", "c.cres=0", "c.cres_1_1"},
                                {"c7", "c.cres=0", "c.cres_1_1s"}})}};
    form.rows = rowsOf(
        {{"1", "TARVIS", " and s.smo=0", ""}, {"2", "СМО", " and s.smo>0", ""}, {"3", "Итого", "", ""}});
    return form;
}

ComplForm pg2_2()
{
    ComplForm form;
    const char* const won = "c.cres_2_2=1";
    form.queries = {
        {QStringLiteral("c.C_TYPE=0 and c.C_VALID=1 and c.CRES=1 and (c.ACT_OUT is null or c.ACT_OUT>=:DB)"),
         FormPeriod::ActPending, columnsOf({{"c3", "1=1", nullptr}})},
        {QStringLiteral("c.C_TYPE=0 and c.C_VALID=1 and c.CRES=1"), FormPeriod::ActIn,
         columnsOf({{"c4", "1=1", nullptr},
                    {"c5", "c.cres_2_2 in (0,1,3)", nullptr},
                    {"c6", "c.cres_2_2=0", nullptr},
                    {"c7", won, nullptr},
                    {"c8", "c.cres_2_2=3", nullptr},
                    {"c9", won, "c.cres_2_2_1+c.cres_2_2_2"},
                    {"c10", won, "c.cres_2_2_1"},
                    {"c11", won, "c.cres_2_2_2"},
                    {"c12", won, "c.cres_2_2_1s+c.cres_2_2_2s"},
                    {"c13", won, "c.cres_2_2_1s"},
                    {"c14", won, "c.cres_2_2_2s"},
                    {"c15", won, "c.cres_2_2_1f+c.cres_2_2_2f"}})}};
    form.rows = rowsOf({{"1", "Застрахованный", " and cres_2=0", ""},
                        {"2", "TARVIS", " and cres_2=1", ""},
                        {"3", "СМО", " and cres_2=2", ""},
                        {"4", "Страхователь", " and cres_2=3", ""},
                        {"5", "Другие", " and cres_2=4", ""},
                        {"4", "Представитель застрахованного", " and cres_2=5", ""},
                        {"5", "Прокуратура", " and cres_2=6", ""},
                        {"6", "Итого", "", ""}});
    return form;
}

ComplForm pg2_3(bool newLayout)
{
    ComplForm form;
    // The plaintiffs' codes of the fourth and fifth columns changed with the layout.
    const QList<ReportSum> courtColumns = newLayout ? columnsOf({{"c6", "c.cres_2=1", nullptr},
                                                                 {"c7", "c.cres_2=2", nullptr},
                                                                 {"c8", "c.cres_2=0", nullptr},
                                                                 {"c9", "c.cres_2=5", nullptr},
                                                                 {"c10", "c.cres_2=6", nullptr},
                                                                 {"c11", "1=1", nullptr}})
                                                    : columnsOf({{"c6", "c.cres_2=1", nullptr},
                                                                 {"c7", "c.cres_2=2", nullptr},
                                                                 {"c8", "c.cres_2=0", nullptr},
                                                                 {"c9", "c.cres_2=3", nullptr},
                                                                 {"c10", "c.cres_2=4", nullptr},
                                                                 {"c11", "1=1", nullptr}});
    form.queries = {
        {QStringLiteral("c.C_TYPE=0 and c.C_VALID=1 and c.CRES=0"), FormPeriod::Appeal,
         columnsOf({{"c3", "s.smo=0", nullptr}, {"c4", "s.smo>0", nullptr}, {"c5", "1=1", nullptr}})},
        {QStringLiteral("c.C_TYPE=0 and c.C_VALID=1 and c.CRES=1 and c.CRES_2_2=1 and c.CRES_2 in ") +
             (newLayout ? QStringLiteral("(0,1,2,5,6)") : QStringLiteral("(0,1,2,3,4)")),
         FormPeriod::ActIn, courtColumns}};
    form.rows = complaintRows("Обоснованных обращений", newLayout ? ReasonList::New : ReasonList::Old2_3);
    return form;
}

// Report 7: the complaints considered, by reason. A complaint may give several reasons of one group
// ("на территории" and "вне территории" страхования both): every row counts the reasons it names,
// not the complaints, so that a row that the rows below it break down ("всего, из них") is the sum
// of them, and the first row the sum of all reasons, as its label says. A row's condition is that
// the appeal has one of its reasons.
ComplForm complaintsByReason()
{
    ComplForm form;
    form.writesCode = false;
    QList<ReportSum> columns;
    for (const char* name : {"ex_с", "ex_сv", "ex_сvs", "ex_сvsm", "ex_сvsm_"})
        columns << ComplTotalsColumn(QString::fromUtf8(name));
    form.queries = {{QStringLiteral("c_type=0 and c_valid<2"), FormPeriod::Appeal, columns}};
    QList<FormRow> rows{{QString(), QStringLiteral("Причин, указанных в жалобах, всего, в том числе"),
                         QString(), allReasons(ReasonList::New)}};
    rows += reasonRows(ReasonList::ByReason);
    for (FormRow& row : rows) {
        row.code.clear();
        row.condition = QStringLiteral(" and 0<") + row.reasons;
        form.rows.append(row);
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
QVector<QVariant> firstRow(const QSqlDatabase& db, const QString& sql, const ComplReportRequest& request,
                           const ComplReportConditions& conditions)
{
    QVector<QVariant> values;
    ForEachReportRow(db, sql, request, conditions, [&values](const QSqlQuery& row) {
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

// The sums of every row and column of a query added up over its groups. For each group the
// database gives which column conditions and which row terms hold (as iif reads a condition) and the
// values the rows sum; a row's sum in a column grows by its value where both hold. The sums are kept
// as sum() keeps them: whole numbers while only whole numbers come, every value also added as a
// fraction in the order the groups come, NULLs left out.
class RowColumnSums
{
public:
    // `valueArgument` gives, row after row, each column's value as the number of its argument
    // after the column conditions and the row terms.
    RowColumnSums(int rows, int columns, QVector<int> valueArgument)
        : m_rows(rows), m_columns(columns), m_valueArgument(std::move(valueArgument)),
          m_sums(size_t(rows) * size_t(columns))
    {
    }

    static void step(sqlite3_context* context, int argc, sqlite3_value** argv)
    {
        static_cast<RowColumnSums*>(sqlite3_user_data(context))->add(argc, argv);
    }

    // Row after row, each column's sum; NULL where nothing was summed. A sum of whole numbers
    // beyond 64 bits raises Error, as sum() does.
    QVector<QVariant> values() const
    {
        if (m_overflow)
            throw Error(QStringLiteral("integer overflow"));
        QVector<QVariant> values;
        for (const Sum& sum : m_sums) {
            if (!sum.any)
                values << QVariant();
            else if (sum.fractional)
                values << sum.fraction;
            else
                values << QVariant(qlonglong(sum.whole));
        }
        return values;
    }

private:
    struct Sum
    {
        qint64 whole = 0;
        double fraction = 0;
        bool fractional = false;
        bool any = false;
    };

    void add(int argc, sqlite3_value** argv)
    {
        if (argc < m_columns + m_rows)
            return;
        m_columnHolds.resize(m_columns);
        for (int c = 0; c < m_columns; ++c)
            m_columnHolds[c] = sqlite3_value_int(argv[c]) != 0;
        for (int r = 0; r < m_rows; ++r) {
            const bool rowHolds = sqlite3_value_int(argv[m_columns + r]) != 0;
            for (int c = 0; c < m_columns; ++c) {
                Sum& sum = m_sums[size_t(r) * size_t(m_columns) + size_t(c)];
                sum.any = true;
                // Where the condition does not hold, iif gives a whole 0, which changes no sum.
                if (!rowHolds || !m_columnHolds[c])
                    continue;
                sqlite3_value* value = argv[m_valueArgument[r * m_columns + c]];
                switch (sqlite3_value_type(value)) {
                case SQLITE_NULL:
                    break;
                case SQLITE_INTEGER: {
                    const qint64 number = sqlite3_value_int64(value);
                    sum.fraction += double(number);
                    if (!sum.fractional && __builtin_add_overflow(sum.whole, number, &sum.whole))
                        m_overflow = true;
                    break;
                }
                default:
                    sum.fraction += sqlite3_value_double(value);
                    sum.fractional = true;
                    break;
                }
            }
        }
    }

    int m_rows;
    int m_columns;
    QVector<int> m_valueArgument;
    std::vector<Sum> m_sums;
    std::vector<bool> m_columnHolds;
    bool m_overflow = false;
};

// The sums of a form's queries over their appeals grouped by everything the conditions read: the
// appeals are read once, forward, for every query of the form, and counted per query and distinct
// combination of those columns and their workplace key; each row's sums then come from the few
// combinations joined with the workplaces instead of from every appeal.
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
        QStringList keys;
        for (const QString& key : m_keys)
            keys << QStringLiteral("c.") + key;
        m_groups = std::make_unique<ComplGroups>(db, keys, m_amounts);
    }

    // Every query's groups in one pass over the appeals; false when the appeals cannot be grouped
    // (the caller then sums over the appeals themselves).
    static bool ReadAll(const QList<GroupedSums*>& all, const ComplReportRequest& request,
                        const ComplReportConditions& conditions)
    {
        if (all.isEmpty())
            return true;
        // A query's own condition under a unary plus, which leaves its value as it is but keeps the
        // planner from reaching for an index by a type code (a third of the appeals, each looked up
        // in the table): the appeals are read by the reporting date or in one pass instead. The
        // workplaces are chosen over the groups.
        QList<ComplGroups*> groups;
        QStringList conditionsOfQueries;
        for (GroupedSums* sums : all) {
            const QString condition = QStringLiteral("+(") + sums->m_query.base + QLatin1Char(')') +
                                      periodTerms(sums->m_query.period, conditions);
            if (all.size() > 1)
                sums->m_groups->setFilter(condition);
            conditionsOfQueries << condition;
            groups << sums->m_groups.get();
        }
        const QString where = all.size() == 1 ? conditionsOfQueries.first()
                                              : QStringLiteral("((") +
                                                    conditionsOfQueries.join(QStringLiteral(") or (")) +
                                                    QStringLiteral("))");
        return ComplGroups::Read(groups,
                                 ComplReportAppealsFrom(all.first()->m_db) + QStringLiteral(" and ") + where +
                                     conditions.filter,
                                 request, conditions);
    }

    // The values of every row's sums in row order, over the groups read; false when the database
    // cannot add them up this way (the caller then sums over the appeals themselves).
    bool compute(const ComplReportRequest& request, const ComplReportConditions& conditions,
                 QVector<QVariant>& values)
    {
        const ComplGroupTable table(m_db, *m_groups, m_keys);
        return sumsOverGroups(request, conditions, values);
    }

private:
    // Every row's sums over the groups of the chosen workplaces, each joined with its workplace.
    bool sumsOverGroups(const ComplReportRequest& request, const ComplReportConditions& conditions,
                        QVector<QVariant>& values)
    {
        QStringList arguments;
        for (const ReportSum& column : m_query.columns)
            arguments << QStringLiteral("((") + column.condition + QStringLiteral(") is true)");
        for (const FormRow& row : m_rows)
            arguments << QStringLiteral("((") + ComplFormRowTerm(row) + QStringLiteral(") is true)");
        // The value a row sums in a column: the group's appeals or its amount, times the row's
        // reasons when it counts reasons. The same value is passed once.
        QStringList valueTexts;
        QVector<int> valueArgument;
        for (const FormRow& row : m_rows) {
            for (const ReportSum& column : m_query.columns) {
                const QString amount = QStringLiteral("a_%1").arg(m_amounts.indexOf(column.value));
                const QString value = !column.isAmount() ? QStringLiteral("n_*") + rowValue(column, row)
                                      : row.reasons.isEmpty()
                                          ? amount
                                          : amount + QStringLiteral("*(") + row.reasons + QLatin1Char(')');
                qsizetype at = valueTexts.indexOf(value);
                if (at < 0) {
                    at = valueTexts.size();
                    valueTexts << value;
                }
                valueArgument << int(arguments.size() + at);
            }
        }
        arguments += valueTexts;
        sqlite3* handle = SqliteHandle(m_db);
        if (!handle)
            return false;
        RowColumnSums sums(int(m_rows.size()), int(m_query.columns.size()), valueArgument);
        static const char* const function = "orvela_form_sums";
        if (sqlite3_create_function_v2(
                handle, function, int(arguments.size()), SQLITE_UTF8, &sums, nullptr, RowColumnSums::step,
                [](sqlite3_context* context) { sqlite3_result_null(context); }, nullptr) != SQLITE_OK)
            return false; // more arguments than a function may take
        const auto unregister = qScopeGuard([&] {
            sqlite3_create_function_v2(handle, function, int(arguments.size()), SQLITE_UTF8, nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
        });
        ForEachReportRow(
            m_db,
            QStringLiteral("select ") + QString::fromLatin1(function) + QLatin1Char('(') +
                arguments.join(QStringLiteral(", ")) + QStringLiteral(") from ") + ComplGroupTable::Name +
                QStringLiteral(" c cross join sets s where c.GUID_=s.GUID_") + conditions.workplace,
            request, conditions, [](const QSqlQuery&) { return false; });
        values = sums.values();
        return true;
    }

    QSqlDatabase m_db;
    const FormQuery& m_query;
    const QList<FormRow>& m_rows;
    QStringList m_keys;
    QStringList m_amounts;
    std::unique_ptr<ComplGroups> m_groups;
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

QList<QVariantList> ComplFormValues(const QSqlDatabase& db, const ComplForm& form,
                                    const ComplReportRequest& request,
                                    const ComplReportConditions& conditions, Progress& progress)
{
    QList<QVariantList> rows;
    for (const FormRow& row : form.rows) {
        rows.append({ReportText(row.label)});
        if (form.writesCode)
            rows.last().append(ReportText(row.code));
    }
    // One pass over the appeals of every query, grouped; every row's sums over the groups.
    std::vector<std::unique_ptr<GroupedSums>> grouped;
    QList<GroupedSums*> all;
    for (const FormQuery& q : form.queries) {
        grouped.push_back(std::make_unique<GroupedSums>(db, q, form.rows));
        all << grouped.back().get();
    }
    const bool read = GroupedSums::ReadAll(all, request, conditions);
    for (qsizetype query = 0; query < form.queries.size(); ++query) {
        const FormQuery& q = form.queries[query];
        QVector<QVariant> sumValues;
        if (!read || !grouped[size_t(query)]->compute(request, conditions, sumValues)) {
            // A blob in a column the conditions read: every row's sums side by side over the appeals.
            QStringList sums;
            for (const FormRow& row : form.rows) {
                for (const ReportSum& column : q.columns) {
                    sums << QStringLiteral("sum(iif((") + column.condition + QStringLiteral(") and (") +
                                ComplFormRowTerm(row) + QStringLiteral("),") + rowValue(column, row) +
                                QStringLiteral(",0))");
                }
            }
            sumValues = firstRow(db,
                                 QStringLiteral("select ") + sums.join(QStringLiteral(", ")) +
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

QString ComplFormConsultationCheck(const QSqlDatabase& db, const ComplReportRequest& request,
                                   const ComplReportConditions& conditions)
{
    if (ComplFormNewLayout(request.filter.End) || request.filter.Begin < QDate(2008, 1, 1))
        return {};
    const QString sql = QStringLiteral("select sum(iif(c.c_type=3 and (") + text(ConsultationReasons) +
                        QStringLiteral(")<>1,1,0))") + ComplReportFrom(db) + conditions.appeal;
    const qlonglong count = firstRow(db, sql, request, conditions).value(0).toLongLong();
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
