/*
 * Turns one register row, read column by column through RowField, into a PrintoutContent: template
 * name, title, "yyyy_MM" subfolder, placeholder pairs and underlined words. BuildPrintout then
 * renders that content with a TFormReportXls2k engine. MEE acts and appeal cards share one path: a
 * print check returns a message, or empty when printing may go on; the Printout function fills the
 * content; BuildPrintout writes the file. ReadMeeActRow and ReadComplRow fetch one row by key
 * through the registers' own queries. Every date goes through PrintDate.
 */
#include "mee/MeePrintouts.h"

#include "appeals/ComplSql.h"
#include "framework/CardFields.h"
#include "framework/DataSet.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "mee/MeeCodes.h"
#include "mee/MeeSql.h"
#include "reports/TFormReportXls2k.h"

namespace {

// Reads a column by a Latin-1 name as text, without trimming; callers that need a blank value to
// count as empty trim it themselves.
QString text(const RowField& row, const char* column)
{
    return row(QLatin1String(column)).toString();
}

// "a" followed by `separator` and "b" when "b" is not empty.
QString withOptional(const QString& a, const QString& separator, const QString& b)
{
    // Example: a "1234 567890", separator ", " and an empty b give "1234 567890" alone, with no
    // dangling comma.
    return b.isEmpty() ? a : a + separator + b;
}

QString personLine(const QString& birth, const QString& address, const QString& phone)
{
    // The birth-date and address labels are always written, even when their values are empty; only
    // the phone part is dropped when it is empty.
    return withOptional(QStringLiteral("Дата рожд. ") + birth + QStringLiteral(", адрес ") + address,
                        QStringLiteral(". Тел.: "), phone);
}

// The one row of a register's query with the parameter KEY, by lower-case column names.
bool readKeyedRow(const QSqlDatabase& db, const QString& sql, qlonglong key, QVariantMap& row)
{
    // Only row 0 is copied. Names are lower-cased, so the query's "Terr" is stored as "terr". The
    // map is added to, not cleared, so keys it already held stay unless a column overwrites them.
    DataSet rows(db.connectionName());
    rows.setSql(sql);
    rows.setParam(QStringLiteral("KEY"), key);
    rows.open();
    if (rows.isEmpty())
        return false;
    for (int i = 0; i < rows.fieldCount(); ++i)
        row.insert(rows.fieldName(i).toLower(), rows.value(0, i));
    return true;
}

// Printed in place of the case-history number and dates when the record kind is the out-patient
// card: twelve blanks rather than an empty string.
const QString NoCaseHistory = QString(12, QLatin1Char(' '));

} // namespace

QString PrintDate(const QVariant& value)
{
    // A null value gives an empty string here, so a missing date and a blank one print alike.
    const QString raw = value.toString().trimmed();
    if (raw.isEmpty())
        return {};
    const QDateTime date = ParseAnyDateTime(raw);
    // A date that cannot be parsed is returned as its trimmed raw text, so it still prints as
    // stored instead of disappearing.
    return date.isValid() ? DisplayDate(date.date()) : raw;
}

// Checks date, number and name in that order and returns the first failure's message. A non-blank
// date that cannot be parsed passes, because PrintDate returns its raw text. Whitespace-only
// number or name counts as missing.
QString MeeActPrintCheck(const RowField& row)
{
    if (PrintDate(row(QStringLiteral("in_dat"))).isEmpty())
        return QStringLiteral("Не указана дата акта.\r\nПечать невозможна.");
    if (text(row, "in_numb").trimmed().isEmpty())
        return QStringLiteral("Не указан номер акта.\r\nПечать невозможна.");
    if (text(row, "d_name").trimmed().isEmpty())
        return QStringLiteral("Не указано ФИО гражданина.\r\nПечать невозможна.");
    return {};
}

