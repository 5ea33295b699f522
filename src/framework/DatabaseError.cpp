#include "framework/DatabaseError.h"

namespace {

// SQLite's primary result codes SQLITE_BUSY and SQLITE_LOCKED; the extended codes keep them in
// their low byte.
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;

} // namespace

bool IsDatabaseBusy(const QSqlError& error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber);
    if (isNumber && ((code & 0xff) == SqliteBusy || (code & 0xff) == SqliteLocked))
        return true;
    // A statement that fails to prepare carries no code; the text is SQLite's own.
    const QString text = error.databaseText();
    return text.contains(QLatin1String("database is locked")) ||
           text.contains(QLatin1String("database table is locked"));
}

QString DatabaseErrorText(const QSqlError& error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.trimmed();
}

void RaiseDatabaseError(const QSqlError& error)
{
    if (IsDatabaseBusy(error))
        throw DatabaseBusy();
    throw Error(DatabaseErrorText(error));
}

QString SaveFailureText(const std::exception& error, const QString& otherwise)
{
    if (dynamic_cast<const DatabaseBusy*>(&error))
        return DatabaseBusyText +
               QStringLiteral(". Данные не сохранены и остались в карточке: повторите сохранение позже.");
    return otherwise;
}
