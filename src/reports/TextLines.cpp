#include "reports/TextLines.h"

#include <QStringList>

#include <cmath>

namespace {

// The default font's digit is 7 pixels wide at 96 pixels an inch; a column has 5 pixels of margin.
constexpr double DigitPixels = 7.0;
constexpr double ColumnMarginPixels = 5.0;
constexpr double PixelsPerPoint = 96.0 / 72.0;

// The width of a character in ems of its font, taken on the wide side of the usual text fonts.
double ems(QChar c)
{
    if (c.isSpace())
        return 0.3;
    if (c.isUpper())
        return 0.75;
    if (c.isLetterOrNumber())
        return 0.56;
    return 0.4;
}

double width(const QString& text, double emPixels)
{
    double total = 0;
    for (const QChar c : text)
        total += ems(c) * emPixels;
    return total;
}

// The lines of one paragraph (no line breaks in it), word by word.
int paragraphLines(const QString& paragraph, double room, double emPixels)
{
    const double blank = ems(QLatin1Char(' ')) * emPixels;
    int lines = 1;
    double used = 0;
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        double wordWidth = width(word, emPixels);
        const double needed = used == 0 ? wordWidth : used + blank + wordWidth;
        if (needed <= room) {
            used = needed;
            continue;
        }
        if (used > 0)
            ++lines;
        // A word longer than the line is broken where the line ends.
        while (wordWidth > room) {
            wordWidth -= room;
            ++lines;
        }
        used = wordWidth;
    }
    return lines;
}

} // namespace

int WrappedLineCount(const QString& text, double columnWidth, double fontPoints)
{
    const double emPixels = fontPoints * PixelsPerPoint;
    const double room = std::max(columnWidth * DigitPixels + ColumnMarginPixels - 6.0, emPixels);
    int lines = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        lines += paragraphLines(paragraph, room, emPixels);
    return std::max(lines, 1);
}

double RowHeightFor(int lines, double fontPoints)
{
    return std::ceil(lines * fontPoints * 1.25 + 2.0);
}