PrintoutContent MeeActPrintout(const RowField& row)
{
    const QString inDat = PrintDate(row(QStringLiteral("in_dat")));
    // Only r_type 1 means a representative. Every m_type except 1 counts as a case history, which
    // matches MeeRecordKindCaption's fallback to item 0.
    const bool representative = row(QStringLiteral("r_type")).toInt() == 1;
    const bool caseHistory = row(QStringLiteral("m_type")).toInt() != 1;
    const double refund = row(QStringLiteral("q3")).toDouble();
    PrintoutContent content;
    content.templateName = QStringLiteral("card_mee");
    // The title has the form "МЭЭ <number> от <printed date> <name>"; the engine builds the
    // result's file name from it.
    content.title = QStringLiteral("МЭЭ ") + text(row, "in_numb") + QStringLiteral(" от ") + inDat +
                    QLatin1Char(' ') + text(row, "d_name");
    // Uses the raw in_dat rather than inDat. An unparseable date gives an invalid QDate, whose
    // toString is empty, so the subfolder is empty too.
    content.subfolder = ParseAnyDateTime(text(row, "in_dat")).date().toString(QStringLiteral("yyyy_MM"));
    // BuildPrintout passes each pair's list index along with it, so this order sets the
    // placeholder numbers. The applicant's text goes to #r_text1# when the insured person applied,
    // and to #r_text2# beside the p_ fields when a representative did; the slots that do not apply
    // get empty values.
    content.placeholders = {
        {QStringLiteral("#CLIENT#"), text(row, "client")},
        {QStringLiteral("#in_dat#"), inDat},
        {QStringLiteral("#in_numb#"), text(row, "in_numb")},
        {QStringLiteral("#lpu#"), QString(text(row, "Terr") + QStringLiteral(". ") + text(row, "Lpu"))},
        {QStringLiteral("#e_smo#"), QString(text(row, "e_smo") + QStringLiteral(", ") + text(row, "e_name"))},
        {QStringLiteral("#d_name#"), text(row, "d_name")},
        {QStringLiteral("#d_pasp1#"),
         withOptional(text(row, "d_pasp"), QStringLiteral(", "), text(row, "d_paspauth"))},
        {QStringLiteral("#d_pasp2#"),
         personLine(PrintDate(row(QStringLiteral("d_dr"))), text(row, "d_addr"), text(row, "d_tel"))},
        {QStringLiteral("#d_smo#"), QString(text(row, "d_npol") + QStringLiteral(", ") + text(row, "d_smo"))},
        {QStringLiteral("#r_text1#"), representative ? QString() : text(row, "r_text")},
        {QStringLiteral("#p_pasp1#"),
         representative ? withOptional(text(row, "p_pasp"), QStringLiteral(", "), text(row, "p_paspauth"))
                        : QString()},
        {QStringLiteral("#p_pasp2#"), representative ? personLine(PrintDate(row(QStringLiteral("p_dr"))),
                                                                  text(row, "p_addr"), text(row, "p_tel"))
                                                     : QString()},
        {QStringLiteral("#r_text2#"), representative ? text(row, "r_text") : QString()},
        {QStringLiteral("#fdoc#"), text(row, "fdoc")},
        {QStringLiteral("#q1#"), text(row, "q1")},
        {QStringLiteral("#q2#"), text(row, "q2")},
        {QStringLiteral("#q3#"), refund > 0 ? AmountText(refund) : QString()},
        {QStringLiteral("#q4#"), text(row, "q4")},
        {QStringLiteral("#m_type#"), MeeRecordKindCaption(caseHistory ? 0 : 1)},
        {QStringLiteral("#m_num#"), caseHistory ? text(row, "m_num") : NoCaseHistory},
        {QStringLiteral("#m_db#"), caseHistory ? PrintDate(row(QStringLiteral("m_db"))) : NoCaseHistory},
        {QStringLiteral("#m_de#"), caseHistory ? PrintDate(row(QStringLiteral("m_de"))) : NoCaseHistory},
        {QStringLiteral("#m_dat#"), PrintDate(row(QStringLiteral("m_dat")))},
        {QStringLiteral("#m_mkb#"), text(row, "m_mkb")},
        {QStringLiteral("#m_mkb_v#"), text(row, "m_mkb_v")},
        {QStringLiteral("#m_mkb2#"), text(row, "m_mkb2")},
        {QStringLiteral("#m_mkb2_v#"), text(row, "m_mkb2_v")},
        {QStringLiteral("#m_recom#"), text(row, "m_recom")},
        {QStringLiteral("#e_name#"), text(row, "e_name")},
    };
    // Row 6 of the sheet gets the words that match after_pay; only the value 1 selects the "after
    // settlement" wording.
    const bool afterPay = row(QStringLiteral("after_pay")).toInt() == 1;
    content.underlines = {{6, afterPay ? QStringLiteral("после расчета") : QStringLiteral("до расчета")}};
    return content;
}

