/*
 * Serves the rows of a data set's statement by row number and holds them in chunks of m_chunkRows
 * rows, keyed by chunk index, with the rows added by inserts kept after the query's rows. open
 * picks how rows are read: from a row source, all at once, or paged. When paged, rowAt reads each
 * missing chunk as it reaches it, either by offset in the statement's order, by offset from the
 * end, beside a neighbouring chunk's order values, or through the sorted list of keys. The query's
 * row count m_queryCount stays -1 until it is learned from a short chunk or a count query, and
 * tellCount hands it to countKnown. rowAt returns nothing before open or after close, and the
 * cache holds at most MaxCachedChunks chunks.
 */
#include "framework/DataSetPager.h"

#include "framework/DataSetDisplay.h"
#include "framework/DataSetQuery.h"
#include "framework/Error.h"
#include "framework/RowSource.h"
#include "framework/SqlText.h"
#include "framework/sDate.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>

namespace {

// Copies the first `columns` values of the row the query is positioned on.
DataSetPager::Row readRow(const QSqlQuery& query, int columns)
{
    DataSetPager::Row row(columns);
    for (int c = 0; c < columns; ++c)
        row[c] = query.value(c);
    return row;
}

// Makes the order total by appending each key field that no term already names. A term names a key
// by its first word, or by that word's part after the last dot, compared without case. Example:
// terms "t.name desc" with keys ["ID"] give ["t.name desc", "ID"], while keys ["NAME"] leave the
// terms unchanged.
QStringList orderTermsWithKeys(const QString& terms, const QStringList& keys)
{
    QStringList all = terms.isEmpty() ? QStringList() : SplitTopLevel(terms);
    for (const QString& key : keys) {
        const bool present = std::any_of(all.begin(), all.end(), [&](const QString& term) {
            const QString bare = term.section(QLatin1Char(' '), 0, 0);
            return bare.compare(key, Qt::CaseInsensitive) == 0 ||
                   bare.section(QLatin1Char('.'), -1).compare(key, Qt::CaseInsensitive) == 0;
        });
        if (!present)
            all << key;
    }
    return all;
}

// An order term as a column of the result and its direction; empty column when the term is an
// expression, names a collation or where NULLs go.
struct OrderColumn
{
    QString column;
    bool descending = false;
};

// Example: "2 desc" over fields [id, name] gives column "name", descending. "[Name]" is unquoted
// and matched to "name". An ordinal outside 1..fieldNames.size() gives an empty column.
OrderColumn orderColumn(QString term, const QStringList& fieldNames)
{
    static const QRegularExpression direction(QStringLiteral("\\s+(asc|desc)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    OrderColumn result;
    term = term.trimmed();
    const auto match = direction.match(term);
    if (match.hasMatch()) {
        result.descending = match.captured(1).compare(QStringLiteral("desc"), Qt::CaseInsensitive) == 0;
        term.chop(match.capturedLength());
        term = term.trimmed();
    }
    bool ordinal = false;
    const int number = term.toInt(&ordinal);
    if (ordinal) {
        if (number >= 1 && number <= fieldNames.size())
            result.column = fieldNames[number - 1];
        return result;
    }
    QString name = term.section(QLatin1Char('.'), -1);
    // Strips the first and last characters when the name starts with a bracket or a double quote.
    // A name left with spaces or signs in it fails plainName below.
    if (name.size() > 2 && (name.front() == QLatin1Char('[') || name.front() == QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    if (!plainName.match(name).hasMatch())
        return result;
    for (const QString& field : fieldNames) {
        if (field.compare(name, Qt::CaseInsensitive) == 0) {
            result.column = field;
            break;
        }
    }
    return result;
}

// A statement whose rows may differ from one moment to the next with nothing changed in the database.
bool readsClock(const QString& sql)
{
    // Matches anywhere in the text, including inside string literals. A match only keeps the count
    // out of the memo, so a false match costs a count query, not a wrong count.
    static const QRegularExpression clock(QStringLiteral("\\bnow\\b|\\bcurrent_(date|time|timestamp)\\b|"
                                                         "\\brandom\\s*\\("),
                                          QRegularExpression::CaseInsensitiveOption);
    return clock.match(sql).hasMatch();
}

} // namespace

// countKnown is an optional callback; without it the count is only stored.
void DataSetPager::tellCount(int count) const
{
    if (countKnown)
        countKnown(count);
}

// The connection's chunk size is saved only when going from no source to a source, so replacing
// one source with another keeps the saved size. Clearing the source restores that size.
void DataSetPager::setRowSource(std::shared_ptr<RowSource> source)
{
    if (!m_rowSource)
        m_connectionChunkRows = m_chunkRows;
    m_rowSource = std::move(source);
    m_chunkRows = m_rowSource ? m_rowSource->packetRows() : m_connectionChunkRows;
}

// A requested size below 1 becomes 1, and while a row source is set its packet size overrides the
// request.
void DataSetPager::setChunkRows(int rows)
{
    m_chunkRows = std::max(rows, 1);
    if (m_rowSource)
        m_chunkRows = m_rowSource->packetRows();
}

void DataSetPager::openSource()
{
    // A row source cannot apply the query's column filter, so opening a filtered query on it
    // throws an Error.
    if (!m_query.filter().isEmpty())
        throw Error(QStringLiteral("Отбор по значениям столбцов недоступен для данных сервера реестра"));
    m_rowSource->open(m_query.sql(), m_query.params());
    m_fieldNames = m_rowSource->fieldNames();
    m_declaredTypes = m_rowSource->fieldTypes();
    m_fieldIndex.clear();
    // Inserting from the last column to the first lets a repeated upper-cased name end up mapped
    // to its first column.
    for (int c = int(m_fieldNames.size()) - 1; c >= 0; --c)
        m_fieldIndex.insert(m_fieldNames[c].toUpper(), c);
}

QVector<DataSetPager::Row> DataSetPager::readFromSource(int chunkIndex, qint64 start, qint64 limit)
{
    // The previous chunk's last row is passed only when that chunk is held and full, so the source
    // can read on from it; otherwise the source gets null.
    const auto previous = m_chunks.constFind(chunkIndex - 1);
    const Row* before = previous != m_chunks.cend() && previous->rows.size() == m_chunkRows
                            ? &previous->rows.last()
                            : nullptr;
    return m_rowSource->rows(int(start), int(limit), before);
}

bool DataSetPager::canPage() const
{
    const QString& sql = m_query.sql();
    // Paging appends its own order by and limit/offset, so the statement must be a plain select
    // with none of these clauses and no set operation at its top level.
    if (!IsSelectStatement(sql) || !sql.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive))
        return false;
    for (const char* word : {"limit", "union", "intersect", "except", "offset", "fetch"}) {
        if (FindTopLevelKeyword(sql, QString::fromLatin1(word)) >= 0)
            return false;
    }
    // Without an order nor keys to order by, separate queries over the statement may list its rows
    // in different orders (one served by an index, another by the table): read once, in one order.
    return !SplitOrderBy(sql).terms.trimmed().isEmpty() || !m_keyFields.isEmpty();
}

// Orders by the statement's terms plus the key fields, so equal order values still come in one
// fixed order across offset reads. With neither terms nor keys, the filtered statement is returned
// as it stands.
QString DataSetPager::forwardSql() const
{
    const OrderClause order = SplitOrderBy(m_query.sql());
    const QStringList terms = orderTermsWithKeys(order.terms, m_keyFields);
    if (terms.isEmpty())
        return m_query.filtered(m_query.sql());
    return m_query.filtered(order.head.trimmed() + QStringLiteral(" order by ") +
                            terms.join(QStringLiteral(", ")));
}

// Empty when there are no key fields or when the terms cannot be reversed. readChunk then falls
// back to reading forward.
QString DataSetPager::reverseSql() const
{
    if (m_keyFields.isEmpty())
        return {};
    const OrderClause order = SplitOrderBy(m_query.sql());
    const QString reversed =
        ReverseOrderTerms(orderTermsWithKeys(order.terms, m_keyFields).join(QStringLiteral(", ")));
    if (reversed.isEmpty())
        return {};
    return m_query.filtered(order.head.trimmed() + QStringLiteral(" order by ") + reversed);
}

// Counts the filtered statement without its order by, wrapped as the derived table t_.
QString DataSetPager::countSql() const
{
    return QStringLiteral("select count(*) from (") + m_query.filtered(SplitOrderBy(m_query.sql()).head) +
           QStringLiteral(") t_");
}

QString DataSetPager::resultSql() const
{
    return QStringLiteral("(") + m_query.filtered(SplitOrderBy(m_query.sql()).head) + QStringLiteral(") t_");
}

// Returns the row number of the record given by fields/values when it was placed, else -1, in
// which case the first chunk (paged) or the whole result is read. If any step throws, the data set
// is left inactive with no rows or field names, and the exception is rethrown.
int DataSetPager::open(const QStringList& fields, const QVariantList& values)
{
    m_paged = m_rowSource || canPage();
    m_active = true;
    m_firstColumnIndexed = -1;
    int placed = -1;
    try {
        m_keySortTerms.clear();
        m_sortedKeys.reset();
        if (m_rowSource)
            openSource();
        else if (m_paged)
            m_keySortTerms = termsToSortKeysBy();
        // Sorted keys are read up front only when a key sort was chosen and no index leads with
        // the order's first column. termsToSortKeysBy has already read the field names that
        // resultOrder needs here.
        if (!m_keySortTerms.isEmpty() && !firstOrderColumnIndexed())
            readSortedKeys();
        if (m_paged && !fields.isEmpty())
            placed = placeRecord(fields, values);
        if (placed < 0 && m_paged)
            readChunk(0);
        else if (placed < 0)
            readAll();
    } catch (...) {
        m_active = false;
        m_chunks.clear();
        m_fieldNames.clear();
        m_declaredTypes.clear();
        m_fieldIndex.clear();
        throw;
    }
    return placed;
}

// m_countMemo is kept, so reopening the same statement with the same values can reuse its count.
void DataSetPager::close()
{
    m_active = false;
    m_chunks.clear();
    m_sortedKeys.reset();
    m_appended.clear();
    m_fieldNames.clear();
    m_declaredTypes.clear();
    m_fieldIndex.clear();
    m_queryCount = -1;
}

// Rebuilds the names, the declared types and the upper-cased name index from the query's record.
// As in openSource, a repeated name maps to its first column.
void DataSetPager::takeFieldNames(const QSqlQuery& query)
{
    const QSqlRecord record = query.record();
    m_fieldNames.clear();
    m_declaredTypes.clear();
    for (int c = 0; c < record.count(); ++c) {
        m_fieldNames << record.fieldName(c);
        m_declaredTypes << DataSetQuery::declaredType(query, c);
    }
    m_fieldIndex.clear();
    for (int c = int(m_fieldNames.size()) - 1; c >= 0; --c)
        m_fieldIndex.insert(m_fieldNames[c].toUpper(), c);
}

// Steps through the whole filtered result once. Example: 250 rows at 100 per chunk give chunks 0
// and 1 full and chunk 2 with 50. The chunks are inserted directly with lastUse 0 rather than
// through storeChunk, so none is evicted while reading, and the count becomes exact.
void DataSetPager::readAll()
{
    QSqlQuery query = m_query.run(m_query.filtered(m_query.sql()));
    takeFieldNames(query);
    int total = 0;
    QVector<Row> rows;
    int chunk = 0;
    while (query.next()) {
        rows << readRow(query, int(m_fieldNames.size()));
        ++total;
        if (rows.size() == m_chunkRows) {
            m_chunks.insert(chunk++, Chunk{std::move(rows), 0});
            rows.clear();
        }
    }
    if (!rows.isEmpty())
        m_chunks.insert(chunk, Chunk{std::move(rows), 0});
    m_queryCount = total;
}

void DataSetPager::readChunk(int chunkIndex)
{
    // 64-bit positions keep chunkIndex * m_chunkRows from overflowing int.
    const qint64 start = qint64(chunkIndex) * m_chunkRows;
    qint64 end = start + m_chunkRows;
    if (m_queryCount >= 0)
        end = std::min<qint64>(end, m_queryCount);
    // Example: 320 rows at 100 per chunk and chunk 4 give start 400 and end 320, so nothing is
    // read or stored and rowAt finds no chunk.
    if (m_queryCount >= 0 && start >= end)
        return;
    if (m_rowSource) {
        QVector<Row> rows = readFromSource(chunkIndex, start, end - start);
        // A source that returns fewer rows than asked has reached its end, which gives the count.
        if (rows.size() < end - start && m_queryCount < 0) {
            m_queryCount = int(start + rows.size());
            tellCount(m_queryCount);
        }
        storeChunk(chunkIndex, std::move(rows));
        return;
    }
    if (m_sortedKeys) {
        // The count is known where a chunk read from the database would tell it: the chunk (the
        // first one with a row more) reaches past the last row.
        const qint64 limit = chunkIndex == 0 ? m_chunkRows + 1 : m_chunkRows;
        // Example: 150 keys at 100 per chunk. Chunk 0 asks 101 and 150 is enough, so nothing is
        // learned; chunk 1 asks 100 from 100, 150 < 200, so the count becomes 150.
        if (m_queryCount < 0 && m_sortedKeys->size() < start + limit) {
            m_queryCount = int(m_sortedKeys->size());
            tellCount(m_queryCount);
        }
        storeChunk(chunkIndex, rowsOfKeys(m_sortedKeys->slice(start, m_chunkRows)));
        return;
    }
    // Beside a chunk in memory, the chunk is found by the order's values of its neighbouring row
    // rather than by stepping over every row before it.
    if (readChunkBesideNeighbour(chunkIndex))
        return;

    // Reading from the end needs the count. Example: 1000 rows at 100 per chunk, chunk 8: start
    // 800, end 900, fromEnd 100 < 800. So 100 rows are read at offset 100 of the reversed order,
    // then put back in forward order.
    const QString reverse = m_queryCount >= 0 ? reverseSql() : QString();
    const qint64 fromEnd = m_queryCount >= 0 ? m_queryCount - end : -1;
    QVector<Row> rows;
    if (!reverse.isEmpty() && fromEnd < start) {
        if (!m_keySortTerms.isEmpty()) {
            rows = readByKeys({}, ReverseOrderTerms(m_keySortTerms.join(QStringLiteral(", "))), end - start,
                              fromEnd);
        } else {
            QSqlQuery query =
                m_query.run(reverse + QStringLiteral(" limit ? offset ?"), {end - start, fromEnd});
            while (query.next())
                rows << readRow(query, int(m_fieldNames.size()));
        }
        std::reverse(rows.begin(), rows.end());
    } else {
        // The first chunk asks for one row more, which tells whether the result ends within it.
        const qint64 limit = chunkIndex == 0 ? m_chunkRows + 1 : m_chunkRows;
        if (!m_keySortTerms.isEmpty()) {
            rows = readByKeys({}, m_keySortTerms.join(QStringLiteral(", ")), limit, start);
        } else {
            QSqlQuery query = m_query.run(forwardSql() + QStringLiteral(" limit ? offset ?"), {limit, start});
            // The first paged read by offset supplies the field names when nothing has read them
            // yet.
            if (m_fieldNames.isEmpty())
                takeFieldNames(query);
            while (query.next())
                rows << readRow(query, int(m_fieldNames.size()));
        }
        // Example: chunk 0 asks 101 rows. Getting 60 sets the count to 60. Getting 101 leaves it
        // unknown and the extra row is cut off below.
        if (rows.size() < limit && m_queryCount < 0) {
            m_queryCount = int(start + rows.size());
            tellCount(m_queryCount);
        }
        if (rows.size() > m_chunkRows)
            rows.resize(m_chunkRows);
    }
    storeChunk(chunkIndex, std::move(rows));
}

void DataSetPager::storeChunk(int chunkIndex, QVector<Row> rows)
{
    if (m_chunks.size() >= MaxCachedChunks) {
        // Forget the chunk used longest ago, but never the current row's.
        const int current = currentRow ? currentRow() : -1;
        const int keep = current >= 0 ? current / m_chunkRows : -1;
        auto oldest = m_chunks.end();
        for (auto it = m_chunks.begin(); it != m_chunks.end(); ++it) {
            if (it.key() != keep && (oldest == m_chunks.end() || it->lastUse < oldest->lastUse))
                oldest = it;
        }
        if (oldest != m_chunks.end())
            m_chunks.erase(oldest);
    }
    m_chunks.insert(chunkIndex, Chunk{std::move(rows), ++m_useCounter});
}

// The returned pointer is into a held chunk, which a later read can evict, so it should be used
// before the next read.
const DataSetPager::Row* DataSetPager::rowAt(int row)
{
    if (!m_active || row < 0)
        return nullptr;
    // Rows past the query's count are the appended rows, numbered in the order they were appended.
    if (m_queryCount >= 0 && row >= m_queryCount) {
        const int appended = row - m_queryCount;
        return appended < m_appended.size() ? &m_appended[appended] : nullptr;
    }
    const int chunkIndex = row / m_chunkRows;
    auto it = m_chunks.find(chunkIndex);
    if (it == m_chunks.end()) {
        // An unpaged result is wholly in memory already, so a missing chunk means the row does not
        // exist.
        if (!m_paged)
            return nullptr;
        readChunk(chunkIndex);
        it = m_chunks.find(chunkIndex);
        if (it == m_chunks.end())
            return nullptr;
    }
    it->lastUse = ++m_useCounter;
    const int offset = row % m_chunkRows;
    // The chunk can be shorter than m_chunkRows at the result's end, so an offset past its rows
    // gives null.
    return offset < it->rows.size() ? &it->rows[offset] : nullptr;
}

int DataSetPager::recordCount()
{
    if (!m_active)
        return 0;
    // An unknown count is computed once here, and the listener is told the total that includes
    // appended rows.
    if (m_queryCount < 0) {
        m_queryCount = countOfQuery();
        tellCount(m_queryCount + int(m_appended.size()));
    }
    return m_queryCount + int(m_appended.size());
}

// The count comes from the source, from the sorted key list, or from a count query; only the count
// query's result is memoized.
int DataSetPager::countOfQuery()
{
    if (m_rowSource)
        return m_rowSource->count();
    if (m_sortedKeys)
        return int(m_sortedKeys->size());
    // Counting a million rows is a pass over an index. The count of the same statement with the same
    // values is taken again only when the database or the date (today() in a condition) has changed
    // since, so that a register searched again or reopened at its record needs no second pass.
    const QString sql = countSql();
    const QVariantList values = m_query.runValues(sql);
    const QString changeStamp = m_query.changeStamp();
    // An empty stamp turns the memo off. That happens when the query reports no change stamp or
    // when the statement reads the clock or random().
    const QString stamp = changeStamp.isEmpty() || readsClock(sql)
                              ? QString()
                              : changeStamp + QLatin1Char(' ') + IsoDate(Today());
    // The memo matches only when the statement text, its bound values and the stamp are all the
    // same as last time.
    if (!stamp.isEmpty() && m_countMemo.stamp == stamp && m_countMemo.sql == sql &&
        m_countMemo.values == values)
        return m_countMemo.count;
    QSqlQuery query = m_query.run(sql);
    const int count = query.next() ? query.value(0).toInt() : 0;
    m_countMemo = CountMemo{sql, values, stamp, count};
    return count;
}

// Unlike recordCount this never queries; -1 means the count is not yet known.
int DataSetPager::knownRecordCount() const
{
    if (!m_active)
        return 0;
    return m_queryCount < 0 ? -1 : m_queryCount + int(m_appended.size());
}

// With the count unknown, reads row 0 (its chunk, if paged) rather than counting.
bool DataSetPager::isEmpty()
{
    if (!m_active)
        return true;
    if (!m_appended.isEmpty())
        return false;
    if (m_queryCount >= 0)
        return m_queryCount == 0;
    return rowAt(0) == nullptr;
}

// Returns the appended row's number. The count is taken first, which may run a count query, so the
// new row is numbered after every query row. Example: 42 query rows give row 42, which is
// m_appended[0].
int DataSetPager::append(const Row& row)
{
    const int count = recordCount();
    m_appended << row;
    return count;
}

void DataSetPager::forgetRow(int row)
{
    // An appended row only leaves m_appended; the query's count is not touched.
    if (m_queryCount >= 0 && row >= m_queryCount) {
        m_appended.remove(row - m_queryCount);
        return;
    }
    if (!m_paged) {
        // The whole result is in memory: the rows after it move up by one.
        QVector<Row> rows;
        // Gathers the consecutive chunks from chunk 0, removes the row and splits the rest again,
        // so the rows after it move up by one.
        for (int chunk = 0; m_chunks.contains(chunk); ++chunk)
            rows += m_chunks.value(chunk).rows;
        rows.remove(row);
        m_chunks.clear();
        for (qsizetype start = 0; start < rows.size(); start += m_chunkRows)
            m_chunks.insert(int(start / m_chunkRows), Chunk{rows.mid(start, m_chunkRows), 0});
    } else {
        // The rows from its chunk on are read again when they are reached; the earlier ones stay.
        if (m_sortedKeys)
            m_sortedKeys->remove(row);
        // Example: at 100 per chunk, forgetting row 250 drops chunks 2 and on. Rows 0..199 stay.
        const int firstChanged = row / m_chunkRows;
        m_chunks.removeIf([firstChanged](const auto& chunk) { return chunk.key() >= firstChanged; });
    }
    // A count of 0 or an unknown count (-1) is left as it is.
    if (m_queryCount > 0)
        --m_queryCount;
}

// A key sort is used only with exactly one key field on SQLite, when the statement has an order
// and the database would sort for it. Every term, keys included, must name a result column;
// otherwise the list is empty and reads go by offset.
QStringList DataSetPager::termsToSortKeysBy()
{
    if (m_keyFields.size() != 1 || !m_query.isSqlite())
        return {};
    const OrderClause order = SplitOrderBy(m_query.sql());
    if (order.terms.isEmpty())
        return {};
    // Only a result the database has to sort is worth it: an order an index gives is read directly.
    if (!m_query.sortsRows(forwardSql() + QStringLiteral(" limit ? offset ?"), {1, 0}))
        return {};
    // Reads only the column names: limit 0 returns no rows.
    QSqlQuery names = m_query.run(QStringLiteral("select * from (") + m_query.filtered(order.head) +
                                  QStringLiteral(") t_ limit 0"));
    takeFieldNames(names);
    QStringList terms;
    for (const QString& term : orderTermsWithKeys(order.terms, m_keyFields)) {
        const OrderColumn column = orderColumn(term, m_fieldNames);
        if (column.column.isEmpty())
            return {};
        terms << QuoteIdentifier(column.column) + (column.descending ? QStringLiteral(" DESC") : QString());
    }
    // The key field must be a column of the result, since rows are fetched back by it.
    if (fieldIndex(m_keyFields.first()) < 0)
        return {};
    return terms;
}

// Reads in two steps. First comes an ordered, limited key query, with an optional where whose
// values are bound ahead of limit and offset. Then rowsOfKeys fetches the whole rows of those
// keys.
QVector<DataSetPager::Row> DataSetPager::readByKeys(const SqlPart& where, const QString& orderTerms,
                                                    qint64 limit, qint64 offset)
{
    const QString result = resultSql();
    const int keyColumn = fieldIndex(m_keyFields.first());
    const QString key = QuoteIdentifier(m_fieldNames[keyColumn]);
    // The keys in order: the database sorts the order's columns and the key only.
    QVariantList keys;
    QSqlQuery keyQuery =
        m_query.run(QStringLiteral("select ") + key + QStringLiteral(" from ") + result +
                        (where.text.isEmpty() ? QString() : QStringLiteral(" where ") + where.text) +
                        QStringLiteral(" order by ") + orderTerms + QStringLiteral(" limit ? offset ?"),
                    where.values + QVariantList{limit, offset});
    while (keyQuery.next())
        keys << keyQuery.value(0);
    return rowsOfKeys(keys);
}

// Steps through all keys of the result in m_keySortTerms order once. The callback returns true to
// go on to the next row.
void DataSetPager::readSortedKeys()
{
    // One sort of the order's columns and the key, the keys stepped through directly.
    const QString key = QuoteIdentifier(m_fieldNames[fieldIndex(m_keyFields.first())]);
    auto keys = std::make_unique<SortedKeys>();
    QVector<QVariant> value(1);
    m_query.stepRows(QStringLiteral("select ") + key + QStringLiteral(" from ") + resultSql() +
                         QStringLiteral(" order by ") + m_keySortTerms.join(QStringLiteral(", ")),
                     {}, value, [&] {
                         keys->append(value[0]);
                         return true;
                     });
    m_sortedKeys = std::move(keys);
}

// Fetches the rows in one IN query with a placeholder per key, then lists them in the keys' order.
// Keys are matched by their text form, and a key with no row is skipped, so fewer rows than keys
// can come back.
QVector<DataSetPager::Row> DataSetPager::rowsOfKeys(const QVariantList& keys)
{
    const QString result = resultSql();
    const int keyColumn = fieldIndex(m_keyFields.first());
    const QString key = QuoteIdentifier(m_fieldNames[keyColumn]);
    // The whole rows of these keys.
    const QStringList marks(keys.size(), QStringLiteral("?"));
    QSqlQuery rowQuery =
        m_query.run(QStringLiteral("select * from ") + result + QStringLiteral(" where ") + key +
                        QStringLiteral(" in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                    keys);
    QHash<QString, Row> byKey;
    while (rowQuery.next()) {
        Row row = readRow(rowQuery, int(m_fieldNames.size()));
        byKey.insert(row.value(keyColumn).toString(), std::move(row));
    }
    QVector<Row> rows;
    rows.reserve(keys.size());
    for (const QVariant& value : std::as_const(keys)) {
        auto it = byKey.find(value.toString());
        if (it != byKey.end())
            rows << *it;
    }
    return rows;
}

// Empty unless key fields and field names are known and every order term, keys included, maps to a
// result column; callers then fall back to offsets.
QList<OrderTerm> DataSetPager::resultOrder() const
{
    if (m_keyFields.isEmpty() || m_fieldNames.isEmpty())
        return {};
    QList<OrderTerm> order;
    for (const QString& term : orderTermsWithKeys(SplitOrderBy(m_query.sql()).terms, m_keyFields)) {
        const OrderColumn column = orderColumn(term, m_fieldNames);
        if (column.column.isEmpty())
            return {};
        order << OrderTerm{column.column, column.descending};
    }
    return order;
}

bool DataSetPager::seeksByOrder() const
{
    return m_paged && m_query.isSqlite() && !resultOrder().isEmpty();
}

// Cached per open as -1 unknown, 0 no, 1 yes. It is set to 0 before checking, so a missing order
// or update table is remembered as "no".
bool DataSetPager::firstOrderColumnIndexed()
{
    if (m_firstColumnIndexed < 0) {
        m_firstColumnIndexed = 0;
        const QList<OrderTerm> order = resultOrder();
        const QString table = m_query.updateTable();
        if (order.isEmpty() || table.isEmpty())
            return false;
        if (m_query.indexLeadsWith(table, order[0].column))
            m_firstColumnIndexed = 1;
    }
    return m_firstColumnIndexed == 1;
}

// A missing column gives an invalid value, as QVector::value does for index -1.
DataSetPager::Row DataSetPager::orderValuesOfRow(const Row& row) const
{
    Row values;
    for (const OrderTerm& term : resultOrder())
        values << row.value(fieldIndex(term.column));
    return values;
}

// Backward reads use the reversed order, so rows come nearest first. With a key sort, the rows go
// through readByKeys.
QVector<DataSetPager::Row> DataSetPager::readWhere(const SqlPart& where, bool reversed, qint64 limit)
{
    const QString order = OrderTermsText(resultOrder(), reversed);
    if (!m_keySortTerms.isEmpty())
        return readByKeys(where, order, limit, 0);
    QSqlQuery query =
        m_query.run(QStringLiteral("select * from ") + resultSql() + QStringLiteral(" where ") + where.text +
                        QStringLiteral(" order by ") + order + QStringLiteral(" limit ?"),
                    where.values + QVariantList{limit});
    QVector<Row> rows;
    while (query.next())
        rows << readRow(query, int(m_fieldNames.size()));
    return rows;
}

QList<SqlPart> DataSetPager::besideConditions(const Row& orderValues, bool after, bool including)
{
    // Whether an index leads with the first order column decides how BesideConditions shapes its
    // conditions.
    const bool split = firstOrderColumnIndexed();
    return BesideConditions(resultOrder(), orderValues, after, including, split, true);
}

// Reads condition by condition until limit rows are gathered. Rows before the values come nearest
// first, and callers reverse them.
QVector<DataSetPager::Row> DataSetPager::readBeside(const Row& orderValues, bool after, bool including,
                                                    qint64 limit)
{
    QVector<Row> rows;
    for (const SqlPart& part : besideConditions(orderValues, after, including)) {
        if (rows.size() >= limit)
            break;
        rows += readWhere(part, !after, limit - rows.size());
    }
    return rows;
}

// Sums the rows matching each condition strictly before the given order values. That sum is the
// row number a row with those values has.
int DataSetPager::countBefore(const Row& orderValues)
{
    int count = 0;
    for (const SqlPart& part : besideConditions(orderValues, false, false)) {
        QSqlQuery query = m_query.run(QStringLiteral("select count(*) from ") + resultSql() +
                                          QStringLiteral(" where ") + part.text,
                                      part.values);
        count += query.next() ? query.value(0).toInt() : 0;
    }
    return count;
}

// fields and values must be the same length; each value is compared through
// DataSetDisplay::valuesMatch. A null row is never the record.
bool DataSetPager::isRecord(const Row* row, const QStringList& fields, const QVariantList& values) const
{
    if (!row)
        return false;
    for (int i = 0; i < fields.size(); ++i) {
        if (!DataSetDisplay::valuesMatch(row->value(fieldIndex(fields[i])), values[i]))
            return false;
    }
    return true;
}

int DataSetPager::placeRecord(const QStringList& fields, const QVariantList& values)
{
    // A row source finds the position itself; it is accepted only if the row read there is the
    // record.
    if (m_rowSource) {
        const int position = m_rowSource->position(fields, values);
        return position >= 0 && isRecord(rowAt(position), fields, values) ? position : -1;
    }
    QStringList keys;
    for (const QString& key : m_keyFields)
        keys << key.toUpper();
    QStringList asked;
    for (const QString& field : fields)
        asked << field.toUpper();
    // Placing works only when the fields are exactly the key fields, in the same order and
    // ignoring case, on a paged SQLite result.
    if (!m_paged || keys.isEmpty() || asked != keys || !m_query.isSqlite())
        return -1;
    if (m_fieldNames.isEmpty())
        takeFieldNames(m_query.run(forwardSql() + QStringLiteral(" limit 0")));
    if (m_sortedKeys) {
        // Its row number is the place of its key.
        const qsizetype position = fields.size() == 1 ? m_sortedKeys->indexOf(values.first()) : -1;
        return position >= 0 && isRecord(rowAt(int(position)), fields, values) ? int(position) : -1;
    }
    const QList<OrderTerm> order = resultOrder();
    if (order.isEmpty())
        return -1;

    // The order's values of the record.
    QStringList selected;
    for (const OrderTerm& term : order)
        selected << QuoteIdentifier(term.column);
    QStringList keyTerms;
    QVariantList keyValues;
    for (int i = 0; i < fields.size(); ++i) {
        const int column = fieldIndex(fields[i]);
        if (column < 0)
            return -1;
        keyTerms << QuoteIdentifier(m_fieldNames[column]) + QStringLiteral(" = ?");
        keyValues << SqlValue(values[i]);
    }
    QSqlQuery record = m_query.run(QStringLiteral("select ") + selected.join(QStringLiteral(", ")) +
                                       QStringLiteral(" from ") + resultSql() + QStringLiteral(" where ") +
                                       keyTerms.join(QStringLiteral(" and ")) + QStringLiteral(" limit 1"),
                                   keyValues);
    // No row with these keys in the result: it cannot be placed.
    if (!record.next())
        return -1;
    Row orderValues;
    for (int i = 0; i < order.size(); ++i)
        orderValues << record.value(i);

    // Its row number is the count of the rows before it. Where an index leads with the order's
    // first column, its chunk is read beside it: the rows before it back to the chunk's start, then
    // the record and the rows after it, each a range of that index. Without such an index each
    // read is a pass over the whole result, and the chunk is read in one pass by its row numbers.
    const int position = countBefore(orderValues);
    // Example: position 250 at 100 per chunk gives chunk 2. The index path reads 50 rows back from
    // the record, reverses them, then reads 50 rows from the record on.
    const int chunkIndex = position / m_chunkRows;
    if (!m_chunks.contains(chunkIndex) && !firstOrderColumnIndexed()) {
        readChunk(chunkIndex);
    } else if (!m_chunks.contains(chunkIndex)) {
        const qint64 before = position - qint64(chunkIndex) * m_chunkRows;
        QVector<Row> rows = readBeside(orderValues, false, false, before);
        // Fewer rows before than the count said means the result changed between the reads, so
        // placing gives up.
        if (rows.size() != before)
            return -1;
        std::reverse(rows.begin(), rows.end());
        const qint64 wanted = m_chunkRows - before;
        const QVector<Row> from = readBeside(orderValues, true, true, wanted);
        if (from.isEmpty() || !isRecord(&from.first(), fields, values))
            return -1;
        // Fewer rows from the record on than asked ends the result, which gives the count.
        if (from.size() < wanted && m_queryCount < 0) {
            m_queryCount = position + int(from.size());
            tellCount(m_queryCount);
        }
        rows += from;
        storeChunk(chunkIndex, std::move(rows));
    }
    // Confirms through rowAt, which also reads the chunk when it was evicted or never stored.
    return isRecord(rowAt(position), fields, values) ? position : -1;
}

// Needs an order made entirely of result columns, and either a full chunk before or a non-empty
// chunk after. Returns false so readChunk falls back to offsets.
bool DataSetPager::readChunkBesideNeighbour(int chunkIndex)
{
    if (!seeksByOrder())
        return false;
    const auto previous = m_chunks.constFind(chunkIndex - 1);
    if (previous != m_chunks.cend() && previous->rows.size() == m_chunkRows) {
        // The rows after the last row of the chunk before.
        QVector<Row> rows = readBeside(orderValuesOfRow(previous->rows.last()), true, false, m_chunkRows);
        // Example: chunk 4 at 100 per chunk after a full chunk 3. Reading 37 rows sets the count
        // to 437.
        if (rows.size() < m_chunkRows && m_queryCount < 0) {
            m_queryCount = chunkIndex * m_chunkRows + int(rows.size());
            tellCount(m_queryCount);
        }
        storeChunk(chunkIndex, std::move(rows));
        return true;
    }
    const auto following = m_chunks.constFind(chunkIndex + 1);
    if (chunkIndex >= 0 && following != m_chunks.cend() && !following->rows.isEmpty()) {
        // The rows before the first row of the chunk after; a chunk before another one is full.
        QVector<Row> rows = readBeside(orderValuesOfRow(following->rows.first()), false, false, m_chunkRows);
        // Fewer rows than a full chunk before a held chunk cannot be placed at their row numbers,
        // so offsets decide instead.
        if (rows.size() != m_chunkRows)
            return false;
        std::reverse(rows.begin(), rows.end());
        storeChunk(chunkIndex, std::move(rows));
        return true;
    }
    return false;
}

// Visits rows from fromRow with the values of the given columns, query rows then appended rows,
// and stops as soon as visit returns false. An unknown column throws before any row is visited.
void DataSetPager::scan(const QVector<int>& columns, int fromRow, const RowVisitor& visit)
{
    if (!m_active)
        return;
    fromRow = std::max(fromRow, 0);
    for (int column : columns) {
        if (column < 0 || column >= m_fieldNames.size())
            throw Error(QStringLiteral("Поле номер %1 не найдено").arg(column));
    }
    QVector<QVariant> values(columns.size());
    int queryRows = 0;
    if (m_rowSource) {
        // Packet after packet, each read on from the row before.
        int row = fromRow;
        // Reads through rowAt, so each packet is read on from the row before it, until rowAt finds
        // no row.
        for (const Row* held = rowAt(row); held; held = rowAt(++row)) {
            for (int i = 0; i < columns.size(); ++i)
                values[i] = held->value(columns[i]);
            if (!visit(row, values))
                return;
        }
        queryRows = row;
    } else if (!m_paged) {
        queryRows = m_queryCount;
        // readAll set the exact count and holds every row, so each cached row is present.
        for (int row = fromRow; row < m_queryCount; ++row) {
            const Row* cached = rowAt(row);
            for (int i = 0; i < columns.size(); ++i)
                values[i] = cached->value(columns[i]);
            if (!visit(row, values))
                return;
        }
    } else {
        QStringList quoted;
        for (int column : columns)
            quoted << QuoteIdentifier(m_fieldNames[column]);
        // With no columns asked, "select 1" keeps the statement valid while still stepping through
        // each row.
        if (quoted.isEmpty())
            quoted << QStringLiteral("1");
        const QString sql = QStringLiteral("select ") + quoted.join(QStringLiteral(", ")) +
                            QStringLiteral(" from (") + forwardSql() +
                            QStringLiteral(") t_ limit ? offset ?");
        int row = fromRow;
        // The largest qint64 as limit leaves only the offset bounding the rows. A false return
        // means visit stopped the scan.
        const bool finished = m_query.stepRows(sql, {std::numeric_limits<qint64>::max(), fromRow}, values,
                                               [&] { return visit(row++, values); });
        if (!finished)
            return;
        // With the count unknown, the row after the last one visited is the count.
        queryRows = m_queryCount >= 0 ? m_queryCount : row;
    }
    for (int i = 0; i < m_appended.size(); ++i) {
        const int row = queryRows + i;
        // Appended rows are numbered after the query's rows; those before fromRow are skipped.
        if (row < fromRow)
            continue;
        for (int c = 0; c < columns.size(); ++c)
            values[c] = m_appended[i].value(columns[c]);
        if (!visit(row, values))
            return;
    }
}
