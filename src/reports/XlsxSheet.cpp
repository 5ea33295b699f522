/*
 * Edits the first worksheet of a package as a template. load parses the sheet's rows into SheetRow
 * values, stores a serialized copy of each as a result row in a SheetRowStore, and strips
 * sheetData from the kept skeleton document, leaving a marker comment in its place. Callers read
 * template rows and merges, write result rows with writeRows, and adjust them with
 * setResultRowHeight or setResultCellRuns; each adjustment parses the stored row again, changes it
 * and stores it re-serialized. SheetRowStore holds rows in memory and moves them to a temporary
 * file past a size limit. save writes the skeleton, with its dimension, selections and merges
 * updated, and streams the rows in where the marker stands.
 */
#include "reports/XlsxSheet.h"

#include <QRegularExpression>

#include "framework/Error.h"
#include "reports/CellText.h"
#include "reports/XlsxPackage.h"
#include "reports/XmlParts.h"

#include <algorithm>
#include <cstring>

namespace {

// The comment left in the skeleton's sheetData where writeXml puts the rows; writeXml splits the
// sheet's XML at its first occurrence.
const QByteArray RowsMarker = "orvela-rows";

bool isAttribute(const pugi::xml_attribute& attribute, const char* name)
{
    return std::strcmp(attribute.name(), name) == 0;
}

// Writes the attribute back as raw bytes, with a leading space and its value escaped; dropHeight
// and resultCells search these bytes in exactly this form.
void appendAttribute(QByteArray& out, const pugi::xml_attribute& attribute)
{
    out += ' ';
    out += attribute.name();
    out += "=\"";
    AppendEscaped(out, attribute.value());
    out += '"';
}

// The text of a rich or plain string item: its runs' texts, without phonetic readings.
QString itemText(pugi::xml_node item)
{
    QString text;
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
        const QString name = LocalName(child.name());
        if (name == u"t")
            text += QString::fromUtf8(child.text().get());
        else if (name == u"r")
            text += QString::fromUtf8(ChildByLocalName(child, "t").text().get());
    }
    return text;
}

// A missing or non-numeric attribute gives 0.
int intAttribute(pugi::xml_node node, const char* name)
{
    return node.attribute(name).as_int();
}

} // namespace

void SheetCell::setText(const QString& newText, const QByteArray& prefix, const QLocale& locale)
{
    // A leading apostrophe marks a text that must stay text ("'3.1"), as typed into a spreadsheet:
    // the apostrophe itself is not shown.
    const bool forcedText = newText.startsWith(QLatin1Char('\''));
    text = forcedText ? newText.mid(1) : newText;
    const CellNumber number = forcedText ? CellNumber() : NumberFromText(newText, locale);
    // A number is stored as a v value with no type.
    if (number.isNumber) {
        setNumber(number.xmlValue, prefix);
        // setNumber set text to the stored XML value; text is set back to the string as given.
        text = newText;
        return;
    }
    // Anything else becomes an inline string, and forced text becomes one without its apostrophe.
    setString(text, prefix);
}

// An inline string needs no entry in the shared strings part, and xml:space="preserve" keeps
// leading and trailing spaces. The prefix is the namespace prefix of the sheet's elements, so the
// new elements match the ones around them.
void SheetCell::setString(const QString& newText, const QByteArray& prefix)
{
    text = newText;
    type = "inlineStr";
    content = '<' + prefix + "is><" + prefix + "t xml:space=\"preserve\">";
    AppendEscaped(content, text);
    content += "</" + prefix + "t></" + prefix + "is>";
}

void SheetCell::setNumber(const QByteArray& value, const QByteArray& prefix)
{
    // An empty type writes no t attribute, which the sheet format reads as a number cell.
    type.clear();
    content = '<' + prefix + "v>" + value + "</" + prefix + "v>";
    text = QString::fromLatin1(value);
}

