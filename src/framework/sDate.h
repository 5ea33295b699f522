#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// The current date and time. Tests fix them with SetClockOverride so that periods, ages and stamps
// are predictable; the SQL function today() reads the same clock.
QDateTime Now();
QDate Today();
void SetClockOverride(const QDateTime& now); // an invalid value returns to the real clock

// The year of the first records: the choices of a year start there.
inline constexpr int FirstRecordYear = 2007;

// Dates are shown and typed as dd.MM.yyyy; an untouched mask is "__.__.____".
inline const QString ShortDateFormat = QStringLiteral("dd.MM.yyyy");
inline const QString EmptyDateMask = QStringLiteral("__.__.____");

// The answer of a register's search by date or period to a value it cannot read: what the value box
// takes, one date or two dates separated by a blank, the second one not included.
inline const QString BadSearchDateMessage =
    QStringLiteral("Указан некорректный формат даты.\n\n"
                   "Укажите дату в виде ДД.ММ.ГГГГ или период: две даты через пробел, "
                   "ДД.ММ.ГГГГ ДД.ММ.ГГГГ. Вторая дата в период не включается: "
                   "март 2025 года — 01.03.2025 01.04.2025.");

// True for a date text that holds nothing: empty or blank, the untouched mask, or ".." (what a
// masked date edit's text() gives when nothing is typed).
bool IsEmptyDateText(const QString& text);

QString DisplayDate(const QDate& date);
QDate ParseDisplayDate(const QString& text); // dd.MM.yyyy (also d.M.yyyy); invalid when not a date

// Dates in the database are ISO text: YYYY-MM-DD, or YYYY-MM-DD HH:MM:SS when there is a time of day.
QString IsoDate(const QDate& date);
QString IsoDateTime(const QDateTime& dateTime);  // a midnight value is written as a date
QDateTime ParseIsoDateTime(const QString& text); // invalid when the text is not ISO
bool LooksLikeIsoDate(const QString& text);

// Reads a date from ISO or display text; invalid when the text is neither.
QDateTime ParseAnyDateTime(const QString& text);

// The value to bind for a SQL parameter: dates and date-times become ISO text, others stay.
QVariant SqlValue(const QVariant& value);

// text := the date read from it in the short date format; "__.__.____" and false when not a date.
bool NormalizeDate(QString& text);

// "hh:nn:ss (ост hh:nn:ss)" with the remaining time estimated from the progress so far, or
// "hh:nn:ss (неизв.)" when nothing is done yet.
QString ElapsedText(double elapsedSeconds, double total, double done);

// Seconds as hh:nn:ss.
QString ClockText(qint64 seconds);
