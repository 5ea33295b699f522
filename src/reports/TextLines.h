#pragma once

#include <QString>

// How much room a text takes in a cell that wraps, for rows whose height the result must state
// itself: a spreadsheet program that keeps the stored heights (it does not fit them again when it
// opens the file) would otherwise show a long text running over the row below it. Without the
// fonts at hand, widths are estimated per kind of character, generously, so that a row made high
// enough for its text is never too low.

// The lines the text takes in a column `columnWidth` characters wide (the column width of the
// sheet, in digits of its default font) in a font of `fontPoints`; at least 1.
int WrappedLineCount(const QString& text, double columnWidth, double fontPoints);

// The height in points of a row of that many lines of the font.
double RowHeightFor(int lines, double fontPoints);
