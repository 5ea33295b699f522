#include "appeals/ComplGroups.h"

#include "framework/Error.h"
#include "framework/SqliteHandle.h"
#include "shell/Schema.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <memory>

namespace {

// The key of an appeal's group, each value a tag byte and what the tag says follows: a whole
// number from 0 to SmallNumbers - 1 is its tag alone (flags and codes, which most values are).
constexpr unsigned char SmallNumbers = 200;
enum Tag : unsigned char { Null = SmallNumbers, Number, Fraction, Text };

QVariant keyValue(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                 sqlite3_value_bytes(value));
    default:
        return {};
    }
}

const char* const CountFunction = "orvela_groups";

void giveNull(sqlite3_context* context)
{
    sqlite3_result_null(context);
}

} // namespace

ComplGroups::ComplGroups(const QSqlDatabase& db, const QStringList& keys, const QStringList& amounts)
    : m_db(db), m_keys(keys), m_amounts(amounts)
{
}

bool ComplGroups::appendKey(sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_INTEGER) {
        const qint64 number = sqlite3_value_int64(value);
        if (number >= 0 && number < SmallNumbers) {
            m_key.push_back(char(number));
            return true;
        }
        m_key.push_back(char(Number));
        m_key.append(reinterpret_cast<const char*>(&number), sizeof number);
    } else if (type == SQLITE_FLOAT) {
        const double number = sqlite3_value_double(value);
        m_key.push_back(char(Fraction));
        m_key.append(reinterpret_cast<const char*>(&number), sizeof number);
    } else if (type == SQLITE_TEXT) {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const int size = sqlite3_value_bytes(value);
        m_key.push_back(char(Text));
        m_key.append(reinterpret_cast<const char*>(&size), sizeof size);
        m_key.append(text, size_t(size));
    } else if (type == SQLITE_NULL) {
        m_key.push_back(char(Null));
    } else {
        return false;
    }
    return true;
}

// One appeal: the keys first, then the amounts.
void ComplGroups::count(int argc, sqlite3_value** argv)
{
    const int keys = keyCount();
    if (m_unsupported || argc != keys + amountCount())
        return;
    m_key.clear();
    for (int i = 0; i < keys; ++i) {
        if (!appendKey(argv[i])) {
            m_unsupported = true;
            return;
        }
    }
    auto it = m_index.find(m_key);
    if (it == m_index.end()) {
        it = m_index.emplace(m_key, m_groups.size()).first;
        Group group;
        for (int i = 0; i < keys; ++i)
            group.keys << keyValue(argv[i]);
        group.amounts.resize(m_amounts.size());
        m_groups.push_back(std::move(group));
    }
    Group& group = m_groups[it->second];
    ++group.count;
    for (int i = 0; i < m_amounts.size(); ++i)
        group.amounts[i] += sqlite3_value_double(argv[keys + i]);
}

void ComplGroups::countStep(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    static_cast<ComplGroups*>(sqlite3_user_data(context))->count(argc, argv);
}

bool ComplGroups::read(const QString& fromWhere, const ComplReportRequest& request,
                       const ComplReportConditions& conditions)
{
    sqlite3* handle = SqliteHandle(m_db);
    if (!handle)
        return false;
    const int arguments = keyCount() + amountCount();
    if (sqlite3_create_function_v2(handle, CountFunction, arguments, SQLITE_UTF8, this, nullptr, countStep,
                                   giveNull, nullptr) != SQLITE_OK)
        return false; // more arguments than a function may take
    struct Unregister
    {
        sqlite3* handle;
        int arguments;
        ~Unregister()
        {
            sqlite3_create_function_v2(handle, CountFunction, arguments, SQLITE_UTF8, nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
        }
    } unregister{handle, arguments};

    const QString sql = QStringLiteral("select ") + QString::fromLatin1(CountFunction) + QLatin1Char('(') +
                        (m_keys + m_amounts).join(QStringLiteral(", ")) + QLatin1Char(')') + fromWhere;
    ForEachReportRow(sql, request, conditions, [](const QSqlQuery&) { return false; });
    return !m_unsupported;
}

const QString ComplGroupTable::Name = QStringLiteral("temp.orvela_groups");

ComplGroupTable::ComplGroupTable(const QSqlDatabase& db, const ComplGroups& groups,
                                 const QStringList& keyNames)
    : m_db(db)
{
    QStringList names = keyNames;
    names << QStringLiteral("n_");
    for (int i = 0; i < groups.amountCount(); ++i)
        names << QStringLiteral("a_%1").arg(i);
    QSqlQuery sql(m_db);
    if (!sql.exec(QStringLiteral("drop table if exists ") + Name) ||
        !sql.exec(QStringLiteral("create table ") + Name + QStringLiteral(" (") +
                  names.join(QStringLiteral(", ")) + QLatin1Char(')')))
        throw Error(sql.lastError().text());
    try {
        insert(groups, int(names.size()));
    } catch (...) {
        sql.exec(QStringLiteral("drop table if exists ") + Name);
        throw;
    }
}

ComplGroupTable::~ComplGroupTable()
{
    QSqlQuery sql(m_db);
    sql.exec(QStringLiteral("drop table if exists ") + Name);
}

// The groups go into the table in one transaction of their own (a savepoint, which also nests in a
// transaction the caller may hold), through one prepared statement.
void ComplGroupTable::insert(const ComplGroups& groups, int columns)
{
    sqlite3* handle = SqliteHandle(m_db);
    auto fail = [handle]() { throw Error(QString::fromUtf8(sqlite3_errmsg(handle))); };
    QStringList marks;
    for (int i = 0; i < columns; ++i)
        marks << QStringLiteral("?");
    const QByteArray sql = QString(QStringLiteral("insert into ") + Name + QStringLiteral(" values (") +
                                   marks.join(QLatin1Char(',')) + QLatin1Char(')'))
                               .toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        fail();
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    if (sqlite3_exec(handle, "savepoint orvela_groups", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
    try {
        for (const ComplGroups::Group& group : groups.groups()) {
            int i = 0;
            for (const QVariant& key : group.keys)
                BindSqliteValue(raw, ++i, key);
            sqlite3_bind_int64(raw, ++i, group.count);
            for (double amount : group.amounts)
                sqlite3_bind_double(raw, ++i, amount);
            if (sqlite3_step(raw) != SQLITE_DONE)
                fail();
            sqlite3_reset(raw);
        }
    } catch (...) {
        sqlite3_exec(handle, "rollback to orvela_groups", nullptr, nullptr, nullptr);
        sqlite3_exec(handle, "release orvela_groups", nullptr, nullptr, nullptr);
        throw;
    }
    if (sqlite3_exec(handle, "release orvela_groups", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
}

QStringList ComplColumnsRead(const QSqlDatabase& db, const QStringList& texts)
{
    QSet<QString> columns;
    for (const QString& column : TableColumns(db, QStringLiteral("compl")))
        columns.insert(column.toLower());
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    QStringList read;
    for (const QString& text : texts) {
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured().toLower();
            if (columns.contains(name) && !read.contains(name))
                read << name;
        }
    }
    return read;
}
