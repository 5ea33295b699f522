#pragma once

#include <QList>
#include <QString>

// Sorting a register by clicking column titles: the database sorts, by the ordinal numbers of the
// result's columns.

struct SortTerm
{
    int ordinal = 1; // the column's position in the result, from 1
    bool descending = false;
};

// "3 DESC, 1" for the terms in marking order; empty when there are none.
QString OrderByOrdinals(const QList<SortTerm>& terms);

// The statement with its top-level order-by clause replaced by "order by " + terms (added when it
// has none; removed when terms is empty).
QString ReplaceOrderBy(const QString& sql, const QString& terms);
