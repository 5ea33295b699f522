#pragma once

#include <QString>

// Cell addresses of a sheet: columns numbered from 1 ("A" = 1, "IV" = 256), rows from 1.
struct CellRange
{
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
    bool isValid() const { return firstRow > 0 && firstColumn > 0; }
    bool intersectsRows(int first, int last) const { return firstRow <= last && lastRow >= first; }
};

// "A" -> 1, "IV" -> 256; 0 for a text that is no column name.
int ColumnNumber(const QString& letters);
QString ColumnName(int column);
// "B12" -> column 2, row 12; false when the text is no cell address.
bool ParseCellRef(const QString& ref, int& row, int& column);
// "B1:D2" (or a single cell "B1") -> the range; invalid when the text is no range.
CellRange ParseRange(const QString& ref);
QString RangeText(const CellRange& range);