// Marks the row present. Cells stay sorted by column: the lookup is a binary search, and a missing
// cell is inserted empty at its place, so the returned reference stays valid only until cells
// changes again.
SheetCell& SheetRow::cell(int column)
{
    present = true;
    auto it = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const SheetCell& c, int value) { return c.column < value; });
    if (it == cells.end() || it->column != column) {
        SheetCell created;
        created.column = column;
        it = cells.insert(it, created);
    }
    return *it;
}

void SheetRow::dropHeight()
{
    // The names carry the leading space and the opening quote exactly as appendAttribute writes
    // them, and each attribute is cut out through its closing quote. For ht="20" customHeight="1",
    // the first pass removes ht="20" and the second removes customHeight="1".
    for (const char* name : {" ht=\"", " customHeight=\""}) {
        const qsizetype start = attributes.indexOf(name);
        if (start < 0)
            continue;
        const qsizetype end = attributes.indexOf('"', start + qsizetype(std::strlen(name)));
        attributes.remove(start, end + 1 - start);
    }
}

SheetRowStore::SheetRowStore() = default;
SheetRowStore::~SheetRowStore() = default;

// m_setAside is sorted by row number with at most one entry per number, because setAsideRows only
// appends rows numbered above its last entry; that is what allows the binary search.
SheetRowStore::SetAside* SheetRowStore::setAside(int number)
{
    const auto it = std::lower_bound(m_setAside.begin(), m_setAside.end(), number,
                                     [](const SetAside& row, int value) { return row.number < value; });
    return it != m_setAside.end() && it->number == number ? &*it : nullptr;
}

const SheetRowStore::SetAside* SheetRowStore::setAside(int number) const
{
    // The const_cast only reuses the search; the pointer handed back is const again.
    return const_cast<SheetRowStore*>(this)->setAside(number);
}

void SheetRowStore::put(int number, QByteArray xml)
{
    // Only the bytes of memory rows numbered above the last set-aside row count against
    // MemoryLimit, because only those can be set aside later. A row at or below it stays in memory
    // until clear.
    const int lastSetAside = m_setAside.empty() ? 0 : m_setAside.back().number;
    // The set-aside copy of the same number goes stale, because the row in memory now holds that
    // row.
    if (SetAside* old = setAside(number))
        old->current = false;
    const qsizetype size = xml.size();
    auto [it, added] = m_rows.try_emplace(number);
    // Example: with row 100 the last set aside, replacing the 200 bytes of row 101 with 300 bytes
    // adds 100 to m_heldAbove, while storing row 50 adds nothing.
    if (number > lastSetAside)
        m_heldAbove += size - (added ? 0 : it->second.size());
    it->second = std::move(xml);
    if (m_heldAbove > MemoryLimit)
        setAsideRows();
}

void SheetRowStore::erase(int number)
{
    if (SetAside* old = setAside(number))
        old->current = false;
    const auto it = m_rows.find(number);
    if (it == m_rows.end())
        return;
    // The size is taken off only where put counted it, that is, for rows above the last set-aside
    // row.
    if (m_setAside.empty() || number > m_setAside.back().number)
        m_heldAbove -= it->second.size();
    m_rows.erase(it);
}

bool SheetRowStore::get(int number, QByteArray& xml) const
{
    // Memory is searched first, because a row put again after being set aside lives in memory
    // while its file copy is stale.
    const auto it = m_rows.find(number);
    if (it != m_rows.end()) {
        xml = it->second;
        return true;
    }
    const SetAside* row = setAside(number);
    if (!row || !row->current)
        return false;
    xml = readSetAside(*row);
    return true;
}

// Takes the larger of the highest memory row and the highest current set-aside row. Set-aside rows
// are scanned from the top, skipping stale ones, until one is not above the memory maximum: with
// memory rows up to 40, row 41 current and row 42 erased, the result is 41.
int SheetRowStore::lastRow() const
{
    int last = m_rows.empty() ? 0 : m_rows.rbegin()->first;
    for (auto it = m_setAside.rbegin(); it != m_setAside.rend() && it->number > last; ++it) {
        if (it->current)
            return it->number;
    }
    return last;
}

void SheetRowStore::clear()
{
    m_rows.clear();
    m_heldAbove = 0;
    m_setAside.clear();
    // The temporary file goes with the entries, so no recorded offset outlives its file.
    m_file.reset();
}

