/*
 * Formats the period line of a report header. A span from a date to the same day one month later
 * names the month and year of its start; any other span shows both dates through DisplayDate.
 */
#include "ReportPeriod.h"

#include "framework/sDate.h"

#include <QStringList>

QString ReportPeriodText(const QDate& begin, const QDate& end)
{
    static const QStringList months{
        QStringLiteral("январь"),  QStringLiteral("февраль"), QStringLiteral("март"),
        QStringLiteral("апрель"),  QStringLiteral("май"),     QStringLiteral("июнь"),
        QStringLiteral("июль"),    QStringLiteral("август"),  QStringLiteral("сентябрь"),
        QStringLiteral("октябрь"), QStringLiteral("ноябрь"),  QStringLiteral("декабрь")};
    // For example, 2024-03-01 plus one month equals 2024-04-01, so the result is "за март 2024
    // г.".
    if (begin.addMonths(1) == end)
        return QStringLiteral("за ") + months[begin.month() - 1] + QLatin1Char(' ') +
               QString::number(begin.year()) + QStringLiteral(" г.");
    return QStringLiteral("с ") + DisplayDate(begin) + QStringLiteral(" по ") + DisplayDate(end);
}
