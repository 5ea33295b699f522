#pragma once

#include <QSqlDatabase>

// The overview window over one year of appeals, all workplaces: each chart's statement alone and
// the whole window from its statements to its first painting.
void RunOverviewBenchmarks(const QSqlDatabase& db, int year);