QByteArray SheetRowStore::readSetAside(const SetAside& row) const
{
    // Row XML is read back at exactly its recorded offset and size; any shortfall throws rather
    // than returning partial XML.
    QByteArray xml(row.size, Qt::Uninitialized);
    if (!m_file->seek(row.offset) || m_file->read(xml.data(), row.size) != row.size)
        throw Error(QStringLiteral("Не удалось прочитать временный файл отчета ") + m_file->fileName());
    return xml;
}

void SheetRowStore::setAsideRows()
{
    // The temporary file is created at the first spill and then reused; each batch is appended
    // after what the file already holds.
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>();
        if (!m_file->open())
            throw Error(QStringLiteral("Не удалось создать временный файл отчета"));
    }
    const int lastSetAside = m_setAside.empty() ? 0 : m_setAside.back().number;
    qint64 offset = m_file->size();
    // readSetAside moves the file position, so each batch seeks to the end before writing.
    if (!m_file->seek(offset))
        throw Error(QStringLiteral("Не удалось записать временный файл отчета ") + m_file->fileName());
    // Only memory rows numbered above the last set-aside row move to the file, in ascending order,
    // so m_setAside stays sorted and file offsets grow with row numbers. Lower rows that were put
    // again stay in memory.
    for (auto it = m_rows.upper_bound(lastSetAside); it != m_rows.end();) {
        if (m_file->write(it->second) != it->second.size())
            throw Error(QStringLiteral("Не удалось записать временный файл отчета ") + m_file->fileName());
        m_setAside.push_back({it->first, offset, it->second.size(), true});
        offset += it->second.size();
        it = m_rows.erase(it);
    }
    // Every counted row is now in the file, so the count starts again from zero.
    m_heldAbove = 0;
}

void SheetRowStore::write(QIODevice& out) const
{
    auto put = [&out](const QByteArray& xml) {
        if (out.write(xml) != xml.size())
            throw Error(QStringLiteral("Не удалось записать лист отчета"));
    };
    // The rows set aside are read back in order, a block at a time.
    constexpr qint64 Block = 1024 * 1024;
    QByteArray block;
    qint64 blockStart = 0;
    // Reloads the block from the row's offset whenever the row is not wholly inside the current
    // block; a block holds at least 1 MiB, or the whole row if that is larger. Offsets grow with
    // row numbers, so rows taken in order come mostly from the same block. The first call always
    // loads, because the empty block holds nothing. The view points into block and is valid only
    // until the next reload.
    auto setAsideXml = [&](const SetAside& row) {
        if (row.offset < blockStart || row.offset + row.size > blockStart + block.size()) {
            blockStart = row.offset;
            block.resize(qsizetype(std::max<qint64>(Block, row.size)));
            if (!m_file->seek(blockStart))
                throw Error(QStringLiteral("Не удалось прочитать временный файл отчета"));
            const qint64 read = m_file->read(block.data(), block.size());
            if (read < row.size)
                throw Error(QStringLiteral("Не удалось прочитать временный файл отчета"));
            // The block is trimmed to the bytes actually read, so the range test above never
            // counts bytes past the end of the file.
            block.resize(qsizetype(read));
        }
        return QByteArrayView(block).sliced(qsizetype(row.offset - blockStart), row.size);
    };
    // Memory rows and set-aside rows are merged by row number, both being sorted ascending. A
    // memory row with the same number is the newer one and takes the file copy's place.
    auto memory = m_rows.begin();
    for (const SetAside& row : m_setAside) {
        for (; memory != m_rows.end() && memory->first < row.number; ++memory)
            put(memory->second);
        if (memory != m_rows.end() && memory->first == row.number)
            continue; // written again: the row in memory follows
        // An erased row has a stale copy and no memory row, so nothing is written for it.
        if (!row.current)
            continue;
        const QByteArrayView xml = setAsideXml(row);
        if (out.write(xml.data(), xml.size()) != xml.size())
            throw Error(QStringLiteral("Не удалось записать лист отчета"));
    }
    // The memory rows above the last set-aside row come last.
    for (; memory != m_rows.end(); ++memory)
        put(memory->second);
}

