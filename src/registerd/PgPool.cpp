/*
 * Keeps a fixed set of libpq connections, each in a Slot that also remembers which statement names
 * it has prepared. run takes a free slot, waiting on the condition variable while all are busy. It
 * reconnects the slot if needed, prepares and runs the statement with text parameters, and hands
 * the slot back through a scoped helper however it ends. The connection parameters are assembled
 * once in the constructor and reused for every reconnect.
 */
#include "registerd/PgPool.h"

#include <libpq-fe.h>

#include <algorithm>

namespace {

// Frees a result however the function that holds it ends.
struct ResultGuard
{
    PGresult* result;
    ~ResultGuard() { PQclear(result); }
};

QString errorText(PGconn* connection)
{
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

bool lost(PGconn* connection)
{
    return !connection || PQstatus(connection) != CONNECTION_OK;
}

} // namespace

PgPool::PgPool(const QList<QPair<QString, QString>>& parameters, int connections, int statementTimeoutMs)
{
    QString options;
    for (const auto& [key, value] : parameters) {
        // A configured "options" value is not passed on as is: it is kept, and the read-only and
        // timeout settings are appended to it.
        if (key == QLatin1String("options")) {
            options = value;
            continue;
        }
        m_keywords.push_back(key.toStdString());
        m_values.push_back(value.toStdString());
    }
    // Read-only, with a bounded statement time, whatever the database user may do.
    options += QStringLiteral(" -c default_transaction_read_only=on -c statement_timeout=%1")
                   .arg(statementTimeoutMs);
    m_keywords.push_back("options");
    m_values.push_back(options.trimmed().toStdString());
    // A configured connect_timeout is kept; without one, 5 seconds is used.
    if (std::find(m_keywords.begin(), m_keywords.end(), "connect_timeout") == m_keywords.end()) {
        m_keywords.push_back("connect_timeout");
        m_values.push_back("5");
    }
    m_keywords.push_back("application_name");
    m_values.push_back("orvela-registerd");
    // At least one slot is made, even when connections is zero or negative. Slots start
    // unconnected, and connectAll or the first run opens them.
    for (int i = 0; i < std::max(connections, 1); ++i) {
        m_slots.push_back(std::make_unique<Slot>());
        m_free.push_back(m_slots.back().get());
    }
}

PgPool::~PgPool()
{
    for (auto& slot : m_slots)
        disconnect(*slot);
}

bool PgPool::connectAll(QString& error)
{
    // The first slot that cannot connect stops the loop and reports its reason; slots already
    // connected stay open.
    for (auto& slot : m_slots) {
        try {
            std::lock_guard lock(m_mutex);
            if (lost(slot->connection))
                connect(*slot);
        } catch (const PgUnavailable& e) {
            error = QString::fromUtf8(e.what());
            return false;
        }
    }
    return true;
}

PgPool::Slot* PgPool::acquire()
{
    std::unique_lock lock(m_mutex);
    m_available.wait(lock, [this] { return !m_free.empty(); });
    // Free slots are reused last in, first out.
    Slot* slot = m_free.back();
    m_free.pop_back();
    return slot;
}

void PgPool::release(Slot* slot)
{
    {
        std::lock_guard lock(m_mutex);
        m_free.push_back(slot);
    }
    m_available.notify_one();
}

void PgPool::connect(Slot& slot)
{
    // Any earlier connection is closed and its prepared names forgotten, because prepared
    // statements belong to one connection.
    disconnect(slot);
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (size_t i = 0; i < m_keywords.size(); ++i) {
        keywords.push_back(m_keywords[i].c_str());
        values.push_back(m_values[i].c_str());
    }
    // libpq reads these arrays up to a null entry; the final 0 keeps the dbname value from being
    // expanded as a connection string.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    slot.connection = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (lost(slot.connection)) {
        const QString why = errorText(slot.connection);
        disconnect(slot);
        // The failed connection is closed before throwing, so the slot stays disconnected and the
        // next run tries again.
        throw PgUnavailable(why.toStdString());
    }
    PQsetClientEncoding(slot.connection, "UTF8");
}

