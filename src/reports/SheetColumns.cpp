/*
 * Rewrites the first sheet of an .xlsx template so that whole columns disappear or a run of
 * columns repeats. Each public function builds a column map (template column to new columns) and a
 * merge map. rewriteTemplate applies them to the cells, the column widths and the merged ranges,
 * stores the sheet part, drops the calculation chain and saves the package at the target path.
 */
#include "reports/SheetColumns.h"

#include "framework/Error.h"
#include "reports/CellRef.h"
#include "reports/XlsxPackage.h"
#include "reports/XmlParts.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

// Where a template column goes: its new columns (none when it is deleted, several when repeated).
using ColumnMap = std::function<std::vector<int>(int column)>;

// Gives the ColumnName of the column followed by the row number, as the r attribute of a cell.
std::string cellName(int column, int row)
{
    return QString(ColumnName(column) + QString::number(row)).toStdString();
}

// Rewrites every row's cells by the map, keeping them in column order.
void moveCells(pugi::xml_node sheetData, const ColumnMap& map)
{
    for (pugi::xml_node row = sheetData.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || LocalName(row.name()) != u"row")
            continue;
        // The row's spans attribute describes the old column range, so it is dropped rather than
        // left stale.
        row.remove_attribute("spans");
        // The cells are collected first because copies are appended to this same row; walking the
        // live children would visit the copies as well.
        std::vector<pugi::xml_node> originals;
        for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
            if (cell.type() == pugi::node_element && LocalName(cell.name()) == u"c")
                originals.push_back(cell);
        }
        std::vector<std::pair<int, pugi::xml_node>> placed;
        for (pugi::xml_node cell : originals) {
            int rowNumber = 0;
            int column = 0;
            if (!ParseCellRef(QString::fromUtf8(cell.attribute("r").value()), rowNumber, column))
                throw Error(QStringLiteral("Ячейка шаблона без адреса"));
            // A column mapped to no target leaves no copy, which deletes the cell; several targets
            // give one copy each.
            for (const int target : map(column)) {
                pugi::xml_node copy = row.append_copy(cell);
                copy.attribute("r").set_value(cellName(target, rowNumber).c_str());
                placed.emplace_back(target, copy);
            }
        }
        for (pugi::xml_node cell : originals)
            row.remove_child(cell);
        // When a run repeats, copies are appended per template cell. For example, with B..C
        // repeated once, map(B) = {2, 4} and map(C) = {3, 5} append in the order 2, 4, 3, 5, and
        // sorting restores 2, 3, 4, 5 as the file format requires.
        std::stable_sort(placed.begin(), placed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [column, cell] : placed)
            row.append_move(cell);
    }
}

void moveWidths(pugi::xml_node root, const ColumnMap& map)
{
    pugi::xml_node columns = ChildByLocalName(root, "cols");
    if (!columns)
        return;
    // std::map keeps the targets ascending, so the new col elements are written in column order,
    // one per column.
    std::map<int, pugi::xml_node> byColumn; // the new column -> the element describing it
    // The original col elements are copied into `keep` because they are removed before the new
    // ones are written.
    pugi::xml_document keep;
    for (pugi::xml_node column = columns.first_child(); column; column = column.next_sibling()) {
        if (column.type() != pugi::node_element)
            continue;
        const pugi::xml_node held = keep.append_copy(column);
        // Every column in min..max is mapped. Where two elements reach the same target, the later
        // one wins.
        for (int c = column.attribute("min").as_int(); c <= column.attribute("max").as_int(); ++c)
            for (const int target : map(c))
                byColumn[target] = held;
    }
    while (columns.first_child())
        columns.remove_child(columns.first_child());
    for (const auto& [target, held] : byColumn) {
        pugi::xml_node column = columns.append_copy(held);
        // Each new element covers exactly one column. For example, min=1 max=3 with column 2
        // deleted gives two elements, for columns 1 and 2.
        column.attribute("min").set_value(target);
        column.attribute("max").set_value(target);
    }
    // When every described column was deleted, the now empty cols element is removed.
    if (byColumn.empty())
        root.remove_child(columns);
}

