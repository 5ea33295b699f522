/*
 * Formats a data set's values for display and compares them as the user sees them. Register
 * declarations of column types are kept by upper-cased name and override the type the result gave,
 * and isDateType turns that type into a date-or-not decision. columnText passes the text of a
 * non-date column through unchanged and sends everything else to displayText, while valuesMatch
 * compares numbers by value and all other values as text.
 */
#include "framework/DataSetDisplay.h"

#include "framework/SqlText.h"
#include "framework/sDate.h"

#include <QDateTime>

void DataSetDisplay::declareFieldType(const QString& name, const QString& type)
{
    // Removing the entry makes declaredType fall back to the result's own type again.
    if (type.isEmpty())
        m_registerTypes.remove(name.toUpper());
    else
        m_registerTypes.insert(name.toUpper(), type.toLower());
}

QString DataSetDisplay::declaredType(const QString& fieldName, const QString& resultType) const
{
    const QString declared = m_registerTypes.value(fieldName.toUpper());
    // For example, after declaring "DateMax" as "Date", asking for "datemax" with an empty result
    // type gives "date"; an undeclared column gives the result type unchanged.
    return declared.isEmpty() ? resultType : declared;
}

bool DataSetDisplay::isDateType(const QString& type)
{
    // This is a substring test, so "date", "datetime" and "timestamp" all count as dates.
    return type.contains(QLatin1String("date")) || type.contains(QLatin1String("time"));
}

QString DataSetDisplay::columnText(bool dateColumn, const QVariant& value)
{
    // Text in a non-date column is shown as it stands even when it looks like an ISO date; only
    // date columns turn such text into a date.
    if (value.typeId() == QMetaType::QString && !dateColumn)
        return value.toString();
    return displayText(value);
}

QString DataSetDisplay::displayText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding noise, so a sum of 0.1 and 0.2 shows as
        // "0.3".
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return DisplayDate(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A midnight time is left out, so a date stored as a date-time shows as a plain date.
        return dt.time() == QTime(0, 0) ? DisplayDate(dt.date())
                                        : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        if (LooksLikeIsoDate(text)) {
            const QDateTime dt = ParseIsoDateTime(text);
            if (dt.isValid())
                return dt.time() == QTime(0, 0) ? DisplayDate(dt.date())
                                                : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        }
        // Text that looks like an ISO date but does not parse is returned as it stands.
        return text;
    }
    default:
        return value.toString();
    }
}

bool DataSetDisplay::isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

namespace {

bool numeric(const QVariant& v, double& out)
{
    // A bool counts as numeric here, so true compares equal to 1.
    if (DataSetDisplay::isNumber(v) || v.typeId() == QMetaType::Bool) {
        out = v.toDouble();
        return true;
    }
    bool ok = false;
    // Text is trimmed first, so " 12.50 " gives 12.5, while "abc" fails and the values are
    // compared as text instead.
    out = v.toString().trimmed().toDouble(&ok);
    return ok;
}

} // namespace

bool DataSetDisplay::valuesMatch(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    double x = 0;
    double y = 0;
    // For example, the integer 5 and the text "5.0" both give 5 and therefore match.
    if (numeric(a, x) && numeric(b, y))
        return x == y;
    return SqlValue(a).toString() == SqlValue(b).toString();
}
