/*
 * Groups appeals inside SQLite. For each set of groups, Read registers an aggregate function. Its
 * step receives one appeal's key values and amounts, encodes the keys into one byte string, and
 * finds or adds the group in an open-addressing hash table. It then adds one to the group's count
 * and the amounts to its sums. One select calls every set's function side by side, so a single
 * scan fills them all, and the functions are unregistered when Read returns. ComplGroupTable
 * copies the finished groups into a temporary table, and ComplColumnsRead lists the compl columns
 * that SQL texts name.
 */
#include "appeals/ComplGroups.h"

#include "framework/Error.h"
#include "framework/SqliteHandle.h"
#include "shell/Schema.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <string_view>

namespace {

// The key of an appeal's group, each value a tag byte and what the tag says follows: a whole
// number from 0 to SmallNumbers - 1 is its tag alone (flags and codes, which most values are).
constexpr unsigned char SmallNumbers = 200;
// The tags start at SmallNumbers, so a value's first byte tells a small number (0 to 199) from a
// tag. For example, 5 encodes as one byte, -1 or 300 as Number plus eight bytes, and NULL as the
// single byte 200.
enum Tag : unsigned char { Null = SmallNumbers, Number, Fraction, Text };
// A tag and an eight-byte number.
constexpr size_t NumberBytes = 1 + 8;

// Only called from addGroup, after every key was encoded, so a blob never reaches here. The
// default case therefore sees NULL only and gives an invalid QVariant.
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

// The aggregate's final result: the groups are the outcome, so the select's row holds only NULLs.
void giveNull(sqlite3_context* context)
{
    sqlite3_result_null(context);
}

} // namespace

ComplGroups::ComplGroups(const QSqlDatabase& db, const QStringList& keys, const QStringList& amounts)
    : m_db(db), m_keys(keys), m_amounts(amounts), m_keyCount(int(keys.size())),
      m_amountCount(int(amounts.size()))
{
    // Buffers from the start: a key of no values compares no bytes at valid addresses.
    reserveKey(64);
    // Room for the stored keys of the first groups, so early groups do not reallocate.
    m_keyBytes.reserve(1024);
}

void ComplGroups::reserveKey(size_t more)
{
    if (m_keySize + more <= m_keyCapacity)
        return;
    // Doubling over the needed size keeps reallocations rare. The resize keeps the bytes written
    // so far, and m_key must be re-pointed because the data may have moved.
    m_keyBuffer.resize(2 * (m_keySize + more));
    m_key = m_keyBuffer.data();
    m_keyCapacity = m_keyBuffer.size();
}

// Room for every value that is no text is reserved before the first (count), a text reserves its
// own and that room again.
bool ComplGroups::appendKey(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: {
        const qint64 number = sqlite3_value_int64(value);
        // Values 0 to 199 fit in the byte itself. Negatives and larger numbers take the tag and
        // the raw eight bytes, which count() reserved beforehand.
        if (number >= 0 && number < SmallNumbers) {
            m_key[m_keySize++] = char(number);
        } else {
            m_key[m_keySize] = char(Number);
            std::memcpy(m_key + m_keySize + 1, &number, sizeof number);
            m_keySize += NumberBytes;
        }
        return true;
    }
    case SQLITE_FLOAT: {
        const double number = sqlite3_value_double(value);
        m_key[m_keySize] = char(Fraction);
        std::memcpy(m_key + m_keySize + 1, &number, sizeof number);
        m_keySize += NumberBytes;
        return true;
    }
    case SQLITE_TEXT: {
        const unsigned char* text = sqlite3_value_text(value);
        const int size = sqlite3_value_bytes(value);
        // A text can exceed the room reserved per value, so it reserves its own bytes plus a full
        // NumberBytes for every key again. This keeps the reservation made in count() valid for
        // the values still to come.
        reserveKey(1 + sizeof size + size_t(size) + size_t(m_keyCount) * NumberBytes);
        m_key[m_keySize] = char(Text);
        // The length comes before the bytes so that adjacent texts stay apart: "ab","c" and
        // "a","bc" give different keys.
        std::memcpy(m_key + m_keySize + 1, &size, sizeof size);
        std::memcpy(m_key + m_keySize + 1 + sizeof size, text, size_t(size));
        m_keySize += 1 + sizeof size + size_t(size);
        return true;
    }
    case SQLITE_NULL:
        m_key[m_keySize++] = char(Null);
        return true;
    default:
        // A blob cannot be encoded. count() then marks the whole grouping unsupported.
        return false;
    }
}