void XlsxSheet::load(const XlsxPackage& package)
{
    // Only the first sheet in the workbook's order is used.
    m_partName = package.firstSheetPart();
    if (!LoadXmlPart(m_skeleton, package.part(m_partName)))
        throw Error(QStringLiteral("Лист книги поврежден (%1)").arg(m_partName));
    readSharedStrings(package);

    const pugi::xml_node root = m_skeleton.document_element();
    pugi::xml_node sheetData = ChildByLocalName(root, "sheetData");
    if (!sheetData)
        throw Error(QStringLiteral("Лист книги поврежден: нет строк (%1)").arg(m_partName));
    // The prefix is everything up to and including the last colon of the sheetData element's name:
    // "x:" for "x:sheetData", and empty for a sheet in the default namespace. Every element
    // written later carries it.
    const char* colon = std::strrchr(sheetData.name(), ':');
    m_prefix = colon ? QByteArray(sheetData.name(), qsizetype(colon - sheetData.name() + 1)) : QByteArray();

    m_templateRows.clear();
    m_resultRows.clear();
    int next = 1;
    for (pugi::xml_node row = sheetData.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || LocalName(row.name()) != u"row")
            continue;
        // A row without r follows the previous row, and the first such row is row 1.
        const int number = row.attribute("r") ? intAttribute(row, "r") : next;
        next = number + 1;
        SheetRow parsed = readRow(row);
        // The result starts as a copy of the template, serialized with no column shift.
        m_resultRows.put(number, serializeRow(number, parsed, 0));
        m_templateRows[number] = std::move(parsed);
    }
    // The rows are removed from the skeleton, and the marker comment marks where writeXml puts the
    // result rows back.
    while (sheetData.first_child())
        sheetData.remove_child(sheetData.first_child());
    sheetData.append_child(pugi::node_comment).set_value(RowsMarker.constData());

    m_templateMerges.clear();
    if (const pugi::xml_node merges = ChildByLocalName(root, "mergeCells")) {
        for (pugi::xml_node merge = merges.first_child(); merge; merge = merge.next_sibling()) {
            // Only valid ranges on element nodes are kept.
            const CellRange range = ParseRange(QString::fromUtf8(merge.attribute("ref").value()));
            if (merge.type() == pugi::node_element && range.isValid())
                m_templateMerges.push_back(range);
        }
    }
    m_resultMerges = m_templateMerges;
    // m_lastMergedRow lets writeRows skip the merge scan for rows written below every merge.
    m_lastMergedRow = 0;
    for (const CellRange& merge : m_resultMerges)
        m_lastMergedRow = std::max(m_lastMergedRow, merge.lastRow);
    // The last column starts from the widest template row and is never below 1; each row's last
    // cell is its highest column because readRow sorts the cells.
    m_lastColumn = 1;
    for (const auto& [number, row] : m_templateRows)
        if (!row.cells.empty())
            m_lastColumn = std::max(m_lastColumn, row.cells.back().column);
    // Lets shiftColumnWidthsLeft run once more after a new load.
    m_columnsShifted = false;
}

void XlsxSheet::readSharedStrings(const XlsxPackage& package)
{
    m_sharedStrings.clear();
    if (package.sharedStringsPart().isEmpty())
        return;
    pugi::xml_document strings;
    if (!LoadXmlPart(strings, package.part(package.sharedStringsPart())))
        throw Error(QStringLiteral("Строки книги повреждены (%1)").arg(package.sharedStringsPart()));
    // Items are counted in document order, which matches the index that a cell of type "s" holds
    // in its value.
    for (pugi::xml_node item = strings.document_element().first_child(); item; item = item.next_sibling())
        if (item.type() == pugi::node_element && LocalName(item.name()) == u"si")
            m_sharedStrings.push_back(itemText(item));
}

