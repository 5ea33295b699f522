#pragma once

#include <QSqlDatabase>

// The appeal report figures over one year of appeals, all workplaces: the forms ПГ 1.1, 1.2 and
// 2.3 and the list report 1 over about 100,000 appeals, each from its query to the saved workbook.
void RunReportBenchmarks(const QSqlDatabase& db, int year);
