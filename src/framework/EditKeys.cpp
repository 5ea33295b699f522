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
    result = result.leftJustified(DatePatternLength, QLatin1Char('_'), true);
    for (int i = 0; i < DatePatternLength; ++i) {
        if (isDot(i))
            result[i] = QLatin1Char('.');
        else if (!isAsciiDigit(result[i]) && result[i] != QLatin1Char('_'))
            result[i] = QLatin1Char('_');
    }
    return result;
}

void DateKeyPressStep(EditState& state, QChar key)
{
    state.text = DateMaskText(state.text);
    state.caret = qBound(0, state.caret, DatePatternLength);

    if (key == QChar(BackspaceKey)) {
        if (state.caret == 0)
            return;
        int position = state.caret - 1;
        if (isDot(position))
            --position;
        state.text[position] = QLatin1Char('_');
        state.caret = position;
        state.selection = 1;
        return;
    }

    if (!isAsciiDigit(key) && key != QLatin1Char(' '))
        return;
    if (state.caret >= DatePatternLength)
        return;
    const int position = state.caret;
    state.text[position] = key == QLatin1Char(' ') ? QLatin1Char('_') : key;
    state.text = DateMaskText(state.text);
    // The second digit of the day or the month: the caret jumps over the following dot.
    const bool beforeDot = isDot(position + 1);
    state.caret = position + (beforeDot ? 2 : 1);
    state.selection = state.caret < DatePatternLength ? 1 : 0;
}

bool IsControlKey(QChar key)
{
    return key.unicode() < 32;
}

bool AcceptsOnlyDigitsKey(QChar key)
{
    return IsControlKey(key) || isAsciiDigit(key);
}

bool AcceptsNumbersKey(QChar key, const QString& otherText)
{
    if (key == QLatin1Char(','))
        return !otherText.contains(QLatin1Char(','));
    return AcceptsOnlyDigitsKey(key);
}

bool AcceptsPhonesKey(QChar key)
{
    return key.unicode() <= 32 || key == QLatin1Char('-') || key == QLatin1Char('.') || isAsciiDigit(key);
}
