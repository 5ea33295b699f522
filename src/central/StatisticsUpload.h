#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

class Progress;

// The monthly statistics of appeals and MEE acts for the central table em_stat: aggregated on the
// local database by month, workplace and facility, and written on the central connection in place
// of what an earlier upload wrote for the same months.

// One aggregated row: its fields by their upper-case names (T, Y, M, SMO, SMONAME, ..., CNT, SUM).
using StatisticsRow = QVariantMap;

// The months of a period: from the first day of the start's month up to, not including, the first
// day of the end's month.
struct StatisticsPeriod
{
    QDate begin;
    QDate end;
};
StatisticsPeriod StatisticsMonths(const QDate& start, const QDate& end);

// The aggregated rows of the period: the appeals' rows (T "compl") first, then the acts' (T "mee").
// Raises Error on a failed query.
QList<StatisticsRow> AggregateStatistics(const QSqlDatabase& local, const StatisticsPeriod& period);

// The message of a row the central system cannot take (its workplace lacks the company, the
// territory, or the unit's department), empty when the row is fine.
QString StatisticsRowProblem(const StatisticsRow& row);

struct StatisticsUploadOutcome
{
    int inserted = 0;
    bool stopped = false; // the user stopped it: nothing was written
};

// Aggregates the period, checks every row, and in one transaction of the central connection
// deletes the period's rows of em_stat and inserts the new ones; stopping or any error rolls the
// transaction back, so em_stat is either as it was or holds the whole new upload. Raises Error
// with the message of the first faulty row or of the failed statement.
StatisticsUploadOutcome UploadStatistics(const QSqlDatabase& local, QSqlDatabase central,
                                         const StatisticsPeriod& period, Progress& progress);
