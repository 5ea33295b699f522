#pragma once

#include <QSqlDatabase>

class Progress;

// The appeals' steps of maintenance ("Профилактика"): the appeals marked deleted and those whose
// workplace is gone are purged, the result sums left empty become zero and the answer dates of oral
// appeals are repaired. Appeals keep their workplace rows and loaded files.
void AddAppealMaintenance();

// The answer dates (aw_5) of oral appeals: the underscores an input mask left are removed, and a
// text that is not a date (dd.MM.yyyy or ISO) becomes NULL. Returns the number of rows changed.
int RepairAnswerDates(const QSqlDatabase& db, Progress& progress);
