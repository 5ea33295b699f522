#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;

// The rows of one statement, with the columns' names and PostgreSQL types (type oids).
struct PgRows
{
    QStringList names;
    QList<unsigned> types;
    QList<QList<QVariant>> rows; // text values, NULL as a null QVariant
};

// The central database cannot be reached (now): the request is answered so, the server goes on.
class PgUnavailable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
// A statement failed on a live connection.
class PgStatementError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A small pool of connections to the central database, shared by the server's threads. Statements
// are named and prepared on each connection at their first use there; values are always bound, as
// text. A connection found lost is made again and the statement run once more (the statements only
// read); a database that cannot be reached raises PgUnavailable and the next request tries again.
// Every connection is read-only and bounds the time of a statement.
class PgPool
{
public:
    PgPool(const QList<QPair<QString, QString>>& parameters, int connections, int statementTimeoutMs);
    ~PgPool();
    PgPool(const PgPool&) = delete;
    PgPool& operator=(const PgPool&) = delete;

    // Runs the statement `sql` under the name `name` (the same name always with the same text).
    PgRows run(const QString& name, const QString& sql, const QVariantList& values);

    // Opens every connection now; false (with the reason) when the database cannot be reached.
    bool connectAll(QString& error);

private:
    struct Slot
    {
        pg_conn* connection = nullptr;
        std::set<std::string> prepared;
    };
    Slot* acquire();
    void release(Slot* slot);
    void connect(Slot& slot);
    void disconnect(Slot& slot);
    PgRows runOn(Slot& slot, const std::string& name, const QByteArray& sql,
                 const std::vector<QByteArray>& values, const std::vector<bool>& nulls);

    std::vector<std::string> m_keywords;
    std::vector<std::string> m_values;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::vector<Slot*> m_free;
    std::mutex m_mutex;
    std::condition_variable m_available;
};
