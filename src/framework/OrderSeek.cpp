#include "framework/OrderSeek.h"

#include "framework/SqlText.h"

#include <QStringList>

namespace {

// The planner takes a condition marked so as true for one row in a thousand.
QString selective(const QString& condition, bool hint)
{
    return hint ? QStringLiteral("likelihood(") + condition + QStringLiteral(", 0.001)") : condition;
}

// The rows beyond a value on one term, on the side asked for, nearest first: the values beyond it,
// then the NULLs when they lie beyond too. Split, these are two conditions, else one.
QList<SqlPart> beyondTerm(const OrderTerm& term, const QVariant& value, bool after, bool split, bool hint)
{
    const QString column = QuoteIdentifier(term.column);
    // Which side holds the larger values: after in an ascending order, before in a descending one.
    const bool larger = after != term.descending;
    if (value.isNull()) {
        if (!larger)
            return {};
        return {{selective(column + QStringLiteral(" is not null"), hint), {}}};
    }
    if (larger)
        return {{selective(column + QStringLiteral(" > ?"), hint), {value}}};
    // The smaller values, and the NULLs beyond them.
    if (split)
        return {{selective(column + QStringLiteral(" < ?"), hint), {value}},
                {column + QStringLiteral(" is null"), {}}};
    return {{QStringLiteral("(") + column + QStringLiteral(" < ? or ") + column + QStringLiteral(" is null)"),
             {value}}};
}

// The rows equal to the row on the terms before `from` that lie on the side asked for by the terms
// from `from` on (or are the row itself); empty text when there are none.
SqlPart laterTerms(const QList<OrderTerm>& order, const QVector<QVariant>& values, int from, bool after,
                   bool including)
{
    QStringList alternatives;
    QVariantList bound;
    QStringList equal;
    QVariantList equalValues;
    for (int i = from; i < order.size(); ++i) {
        for (const SqlPart& beyond : beyondTerm(order[i], values[i], after, false, false)) {
            alternatives << QStringLiteral("(") +
                                QStringList(equal + QStringList{beyond.text}).join(QStringLiteral(" and ")) +
                                QLatin1Char(')');
            bound += equalValues;
            bound += beyond.values;
        }
        equal << QuoteIdentifier(order[i].column) + QStringLiteral(" is ?");
        equalValues << values[i];
    }
    if (including) {
        alternatives << (equal.isEmpty()
                             ? QStringLiteral("1=1")
                             : QStringLiteral("(") + equal.join(QStringLiteral(" and ")) + QLatin1Char(')'));
        bound += equalValues;
    }
    if (alternatives.isEmpty())
        return {};
    return {QStringLiteral("(") + alternatives.join(QStringLiteral(" or ")) + QLatin1Char(')'), bound};
}

} // namespace

QList<SqlPart> BesideConditions(const QList<OrderTerm>& order, const QVector<QVariant>& values, bool after,
                                bool including, bool split, bool hint)
{
    if (order.isEmpty() || values.size() != order.size())
        return {};
    QList<SqlPart> parts;
    const SqlPart later = laterTerms(order, values, 1, after, including);
    if (!later.text.isEmpty())
        parts << SqlPart{QuoteIdentifier(order[0].column) + QStringLiteral(" is ? and ") + later.text,
                         QVariantList{values[0]} + later.values};
    parts += beyondTerm(order[0], values[0], after, split, split && hint);
    if (split || parts.size() < 2)
        return parts;
    QStringList texts;
    QVariantList bound;
    for (const SqlPart& part : parts) {
        texts << QStringLiteral("(") + part.text + QLatin1Char(')');
        bound += part.values;
    }
    return {{texts.join(QStringLiteral(" or ")), bound}};
}

QString OrderTermsText(const QList<OrderTerm>& order, bool reversed)
{
    QStringList terms;
    for (const OrderTerm& term : order)
        terms << QuoteIdentifier(term.column) +
                     (term.descending != reversed ? QStringLiteral(" DESC") : QString());
    return terms.join(QStringLiteral(", "));
}
