/*
 * Turns the typed filter texts of a grid into one SQL condition with named parameters. Each term
 * with a text and a field is split into an operator and a value. With no operator it becomes a
 * case-insensitive "like" on the column cast to text. With an operator it becomes a date, number
 * or text comparison.
 */
#include "framework/GridFilter.h"

#include "framework/SqlText.h"
#include "framework/sDate.h"

namespace {

struct Comparison
{
    QString op; // empty: contains
    QString value;
};

Comparison splitOperator(const QString& text)
{
    // Two-character operators are tried before their one-character prefixes, so ">=5" gives ">="
    // and "5", not ">" and "=5".
    for (const char* op : {"<>", ">=", "<=", "=", ">", "<"}) {
        const QString prefix = QString::fromLatin1(op);
        if (text.startsWith(prefix))
            return {prefix, text.mid(prefix.size()).trimmed()};
    }
    return {{}, text};
}

QVariant numberValue(const QString& text, bool* ok)
{
    QString normal = text;
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    // A comma counts as the decimal point. The whole-number parse comes first, so "12" binds as an
    // integer and "1,5" as the double 1.5; ok stays false when neither parse succeeds.
    const qlonglong whole = normal.toLongLong(ok);
    if (*ok)
        return whole;
    const double real = normal.toDouble(ok);
    return real;
}

} // namespace

QString GridFilterCondition(const QList<FilterTerm>& terms, QVariantMap* params)
{
    QStringList conditions;
    // Only used terms advance the index, so texts in terms 0 and 2 get the consecutive names FLT_0
    // and FLT_1.
    int index = 0;
    for (const FilterTerm& term : terms) {
        const QString text = term.text.trimmed();
        if (text.isEmpty() || term.field.isEmpty())
            continue;
        const QString name = QStringLiteral("FLT_%1").arg(index++);
        const QString column =
            QStringLiteral("cast(") + QuoteIdentifier(term.field) + QStringLiteral(" as text)");
        const Comparison comparison = splitOperator(text);
        if (comparison.op.isEmpty()) {
            const QString shown =
                term.dateColumn
                    ? QStringLiteral("substr(%1,9,2)||'.'||substr(%1,6,2)||'.'||substr(%1,1,4)").arg(column)
                    : column;
            conditions << QStringLiteral("lower(") + shown + QStringLiteral(") like lower(:") + name +
                              QLatin1Char(')');
            params->insert(name, QString(QLatin1Char('%') + comparison.value + QLatin1Char('%')));
            continue;
        }
        const QDate date = term.dateColumn ? ParseDisplayDate(comparison.value) : QDate();
        if (date.isValid()) {
            // Only the first ten characters are compared, so a stored date-time compares by its
            // date part against the ISO date.
            conditions << QStringLiteral("substr(") + column + QStringLiteral(",1,10) ") + comparison.op +
                              QStringLiteral(" :") + name;
            params->insert(name, IsoDate(date));
            continue;
        }
        bool isNumber = false;
        const QVariant number = numberValue(comparison.value, &isNumber);
        conditions << QuoteIdentifier(term.field) + QLatin1Char(' ') + comparison.op + QStringLiteral(" :") +
                          name;
        params->insert(name, isNumber ? number : QVariant(comparison.value));
    }
    return conditions.join(QStringLiteral(" and "));
}
