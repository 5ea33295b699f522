/*
 * Normalises a date edit's text to the fixed dd.mm.yyyy mask: a parsable ISO date is first
 * converted to display form, then the text is fitted to ten characters and each position is forced
 * to a dot, a digit or "_".
 */
#include "framework/EditKeys.h"

#include "framework/sDate.h"

namespace {

constexpr int DatePatternLength = 10;
constexpr int DayDotIndex = 2;
constexpr int MonthDotIndex = 5;

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isDot(int index)
{
    return index == DayDotIndex || index == MonthDotIndex;
}

} // namespace

QString DateMaskText(const QString& text)
{
    QString result = text;
    if (LooksLikeIsoDate(text)) {
        const QDateTime value = ParseIsoDateTime(text);
        if (value.isValid())
            result = DisplayDate(value.date());
    }
    // With truncation on, leftJustified both pads short text with "_" and cuts long text, so
    // "12.03.2024 10:00" keeps only "12.03.2024".
    result = result.leftJustified(DatePatternLength, QLatin1Char('_'), true);
    for (int i = 0; i < DatePatternLength; ++i) {
        if (isDot(i))
            result[i] = QLatin1Char('.');
        else if (!isAsciiDigit(result[i]) && result[i] != QLatin1Char('_'))
            result[i] = QLatin1Char('_');
    }
    return result;
}
