/*
 * Turns text read from an exchange file into the value to bind for a column, choosing the handling
 * from the column's declared SQLite type rather than from the text. ColumnKindOf maps a declared
 * type to a kind by substring, and ConvertExchangeValue sends trimmed text to the integer, real or
 * date helper. Each helper returns either a value with an empty problem, or an empty value with a
 * message naming the text.
 */
#include "exchangeformat/ValueConversion.h"

#include "framework/sDate.h"

#include <QLocale>
#include <cmath>

namespace {

// Every comma becomes a point before parsing with the C locale, so "12,5" and "12.5" both give
// 12.5, while "1,000.5" becomes "1.000.5" and fails. A parse that succeeds but gives infinity or
// NaN counts as a failure.
bool readNumber(const QString& text, double& number)
{
    QString normalized = text;
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    number = QLocale::c().toDouble(normalized, &ok);
    return ok && std::isfinite(number);
}

ConvertedValue integerValue(const QString& text)
{
    bool ok = false;
    const qlonglong whole = QLocale::c().toLongLong(text, &ok);
    if (ok)
        return {whole, {}};
    // Reached only when the text is not a plain whole number, as with "3.0" or "3,0".
    double number = 0;
    // A whole number written with a fractional part of zeros ("3.0") keeps its meaning.
    if (readNumber(text, number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
        return {qlonglong(number), {}};
    return {{}, QStringLiteral("значение \"%1\" не является целым числом").arg(text)};
}

ConvertedValue realValue(const QString& text)
{
    double number = 0;
    if (readNumber(text, number))
        return {number, {}};
    return {{}, QStringLiteral("значение \"%1\" не является числом").arg(text)};
}

// The years a date of the program may have: a date outside them is a mistake in the file, and years
// of more than four digits would not even sort as dates.
constexpr int FirstYear = 1900;
constexpr int LastYear = 2099;

ConvertedValue dateValue(const QString& text)
{
    const QDateTime date = ParseAnyDateTime(text);
    if (!date.isValid())
        return {{}, QStringLiteral("значение \"%1\" не является датой").arg(text)};
    // The date must first parse, then fall in the year range: "01.01.2100" is a real date but is
    // refused here.
    if (date.date().year() < FirstYear || date.date().year() > LastYear)
        return {
            {},
            QStringLiteral("дата \"%1\" вне диапазона %2-%3 годов").arg(text).arg(FirstYear).arg(LastYear)};
    // A valid date is stored as the text IsoDateTime produces, whatever form it was written in.
    return {IsoDateTime(date), {}};
}

} // namespace

ColumnKind ColumnKindOf(const QString& declaredType)
{
    // The order of the checks decides mixed names: "datetime" and "timestamp" are dates before
    // "int" is tried, "bigint" is Integer, "decimal(10,2)" is Real, and an empty or unknown type
    // such as "varchar" is Text.
    const QString type = declaredType.toLower();
    if (type.contains(QLatin1String("date")) || type.contains(QLatin1String("time")))
        return ColumnKind::Date;
    if (type.contains(QLatin1String("int")))
        return ColumnKind::Integer;
    if (type.contains(QLatin1String("real")) || type.contains(QLatin1String("floa")) ||
        type.contains(QLatin1String("doub")) || type.contains(QLatin1String("num")) ||
        type.contains(QLatin1String("dec")))
        return ColumnKind::Real;
    return ColumnKind::Text;
}

ConvertedValue ConvertExchangeValue(const QString& text, ColumnKind kind)
{
    // A null text is NULL for every kind. For a text column an empty but non-null text stays an
    // empty string, and only numbers and dates turn blank text into NULL.
    if (text.isNull())
        return {};
    // Text columns keep the text untrimmed, so leading zeros and blanks survive.
    if (kind == ColumnKind::Text)
        return {text, {}};
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    switch (kind) {
    case ColumnKind::Integer:
        return integerValue(trimmed);
    case ColumnKind::Real:
        return realValue(trimmed);
    case ColumnKind::Date:
        return dateValue(trimmed);
    case ColumnKind::Text:
        break;
    }
    return {text, {}};
}
