/*
 * Implements the band engine. OpenTemplate loads the package and its first sheet into m_package
 * and m_sheet. SelectBand copies the marked template rows (columns B on) and their merges into
 * m_band. OutputBand and OutputRow fill a copy of that band and write it at m_outputRow, which
 * then advances. UnderlineText and FitRowHeights adjust rows already written, using fonts and
 * formats from the styles part, and SaveResult writes the sheet into the package and the package
 * to the result path. The band and row methods do nothing while no template is open, and
 * SaveResult raises Error.
 */
#include "reports/TFormReportXls2k.h"
#include "reports/XmlParts.h"

#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/OutputFile.h"
#include "reports/CellText.h"
#include "reports/ReportPaths.h"
#include "reports/TextLines.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

// Template columns B to IV form a band; column A holds the markers.
constexpr int FirstBandColumn = 2;
// Column 256 is column IV.
constexpr int LastBandColumn = 256;

void keepBandColumns(SheetRow& row)
{
    // Cells outside B..IV are removed, so the markers of column A never reach the result.
    std::erase_if(row.cells, [](const SheetCell& cell) {
        return cell.column < FirstBandColumn || cell.column > LastBandColumn;
    });
}

} // namespace

TFormReportXls2k::TFormReportXls2k(ReportPrompts& prompts) : m_prompts(prompts) {}

TFormReportXls2k::~TFormReportXls2k()
{
    // Destruction releases the package and sheet through Close.
    Close();
}

QString TFormReportXls2k::TemplatePath(const QString& templateName, bool store, const QString& subfolder)
{
    // Template names keep every character; result titles are filtered.
    return ReportFilePath(QStringLiteral("templates"), templateName, subfolder, store, false);
}

QString TFormReportXls2k::ResultPath(const QString& title, bool store, const QString& subfolder)
{
    return ReportFilePath(QStringLiteral("reports"), title, subfolder, store, true);
}

void TFormReportXls2k::ConfirmOverwrite(const QString& path, bool& goOn, QString& result, int kind)
{
    // Nothing is asked when goOn is already cleared or the file is missing; goOn and result then
    // stay as they are.
    if (!goOn || !QFileInfo::exists(path))
        return;
    // Yes is the default, so kind 1 and any unlisted kind leave goOn set and result untouched.
    ReportPrompts::Answer answer = ReportPrompts::Yes;
    if (kind == 0) {
        answer = m_prompts.AskYesNoCancel(QStringLiteral("Внимание!"),
                                          QStringLiteral("Данный отчет уже существует:\r\n") + path +
                                              QStringLiteral("\r\nДа (Yes) - сформировать отчет заново.") +
                                              QStringLiteral("\r\nНет (No) - открыть существующий.") +
                                              QStringLiteral("\r\nОтмена (Cancel) - отменить операцию."));
    } else if (kind == 2) {
        answer = ReportPrompts::No;
    } else if (kind == 3) {
        answer = ReportPrompts::Cancel;
    }
    if (answer == ReportPrompts::No) {
        goOn = false;
        result = path;
    } else if (answer == ReportPrompts::Cancel) {
        goOn = false;
        result.clear();
    }
}

bool TFormReportXls2k::OpenTemplate(const QString& templatePath, const QString& resultPath)
{
    // Close runs first, so a failed open leaves nothing of an earlier template open and m_open
    // false.
    Close();
    try {
        auto package = std::make_unique<XlsxPackage>();
        package->load(templatePath);
        auto sheet = std::make_unique<XlsxSheet>();
        sheet->load(*package);
        // The result folder is created here, so a folder that cannot be made is reported while
        // opening.
        if (!QDir().mkpath(QFileInfo(resultPath).absolutePath()))
            throw Error(QStringLiteral("Нет папки ") + QFileInfo(resultPath).absolutePath());
        // The members are set only after every step succeeded; on failure they stay empty from
        // Close.
        m_package = std::move(package);
        m_sheet = std::move(sheet);
    } catch (const std::exception&) {
        m_prompts.ShowError(QStringLiteral("Ошибка при открытии файла шаблона ") + templatePath);
        return true;
    }
    m_open = true;
    // The first band goes to row 1, and underlines of an earlier report are forgotten.
    m_outputRow = 1;
    m_underlines.clear();
    return false;
}

