/*
 * Converts between sheet cell addresses and 1-based numbers: ColumnNumber and ColumnName map
 * letters to column numbers and back, ParseCellRef splits an address at its first non-letter and
 * uses ColumnNumber, ParseRange parses one or two addresses around a colon with it, and RangeText
 * writes a range back through ColumnName.
 */
#include "reports/CellRef.h"

int ColumnNumber(const QString& letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int column = 0;
    for (QChar c : letters) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return 0;
        // Base 26 with digits 1..26 and no zero: "IV" gives 9 * 26 + 22 = 256; three letters at
        // most keep the sum small.
        column = column * 26 + (u - u'A' + 1);
    }
    return column;
}

QString ColumnName(int column)
{
    QString name;
    while (column > 0) {
        // The digit is taken from column - 1 because there is no zero letter: 28 gives 27 % 26 =
        // 1, "B", then 27 / 26 = 1, "A", so "AB".
        const int digit = (column - 1) % 26;
        name.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return name;
}

bool ParseCellRef(const QString& ref, int& row, int& column)
{
    qsizetype split = 0;
    while (split < ref.size() && ref[split].isLetter())
        ++split;
    column = ColumnNumber(ref.left(split));
    bool ok = false;
    row = ref.mid(split).toInt(&ok);
    return column > 0 && ok && row > 0;
}

CellRange ParseRange(const QString& ref)
{
    CellRange range;
    const qsizetype colon = ref.indexOf(u':');
    const QString first = colon < 0 ? ref : ref.left(colon);
    const QString last = colon < 0 ? ref : ref.mid(colon + 1);
    // Without a colon both ends are the same cell; a bad end gives a default range that isValid
    // rejects.
    if (!ParseCellRef(first, range.firstRow, range.firstColumn) ||
        !ParseCellRef(last, range.lastRow, range.lastColumn))
        return {};
    return range;
}

QString RangeText(const CellRange& range)
{
    const QString first = ColumnName(range.firstColumn) + QString::number(range.firstRow);
    const QString last = ColumnName(range.lastColumn) + QString::number(range.lastRow);
    return first == last ? first : first + u':' + last;
}