SheetRow XlsxSheet::readRow(pugi::xml_node row) const
{
    SheetRow parsed;
    parsed.present = true;
    // r and spans are left out: serializeRow writes r from the row's number, and spans is not
    // written back.
    for (pugi::xml_attribute attribute : row.attributes())
        if (!isAttribute(attribute, "r") && !isAttribute(attribute, "spans"))
            appendAttribute(parsed.attributes, attribute);

    int nextColumn = 1;
    for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
        if (cell.type() != pugi::node_element || LocalName(cell.name()) != u"c")
            continue;
        SheetCell parsedCell;
        // A cell whose r is missing or does not parse follows the previous cell, and the first one
        // is column A. The row number in r is ignored, because the row already gives it.
        int rowNumber = 0;
        if (!ParseCellRef(QString::fromUtf8(cell.attribute("r").value()), rowNumber, parsedCell.column))
            parsedCell.column = nextColumn;
        nextColumn = parsedCell.column + 1;
        // The type goes to its own field and r is dropped, since serializeRow writes both again;
        // every other attribute, such as the style s, is kept raw.
        for (pugi::xml_attribute attribute : cell.attributes()) {
            if (isAttribute(attribute, "t"))
                parsedCell.type = attribute.value();
            else if (!isAttribute(attribute, "r"))
                appendAttribute(parsedCell.attributes, attribute);
        }
        // content holds every child, formula and value included, serialized; it is written back
        // unchanged unless it is set again.
        for (pugi::xml_node child = cell.first_child(); child; child = child.next_sibling())
            parsedCell.content += XmlBytes(child);

        const pugi::xml_node value = ChildByLocalName(cell, "v");
        // text is what the cell shows: a shared string by index (an index past the table gives
        // empty text), the runs of an inline string, or otherwise the raw v value as stored.
        if (parsedCell.type == "s") {
            const size_t index = size_t(value.text().as_ullong());
            if (index < m_sharedStrings.size())
                parsedCell.text = m_sharedStrings[index];
        } else if (parsedCell.type == "inlineStr") {
            parsedCell.text = itemText(ChildByLocalName(cell, "is"));
        } else {
            parsedCell.text = QString::fromUtf8(value.text().get());
        }
        parsed.cells.push_back(std::move(parsedCell));
    }
    // A stable sort, so cells with the same column keep their document order; SheetRow::cell
    // relies on this order for its binary search.
    std::stable_sort(parsed.cells.begin(), parsed.cells.end(),
                     [](const SheetCell& a, const SheetCell& b) { return a.column < b.column; });
    return parsed;
}

// Result rows are kept only as XML, so reading one parses it again. The result is false when the
// row was never written, was erased, or does not parse.
bool XlsxSheet::readResultRow(int row, SheetRow& parsed) const
{
    QByteArray xml;
    if (!m_resultRows.get(row, xml))
        return false;
    pugi::xml_document document;
    if (!LoadXmlPart(document, xml))
        return false;
    parsed = readRow(document.document_element());
    return true;
}

bool XlsxSheet::resultCell(int row, int column, QString& text, int& style) const
{
    // Takes the first cell in the row with that column.
    for (const ResultCell& cell : resultCells(row)) {
        if (cell.column != column)
            continue;
        text = cell.text;
        style = cell.style;
        return true;
    }
    return false;
}

std::vector<XlsxSheet::ResultCell> XlsxSheet::resultCells(int row) const
{
    std::vector<ResultCell> cells;
    SheetRow parsed;
    if (!readResultRow(row, parsed))
        return cells;
    // The style index comes from the s attribute in the raw bytes that appendAttribute wrote; a
    // cell with no s gets 0.
    static const QRegularExpression styleAttribute(QStringLiteral(" s=\"(\\d+)\""));
    for (const SheetCell& cell : parsed.cells) {
        const QRegularExpressionMatch match = styleAttribute.match(QString::fromUtf8(cell.attributes));
        cells.push_back({cell.column, cell.text, match.hasMatch() ? match.captured(1).toInt() : 0});
    }
    return cells;
}