QString BuildPrintout(TFormReportXls2k& engine, const PrintoutContent& content, Progress& progress,
                      const QString& resultPath)
{
    // Two progress steps: one after the template opens, one after the band is filled. The guard
    // lives for the whole function, so it is also released on the early return.
    progress.Start(2, QStringLiteral("Идет обработка..."));
    ProgressGuard finish(progress);
    const QString templatePath = engine.TemplatePath(content.templateName, false);
    // A given resultPath wins; otherwise the engine derives the path from the title and the
    // subfolder.
    const QString result =
        resultPath.isEmpty() ? engine.ResultPath(content.title, false, content.subfolder) : resultPath;
    // A printout of the same title in the same month replaces the earlier one.
    if (engine.OpenTemplate(templatePath, result))
        return {};
    // Reached only when OpenTemplate returned false; a true result means the template could not be
    // opened, and an empty path is returned.
    progress.Step();
    engine.SelectBand(QStringLiteral("#H#"));
    // Placeholders are set by index into the selected "#H#" band, and OutputBand receives their
    // count.
    const int count = int(content.placeholders.size());
    for (int i = 0; i < count; ++i)
        engine.SetPlaceholder(i, content.placeholders[i].first, content.placeholders[i].second);
    // firstRow is read before the band is output and OutputRowNumber()-1 after it, which brackets
    // the rows the band produced for FitRowHeights.
    const int firstRow = engine.OutputRowNumber();
    engine.OutputBand(count);
    // A long line wraps in a row as high as it needs, rather than over the line below it (the line
    // whose words are underlined, among others).
    engine.FitRowHeights(firstRow, engine.OutputRowNumber() - 1);
    progress.Step();
    // Underlines are applied after the heights are fitted, in list order; the card can list the
    // same row twice, e.g. row 20 for both the kind word and the mode word.
    for (const Underline& underline : content.underlines)
        engine.UnderlineText(underline.row, underline.text);
    engine.SaveResult(result);
    return result;
}

bool ReadMeeActRow(const QSqlDatabase& db, qlonglong key, QVariantMap& row)
{
    // The register's select must end in a where clause that can take " and c.mee_id=:KEY" before
    // its order clause is appended.
    return readKeyedRow(db, MeeRegisterSelect() + QStringLiteral(" and c.mee_id=:KEY") + MeeRegisterOrder(),
                        key, row);
}

// ---- the registration card of an appeal ----