void ComplGroups::grow()
{
    // The table is rebuilt empty at double size (64 the first time) and refilled from the stored
    // hashes, so no key is hashed again. A power-of-two size lets "& mask" replace a modulo.
    m_slots.assign(m_slots.empty() ? 64 : 2 * m_slots.size(), 0);
    const size_t mask = m_slots.size() - 1;
    for (size_t group = 0; group < m_groups.size(); ++group) {
        size_t slot = m_groupHashes[group] & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = group + 1;
    }
}

// The number of the appeal's group by the key in m_key; a new group when there is none yet.
size_t ComplGroups::findOrAdd(int argc, sqlite3_value** argv)
{
    const size_t hash = std::hash<std::string_view>{}(std::string_view(m_key, m_keySize));
    // Keeps the table at most half full. With 64 slots, adding the 32nd group (2 × 33 > 64) grows
    // it to 128.
    if (2 * (m_groups.size() + 1) > m_slots.size())
        grow();
    const size_t* slots = m_slots.data();
    const size_t* hashes = m_groupHashes.data();
    const size_t* starts = m_keyStarts.data();
    const char* keys = m_keyBytes.data();
    const size_t mask = m_slots.size() - 1;
    size_t slot = hash & mask;
    for (; slots[slot] != 0; slot = (slot + 1) & mask) {
        const size_t group = slots[slot] - 1;
        // The stored hash and the key length are checked first, so memcmp runs only on likely
        // matches.
        if (hashes[group] == hash && starts[group + 1] - starts[group] == m_keySize &&
            std::memcmp(keys + starts[group], m_key, m_keySize) == 0)
            return group;
    }
    // The probe stopped at a free slot, and the new group takes that slot.
    return addGroup(hash, slot, argc, argv);
}

size_t ComplGroups::addGroup(size_t hash, size_t slot, int argc, sqlite3_value** argv)
{
    Group group;
    for (int i = 0; i < argc; ++i)
        group.keys << keyValue(argv[i]);
    group.amounts.resize(m_amounts.size());
    m_groups.push_back(std::move(group));
    m_keyBytes.insert(m_keyBytes.end(), m_key, m_key + m_keySize);
    // The end of this key is the start of the next, so m_keyStarts always holds one entry more
    // than there are groups.
    m_keyStarts.push_back(m_keyBytes.size());
    m_groupHashes.push_back(hash);
    // Slots hold the group number plus one, which here is the new size, because 0 means free.
    m_slots[slot] = m_groups.size();
    return m_groups.size() - 1;
}

// One appeal: the keys first, then the amounts.
void ComplGroups::count(int argc, sqlite3_value** argv)
{
    const int keys = m_keyCount;
    // Once a blob was seen, or the argument count does not match, the remaining rows are ignored.
    // Read reports the first case through m_unsupported.
    if (m_unsupported || argc != keys + m_amountCount)
        return;
    m_keySize = 0;
    // Every value that is not text takes at most NumberBytes, so this one reservation covers all
    // such keys.
    reserveKey(size_t(keys) * NumberBytes);
    for (int i = 0; i < keys; ++i) {
        if (!appendKey(argv[i])) {
            m_unsupported = true;
            return;
        }
    }
    Group& group = m_groups[findOrAdd(keys, argv)];
    ++group.count;
    for (int i = 0; i < m_amountCount; ++i)
        group.amounts[i] += sqlite3_value_double(argv[keys + i]);
}

void ComplGroups::countStep(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    static_cast<ComplGroups*>(sqlite3_user_data(context))->count(argc, argv);
}

QString ComplGroups::call(const QString& function) const
{
    // For example, "f(k1, k2, a1) filter (where cond)". The key expressions come before the
    // amounts, in the order count() reads them.
    QString text =
        function + QLatin1Char('(') + (m_keys + m_amounts).join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!m_filter.isEmpty())
        text += QStringLiteral(" filter (where ") + m_filter + QLatin1Char(')');
    return text;
}

