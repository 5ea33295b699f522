#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The name a report's header gives ("#CLIENT#") for the workplaces it covers: the workplace's own
// name (CLIENT) when it covers one; when it covers several, this workplace's name (the local one,
// the first row of sets: the one making the report) and how many workplaces the report covers, so
// that a region's report never reads as one office's. A key counts once however often it is given.
// Errors of the database raise Error.
QString ReportClientText(const QSqlDatabase& local, const QStringList& workplaceKeys);