int TFormReportXls2k::SelectBand(const QString& marker)
{
    if (!m_open)
        return 0;
    const std::vector<int> rows = m_sheet->rowsMarkedInColumnA(marker, 2);
    if (rows.empty())
        return 0;
    // The first and last marked rows bound the band; with one marked row both are that row.
    m_bandFirst = rows.front();
    m_bandLast = rows.back();
    m_band = m_sheet->templateRows(m_bandFirst, m_bandLast);
    for (SheetRow& row : m_band)
        keepBandColumns(row);
    m_bandMerges = m_sheet->templateMerges(m_bandFirst, m_bandLast, FirstBandColumn);
    // The merges move one column left to match the cells, which output writes with the offset 1 -
    // FirstBandColumn = -1.
    for (CellRange& merge : m_bandMerges) {
        --merge.firstColumn;
        --merge.lastColumn;
    }
    return int(rows.size());
}

int TFormReportXls2k::OutputBand(int n)
{
    if (!m_open)
        return 0;
    // The band is copied so that each output starts from the unfilled template rows; m_band itself
    // keeps the placeholders for the next call.
    std::vector<SheetRow> buffer = m_band;
    int done = 0;
    // n is capped by the size of Values, 200.
    for (int i = 0; i < std::min(n, int(Values.size())); ++i)
        if (substitute(buffer, Names.value(i), Values[i]))
            ++done;
    output(buffer);
    return done;
}

int TFormReportXls2k::OutputRow(int n)
{
    if (!m_open)
        return 0;
    std::vector<SheetRow> buffer = m_band;
    if (!buffer.empty()) {
        SheetRow& first = buffer.front();
        first.dropHeight();
        // RowValues[i] goes to band column i + 2. For example, RowValues[0] lands in template
        // column B, which becomes column A of the result.
        for (int i = 0; i < std::min(n, int(RowValues.size())); ++i)
            writeValue(first.cell(i + FirstBandColumn), RowValues[i]);
    }
    output(buffer);
    return n;
}

void TFormReportXls2k::output(const std::vector<SheetRow>& rows)
{
    if (rows.empty())
        return;
    // The offset -1 places template column B in result column A.
    m_sheet->writeRows(m_outputRow, rows, 1 - FirstBandColumn, m_bandMerges);
    m_sheet->shiftColumnWidthsLeft();
    // The next band is written directly below this one.
    m_outputRow += int(rows.size());
}

