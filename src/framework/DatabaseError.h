#pragma once

#include "framework/Error.h"

#include <QSqlError>
#include <QString>

// Errors of the database in the words the user reads.
//
// A database that another operation holds (an import in another copy of the program or in
// orvela-batch, a save, a compaction) answers "busy" once the connection's wait is over; that is
// raised as DatabaseBusy, so that a window can say so and keep what the user typed, and the batch
// program can end with the code of its own that says "try again later".

inline const QString DatabaseBusyText = QStringLiteral("База данных занята другой операцией");

class DatabaseBusy : public Error
{
public:
    DatabaseBusy() : Error(DatabaseBusyText) {}
};

// Whether the error says that the database was busy (held by another connection) or locked.
bool IsDatabaseBusy(const QSqlError& error);

// Raises DatabaseBusy for a busy database, otherwise Error with the database's own text (saying first
// that the database is damaged when its pages cannot be read).
[[noreturn]] void RaiseDatabaseError(const QSqlError& error);

// The database's own text of an error (its driver's when the database gives none), trimmed.
QString DatabaseErrorText(const QSqlError& error);

// What a card shows when its save failed: for a busy database, that it is busy and that the card's
// values were not saved and stay in the card; otherwise the card's own text.
QString SaveFailureText(const std::exception& error, const QString& otherwise);
