/*
 * Builds an order-by list from column ordinals and swaps it into a statement, using SplitOrderBy
 * to cut off any existing top-level order-by.
 */
#include "framework/GridSort.h"

#include "framework/SqlText.h"

QString OrderByOrdinals(const QList<SortTerm>& terms)
{
    QString list;
    for (const SortTerm& term : terms)
        list += QString::number(term.ordinal) +
                (term.descending ? QStringLiteral(" DESC, ") : QStringLiteral(", "));
    // Removes the ", " left after the last term; with no terms the empty string stays empty.
    list.chop(2);
    return list;
}

QString ReplaceOrderBy(const QString& sql, const QString& terms)
{
    QString head = SplitOrderBy(sql).head;
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    if (terms.isEmpty())
        return head;
    return head + QStringLiteral(" order by ") + terms;
}