namespace {

bool isSet(const RowField& row, const QString& column)
{
    // A value that is blank after trimming counts as unset.
    return !row(column).toString().trimmed().isEmpty();
}

int number(const RowField& row, const QString& column)
{
    // A null or non-numeric value gives 0, so a missing d_type reads as a citizen and a missing
    // cres as result 0.
    return row(column).toInt();
}

bool flag(const RowField& row, const QString& column)
{
    // Only exactly 1 counts as set.
    return number(row, column) == 1;
}

QString amountOrBlanks(const RowField& row, const QString& column, bool shown)
{
    // When the amount is not shown, ten blanks are printed in its place.
    return shown ? AmountText(row(column).toDouble()) : QString(10, QLatin1Char(' '));
}

// A stored sum as printed; nothing when there is none.
QString amount(const RowField& row, const QString& column)
{
    const QVariant value = row(column);
    // A null or blank value prints nothing; a stored 0 still prints through AmountText, unlike the
    // MEE refund.
    return value.isNull() || value.toString().trimmed().isEmpty() ? QString() : AmountText(value.toDouble());
}

// The underlines of the kind of appeal, of its reasons and of its consideration, in the card's order.
QList<Underline> cardUnderlines(const RowField& row)
{
    // The row numbers are fixed rows of the "card" template sheet; underlines are applied in the
    // order they are appended here.
    QList<Underline> lines;
    const QString afterBlank = QStringLiteral(" ");
    // An empty text becomes a single blank, which underlines the text after the cell's first
    // blank.
    auto when = [&lines, &afterBlank](bool condition, int cellRow, const QString& text = {}) {
        if (condition)
            lines.append({cellRow, text.isEmpty() ? afterBlank : text});
    };
    // True as soon as any listed column's flag is 1.
    auto any = [&row](std::initializer_list<const char*> columns) {
        for (const char* column : columns) {
            if (flag(row, QLatin1String(column)))
                return true;
        }
        return false;
    };
    auto reason = [&row](const char* column) { return flag(row, QLatin1String(column)); };
    const bool citizen = number(row, QStringLiteral("d_type")) == 0;
    const int kind = number(row, QStringLiteral("c_type"));
    // Only c_mode 1 counts as written; any other value uses the oral wording.
    const bool written = number(row, QStringLiteral("c_mode")) == 1;
    const QString modeFem = written ? QStringLiteral("письменная") : QStringLiteral("устная");
    const QString modeNeut = written ? QStringLiteral("письменное") : QStringLiteral("устное");

    // An organisation gets row 17; a citizen gets rows 8 and 9, plus row 14 when d_status is 1 and
    // row 15 for any other status.
    when(!citizen, 17);
    when(citizen, 8, QStringLiteral("Гражданин"));
    when(citizen, 9);
    when(citizen && number(row, QStringLiteral("d_status")) == 1, 14, QStringLiteral("работающий"));
    when(citizen && number(row, QStringLiteral("d_status")) != 1, 15, QStringLiteral("неработающий"));
    // The hotline row applies only to oral appeals.
    when(!written && flag(row, QStringLiteral("c_hotline")), 19,
         QStringLiteral("поступившее по телефону \"горячей линии\""));
    // Each kind underlines its kind word and its mode word on the same row. Example: a written
    // complaint (kind 0) puts two underlines on row 20, one for "жалоба" and one for "письменная".
    // Kinds outside 0–5 underline nothing here.
    if (kind == 0) {
        when(true, 20, QStringLiteral("жалоба"));
        when(true, 20, modeFem);
    } else if (kind == 3) {
        when(true, 26, QStringLiteral("обращение за консультацией"));
        when(true, 26, modeNeut);
    } else if (kind == 4) {
        when(true, 38, QStringLiteral("предложение"));
        when(true, 38, modeNeut);
    } else if (kind == 1 || kind == 2 || kind == 5) {
        when(true, 21, QStringLiteral("заявление"));
        when(true, 21, modeNeut);
    }
    // Sub-kind rows: 22 and 23 for kind 1, 24 for kind 2, 25 for kind 5.
    when(kind == 1, 22,
         QStringLiteral(
             "о выделении средств для оплаты медицинской помощи в рамках утвержденной территориальной "
             "программой гос. гарантий"));
    when(kind == 1 && flag(row, QStringLiteral("c_type1")), 23,
         QStringLiteral("в т.ч. утвержденной территориальной программой ОМС"));
    when(kind == 2, 24, QStringLiteral("о выдаче и обмене страхового медицинского полиса"));
    when(kind == 5, 25, QStringLiteral("другие"));

    // A consultation uses rows 27–37, with one row per reason group. A complaint uses rows 40–60,
    // with the group row and then each sub-reason on its own row; e.g. cr_8_2 alone underlines
    // rows 50 and 52.
    if (kind == 3) {
        when(reason("cr_1"), 27);
        when(any({"cr_2_1", "cr_2_2"}), 28);
        when(reason("cr_3"), 29);
        when(reason("cr_12"), 30);
        when(reason("cr_4"), 31);
        when(reason("cr_5"), 32);
        when(reason("cr_6"), 33);
        when(reason("cr_7"), 34);
        when(any({"cr_8_1", "cr_8_2", "cr_8_3"}), 35);
        when(any({"cr_9_1", "cr_9_2"}), 36);
        when(any({"cr_10_1", "cr_10_2"}), 37);
    }
    if (kind == 0) {
        when(reason("cr_1"), 40);
        when(any({"cr_2_1", "cr_2_2"}), 41);
        when(reason("cr_2_1"), 42);
        when(reason("cr_2_2"), 43);
        when(reason("cr_3"), 44);
        when(reason("cr_12"), 45);
        when(reason("cr_4"), 46);
        when(reason("cr_5"), 47);
        when(reason("cr_6"), 48);
        when(reason("cr_7"), 49);
        when(any({"cr_8_1", "cr_8_2", "cr_8_3"}), 50);
        when(reason("cr_8_1"), 51);
        when(reason("cr_8_2"), 52);
        when(reason("cr_8_3"), 53);
        when(any({"cr_9_1", "cr_9_2"}), 54);
        when(reason("cr_9_1"), 55);
        when(reason("cr_9_2"), 56);
        when(any({"cr_10_1", "cr_10_2"}), 57);
        when(reason("cr_10_1"), 58);
        when(reason("cr_10_2"), 59);
        when(reason("cr_11"), 60);
    }
    // prev1–prev4 map to rows 62–65, argument to 66, aw_1 to 68, aw_2_1–aw_2_6 to 70–75, and the
    // five sent items to 77–81.
    for (int i = 0; i < 4; ++i)
        when(isSet(row, QStringLiteral("prev%1").arg(i + 1)), 62 + i);
    when(isSet(row, QStringLiteral("argument")), 66);
    when(isSet(row, QStringLiteral("aw_1")), 68);
    for (int i = 0; i < 6; ++i)
        when(isSet(row, QStringLiteral("aw_2_%1").arg(i + 1)), 70 + i);
    const QStringList sent{QStringLiteral("aw_3_1"), QStringLiteral("aw_3_2"), QStringLiteral("aw_3_3"),
                           QStringLiteral("aw_4"), QStringLiteral("aw_5")};
    for (int i = 0; i < sent.size(); ++i)
        when(isSet(row, sent[i]), 77 + i);

    if (kind == 0) {
        // A null c_valid becomes -1, which is neither 1 nor 0: row 91 is underlined, but rows 90
        // and 93 are not.
        const int valid =
            row(QStringLiteral("c_valid")).isNull() ? -1 : number(row, QStringLiteral("c_valid"));
        when(valid == 1, 90);
        when(valid != 1, 91);
        when(flag(row, QStringLiteral("c_juridical")), 92, QStringLiteral("дана юридическая консультация"));
        when(valid == 0, 93);
        if (valid == 1) {
            // Results 0, 1, 2 and 3 map to rows 95, 98, 109 and 110. An initiator from 0 to 4 maps
            // to rows 100–104, and any other value is ignored. Decisions 0, 1 and 3 map to rows
            // 106–108; decision 2 gets no row.
            const int result = number(row, QStringLiteral("cres"));
            when(result == 0, 95);
            when(result == 0 && row(QStringLiteral("cres_1_1")).toDouble() > 0, 96);
            when(result == 0 && isSet(row, QStringLiteral("cres_1_2")), 97);
            when(result == 1, 98);
            const int initiator = number(row, QStringLiteral("cres_2"));
            when(result == 1 && initiator >= 0 && initiator <= 4, 100 + initiator);
            const int decision = number(row, QStringLiteral("cres_2_2"));
            when(result == 1 && decision == 0, 106);
            when(result == 1 && decision == 1, 107);
            when(result == 1 && decision == 3, 108);
            when(result == 2, 109);
            when(result == 3, 110);
        }
    } else {
        // For any kind other than a complaint, ares_1_1 through ares_3 map to rows 84–88.
        const QStringList results{QStringLiteral("ares_1_1"), QStringLiteral("ares_1_2"),
                                  QStringLiteral("ares_1_3"), QStringLiteral("ares_2"),
                                  QStringLiteral("ares_3")};
        for (int i = 0; i < results.size(); ++i)
            when(isSet(row, results[i]), 84 + i);
    }
    // ex_1–ex_4 map to rows 112–115.
    for (int i = 0; i < 4; ++i)
        when(isSet(row, QStringLiteral("ex_%1").arg(i + 1)), 112 + i);
    // The answer rows are used only when out_dat prints as non-empty. A null answer reads as 0 and
    // underlines row 118.
    if (!PrintDate(row(QStringLiteral("out_dat"))).isEmpty()) {
        when(true, 116);
        when(number(row, QStringLiteral("answer")) == 0, 118);
        when(number(row, QStringLiteral("answer")) == 1, 119);
    }
    return lines;
}

} // namespace

