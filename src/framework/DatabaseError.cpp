#include "framework/DatabaseError.h"

namespace {

// SQLite's primary result codes SQLITE_BUSY and SQLITE_LOCKED; the extended codes keep them in
// their low byte.
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
// SQLITE_CORRUPT and SQLITE_NOTADB: pages of the file cannot be read as the database's.
constexpr int SqliteCorrupt = 11;
constexpr int SqliteNotADatabase = 26;

int primaryCode(const QSqlError& error)
{
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber);
    return isNumber ? (code & 0xff) : -1;
}

} // namespace

bool IsDatabaseBusy(const QSqlError& error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    const int code = primaryCode(error);
    if (code == SqliteBusy || code == SqliteLocked)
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
    if (const int code = primaryCode(error); code == SqliteCorrupt || code == SqliteNotADatabase)
        throw Error(QStringLiteral("Ошибка чтения базы данных: база данных повреждена (") +
                    DatabaseErrorText(error) + QLatin1Char(')'));
    throw Error(DatabaseErrorText(error));
}

QString SaveFailureText(const std::exception& error, const QString& otherwise)
{
    if (dynamic_cast<const DatabaseBusy*>(&error))
        return DatabaseBusyText +
               QStringLiteral(". Данные не сохранены и остались в карточке: повторите сохранение позже.");
    return otherwise;
}
