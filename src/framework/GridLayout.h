#pragma once

#include <QList>
#include <QString>

// The column lists of a register window: field names, captions and widths, each a single text with
// the items separated by the backquote; item i of each list describes grid column i.

// The width list to use when the stored widths do not fit the other lists. When the stored widths,
// the default widths, the fields and the captions all have the same number of items, the stored
// list is returned as it is. Otherwise there is one item per field: the stored width if not empty,
// else the default width if not empty, else the current width of that grid column if there is
// one, else "100".
QString RebuildWidthList(const QString& storedWidths, const QString& defaultWidths, const QString& fields,
                         const QString& captions, const QList<int>& currentWidths);

// The designed widths, measured in pixels for an 8-point font of another system, scaled by `factor`
// (the grid font's size against that font's); items that are not numbers stay as they are.
QString ScaleWidthList(const QString& widths, double factor);

// One grid column as the lists give it. Field and caption may be empty: the column then keeps the
// field and title it already has.
struct LayoutColumn
{
    QString field;
    QString caption;
    int width = 75;
};

// One column per item of the width list; a width that is empty or not a number is 75.
QList<LayoutColumn> LayoutColumns(const QString& fields, const QString& captions, const QString& widths);

// The field names up to (not including) the first "BLANK_" field, backquote-joined.
QString FieldsBeforeBlank(const QStringList& fields);

// Number of items of a backquote list: separators + 1.
int ListItemCount(const QString& list);
