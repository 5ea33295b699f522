/*
 * Reads and formats the values that card fields share (sums of money, dates and whole numbers) and
 * builds the messages that refuse a field's text. Each reader returns nothing, or Invalid for
 * dates, when the text does not fit, and the matching Field…Message composes the refusal from the
 * field's caption and the text. FirstInvalidDate ties ReadDateText to FieldDateMessage so that a
 * card learns the message together with the page and control to turn to.
 */
#include "framework/CardFields.h"

#include "framework/sDate.h"

#include <QRegularExpression>

#include <cmath>

namespace {

QString refusal(const QString& what, const QString& caption, const QString& text, const QString& hint)
{
    // The message puts the caption, the complaint, the trimmed text and the hint in that order.
    return QStringLiteral("В поле \"%1\" %2 \"%3\". %4").arg(caption, what, text.trimmed(), hint);
}

} // namespace

std::optional<double> ReadAmount(const QString& text)
{
    const QString number = text.trimmed();
    if (number.isEmpty())
        return 0.0;
    // The pattern accepts digits, optionally followed by one separator and up to two digits. Both
    // groups may be empty, so a lone "," matches and is refused by the check below. ",75" gives no
    // roubles and 75 kopecks.
    static const QRegularExpression shape(QStringLiteral("^(\\d*)(?:[.,](\\d{0,2}))?$"));
    const QRegularExpressionMatch match = shape.match(number);
    const QString roubles = match.captured(1);
    const QString kopecks = match.captured(2);
    if (!match.hasMatch() || (roubles.isEmpty() && kopecks.isEmpty()))
        return std::nullopt;
    // Whole kopecks, so that "1500.75" is the sum typed and not a neighbour of it.
    bool ok = true;
    // A run of digits too long for qlonglong fails here and gives nothing.
    const qlonglong whole = roubles.isEmpty() ? 0 : roubles.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Kopecks are padded with zeros on the right and cut to two digits: "5" becomes "50" and ""
    // becomes "00". "2500,5" gives 250000 + 50 = 250050, which is 2500.5.
    const qlonglong cents = QString(kopecks + QStringLiteral("00")).left(2).toLongLong();
    return double(whole * 100 + cents) / 100.0;
}

QString AmountText(double amount)
{
    // The sum is rounded to whole kopecks before formatting, so 2500.5 shows as "2500,50".
    return QString::number(std::round(amount * 100.0) / 100.0, 'f', 2)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

QString AmountEditText(double amount)
{
    // A stored 0 leaves the edit empty rather than showing "0,00".
    return amount == 0 ? QString() : AmountText(amount);
}

QString FieldAmountMessage(const QString& caption, const QString& text)
{
    return refusal(
        QStringLiteral("указана неверная сумма"), caption, text,
        QStringLiteral("Укажите число рублей, копейки через запятую или точку, например 2500,50."));
}

DateTextState ReadDateText(const QString& text, QDate* date)
{
    if (IsEmptyDateText(text))
        return DateTextState::Empty;
    const QDate read = ParseDisplayDate(text);
    if (!read.isValid())
        return DateTextState::Invalid;
    // The caller's date is written only for a Valid text and is left untouched for Empty and
    // Invalid.
    if (date)
        *date = read;
    return DateTextState::Valid;
}

QString FieldDateMessage(const QString& caption, const QString& text)
{
    return refusal(QStringLiteral("указана неверная дата"), caption, text,
                   QStringLiteral("Укажите существующую дату в виде дд.мм.гггг."));
}

std::optional<CardCheckFailure> FirstInvalidDate(const QList<DateFieldText>& dates)
{
    for (const DateFieldText& date : dates) {
        // Empty dates pass, so only a filled-in text that is no real day stops the check.
        if (ReadDateText(date.text) == DateTextState::Invalid)
            return CardCheckFailure{FieldDateMessage(date.field.caption, date.text), date.field.page,
                                    date.field.control};
    }
    return std::nullopt;
}

std::optional<qlonglong> ReadWholeNumber(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const QString number = text.trimmed();
    // Text with a sign, with blanks inside, or empty after trimming fails the pattern.
    if (!digits.match(number).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = number.toLongLong(&ok);
    // Digits beyond the qlonglong range fail the conversion and give nothing.
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

QString FieldNumberMessage(const QString& caption, const QString& text)
{
    return refusal(QStringLiteral("указано неверное число"), caption, text,
                   QStringLiteral("Укажите целое число цифрами."));
}