double XlsxSheet::columnWidth(int column) const
{
    const pugi::xml_node root = m_skeleton.document_element();
    // The first col element that covers the column and gives a width wins.
    for (pugi::xml_node col = ChildByLocalName(ChildByLocalName(root, "cols"), "col"); col;
         col = col.next_sibling()) {
        if (col.type() == pugi::node_element && col.attribute("min").as_int() <= column &&
            column <= col.attribute("max").as_int() && col.attribute("width"))
            return col.attribute("width").as_double();
    }
    // Without such a col, defaultColWidth is used; with neither, baseColWidth (8 when missing)
    // plus 0.43, so a sheet without sheetFormatPr gets 8.43.
    const pugi::xml_node format = ChildByLocalName(root, "sheetFormatPr");
    if (format.attribute("defaultColWidth"))
        return format.attribute("defaultColWidth").as_double();
    return format.attribute("baseColWidth").as_double(8.0) + 0.43;
}

double XlsxSheet::defaultRowHeight() const
{
    // 15 points when the sheet states no default.
    return ChildByLocalName(m_skeleton.document_element(), "sheetFormatPr")
        .attribute("defaultRowHeight")
        .as_double(15.0);
}

// A row that was never written is left alone. Any earlier height is dropped first, so the row
// never carries two ht attributes. customHeight="1" marks the height as set by hand. The stored
// row already has its final columns, so it is re-serialized with no shift.
void XlsxSheet::setResultRowHeight(int row, double points)
{
    SheetRow parsed;
    if (!readResultRow(row, parsed))
        return;
    parsed.dropHeight();
    parsed.attributes += " ht=\"" + QByteArray::number(points) + "\" customHeight=\"1\"";
    m_resultRows.put(row, serializeRow(row, parsed, 0));
}

// The cell, created if the row lacks it, becomes an inline string whose is element holds runs as
// given; its other attributes, such as the style, stay. readResultRow must be able to parse the
// row again, so runs has to be well-formed XML.
void XlsxSheet::setResultCellRuns(int row, int column, const QByteArray& runs)
{
    SheetRow parsed;
    if (!readResultRow(row, parsed))
        return;
    SheetCell& cell = parsed.cell(column);
    cell.type = "inlineStr";
    cell.content = '<' + m_prefix + "is>" + runs + "</" + m_prefix + "is>";
    m_resultRows.put(row, serializeRow(row, parsed, 0));
}

QByteArray XlsxSheet::serializeRow(int number, const SheetRow& row, int columnShift) const
{
    const QByteArray rowNumber = QByteArray::number(number);
    QByteArray out;
    out.reserve(64 + qsizetype(row.cells.size()) * 48);
    out += '<' + m_prefix + "row r=\"" + rowNumber + '"' + row.attributes + '>';
    for (const SheetCell& cell : row.cells) {
        // Cells moved left of column A by a negative shift are dropped: with a shift of -1, a cell
        // in A is left out and one in B is written as A.
        const int column = cell.column + columnShift;
        if (column < 1)
            continue;
        out += '<' + m_prefix + "c r=\"" + ColumnName(column).toLatin1() + rowNumber + '"' + cell.attributes;
        if (!cell.type.isEmpty())
            out += " t=\"" + cell.type + '"';
        // A cell with no content is written self-closing, keeping only its address, attributes and
        // type.
        if (cell.content.isEmpty()) {
            out += "/>";
            continue;
        }
        out += '>' + cell.content + "</" + m_prefix + "c>";
    }
    out += "</" + m_prefix + "row>";
    out.squeeze(); // a report keeps every row it wrote until it is saved
    return out;
}

std::vector<int> XlsxSheet::rowsMarkedInColumnA(const QString& marker, int limit) const
{
    std::vector<int> rows;
    // Every text contains the empty string, so an empty marker would match every row; it matches
    // none instead.
    if (marker.isEmpty())
        return rows;
    // Only template rows are searched, in row order, and only those whose first cell is in column
    // A; that cell's shown text is matched ignoring case.
    for (const auto& [number, row] : m_templateRows) {
        if (row.cells.empty() || row.cells.front().column != 1)
            continue;
        if (row.cells.front().text.contains(marker, Qt::CaseInsensitive))
            rows.push_back(number);
        // The limit is tested only after a match has been added, so a limit of 0 or less never
        // stops the search.
        if (int(rows.size()) == limit)
            break;
    }
    return rows;
}

