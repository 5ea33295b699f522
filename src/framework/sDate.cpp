/*
 * Keeps the program's clock, which tests can fix, and converts dates between the dd.MM.yyyy
 * display form, ISO text for the database and QDateTime. The parsers return invalid values instead
 * of failing, and NormalizeDate and SqlValue build on them. ClockText and ElapsedText format
 * durations for progress text.
 */
#include "framework/sDate.h"

#include <QRegularExpression>
#include <cmath>

namespace {

QDateTime& clockOverride()
{
    // A function-local static, built on first use. It stays invalid, meaning the real clock is
    // used, until SetClockOverride gives it a valid value.
    static QDateTime value;
    return value;
}

} // namespace

QDateTime Now()
{
    return clockOverride().isValid() ? clockOverride() : QDateTime::currentDateTime();
}

QDate Today()
{
    return Now().date();
}

void SetClockOverride(const QDateTime& now)
{
    clockOverride() = now;
}

QString DisplayDate(const QDate& date)
{
    return date.isValid() ? date.toString(ShortDateFormat) : QString();
}

QDate ParseDisplayDate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    // Matching text can still name no date: "31.02.2025" gives an invalid QDate.
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

QString IsoDate(const QDate& date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QString IsoDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {};
    // Only exact midnight, milliseconds included, is written as a bare date. Other times lose
    // their milliseconds in the format below.
    if (dateTime.time() == QTime(0, 0))
        return IsoDate(dateTime.date());
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool LooksLikeIsoDate(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?$"));
    return (text.size() == 10 || text.size() >= 16) && pattern.match(text).hasMatch();
}

QDateTime ParseIsoDateTime(const QString& text)
{
    if (!LooksLikeIsoDate(text))
        return {};
    if (text.size() == 10) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
    }
    QString normalized = text;
    // Position 10 holds the blank or the 'T' between date and time, and Qt's ISO parser expects
    // 'T'. So "2025-03-05 09:07" is read as 2025-03-05T09:07.
    normalized[10] = QLatin1Char('T');
    return QDateTime::fromString(normalized, Qt::ISODateWithMs);
}

QDateTime ParseAnyDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (const QDateTime iso = ParseIsoDateTime(trimmed); iso.isValid())
        return iso;
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto match = pattern.match(trimmed);
    if (!match.hasMatch())
        return {};
    const QDate date(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    // Missing time groups capture empty text, which toInt reads as 0. So "5.3.2025" gives midnight
    // and "5.3.2025 9:07" gives 09:07:00, while hour 25 makes the time invalid and the result
    // empty.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QVariant SqlValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        // An invalid date becomes a null QVariant rather than empty text.
        return value.toDate().isValid() ? QVariant(IsoDate(value.toDate())) : QVariant();
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? QVariant(IsoDateTime(value.toDateTime())) : QVariant();
    default:
        return value;
    }
}

bool IsEmptyDateText(const QString& text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char('.') && c != QLatin1Char('_') && !c.isSpace())
            return false;
    }
    // Empty text also counts as empty, since the loop has nothing to check.
    return true;
}

bool NormalizeDate(QString& text)
{
    const QDateTime value = ParseAnyDateTime(text);
    if (!value.isValid()) {
        text = EmptyDateMask;
        return false;
    }
    // Any time part read from the text is dropped.
    text = DisplayDate(value.date());
    return true;
}

QString ClockText(qint64 seconds)
{
    // Negative values clamp to zero. Hours do not wrap, so 90061 gives "25:01:01".
    if (seconds < 0)
        seconds = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString ElapsedText(double elapsedSeconds, double total, double done)
{
    const QString elapsed = ClockText(qint64(std::floor(elapsedSeconds)));
    if (done <= 0)
        return elapsed + QStringLiteral(" (неизв.)");
    // The remaining time is elapsed time multiplied by the part still to do over the part done,
    // plus 0.2 s. With 30 s elapsed and 25 of 100 done: (100/25 − 1)·30 + 0.2 = 90.2, which rounds
    // to 90 and shows "00:00:30 (ост 00:01:30)". When done exceeds total the estimate is negative,
    // and ClockText shows zero.
    const double remaining = (total / done - 1.0) * elapsedSeconds + 0.2;
    return elapsed + QStringLiteral(" (ост ") + ClockText(qint64(std::llround(remaining))) +
           QStringLiteral(")");
}
