#include "framework/SqliteHandle.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <atomic>

sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

namespace {

// Runs a statement that gives one integer; false when it cannot be run.
bool scalarInt64(sqlite3* handle, const char* sql, sqlite3_int64& value)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    const bool read = sqlite3_step(statement) == SQLITE_ROW;
    if (read)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return read;
}

void giveSerial(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_int64(context, *static_cast<sqlite3_int64*>(sqlite3_user_data(context)));
}

// A number of the connection that no other connection of the process had, so that a connection
// opened again at the same address is told apart. Given on first use, kept in a function of the
// connection that goes with it.
bool connectionSerial(sqlite3* handle, sqlite3_int64& serial)
{
    if (scalarInt64(handle, "select orvela_connection_serial()", serial))
        return true;
    static std::atomic<sqlite3_int64> lastSerial{0};
    auto* given = new sqlite3_int64(++lastSerial);
    if (sqlite3_create_function_v2(handle, "orvela_connection_serial", 0, SQLITE_UTF8, given, giveSerial,
                                   nullptr, nullptr,
                                   [](void* data) { delete static_cast<sqlite3_int64*>(data); }) != SQLITE_OK)
        return false;
    serial = *given;
    return true;
}

} // namespace

QString SqliteChangeStamp(const QSqlDatabase& db)
{
    sqlite3* handle = SqliteHandle(db);
    sqlite3_int64 serial = 0;
    sqlite3_int64 version = 0;
    // The data version moves on with other connections' commits only, the total of changed rows
    // with this connection's own changes (temporary tables included).
    if (!handle || !connectionSerial(handle, serial) || !scalarInt64(handle, "pragma data_version", version))
        return {};
    return QStringLiteral("%1:%2:%3").arg(serial).arg(version).arg(sqlite3_total_changes64(handle));
}

void BindSqliteValue(sqlite3_stmt* statement, int index, const QVariant& value)
{
    if (value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(statement, index, value.toDouble());
        return;
    default: {
        const QString text = value.toString();
        sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
    }
    }
}