std::vector<SheetRow> XlsxSheet::templateRows(int first, int last) const
{
    std::vector<SheetRow> rows;
    // Gives one entry for every number from first to last, with an empty SheetRow() where the
    // template has no row; first greater than last gives none.
    for (int number = first; number <= last; ++number) {
        const auto it = m_templateRows.find(number);
        rows.push_back(it == m_templateRows.end() ? SheetRow() : it->second);
    }
    return rows;
}

// Keeps only the merges lying wholly within rows first to last and starting at or right of
// fromColumn. Their rows become offsets from first: rows 5 to 6 with first 5 become 0 to 1, and
// writeRows adds its start row back. Columns are left as they are.
std::vector<CellRange> XlsxSheet::templateMerges(int first, int last, int fromColumn) const
{
    std::vector<CellRange> merges;
    for (const CellRange& merge : m_templateMerges) {
        if (merge.firstRow < first || merge.lastRow > last || merge.firstColumn < fromColumn)
            continue;
        CellRange relative = merge;
        relative.firstRow -= first;
        relative.lastRow -= first;
        merges.push_back(relative);
    }
    return merges;
}

void XlsxSheet::writeRows(int row, const std::vector<SheetRow>& rows, int columnShift,
                          const std::vector<CellRange>& merges)
{
    // last is the number of the last row written: three rows from row 20 give 22.
    const int last = row + int(rows.size()) - 1;
    // Rows are mostly written downwards below every range so far: the scan is needed only when a
    // range may reach the written rows.
    if (row <= m_lastMergedRow) {
        // Any result merge that touches the written rows is dropped, because the old content of
        // those rows is replaced; m_lastMergedRow is then recomputed from the merges left.
        std::erase_if(m_resultMerges,
                      [&](const CellRange& merge) { return merge.intersectsRows(row, last); });
        m_lastMergedRow = 0;
        for (const CellRange& merge : m_resultMerges)
            m_lastMergedRow = std::max(m_lastMergedRow, merge.lastRow);
    }
    // A row that is not present is erased from the result instead of written, so a gap in the
    // block clears the result row there.
    for (size_t i = 0; i < rows.size(); ++i) {
        const int number = row + int(i);
        if (rows[i].present)
            m_resultRows.put(number, serializeRow(number, rows[i], columnShift));
        else
            m_resultRows.erase(number);
    }
    // Relative rows become sheet rows: 0 to 1 written at row 20 becomes 20 to 21.
    for (CellRange merge : merges) {
        merge.firstRow += row;
        merge.lastRow += row;
        m_resultMerges.push_back(merge);
        m_lastMergedRow = std::max(m_lastMergedRow, merge.lastRow);
    }
    // m_lastColumn only grows: each written row adds its last cell after the shift, and writeXml
    // uses the result for the dimension.
    for (const SheetRow& written : rows)
        if (!written.cells.empty())
            m_lastColumn = std::max(m_lastColumn, written.cells.back().column + columnShift);
}

void XlsxSheet::shiftColumnWidthsLeft()
{
    // Runs at most once per loaded sheet; load resets the flag.
    if (m_columnsShifted)
        return;
    m_columnsShifted = true;
    pugi::xml_node columns = ChildByLocalName(m_skeleton.document_element(), "cols");
    for (pugi::xml_node column = columns.first_child(); column;) {
        const pugi::xml_node next = column.next_sibling();
        if (column.type() == pugi::node_element) {
            // Each col range moves one column to the left: 1 to 3 becomes 1 to 2, and 4 to 4
            // becomes 3 to 3. A range covering only column 1 ends at 0 after the move and is
            // removed. min is kept at 1 or more.
            const int min = column.attribute("min").as_int() - 1;
            const int max = column.attribute("max").as_int() - 1;
            if (max < 1) {
                columns.remove_child(column);
            } else {
                column.attribute("min").set_value(std::max(min, 1));
                column.attribute("max").set_value(max);
            }
        }
        column = next;
    }
    // A cols element left with no col element is removed as well.
    if (columns && !columns.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; }))
        m_skeleton.document_element().remove_child(columns);
}

