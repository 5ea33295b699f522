/*
 * Works on the backquote-separated lists that describe a register's grid columns. It scales widths
 * and counts items. It rebuilds a width list that no longer matches the fields and captions, and
 * splits the lists into per-column records.
 */
#include "framework/GridLayout.h"

#include "framework/sStr.h"

namespace {

const QString separator = QString(ListSeparator);

} // namespace

QString ScaleWidthList(const QString& widths, double factor)
{
    if (widths.isEmpty())
        return widths;
    QStringList items = widths.split(separator);
    for (QString& item : items) {
        bool ok = false;
        // Each item is trimmed and parsed, and numbers are replaced by the rounded product: "100"
        // with factor 1.25 gives "125". A non-number keeps its original text, spaces included.
        const int width = item.trimmed().toInt(&ok);
        if (ok)
            item = QString::number(qRound(width * factor));
    }
    return items.join(separator);
}

int ListItemCount(const QString& list)
{
    // An empty list has no separators and so still counts as one item.
    return CountOf(separator, list) + 1;
}

QString RebuildWidthList(const QString& storedWidths, const QString& defaultWidths, const QString& fields,
                         const QString& captions, const QList<int>& currentWidths)
{
    // The lists are compared by separator count only; equal counts keep the stored list even when
    // some of its items are empty.
    const int separators = CountOf(separator, storedWidths);
    if (separators == CountOf(separator, defaultWidths) && separators == CountOf(separator, fields) &&
        separators == CountOf(separator, captions))
        return storedWidths;
    QStringList widths;
    const int count = ListItemCount(fields);
    for (int i = 0; i < count; ++i) {
        QString width = Token(storedWidths, i, separator);
        if (width.isEmpty())
            width = Token(defaultWidths, i, separator);
        if (width.isEmpty())
            width = i < currentWidths.size() ? QString::number(currentWidths[i]) : QStringLiteral("100");
        widths << width;
    }
    return widths.join(separator);
}

QList<LayoutColumn> LayoutColumns(const QString& fields, const QString& captions, const QString& widths)
{
    QList<LayoutColumn> columns;
    // The width list alone decides the column count; shorter field or caption lists give empty
    // tokens for the extra columns.
    const int count = ListItemCount(widths);
    for (int i = 0; i < count; ++i) {
        LayoutColumn column;
        column.field = Token(fields, i, separator);
        column.caption = Token(captions, i, separator);
        QString width = Token(widths, i, separator);
        if (width.isEmpty())
            width = QStringLiteral("75");
        bool ok = false;
        const int number = width.trimmed().toInt(&ok);
        column.width = ok ? number : 75;
        columns << column;
    }
    return columns;
}

QString FieldsBeforeBlank(const QStringList& fields)
{
    QStringList names;
    for (const QString& field : fields) {
        if (field.compare(QStringLiteral("BLANK_"), Qt::CaseInsensitive) == 0)
            break;
        names << field;
    }
    return names.join(separator);
}