void PgPool::disconnect(Slot& slot)
{
    if (slot.connection)
        PQfinish(slot.connection);
    slot.connection = nullptr;
    slot.prepared.clear();
}

PgRows PgPool::run(const QString& name, const QString& sql, const QVariantList& values)
{
    // Values are turned into UTF-8 text before a slot is taken, so the slot is held only for the
    // database work; a null QVariant becomes SQL NULL.
    std::vector<QByteArray> texts;
    std::vector<bool> nulls;
    for (const QVariant& value : values) {
        nulls.push_back(value.isNull());
        texts.push_back(value.isNull() ? QByteArray() : value.toString().toUtf8());
    }
    const std::string statement = name.toStdString();
    const QByteArray text = sql.toUtf8();
    Slot* slot = acquire();
    // Releasing in a destructor hands the slot back on return and on every exception, including
    // PgUnavailable thrown by connect.
    struct Release
    {
        PgPool* pool;
        Slot* slot;
        ~Release() { pool->release(slot); }
    } releaseLater{this, slot};
    // A connection lost since its last use is made again, and the statement run once more.
    for (int attempt = 0;; ++attempt) {
        // Example: on attempt 0 the statement fails and the connection is found lost, so it is
        // closed and the loop reconnects and runs it again. A second loss throws PgUnavailable,
        // and an error on a live connection is rethrown unchanged.
        if (lost(slot->connection))
            connect(*slot);
        try {
            return runOn(*slot, statement, text, texts, nulls);
        } catch (const PgStatementError&) {
            if (!lost(slot->connection))
                throw;
            const QString why = errorText(slot->connection);
            disconnect(*slot);
            if (attempt > 0)
                throw PgUnavailable(why.toStdString());
        }
    }
}

PgRows PgPool::runOn(Slot& slot, const std::string& name, const QByteArray& sql,
                     const std::vector<QByteArray>& values, const std::vector<bool>& nulls)
{
    PGconn* connection = slot.connection;
    // Each name is prepared once per connection; the null type array leaves the parameter types to
    // the server to infer from the statement.
    if (!slot.prepared.count(name)) {
        ResultGuard prepared{
            PQprepare(connection, name.c_str(), sql.constData(), int(values.size()), nullptr)};
        if (PQresultStatus(prepared.result) != PGRES_COMMAND_OK)
            throw PgStatementError(errorText(connection).toStdString());
        slot.prepared.insert(name);
    }
    std::vector<const char*> pointers;
    for (size_t i = 0; i < values.size(); ++i)
        pointers.push_back(nulls[i] ? nullptr : values[i].constData());
    ResultGuard result{
        PQexecPrepared(connection, name.c_str(), int(values.size()), pointers.data(), nullptr, nullptr, 0)};
    // Only a result carrying rows is accepted; any other status becomes a PgStatementError.
    if (PQresultStatus(result.result) != PGRES_TUPLES_OK)
        throw PgStatementError(errorText(connection).toStdString());
    PgRows rows;
    const int columns = PQnfields(result.result);
    for (int c = 0; c < columns; ++c) {
        rows.names << QString::fromUtf8(PQfname(result.result, c));
        rows.types << PQftype(result.result, c);
    }
    const int count = PQntuples(result.result);
    // Every value is kept as text, and NULL is kept as a null QVariant; the conversion to typed
    // JSON happens in the caller.
    for (int r = 0; r < count; ++r) {
        QList<QVariant> row;
        for (int c = 0; c < columns; ++c)
            row << (PQgetisnull(result.result, r, c)
                        ? QVariant()
                        : QVariant(QString::fromUtf8(PQgetvalue(result.result, r, c))));
        rows.rows << row;
    }
    return rows;
}