void rewriteMerges(pugi::xml_node root, const std::function<std::vector<CellRange>(const CellRange&)>& map)
{
    pugi::xml_node merges = ChildByLocalName(root, "mergeCells");
    if (!merges)
        return;
    std::vector<CellRange> result;
    std::string element;
    for (pugi::xml_node merge = merges.first_child(); merge; merge = merge.next_sibling()) {
        if (merge.type() != pugi::node_element)
            continue;
        // The element name, with its namespace prefix, is taken from the existing merges and
        // reused for the rewritten ones.
        element = merge.name();
        const CellRange range = ParseRange(QString::fromUtf8(merge.attribute("ref").value()));
        if (!range.isValid())
            continue;
        for (const CellRange& moved : map(range)) {
            // A range reduced to a single cell is no longer a merge, so it is dropped.
            if (moved.lastColumn > moved.firstColumn || moved.lastRow > moved.firstRow)
                result.push_back(moved);
        }
    }
    while (merges.first_child())
        merges.remove_child(merges.first_child());
    if (result.empty()) {
        root.remove_child(merges);
        return;
    }
    for (const CellRange& range : result)
        merges.append_child(element.c_str())
            .append_attribute("ref")
            .set_value(RangeText(range).toUtf8().constData());
    // The count attribute is set to the number of merges actually written.
    pugi::xml_attribute count = merges.attribute("count");
    (count ? count : merges.append_attribute("count")).set_value(qulonglong(result.size()));
}

// Applies the changes to the first sheet of the template and writes the copy.
void rewriteTemplate(const QString& templatePath, const QString& targetPath, const ColumnMap& cells,
                     const std::function<std::vector<CellRange>(const CellRange&)>& merges)
{
    XlsxPackage package;
    package.load(templatePath);
    const QString part = package.firstSheetPart();
    pugi::xml_document sheet;
    if (!LoadXmlPart(sheet, package.part(part)))
        throw Error(QStringLiteral("Лист книги поврежден (%1)").arg(part));
    const pugi::xml_node root = sheet.document_element();
    moveCells(ChildByLocalName(root, "sheetData"), cells);
    moveWidths(root, cells);
    rewriteMerges(root, merges);
    package.setPart(part, XmlBytes(sheet));
    package.dropCalcChain();
    // The target is removed first, so the new package never lands on an older file.
    QFile::remove(targetPath);
    package.save(targetPath);
}

} // namespace

void CopyTemplateWithoutColumns(const QString& templatePath, const QString& targetPath, int first, int last)
{
    // For example, first=3 and last=4 give count 2: column 6 becomes 4, while columns 1 and 2
    // stay.
    const int count = last - first + 1;
    const ColumnMap map = [=](int column) -> std::vector<int> {
        if (column < first)
            return {column};
        if (column > last)
            return {column - count};
        return {};
    };
    rewriteTemplate(templatePath, targetPath, map, [=](CellRange range) -> std::vector<CellRange> {
        if (range.firstColumn >= first && range.lastColumn <= last)
            return {};
        // Ends inside the deleted columns move to the nearest column that stays.
        range.firstColumn =
            range.firstColumn > last ? range.firstColumn - count : std::min(range.firstColumn, first);
        // With first=3, last=4 and count=2, range C..F becomes C..D (C stays, F moves to D). Range
        // B..D becomes B..B and is dropped later unless it spans rows.
        range.lastColumn =
            range.lastColumn > last ? range.lastColumn - count : std::min(range.lastColumn, first - 1);
        return {range};
    });
}

void CopyTemplateRepeatingColumns(const QString& templatePath, const QString& targetPath, int first, int last,
                                  int times)
{
    // For example, first=3, last=4 and times=2 give width 2 and shift 4: column 5 becomes 9, and
    // column 3 becomes 3, 5 and 7.
    const int width = last - first + 1;
    const int shift = width * times;
    const ColumnMap map = [=](int column) -> std::vector<int> {
        if (column < first)
            return {column};
        if (column > last)
            return {column + shift};
        std::vector<int> targets;
        // t = 0 keeps the original place, so the run appears times + 1 times in all.
        for (int t = 0; t <= times; ++t)
            targets.push_back(column + width * t);
        return targets;
    };
    rewriteTemplate(templatePath, targetPath, map, [=](CellRange range) -> std::vector<CellRange> {
        // A merge wholly to the right of the run moves right by the full shift.
        if (range.firstColumn > last) {
            range.firstColumn += shift;
            range.lastColumn += shift;
            return {range};
        }
        // A merge inside the run is copied once per repetition, each copy shifted by one more
        // width.
        if (range.firstColumn >= first && range.lastColumn <= last) {
            std::vector<CellRange> copies;
            for (int t = 0; t <= times; ++t) {
                CellRange copy = range;
                copy.firstColumn += width * t;
                copy.lastColumn += width * t;
                copies.push_back(copy);
            }
            return copies;
        }
        // With run C..D and times=2, merge A..D becomes A..H. A merge only partly overlapping the
        // run, or left of it, keeps its columns.
        if (range.firstColumn <= first && range.lastColumn >= last)
            range.lastColumn += shift;
        return {range};
    });
}
