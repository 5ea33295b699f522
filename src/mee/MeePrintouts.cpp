#include "mee/MeePrintouts.h"

#include "framework/Connections.h"
#include "framework/DataSet.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "mee/MeeCodes.h"
#include "mee/MeeSql.h"
#include "reports/TFormReportXls2k.h"

namespace {

QString text(const RowField& row, const char* column)
{
    return row(QLatin1String(column)).toString();
}

// "a" followed by `separator` and "b" when "b" is not empty.
QString withOptional(const QString& a, const QString& separator, const QString& b)
{
    return b.isEmpty() ? a : a + separator + b;
}

QString personLine(const QString& birth, const QString& address, const QString& phone)
{
    return withOptional(QStringLiteral("Дата рожд. ") + birth + QStringLiteral(", адрес ") + address,
                        QStringLiteral(". Тел.: "), phone);
}

const QString NoCaseHistory = QString(12, QLatin1Char(' '));

} // namespace

QString PrintDate(const QVariant& value)
{
    const QString raw = value.toString().trimmed();
    if (raw.isEmpty())
        return {};
    const QDateTime date = ParseAnyDateTime(raw);
    return date.isValid() ? DisplayDate(date.date()) : raw;
}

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
    const bool representative = row(QStringLiteral("r_type")).toInt() == 1;
    const bool caseHistory = row(QStringLiteral("m_type")).toInt() != 1;
    const double refund = row(QStringLiteral("q3")).toDouble();
    PrintoutContent content;
    content.templateName = QStringLiteral("card_mee");
    content.title = QStringLiteral("МЭЭ ") + text(row, "in_numb") + QStringLiteral(" от ") + inDat +
                    QLatin1Char(' ') + text(row, "d_name");
    content.subfolder = ParseAnyDateTime(text(row, "in_dat")).date().toString(QStringLiteral("yyyy_MM"));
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
        {QStringLiteral("#q3#"), refund > 0 ? QVariant(refund) : QVariant(QString())},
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
    const bool afterPay = row(QStringLiteral("after_pay")).toInt() == 1;
    content.underlines = {{6, afterPay ? QStringLiteral("после расчета") : QStringLiteral("до расчета")}};
    return content;
}

QString BuildPrintout(TFormReportXls2k& engine, const PrintoutContent& content, Progress& progress,
                      const QString& resultPath)
{
    progress.Start(2, QStringLiteral("Идет обработка..."));
    struct Finish
    {
        Progress& progress;
        ~Finish() { progress.Finish(); }
    } finish{progress};
    const QString templatePath = engine.TemplatePath(content.templateName, false);
    const QString result =
        resultPath.isEmpty() ? engine.ResultPath(content.title, false, content.subfolder) : resultPath;
    // A printout of the same title in the same month replaces the earlier one.
    if (engine.OpenTemplate(templatePath, result))
        return {};
    progress.Step();
    engine.SelectBand(QStringLiteral("#H#"));
    const int count = int(content.placeholders.size());
    for (int i = 0; i < count; ++i)
        engine.SetPlaceholder(i, content.placeholders[i].first, content.placeholders[i].second);
    engine.OutputBand(count);
    progress.Step();
    for (const Underline& underline : content.underlines)
        engine.UnderlineText(underline.row, underline.text);
    engine.SaveResult(result);
    return result;
}

bool ReadMeeActRow(qlonglong key, QVariantMap& row)
{
    DataSet rows(LocalConnectionName);
    rows.setSql(MeeRegisterSelect() + QStringLiteral(" and c.mee_id=:MEE_ID") + MeeRegisterOrder());
    rows.setParam(QStringLiteral("MEE_ID"), key);
    rows.open();
    if (rows.isEmpty())
        return false;
    for (int i = 0; i < rows.fieldCount(); ++i)
        row.insert(rows.fieldName(i).toLower(), rows.value(0, i));
    return true;
}
