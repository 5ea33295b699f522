#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

class DataSet;

// Writing an MEE act's row. A new act opens with a proposed number; at saving the number is checked
// and, when another act took it meanwhile, the next one taken, in the same write transaction as the
// row, so that two copies of the program adding acts at once never give two acts one number.

// The next act number of the workplace: the largest number of its acts dated in the calendar year of
// `today`, plus one (1 when there is none).
int NextMeeNumber(const QSqlDatabase& db, const QString& guid, const QDate& today);

struct MeeSaveOutcome
{
    QString number;          // the act's number as written
    bool renumbered = false; // the proposed number was taken by another act meanwhile
};

// The text that tells the user the act got another number than the one proposed.
QString MeeRenumberedMessage(const QString& proposed, const QString& taken);

// Writes the columns into the data set's current row (insert or edit state) and posts it in one write
// transaction. A new act whose number is still `proposedNumber` takes the next number when another
// act of `localGuid` in the year of `today` has it. On any failure nothing is written, the data set
// stays in its insert or edit state, and Error is raised.
MeeSaveOutcome PostMeeRecord(DataSet& dataSet, QVariantMap record, const QString& localGuid,
                             const QDate& today, const QString& proposedNumber);

// Deletes the act with the key; Error when the statement fails. An act that is not there any more
// is no failure.
void DeleteMeeAct(const QSqlDatabase& db, const QVariant& meeId);
