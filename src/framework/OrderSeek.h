#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

// Conditions that find the rows on one side of a row in a total order (one that ends with the key),
// from the row's values of the order's columns: a register counts the rows before a record and
// reads the rows beside it by these conditions instead of stepping through every row before it.
// Comparisons follow the order's own rules: NULLs come first in an ascending order and last in a
// descending one.

// One term of the order: a column of the result and its direction.
struct OrderTerm
{
    QString column;
    bool descending = false;
};

// A condition with the values of its "?" placeholders, in their order.
struct SqlPart
{
    QString text;
    QVariantList values;
};

// The rows after the row (`after`) or before it in the order; with `including` the row itself
// too. Split, the conditions come nearest first, each one a range of the first column (the rows
// equal on it, the values beyond, the NULLs beyond), so that an index on that column serves each
// of them; the ranges of values are marked as selective for SQLite's planner (`hint`), which then
// takes such an index rather than one of the statement's own conditions. Not split, one condition.
// No condition when there are no such rows.
QList<SqlPart> BesideConditions(const QList<OrderTerm>& order, const QVector<QVariant>& values, bool after,
                                bool including, bool split, bool hint);

// "a, b DESC, ..." of the order (quoted names), or of the reversed order.
QString OrderTermsText(const QList<OrderTerm>& order, bool reversed);