bool ComplGroups::read(const QString& fromWhere, const ComplReportRequest& request,
                       const ComplReportConditions& conditions)
{
    return Read({this}, fromWhere, request, conditions);
}

bool ComplGroups::Read(const QList<ComplGroups*>& all, const QString& fromWhere,
                       const ComplReportRequest& request, const ComplReportConditions& conditions)
{
    if (all.isEmpty())
        return true;
    // No handle means the connection is not SQLite, and the caller then sums over the appeals
    // itself.
    sqlite3* handle = SqliteHandle(all.first()->m_db);
    if (!handle)
        return false;
    // Each set of groups counts through an aggregate function of its own, registered while the
    // scan runs.
    struct Registered
    {
        sqlite3* handle;
        QList<QByteArray> names;
        QList<int> arguments;
        // Passing null callbacks removes each function when Read leaves, on an early false as well
        // as after the scan. This keeps the set pointers from outliving the call.
        ~Registered()
        {
            for (int i = 0; i < names.size(); ++i)
                sqlite3_create_function_v2(handle, names[i].constData(), arguments[i], SQLITE_UTF8, nullptr,
                                           nullptr, nullptr, nullptr, nullptr);
        }
    } registered{handle, {}, {}};
    QStringList calls;
    for (ComplGroups* groups : all) {
        // Names are numbered by position, so the sets of one Read never share a function.
        const QByteArray name = QByteArrayLiteral("orvela_groups_") + QByteArray::number(calls.size());
        const int arguments = groups->keyCount() + groups->amountCount();
        if (sqlite3_create_function_v2(handle, name.constData(), arguments, SQLITE_UTF8, groups, nullptr,
                                       countStep, giveNull, nullptr) != SQLITE_OK)
            return false; // more arguments than a function may take
        registered.names << name;
        registered.arguments << arguments;
        calls << groups->call(QString::fromLatin1(name));
    }
    // All the counting happens in the step calls during this scan; the single result row has
    // nothing to read.
    ForEachReportRow(all.first()->m_db,
                     QStringLiteral("select ") + calls.join(QStringLiteral(", ")) + fromWhere, request,
                     conditions, [](const QSqlQuery&) { return false; });
    for (const ComplGroups* groups : all) {
        if (groups->m_unsupported)
            return false;
    }
    return true;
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
    // Any earlier table of this name is dropped first. Only one group table can exist per
    // connection at a time.
    if (!sql.exec(QStringLiteral("drop table if exists ") + Name) ||
        !sql.exec(QStringLiteral("create table ") + Name + QStringLiteral(" (") +
                  names.join(QStringLiteral(", ")) + QLatin1Char(')')))
        throw Error(sql.lastError().text());
    try {
        insert(groups, int(names.size()));
    } catch (...) {
        // A failed insert must not leave a half-filled table behind.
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
        // Values are bound in column order: the keys, n_, then the amounts. This relies on
        // keyNames having one name per key.
        for (const ComplGroups::Group& group : groups.groups()) {
            int i = 0;
            for (const QVariant& key : group.keys)
                BindSqliteValue(raw, ++i, key);
            sqlite3_bind_int64(raw, ++i, group.count);
            for (double amount : group.amounts)
                sqlite3_bind_double(raw, ++i, amount);
            if (sqlite3_step(raw) != SQLITE_DONE)
                fail();
            // Reset lets the one prepared statement run again for the next group. The unique_ptr
            // finalizes it on every exit.
            sqlite3_reset(raw);
        }
    } catch (...) {
        sqlite3_exec(handle, "rollback to orvela_groups", nullptr, nullptr, nullptr);
        // Rolling back to a savepoint leaves it open, so the release is needed to end it.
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
            // Every identifier-like word is lower-cased and kept only if compl has such a column.
            // In "c.Status = 1 and c.Kind", the words "and" and "c" drop out unless they are
            // columns, which leaves "status" and "kind".
            const QString name = it.next().captured().toLower();
            if (columns.contains(name) && !read.contains(name))
                read << name;
        }
    }
    return read;
}
