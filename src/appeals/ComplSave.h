#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

class DataSet;

// Writing an appeal card's row. The incoming number of a card saved without one is taken and the
// row posted in one write transaction, so that two copies of the program saving at once never give
// two appeals the same number.

// The next incoming number of the workplace: the largest number of its appeals dated in the calendar
// year of `today`, plus one (1 when there is none).
int NextIncomingNumber(const QSqlDatabase& db, const QString& guid, const QDate& today);

// Writes the columns into the data set's current row (in insert or edit state) and posts it in one
// write transaction. When in_numb is empty, the next number of `localGuid` is taken first, inside
// the same transaction, and returned (0 when the row had a number). On any failure nothing is
// written, the data set stays in its insert or edit state, and Error is raised.
int PostComplRecord(DataSet& dataSet, QVariantMap record, const QString& localGuid, const QDate& today);