void XlsxSheet::save(XlsxPackage& package) const
{
    // The sheet is written to a temporary file that is then bound to the package part, so the
    // whole XML is never held in memory. The package's shared_ptr keeps the file, which
    // QTemporaryFile deletes when it is destroyed, until the package is saved. flush puts the data
    // in the file before libzip reads it by name.
    auto file = std::make_shared<QTemporaryFile>();
    if (!file->open())
        throw Error(QStringLiteral("Не удалось создать временный файл отчета"));
    writeXml(*file);
    if (!file->flush())
        throw Error(QStringLiteral("Не удалось записать временный файл отчета ") + file->fileName());
    package.setPartFile(m_partName, file);
}

void XlsxSheet::writeXml(QIODevice& out) const
{
    pugi::xml_document sheet;
    // Works on a copy, so the skeleton stays unchanged and writeXml can run more than once.
    sheet.reset(m_skeleton);
    pugi::xml_node root = sheet.document_element();
    // The dimension runs from A1 to the last column and the last result row, at least row 1:
    // column 5 and row 40 give "A1:E40".
    const int lastRow = std::max(m_resultRows.lastRow(), 1);
    if (pugi::xml_node dimension = ChildByLocalName(root, "dimension"))
        dimension.attribute("ref").set_value(
            ("A1:" + ColumnName(m_lastColumn) + QString::number(lastRow)).toUtf8().constData());

    // Saved books open at A1.
    if (const pugi::xml_node views = ChildByLocalName(root, "sheetViews")) {
        // Every selection in every view gets A1 as activeCell and sqref and loses activeCellId,
        // which indexes the ranges of the old sqref.
        for (pugi::xml_node view = views.first_child(); view; view = view.next_sibling()) {
            for (pugi::xml_node selection = view.first_child(); selection;
                 selection = selection.next_sibling()) {
                if (LocalName(selection.name()) != u"selection")
                    continue;
                for (const char* name : {"activeCell", "sqref"}) {
                    pugi::xml_attribute attribute = selection.attribute(name);
                    (attribute ? attribute : selection.append_attribute(name)).set_value("A1");
                }
                selection.remove_attribute("activeCellId");
            }
        }
    }

    pugi::xml_node merges = ChildByLocalName(root, "mergeCells");
    // Merges are rebuilt from m_resultMerges inside the existing mergeCells element, using the
    // sheet's prefix, and count is set to the number written. When no merges are left, the element
    // is removed; a sheet without mergeCells gets none.
    if (merges) {
        while (merges.first_child())
            merges.remove_child(merges.first_child());
        if (m_resultMerges.empty()) {
            root.remove_child(merges);
        } else {
            const std::string element = QByteArray(m_prefix + "mergeCell").toStdString();
            for (const CellRange& merge : m_resultMerges)
                merges.append_child(element.c_str())
                    .append_attribute("ref")
                    .set_value(RangeText(merge).toUtf8().constData());
            pugi::xml_attribute count = merges.attribute("count");
            (count ? count : merges.append_attribute("count")).set_value(qulonglong(m_resultMerges.size()));
        }
    }

    // The serialized skeleton is split at the marker comment: the head is written, then the rows
    // streamed from the store, then the tail, so the rows are never joined into one string.
    const QByteArray text = XmlBytes(sheet);
    const QByteArray marker = "<!--" + RowsMarker + "-->";
    const qsizetype at = text.indexOf(marker);
    const QByteArrayView head = QByteArrayView(text).first(at);
    const QByteArrayView tail = QByteArrayView(text).sliced(at + marker.size());
    if (out.write(head.data(), head.size()) != head.size())
        throw Error(QStringLiteral("Не удалось записать лист отчета"));
    m_resultRows.write(out);
    if (out.write(tail.data(), tail.size()) != tail.size())
        throw Error(QStringLiteral("Не удалось записать лист отчета"));
}