bool TFormReportXls2k::substitute(std::vector<SheetRow>& rows, const QString& name,
                                  const QVariant& value) const
{
    // An empty name would match at position 0 of every cell, so it is refused.
    if (name.isEmpty())
        return false;
    for (SheetRow& row : rows) {
        for (SheetCell& cell : row.cells) {
            // The search ignores case and stops at the first matching cell, and at the first
            // occurrence in it. A name placed in two cells fills only the first.
            const qsizetype at = cell.text.indexOf(name, 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            // Only a cell that holds the placeholder alone becomes the value, a number when the value
            // reads as one; a cell with more of the template's text around it stays text, so that the
            // template's own texts are never read as numbers.
            const bool alone = cell.text.size() == name.size();
            QString text = cell.text;
            text.replace(at, name.size(), ValueText(value));
            if (alone && !IsReportText(value))
                cell.setText(text, m_sheet->prefix(), QLocale());
            else
                cell.setString(text, m_sheet->prefix());
            return true;
        }
    }
    return false;
}

void TFormReportXls2k::writeValue(SheetCell& cell, const QVariant& value) const
{
    const QByteArray prefix = m_sheet->prefix();
    // A null value empties the cell: its type, content and text are all cleared.
    if (value.isNull()) {
        cell.type.clear();
        cell.content.clear();
        cell.text.clear();
    } else if (DataSet::isNumber(value) || value.typeId() == QMetaType::Bool) {
        const bool fraction = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
        cell.setNumber(fraction ? QByteArray::number(value.toDouble(), 'g', 15)
                                : QByteArray::number(value.toLongLong()),
                       prefix);
    } else if (IsReportText(value)) {
        cell.setString(ValueText(value), prefix);
    } else {
        // Other values go through setText with the default QLocale, as a placeholder standing
        // alone does in substitute.
        cell.setText(ValueText(value), prefix, QLocale());
    }
}

void TFormReportXls2k::SaveResult(const QString& resultPath)
{
    if (!m_open)
        throw Error(QStringLiteral("Шаблон отчета не открыт"));
    // The sheet must be saved into the package before the package is written.
    m_sheet->save(*m_package);
    m_package->dropCalcChain();
    // The package is saved to the temporary path, and commit follows only when save returned; an
    // Error from save skips the commit.
    ResultFile result(resultPath);
    m_package->save(result.temporaryPath(), resultPath);
    result.commit();
    m_outputRow = 1;
    m_underlines.clear();
}

void TFormReportXls2k::Close()
{
    m_open = false;
    m_sheet.reset();
    m_package.reset();
    m_band.clear();
    m_bandMerges.clear();
}

void TFormReportXls2k::SetPlaceholder(int index, const QString& name, const QVariant& value)
{
    // Indexes 0..199 are accepted, matching the size of Values.
    if (index < 0 || index >= MaxPlaceholders)
        throw Error(QStringLiteral("Номер подстановки вне пределов: ") + QString::number(index));
    Names[index] = name;
    Values[index] = value;
}

namespace {

// A run of an inline text, with its properties when it has any.
QByteArray textRun(const QByteArray& prefix, const QByteArray& properties, const QString& text)
{
    // xml:space="preserve" keeps the blanks at the ends of a piece, which splitting at an
    // underline border can leave there.
    QByteArray run = '<' + prefix + "r>" + properties + '<' + prefix + "t xml:space=\"preserve\">";
    AppendEscaped(run, text);
    return run + "</" + prefix + "t></" + prefix + "r>";
}

// The cell format of a style index and its font, in the styles part's root.
struct StyleNodes
{
    pugi::xml_node xf;
    pugi::xml_node font;
};

StyleNodes styleNodes(const pugi::xml_node& root, int style)
{
    // The xf is chosen by its position among the children of cellXfs, and the font by the position
    // fontId names among the children of fonts.
    pugi::xml_node xf = ChildByLocalName(ChildByLocalName(root, "cellXfs"), "xf");
    for (int i = 0; xf && i < style; ++i)
        xf = xf.next_sibling();
    // A style without an xf falls back to font 0.
    const int fontId = xf ? xf.attribute("fontId").as_int() : 0;
    pugi::xml_node font = ChildByLocalName(ChildByLocalName(root, "fonts"), "font");
    for (int i = 0; font && i < fontId; ++i)
        font = font.next_sibling();
    return {xf, font};
}

} // namespace

bool TFormReportXls2k::loadStyles(pugi::xml_document& styles) const
{
    const QString stylesPart = QStringLiteral("xl/styles.xml");
    // A missing or unreadable styles part gives false. FitRowHeights then changes nothing, and
    // runProperties writes runs without the cell's font.
    return m_package->contains(stylesPart) && LoadXmlPart(styles, m_package->part(stylesPart));
}

void TFormReportXls2k::FitRowHeights(int firstRow, int lastRow)
{
    if (!m_open)
        return;
    pugi::xml_document styles;
    if (!loadStyles(styles))
        return;
    for (int row = firstRow; row <= lastRow; ++row) {
        double height = 0;
        for (const XlsxSheet::ResultCell& cell : m_sheet->resultCells(row)) {
            const StyleNodes nodes = styleNodes(styles.document_element(), cell.style);
            // Only cells whose format wraps text and that hold text can need more height.
            if (!ChildByLocalName(nodes.xf, "alignment").attribute("wrapText").as_bool() ||
                cell.text.isEmpty())
                continue;
            // A font without sz is counted as 11 points.
            const double points = ChildByLocalName(nodes.font, "sz").attribute("val").as_double(11.0);
            const int lines = WrappedLineCount(cell.text, m_sheet->columnWidth(cell.column), points);
            if (lines > 1)
                height = std::max(height, RowHeightFor(lines, points));
        }
        // Heights are only raised above the default row height, never lowered.
        if (height > m_sheet->defaultRowHeight())
            m_sheet->setResultRowHeight(row, height);
    }
}

QByteArray TFormReportXls2k::runProperties(int style, bool underline) const
{
    // Every run carries the font of the cell's style (a run's properties replace the cell's font
    // entirely); the underlined one adds the single underline.
    const QByteArray prefix = m_sheet->prefix();
    QByteArray properties = '<' + prefix + "rPr>";
    pugi::xml_document styles;
    if (loadStyles(styles)) {
        const pugi::xml_node font = styleNodes(styles.document_element(), style).font;
        for (pugi::xml_node child = font.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            const QString name = LocalName(child.name());
            // The font's own underline is skipped, so only the marked pieces come out underlined.
            if (name == QLatin1String("u"))
                continue;
            // A font's name element becomes rFont in run properties; for example, <name
            // val="Arial"/> becomes <rFont val="Arial"/>. Other elements keep their local name.
            properties +=
                '<' + prefix + (name == QLatin1String("name") ? QByteArray("rFont") : name.toUtf8());
            for (pugi::xml_attribute attribute : child.attributes()) {
                properties += ' ' + QByteArray(attribute.name()) + "=\"";
                AppendEscaped(properties, attribute.value());
                properties += '"';
            }
            properties += "/>";
        }
    }
    if (underline)
        properties += '<' + prefix + "u/>";
    return properties + "</" + prefix + "rPr>";
}

void TFormReportXls2k::UnderlineText(int row, const QString& text)
{
    if (!m_open)
        return;
    QString cellText;
    int style = 0;
    if (!m_sheet->resultCell(row, 1, cellText, style))
        return;
    qsizetype from = 0;
    qsizetype length = 0;
    // For example, "Итого: всего" with " " underlines "всего", the text after the first blank up
    // to the end.
    if (text == QLatin1String(" ")) {
        const qsizetype blank = cellText.indexOf(QLatin1Char(' '));
        if (blank < 0)
            return;
        from = blank + 1;
        length = cellText.size() - from;
    } else {
        from = cellText.indexOf(text);
        // indexOf finds an empty text at 0, so the emptiness check is needed.
        if (from < 0 || text.isEmpty())
            return;
        length = text.size();
    }
    // The length is 0 when the blank is the last character.
    if (length <= 0)
        return;
    // A cell may get several underlines: they are kept per row and the runs built from all of them.
    std::vector<bool>& marked = m_underlines[row];
    // The marks of earlier calls for the row are kept, so each call adds to them. The map restarts
    // empty on OpenTemplate and SaveResult.
    marked.resize(size_t(cellText.size()), false);
    for (qsizetype i = from; i < from + length; ++i)
        marked[size_t(i)] = true;
    const QByteArray prefix = m_sheet->prefix();
    const QByteArray plain = runProperties(style, false);
    const QByteArray underlined = runProperties(style, true);
    QByteArray runs;
    qsizetype start = 0;
    // The text is cut into the longest pieces with equal marks. For example, "ab cd" with "cd"
    // marked gives the plain run "ab " (cut at i = 3) and the underlined run "cd" (cut at i = 5,
    // the end).
    for (qsizetype i = 1; i <= cellText.size(); ++i) {
        if (i < cellText.size() && marked[size_t(i)] == marked[size_t(start)])
            continue;
        runs += textRun(prefix, marked[size_t(start)] ? underlined : plain, cellText.mid(start, i - start));
        start = i;
    }
    // The cell's whole text is replaced by these inline runs.
    m_sheet->setResultCellRuns(row, 1, runs);
}
