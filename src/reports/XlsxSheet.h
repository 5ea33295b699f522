#pragma once

#include "reports/CellRef.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QTemporaryFile>

#include <map>
#include <memory>
#include <vector>

#include <pugixml.hpp>

class XlsxPackage;

// One cell as the sheet holds it: its own attributes (style and the like) and its content kept as
// written, so that a copied cell looks exactly as in the template; `text` is what a search sees.
struct SheetCell
{
    int column = 0;
    QByteArray attributes; // escaped, each with its leading blank, "r" and "t" left out
    QByteArray type;       // the "t" attribute
    QByteArray content;    // the child elements as written
    QString text;

    // Writes a text by the number rule: a number, else an inline text (never a formula).
    void setText(const QString& newText, const QByteArray& prefix, const QLocale& locale);
    // Writes a text as an inline text, whatever it looks like.
    void setString(const QString& newText, const QByteArray& prefix);
    // Writes a number as the sheet stores it ("12.5").
    void setNumber(const QByteArray& value, const QByteArray& prefix);
};

struct SheetRow
{
    bool present = false;  // false for a row the sheet does not hold (empty, default height)
    QByteArray attributes; // escaped, "r" and "spans" left out
    std::vector<SheetCell> cells;

    // The cell in the column, created (unstyled) when the row has none.
    SheetCell& cell(int column);
    void dropHeight(); // the height is fitted again by the spreadsheet program
};

// The result's rows as finished sheet XML, by row number. Rows are mostly written downwards: once
// the rows held in memory above the last row set aside pass a limit, they are set aside in order in
// a temporary file, so that a report of any length holds little in memory. A row set aside and then
// written again or removed is held (or dropped) in memory in its place.
class SheetRowStore
{
public:
    SheetRowStore();
    ~SheetRowStore();
    SheetRowStore(const SheetRowStore&) = delete;
    SheetRowStore& operator=(const SheetRowStore&) = delete;

    void put(int number, QByteArray xml);
    void erase(int number);
    bool get(int number, QByteArray& xml) const;
    // The highest row number held; 0 when there is none.
    int lastRow() const;
    void clear();
    // Writes every row in row order; raises Error when the file cannot be written or read.
    void write(QIODevice& out) const;

    // The bytes held in memory before the rows are set aside.
    static constexpr qsizetype MemoryLimit = 4 * 1024 * 1024;

private:
    struct SetAside
    {
        int number;
        qint64 offset;
        qsizetype size;
        bool current; // false once the row was written again or removed
    };
    SetAside* setAside(int number);
    const SetAside* setAside(int number) const;
    QByteArray readSetAside(const SetAside& row) const;
    void setAsideRows();

    std::map<int, QByteArray> m_rows;
    qsizetype m_heldAbove = 0;        // bytes of m_rows above the last row set aside
    std::vector<SetAside> m_setAside; // in row order
    std::unique_ptr<QTemporaryFile> m_file;
};

// The first sheet of a template and the result built over it. The result starts as the template;
// rows written by the report replace the rows at their numbers, every other row stays as the
// template has it. Bands keep their cell styles, row heights and merged ranges; the first band
// written moves the template's column widths one column left, as the band's columns move.
class XlsxSheet
{
public:
    // Reads the first sheet and the shared strings of the package; raises Error when they are not
    // readable.
    void load(const XlsxPackage& package);

    // Rows whose cell in column A contains the marker, without regard to case, from the top; at
    // most `limit`.
    std::vector<int> rowsMarkedInColumnA(const QString& marker, int limit) const;
    // The template's rows first..last, as they are (absent rows included).
    std::vector<SheetRow> templateRows(int first, int last) const;
    // The template's merged ranges inside rows first..last and columns fromColumn.., with rows
    // counted from 0 at `first`.
    std::vector<CellRange> templateMerges(int first, int last, int fromColumn) const;

    // Writes rows at `row` on, their cells moved by `columnShift` (cells that would fall before
    // column A are dropped), with the merged ranges (rows relative to `row`, columns already
    // moved). Ranges of the result that touch the written rows are removed first.
    void writeRows(int row, const std::vector<SheetRow>& rows, int columnShift,
                   const std::vector<CellRange>& merges);
    // Moves the column widths one column left (once: bands always move by one column).
    void shiftColumnWidthsLeft();

    // The text and the style index (0 when none) of a cell of the result; false when the result has
    // no such cell.
    bool resultCell(int row, int column, QString& text, int& style) const;
    // The cells of a result row: each one's column, text and style index (0 when none).
    struct ResultCell
    {
        int column = 0;
        QString text;
        int style = 0;
    };
    std::vector<ResultCell> resultCells(int row) const;
    // The width of a column of the result in characters of the default font, as the sheet states
    // it (its own width, else the sheet's default).
    double columnWidth(int column) const;
    // The sheet's default row height in points.
    double defaultRowHeight() const;
    // Gives a row of the result a height of its own, in points.
    void setResultRowHeight(int row, double points);
    // Gives a cell of the result new inline-text content (the children of its "is" element, the
    // sheet's prefix already applied), keeping its style.
    void setResultCellRuns(int row, int column, const QByteArray& runs);

    // Puts the result sheet into the package, its selection at A1. The sheet is written to a
    // temporary file the package reads when it is saved.
    void save(XlsxPackage& package) const;

    QByteArray prefix() const { return m_prefix; }

private:
    void readSharedStrings(const XlsxPackage& package);
    SheetRow readRow(pugi::xml_node row) const;
    bool readResultRow(int row, SheetRow& parsed) const;
    QByteArray serializeRow(int number, const SheetRow& row, int columnShift) const;
    // Writes the sheet's XML to the device.
    void writeXml(QIODevice& out) const;

    pugi::xml_document m_skeleton; // the sheet without its rows
    QString m_partName;
    QByteArray m_prefix; // namespace prefix of the sheet's elements ("" or "x:")
    std::vector<QString> m_sharedStrings;
    std::map<int, SheetRow> m_templateRows;
    std::vector<CellRange> m_templateMerges;
    SheetRowStore m_resultRows;
    std::vector<CellRange> m_resultMerges;
    int m_lastMergedRow = 0; // the last row any merged range of the result reaches
    int m_lastColumn = 1;
    bool m_columnsShifted = false;
};
