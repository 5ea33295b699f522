#pragma once

#include <QDate>
#include <QString>

// The period line of a report header: "за март 2024 г." for a whole month, else
// "с 01.03.2024 по 15.03.2024" (the end as the period dialog gives it, not included).
QString ReportPeriodText(const QDate& begin, const QDate& end);