// Unlike the MEE act, the card needs no number; only the date and then the name are checked.
QString ComplCardPrintCheck(const RowField& row)
{
    if (PrintDate(row(QStringLiteral("in_dat"))).isEmpty())
        return QStringLiteral("Не указана дата обращения.\r\nПечать карточки невозможна.");
    if (text(row, "d_name").trimmed().isEmpty())
        return QStringLiteral(
            "Не указано ФИО гражданина или наименование юр. лица.\r\nПечать карточки невозможна.");
    return {};
}

PrintoutContent ComplCardPrintout(const RowField& row)
{
    // A citizen's personal fields and name go to the *0 slots. For an organisation they stay
    // empty, and its name goes to #d_name1#.
    const bool citizen = number(row, QStringLiteral("d_type")) == 0;
    auto personal = [&row, citizen](const char* column) { return citizen ? text(row, column) : QString(); };
    const int result = number(row, QStringLiteral("cres"));
    const int initiator = number(row, QStringLiteral("cres_2"));
    // The two suit amounts print only when cres is 1 and cres_2_2 is 1; otherwise they print as
    // ten blanks each.
    const bool suitWon = result == 1 && number(row, QStringLiteral("cres_2_2")) == 1;
    const QString outDat = PrintDate(row(QStringLiteral("out_dat")));
    // cres_2_1 appears only in the slot that matches initiator 2, 3 or 4; initiators 0 and 1 show
    // it in none of them.
    auto initiatorName = [&row, initiator](int which) {
        return initiator == which ? text(row, "cres_2_1") : QString();
    };
    PrintoutContent content;
    content.templateName = QStringLiteral("card");
    // The title is the person's or organisation's name alone.
    content.title = text(row, "d_name");
    content.subfolder = ParseAnyDateTime(text(row, "in_dat")).date().toString(QStringLiteral("yyyy_MM"));
    content.placeholders = {
        {QStringLiteral("#CLIENT#"), text(row, "client")},
        {QStringLiteral("#in_dat#"), PrintDate(row(QStringLiteral("in_dat")))},
        {QStringLiteral("#in_numb#"), text(row, "in_numb")},
        {QStringLiteral("#d_name0#"), personal("d_name")},
        {QStringLiteral("#d_dr#"), citizen ? PrintDate(row(QStringLiteral("d_dr"))) : QString()},
        {QStringLiteral("#d_addr#"), personal("d_addr")},
        {QStringLiteral("#d_email#"), personal("d_email")},
        {QStringLiteral("#d_tel#"), personal("d_tel")},
        {QStringLiteral("#d_npol#"), personal("d_npol")},
        {QStringLiteral("#d_smo#"), personal("d_smo")},
        {QStringLiteral("#d_work#"), personal("d_work")},
        {QStringLiteral("#d_categ#"), personal("d_categ")},
        {QStringLiteral("#d_name1#"), citizen ? QString() : text(row, "d_name")},
        {QStringLiteral("#lpu#"), text(row, "Lpu")},
        {QStringLiteral("#cr_1smo#"),
         flag(row, QStringLiteral("cr_1")) ? text(row, "cr_1smo") : QStringLiteral(" ")},
        {QStringLiteral("#prev1#"), text(row, "prev1")},
        {QStringLiteral("#prev2#"), text(row, "prev2")},
        {QStringLiteral("#prev3#"), text(row, "prev3")},
        {QStringLiteral("#prev4#"), text(row, "prev4")},
        {QStringLiteral("#argument#"), text(row, "argument")},
        {QStringLiteral("#aw_1#"), text(row, "aw_1")},
        {QStringLiteral("#aw_2_1#"), text(row, "aw_2_1")},
        {QStringLiteral("#aw_2_3#"), text(row, "aw_2_3")},
        {QStringLiteral("#aw_2_4#"), text(row, "aw_2_4")},
        {QStringLiteral("#aw_3_2#"), text(row, "aw_3_2")},
        {QStringLiteral("#aw_5#"), text(row, "aw_5")},
        {QStringLiteral("#ares_1_1#"), text(row, "ares_1_1")},
        {QStringLiteral("#ares_1_2#"), text(row, "ares_1_2")},
        {QStringLiteral("#ares_1_3#"), text(row, "ares_1_3")},
        {QStringLiteral("#ares_2#"), text(row, "ares_2")},
        {QStringLiteral("#ares_3#"), text(row, "ares_3")},
        {QStringLiteral("#c_valid0#"), text(row, "c_valid0")},
        {QStringLiteral("#cres_1#"), text(row, "cres_1")},
        {QStringLiteral("#cres_1_1#"), amount(row, QStringLiteral("cres_1_1"))},
        {QStringLiteral("#cres_1_2#"), text(row, "cres_1_2")},
        {QStringLiteral("#cres_2_1_2#"), initiatorName(2)},
        {QStringLiteral("#cres_2_1_3#"), initiatorName(3)},
        {QStringLiteral("#cres_2_1_4#"), initiatorName(4)},
        {QStringLiteral("#cres_2_2_1#"), amountOrBlanks(row, QStringLiteral("cres_2_2_1"), suitWon)},
        {QStringLiteral("#cres_2_2_2#"), amountOrBlanks(row, QStringLiteral("cres_2_2_2"), suitWon)},
        {QStringLiteral("#cres_3#"), text(row, "cres_3")},
        {QStringLiteral("#ex_1#"), text(row, "ex_1")},
        {QStringLiteral("#ex_2#"), text(row, "ex_2")},
        {QStringLiteral("#ex_3#"), text(row, "ex_3")},
        {QStringLiteral("#ex_4#"), text(row, "ex_4")},
        {QStringLiteral("#out#"),
         outDat.isEmpty() ? QString() : QString(outDat + QStringLiteral(", №") + text(row, "out_numb"))},
    };
    content.underlines = cardUnderlines(row);
    return content;
}

bool ReadComplRow(const QSqlDatabase& db, qlonglong key, QVariantMap& row)
{
    // Same pattern as ReadMeeActRow, keyed by c.compl_id on the appeals register query.
    return readKeyedRow(
        db, ComplRegisterSelect() + QStringLiteral(" and c.compl_id=:KEY") + ComplRegisterOrder(), key, row);
}
