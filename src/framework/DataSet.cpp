/*
 * A record set over one SQL statement, run on a named connection or on a RowSource, with its rows
 * held in chunks of m_chunkRows. When the statement cannot be paged, readAll loads the whole
 * result at once. Otherwise rowAt reads each chunk on demand through limit/offset, by seeking
 * beside a neighbouring chunk's order values, or through a list of sorted keys, and keeps at most
 * MaxCachedChunks of them. Navigation moves m_current and the bof/eof flags. Edits go through a
 * buffer: edit or insert, setFieldValue, then post, which writes an update or insert to the update
 * table. Inserted rows are kept in m_appended, numbered after the query's rows. The signals
 * aboutToChange, changed, countKnown and currentRowChanged keep views in step.
 */
#include "framework/DataSet.h"

#include "framework/DatabaseError.h"
#include "framework/Error.h"
#include "framework/RowSource.h"
#include "framework/SqlText.h"
#include "framework/SqliteHandle.h"
#include "framework/sDate.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

bool numeric(const QVariant& v, double& out)
{
    // Bools count as numbers here, so true matches 1. Any other value is a number only if its
    // trimmed text parses, as " 5 " does.
    if (DataSet::isNumber(v) || v.typeId() == QMetaType::Bool) {
        out = v.toDouble();
        return true;
    }
    bool ok = false;
    out = v.toString().trimmed().toDouble(&ok);
    return ok;
}

// Locate compares values as the user sees them: numbers by value, everything else as text.
bool valuesMatch(const QVariant& a, const QVariant& b)
{
    // Two nulls match, but a null never matches a value, not even an empty text.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    double x = 0;
    double y = 0;
    // Both sides are compared by value when each reads as a number, so "05", 5 and 5.0 all match
    // one another.
    if (numeric(a, x) && numeric(b, y))
        return x == y;
    return SqlValue(a).toString() == SqlValue(b).toString();
}

} // namespace

DataSet::DataSet(const QString& connectionName, QObject* parent)
    : QObject(parent), m_connectionName(connectionName)
{
}

DataSet::~DataSet() = default;

void DataSet::setConnectionName(const QString& name)
{
    // Closing first drops rows and field names read through the old connection.
    close();
    m_connectionName = name;
}

QSqlDatabase DataSet::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void DataSet::setRowSource(std::shared_ptr<RowSource> source)
{
    if (source == m_rowSource)
        return;
    close();
    // The chunk size used with the connection is remembered only while no source is set, so that
    // removing the source later restores it. A source imposes its own packet size.
    if (!m_rowSource)
        m_connectionChunkRows = m_chunkRows;
    m_rowSource = std::move(source);
    m_chunkRows = m_rowSource ? m_rowSource->packetRows() : m_connectionChunkRows;
}

void DataSet::openSource()
{
    // A source cannot apply a filter, so a set filter refuses the open.
    if (!m_filter.isEmpty())
        throw Error(QStringLiteral("Отбор по значениям столбцов недоступен для данных сервера реестра"));
    m_rowSource->open(m_sql, m_params);
    m_fieldNames = m_rowSource->fieldNames();
    m_declaredTypes = m_rowSource->fieldTypes();
    m_fieldIndex.clear();
    // Names are indexed from last to first so that, for repeated names, the first column's index
    // is the one left in the map.
    for (int c = int(m_fieldNames.size()) - 1; c >= 0; --c)
        m_fieldIndex.insert(m_fieldNames[c].toUpper(), c);
}

QVector<QVector<QVariant>> DataSet::readFromSource(int chunkIndex, qint64 start, qint64 limit)
{
    const auto previous = m_chunks.constFind(chunkIndex - 1);
    // The last row of the chunk before is passed only when that chunk is full, so the source can
    // read on from it. Otherwise it gets null.
    const QVector<QVariant>* before = previous != m_chunks.cend() && previous->rows.size() == m_chunkRows
                                          ? &previous->rows.last()
                                          : nullptr;
    return m_rowSource->rows(int(start), int(limit), before);
}

void DataSet::refuseWritingToSource() const
{
    if (m_rowSource)
        throw Error(QStringLiteral("Данные сервера реестра доступны только для чтения"));
}

void DataSet::setSql(const QString& sql)
{
    close();
    m_sql = sql;
    // Values given by position belong to the old statement's occurrences, so they are dropped.
    m_occurrenceValues.clear();
}

QStringList DataSet::paramNames() const
{
    return ParameterNames(m_sql);
}

bool DataSet::hasParam(const QString& name) const
{
    return ToPositionalSql(m_sql).occurrences.contains(name.toUpper());
}

void DataSet::setParam(const QString& name, const QVariant& value)
{
    m_params.insert(name.toUpper(), value);
    // A named value replaces any values given by position, so it then applies at every place the
    // name appears.
    m_occurrenceValues.clear();
}

QVariant DataSet::param(const QString& name) const
{
    return m_params.value(name.toUpper());
}

QVariant DataSet::paramAt(int occurrence, const QString& upperName) const
{
    // Values given by position belong to the statement's own parameters, which come first in every
    // statement built from it.
    if (occurrence < m_occurrenceValues.size())
        return m_occurrenceValues[occurrence];
    return m_params.value(upperName);
}

void DataSet::setParamsByPosition(const QVariantList& values)
{
    const QStringList occurrences = ToPositionalSql(m_sql).occurrences;
    // The count must equal the number of occurrences: a statement using :A twice and :B once needs
    // three values.
    if (values.size() != occurrences.size())
        throw Error(QStringLiteral("Запрос ожидает значений параметров: %1, передано: %2")
                        .arg(occurrences.size())
                        .arg(values.size()));
    // Where a name repeats, m_params keeps the last of its values. paramAt still gives each place
    // its own value.
    for (int i = 0; i < values.size(); ++i)
        m_params.insert(occurrences[i], values[i]);
    // A name that appears more than once may take a different value at each place.
    m_occurrenceValues = values;
}

void DataSet::clearParams()
{
    m_params.clear();
    m_occurrenceValues.clear();
}

void DataSet::setKeyFields(const QStringList& names)
{
    m_keyFields = names;
}

void DataSet::setUpdateTable(const QString& table)
{
    m_updateTable = table;
    // Which columns are writable depends on the table, so they are worked out again on the next
    // post.
    m_columnsResolved = false;
}

QString DataSet::updateTable() const
{
    // Without an explicit table, writes go to the first table named in the statement.
    return m_updateTable.isEmpty() ? FirstTableName(m_sql) : m_updateTable;
}

void DataSet::setFilter(const QString& condition, const QVariantMap& params)
{
    // The filter takes effect on the next open. Its parameter names are upper-cased so they match
    // the occurrence names that boundValues looks up.
    m_filter = condition.trimmed();
    m_filterParams.clear();
    for (auto it = params.begin(); it != params.end(); ++it)
        m_filterParams.insert(it.key().toUpper(), it.value());
}

void DataSet::setChunkRows(int rows)
{
    close();
    // At least one row per chunk; a row source's packet size overrides the size asked for.
    m_chunkRows = std::max(rows, 1);
    if (m_rowSource)
        m_chunkRows = m_rowSource->packetRows();
}

QSqlQuery DataSet::prepareQuery(const QString& sql, const QVariantMap& extra) const
{
    const QSqlDatabase db = database();
    if (!db.isOpen())
        throw Error(QStringLiteral("Нет подключения к базе данных"));
    const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
    // Jet function calls are rewritten only for SQLite; other drivers receive the statement as
    // written.
    const PositionalSql positional = ToPositionalSql(sqlite ? RewriteJetCalls(sql) : sql);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(positional.text))
        RaiseDatabaseError(query.lastError());
    const QVariantList values = boundValues(positional.occurrences, extra);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    return query;
}

QVariantList DataSet::boundValues(const QStringList& occurrences, const QVariantMap& extra) const
{
    QVariantList values;
    for (int i = 0; i < occurrences.size(); ++i) {
        const QString& name = occurrences[i];
        // A value in extra, such as a filter parameter, overrides the statement's own. Otherwise
        // occurrence i takes its value by position or by name through paramAt.
        values << SqlValue(extra.contains(name) ? extra.value(name) : paramAt(i, name));
    }
    return values;
}

QSqlQuery DataSet::runQuery(const QString& sql, const QVariantList& trailing) const
{
    QSqlQuery query = prepareQuery(sql, m_filterParams);
    // Trailing values are bound after the named occurrences: with two occurrences, {limit, offset}
    // are bound at positions 2 and 3.
    const int first = int(ToPositionalSql(sql).occurrences.size());
    for (int i = 0; i < trailing.size(); ++i)
        query.bindValue(first + i, trailing[i]);
    if (!query.exec())
        RaiseDatabaseError(query.lastError());
    return query;
}

int DataSet::execute()
{
    refuseWritingToSource();
    close();
    QSqlQuery query = prepareQuery(m_sql);
    if (!query.exec())
        RaiseDatabaseError(query.lastError());
    return query.numRowsAffected();
}

QString DataSet::filteredSql(const QString& sql) const
{
    if (m_filter.isEmpty())
        return sql;
    // The filter wraps the statement as a subquery aliased f_, so its condition refers to the
    // result's column names.
    return QStringLiteral("select * from (") + sql + QStringLiteral(") f_ where ") + m_filter;
}

bool DataSet::canPage() const
{
    // Paging appends an order and limit/offset to the statement, so only a plain select without
    // its own top-level limit, offset, fetch or set operation can be paged.
    if (!IsSelectStatement(m_sql) ||
        !m_sql.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive))
        return false;
    for (const char* word : {"limit", "union", "intersect", "except", "offset", "fetch"}) {
        if (FindTopLevelKeyword(m_sql, QString::fromLatin1(word)) >= 0)
            return false;
    }
    // Without an order nor keys to order by, separate queries over the statement may list its rows
    // in different orders (one served by an index, another by the table): read once, in one order.
    return !SplitOrderBy(m_sql).terms.trimmed().isEmpty() || !m_keyFields.isEmpty();
}

namespace {

QStringList orderTermsWithKeys(const QString& terms, const QStringList& keys)
{
    // The key fields are appended to the order unless a term already names them, bare or after a
    // table prefix. This makes the order total, so limit/offset pages neither repeat nor skip
    // rows. "name desc" with key "id" becomes "name desc, id", while "t.id" already counts as id.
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

} // namespace

QString DataSet::forwardSql() const
{
    const OrderClause order = SplitOrderBy(m_sql);
    const QStringList terms = orderTermsWithKeys(order.terms, m_keyFields);
    if (terms.isEmpty())
        return filteredSql(m_sql);
    return filteredSql(order.head.trimmed() + QStringLiteral(" order by ") +
                       terms.join(QStringLiteral(", ")));
}

QString DataSet::reverseSql() const
{
    // Reading backwards needs the key fields to make the reversed order total; with none, or when
    // the order cannot be reversed, it is empty and chunks are read forwards.
    if (m_keyFields.isEmpty())
        return {};
    const OrderClause order = SplitOrderBy(m_sql);
    const QString reversed =
        ReverseOrderTerms(orderTermsWithKeys(order.terms, m_keyFields).join(QStringLiteral(", ")));
    if (reversed.isEmpty())
        return {};
    return filteredSql(order.head.trimmed() + QStringLiteral(" order by ") + reversed);
}

QString DataSet::countSql() const
{
    // The order is dropped from the count, since it cannot change the number of rows.
    return QStringLiteral("select count(*) from (") + filteredSql(SplitOrderBy(m_sql).head) +
           QStringLiteral(") t_");
}

void DataSet::open()
{
    openReading({}, {});
}

bool DataSet::openAt(const QStringList& fields, const QVariantList& values)
{
    // When the open could not place the record, a located row found by scanning is taken instead.
    if (openReading(fields, values))
        return true;
    return !fields.isEmpty() && locate(fields, values);
}

bool DataSet::openReading(const QStringList& fields, const QVariantList& values)
{
    close();
    // Only statements that return rows can be opened; other statements go through execute.
    if (!IsSelectStatement(m_sql))
        throw Error(QStringLiteral("Запрос не возвращает строк: ") + m_sql.left(200));
    Q_EMIT aboutToChange();
    m_paged = m_rowSource || canPage();
    m_state = dsBrowse;
    // Whether an index leads with the order's first column is asked again for each open.
    m_firstColumnIndexed = -1;
    int placed = -1;
    try {
        m_keySortTerms.clear();
        m_sortedKeys.reset();
        if (m_rowSource)
            openSource();
        else if (m_paged)
            m_keySortTerms = termsToSortKeysBy();
        // All keys are read up front only when the database would sort and no index leads with the
        // first order column; otherwise each chunk's own query is cheap enough.
        if (!m_keySortTerms.isEmpty() && !firstOrderColumnIndexed())
            readSortedKeys();
        if (m_paged && !fields.isEmpty())
            placed = placeRecord(fields, values);
        // A placed record has already read its chunk; otherwise the first chunk, or the whole
        // result, is read.
        if (placed < 0 && m_paged)
            readChunk(0);
        else if (placed < 0)
            readAll();
    } catch (...) {
        m_state = dsInactive;
        m_chunks.clear();
        m_fieldNames.clear();
        m_declaredTypes.clear();
        m_fieldIndex.clear();
        Q_EMIT changed();
        throw;
    }
    // Reading row 0 here may query the database; the set is empty only when nothing was placed and
    // no first row exists.
    const bool empty = placed < 0 && rowAt(0) == nullptr;
    m_current = placed >= 0 ? placed : (empty ? -1 : 0);
    m_bof = m_current <= 0;
    m_eof = empty;
    Q_EMIT changed();
    // The count is known at this point when readAll ran or the first chunk ended within itself.
    if (m_queryCount >= 0)
        Q_EMIT countKnown(m_queryCount);
    Q_EMIT currentRowChanged(m_current);
    return placed >= 0;
}

void DataSet::close()
{
    if (m_state == dsInactive)
        return;
    Q_EMIT aboutToChange();
    m_state = dsInactive;
    m_chunks.clear();
    m_sortedKeys.reset();
    m_appended.clear();
    m_fieldNames.clear();
    m_declaredTypes.clear();
    m_fieldIndex.clear();
    m_columns.clear();
    m_columnsResolved = false;
    m_buffer.clear();
    m_changed.clear();
    m_queryCount = -1;
    m_current = -1;
    m_eof = m_bof = true;
    Q_EMIT changed();
    Q_EMIT currentRowChanged(-1);
}

void DataSet::refresh()
{
    const int row = m_current;
    open();
    // The set is reopened at the same row number, clamped to the new last row. Row 0 or no row
    // keeps the position open gives.
    if (row > 0)
        setRecNo(std::min(row, recordCount() - 1));
}

namespace {

// The declared column types of an SQLite statement; dates and numbers of other drivers arrive typed.
QString declaredType(const QSqlQuery& query, int column)
{
    // On the Qt SQLite driver the statement handle gives each column's declared type;
    // sqlite3_column_decltype has none for a computed column, which gives an empty text.
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0) {
        sqlite3_stmt* statement = *static_cast<sqlite3_stmt* const*>(handle.data());
        return statement ? QString::fromUtf8(sqlite3_column_decltype(statement, column)).toLower()
                         : QString();
    }
    switch (query.record().field(column).metaType().id()) {
    case QMetaType::QDate:
        return QStringLiteral("date");
    case QMetaType::QDateTime:
        return QStringLiteral("datetime");
    default:
        return {};
    }
}

QVector<QVariant> readRow(const QSqlQuery& query, int columns)
{
    // Each row holds every column of the result, in the result's order.
    QVector<QVariant> row(columns);
    for (int c = 0; c < columns; ++c)
        row[c] = query.value(c);
    return row;
}

} // namespace

void DataSet::takeFieldNames(const QSqlQuery& query)
{
    const QSqlRecord record = query.record();
    m_fieldNames.clear();
    m_declaredTypes.clear();
    for (int c = 0; c < record.count(); ++c) {
        m_fieldNames << record.fieldName(c);
        m_declaredTypes << declaredType(query, c);
    }
    m_fieldIndex.clear();
    for (int c = int(m_fieldNames.size()) - 1; c >= 0; --c)
        m_fieldIndex.insert(m_fieldNames[c].toUpper(), c);
}

void DataSet::readAll()
{
    // The whole result is read in one query. It is kept in chunks of m_chunkRows with lastUse 0,
    // bypassing storeChunk, so none of it is evicted, and the exact count is known at the end.
    QSqlQuery query = runQuery(filteredSql(m_sql));
    takeFieldNames(query);
    int total = 0;
    QVector<QVector<QVariant>> rows;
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

void DataSet::readChunk(int chunkIndex)
{
    // With 100 rows per chunk, chunk 3 covers rows 300 to 399; with a known count of 350 it ends
    // at 350. With the count known and start at or past the end, there is nothing to read.
    const qint64 start = qint64(chunkIndex) * m_chunkRows;
    qint64 end = start + m_chunkRows;
    if (m_queryCount >= 0)
        end = std::min<qint64>(end, m_queryCount);
    if (m_queryCount >= 0 && start >= end)
        return;
    if (m_rowSource) {
        QVector<QVector<QVariant>> rows = readFromSource(chunkIndex, start, end - start);
        // A source giving fewer rows than asked has reached its end, which fixes the count.
        if (rows.size() < end - start && m_queryCount < 0) {
            m_queryCount = int(start + rows.size());
            Q_EMIT countKnown(m_queryCount);
        }
        storeChunk(chunkIndex, std::move(rows));
        return;
    }
    if (m_sortedKeys) {
        // The count is known where a chunk read from the database would tell it: the chunk (the
        // first one with a row more) reaches past the last row.
        const qint64 limit = chunkIndex == 0 ? m_chunkRows + 1 : m_chunkRows;
        // With 80 keys, chunk 0 asks for 101 rows and 80 < 101 sets the count to 80, as a database
        // read would have. With 150 keys it stays unknown.
        if (m_queryCount < 0 && m_sortedKeys->size() < start + limit) {
            m_queryCount = int(m_sortedKeys->size());
            Q_EMIT countKnown(m_queryCount);
        }
        storeChunk(chunkIndex, rowsOfKeys(m_sortedKeys->slice(start, m_chunkRows)));
        return;
    }
    // Beside a chunk in memory, the chunk is found by the order's values of its neighbouring row
    // rather than by stepping over every row before it.
    if (readChunkBesideNeighbour(chunkIndex))
        return;

    const QString reverse = m_queryCount >= 0 ? reverseSql() : QString();
    const qint64 fromEnd = m_queryCount >= 0 ? m_queryCount - end : -1;
    QVector<QVector<QVariant>> rows;
    // With the count known, a chunk nearer the end is read in the reversed order from the end. For
    // a count of 1000 and chunk 9 (rows 900 to 999), fromEnd is 0, so the read skips no rows
    // instead of 900. The rows arrive last-first and are reversed back.
    if (!reverse.isEmpty() && fromEnd < start) {
        if (!m_keySortTerms.isEmpty()) {
            rows = readByKeys({}, ReverseOrderTerms(m_keySortTerms.join(QStringLiteral(", "))), end - start,
                              fromEnd);
        } else {
            QSqlQuery query = runQuery(reverse + QStringLiteral(" limit ? offset ?"), {end - start, fromEnd});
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
            // The first paged read may run before any field names are known, as when no sorted-key
            // terms were prepared.
            QSqlQuery query = runQuery(forwardSql() + QStringLiteral(" limit ? offset ?"), {limit, start});
            if (m_fieldNames.isEmpty())
                takeFieldNames(query);
            while (query.next())
                rows << readRow(query, int(m_fieldNames.size()));
        }
        // A short read ends the result: the count is the start plus the rows read.
        if (rows.size() < limit && m_queryCount < 0) {
            m_queryCount = int(start + rows.size());
            Q_EMIT countKnown(m_queryCount);
        }
        // The extra row asked for by the first chunk only served to find the end and is dropped.
        if (rows.size() > m_chunkRows)
            rows.resize(m_chunkRows);
    }
    storeChunk(chunkIndex, std::move(rows));
}

void DataSet::storeChunk(int chunkIndex, QVector<QVector<QVariant>> rows)
{
    if (m_chunks.size() >= MaxCachedChunks) {
        // Forget the chunk used longest ago, but never the current row's.
        const int keep = m_current >= 0 ? m_current / m_chunkRows : -1;
        auto oldest = m_chunks.end();
        for (auto it = m_chunks.begin(); it != m_chunks.end(); ++it) {
            if (it.key() != keep && (oldest == m_chunks.end() || it->lastUse < oldest->lastUse))
                oldest = it;
        }
        if (oldest != m_chunks.end())
            m_chunks.erase(oldest);
    }
    // The fresh counter value marks the new chunk as the most recently used.
    m_chunks.insert(chunkIndex, Chunk{std::move(rows), ++m_useCounter});
}

const QVector<QVariant>* DataSet::rowAt(int row)
{
    if (m_state == dsInactive || row < 0)
        return nullptr;
    // Rows past the query's count are rows inserted since the open: with a count of 50, row 51 is
    // m_appended[1].
    if (m_queryCount >= 0 && row >= m_queryCount) {
        const int appended = row - m_queryCount;
        return appended < m_appended.size() ? &m_appended[appended] : nullptr;
    }
    const int chunkIndex = row / m_chunkRows;
    auto it = m_chunks.find(chunkIndex);
    if (it == m_chunks.end()) {
        // Without paging the whole result is in memory, so a missing chunk means the row is past
        // the end.
        if (!m_paged)
            return nullptr;
        readChunk(chunkIndex);
        it = m_chunks.find(chunkIndex);
        if (it == m_chunks.end())
            return nullptr;
    }
    // Touching the chunk moves it away from eviction.
    it->lastUse = ++m_useCounter;
    const int offset = row % m_chunkRows;
    // The last chunk may be shorter than m_chunkRows, so a row inside its range may not exist.
    return offset < it->rows.size() ? &it->rows[offset] : nullptr;
}

int DataSet::fieldIndex(const QString& name) const
{
    return m_fieldIndex.value(name.toUpper(), -1);
}

int DataSet::recordCount()
{
    if (m_state == dsInactive)
        return 0;
    if (m_queryCount < 0) {
        // The count query runs at most once per open; later calls answer from m_queryCount.
        m_queryCount = countOfQuery();
        Q_EMIT countKnown(m_queryCount + int(m_appended.size()));
    }
    return m_queryCount + int(m_appended.size());
}

namespace {

// A statement whose rows may differ from one moment to the next with nothing changed in the database.
bool readsClock(const QString& sql)
{
    // Matches now, current_date, current_time, current_timestamp and random( as whole words, in
    // any case.
    static const QRegularExpression clock(QStringLiteral("\\bnow\\b|\\bcurrent_(date|time|timestamp)\\b|"
                                                         "\\brandom\\s*\\("),
                                          QRegularExpression::CaseInsensitiveOption);
    return clock.match(sql).hasMatch();
}

} // namespace

int DataSet::countOfQuery()
{
    if (m_rowSource)
        return m_rowSource->count();
    if (m_sortedKeys)
        return int(m_sortedKeys->size());
    // Counting a million rows is a pass over an index. The count of the same statement with the same
    // values is taken again only when the database or the date (today() in a condition) has changed
    // since, so that a register searched again or reopened at its record needs no second pass.
    const QString sql = countSql();
    const QVariantList values = boundValues(ToPositionalSql(sql).occurrences, m_filterParams);
    const QString changeStamp = SqliteChangeStamp(database());
    // The count is kept without a stamp when SqliteChangeStamp gives none or the statement reads
    // the clock. The comparison below needs a non-empty stamp, so such counts are never reused.
    const QString stamp = changeStamp.isEmpty() || readsClock(sql)
                              ? QString()
                              : changeStamp + QLatin1Char(' ') + IsoDate(Today());
    // A memo is reused only when the statement, its bound values and the stamp all match the last
    // count taken.
    if (!stamp.isEmpty() && m_countMemo.stamp == stamp && m_countMemo.sql == sql &&
        m_countMemo.values == values)
        return m_countMemo.count;
    QSqlQuery query = runQuery(sql);
    const int count = query.next() ? query.value(0).toInt() : 0;
    m_countMemo = CountMemo{sql, values, stamp, count};
    return count;
}

int DataSet::knownRecordCount() const
{
    if (m_state == dsInactive)
        return 0;
    // Unlike recordCount, this never queries and answers -1 while the count is unknown.
    return m_queryCount < 0 ? -1 : m_queryCount + int(m_appended.size());
}

bool DataSet::isEmpty()
{
    // Answered from what is known where possible: the main window asks after every change of a
    // register, and reading the first chunk again each time would query the database for nothing.
    if (m_state == dsInactive)
        return true;
    if (m_current >= 0 || !m_appended.isEmpty())
        return false;
    if (m_queryCount >= 0)
        return m_queryCount == 0;
    return rowAt(0) == nullptr;
}

void DataSet::setCurrent(int row)
{
    // Any pending edit is posted before moving, even to the same row. If the post throws, the
    // current row stays where it was.
    if (m_state == dsEdit || m_state == dsInsert)
        post();
    if (row == m_current)
        return;
    m_current = row;
    Q_EMIT currentRowChanged(row);
}

bool DataSet::setRecNo(int row)
{
    if (!rowAt(row))
        return false;
    setCurrent(row);
    m_bof = m_eof = false;
    return true;
}

void DataSet::first()
{
    if (!rowAt(0)) {
        m_bof = m_eof = true;
        return;
    }
    setCurrent(0);
    m_bof = true;
    m_eof = false;
}

void DataSet::last()
{
    const int count = recordCount();
    // Finding the last row may run the count query and read the last chunk.
    if (count == 0 || !rowAt(count - 1)) {
        m_bof = m_eof = true;
        return;
    }
    setCurrent(count - 1);
    m_eof = true;
    // The first row is the last one as well only when there is a single row.
    m_bof = count == 1;
}

bool DataSet::next()
{
    if (m_current < 0 || !rowAt(m_current + 1)) {
        m_eof = true;
        return false;
    }
    setCurrent(m_current + 1);
    m_bof = false;
    m_eof = false;
    return true;
}

bool DataSet::prior()
{
    // Rows before the current one always exist, so no read is needed.
    if (m_current <= 0) {
        m_bof = true;
        return false;
    }
    setCurrent(m_current - 1);
    m_bof = false;
    m_eof = false;
    return true;
}

bool DataSet::locate(const QStringList& fields, const QVariantList& values)
{
    if (m_state == dsInactive || fields.isEmpty() || fields.size() != values.size())
        return false;
    // A record looked up by its key is placed by counting, on the database, the rows before it.
    const int placed = placeRecord(fields, values);
    if (placed >= 0) {
        setCurrent(placed);
        m_bof = m_eof = false;
        return true;
    }
    QVector<int> columns;
    for (const QString& field : fields) {
        const int column = fieldIndex(field);
        // A field not in the result cannot match, so the search fails.
        if (column < 0)
            return false;
        columns << column;
    }
    // Only the compared columns are read, in the result's order, until the first match.
    int found = -1;
    // The visitor returns true to go on to the next row and false to stop at a match.
    scan(columns, 0, [&](int row, const QVector<QVariant>& rowValues) {
        for (int i = 0; i < columns.size(); ++i) {
            if (!valuesMatch(rowValues[i], values[i]))
                return true;
        }
        found = row;
        return false;
    });
    // The matched row is read through rowAt so that its chunk is in memory before it becomes
    // current.
    if (found < 0 || !rowAt(found))
        return false;
    setCurrent(found);
    m_bof = m_eof = false;
    return true;
}

namespace {

// An order term as a column of the result and its direction; empty column when the term is an
// expression, names a collation or where NULLs go.
struct OrderColumn
{
    QString column;
    bool descending = false;
};

OrderColumn orderColumn(QString term, const QStringList& fieldNames)
{
    // The direction is stripped first, then ordinals are tried: "2 desc" names the second result
    // column, descending. Otherwise any table prefix and surrounding brackets or quotes are
    // removed, and the name must be a plain identifier matching a result column
    // case-insensitively: t."Name" gives Name. Terms with collate, nulls first or last, or any
    // expression give an empty column.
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

} // namespace

QStringList DataSet::termsToSortKeysBy()
{
    const QSqlDatabase db = database();
    // Sorted keys apply only to a single key on SQLite with an explicit order.
    if (m_keyFields.size() != 1 || db.driverName() != QLatin1String("QSQLITE"))
        return {};
    const OrderClause order = SplitOrderBy(m_sql);
    if (order.terms.isEmpty())
        return {};
    // Only a result the database has to sort is worth it: an order an index gives is read directly.
    bool sorts = false;
    // The plan is asked for the same shape of statement that paging runs, with limit 1 offset 0. A
    // detail naming a temporary b-tree for ORDER BY shows that the database would sort.
    QSqlQuery plan = runQuery(
        QStringLiteral("explain query plan ") + forwardSql() + QStringLiteral(" limit ? offset ?"), {1, 0});
    while (plan.next()) {
        // The detail text is taken from the last column of each plan row.
        const QString detail = plan.value(plan.record().count() - 1).toString();
        sorts = sorts || (detail.contains(QStringLiteral("TEMP B-TREE")) &&
                          detail.contains(QStringLiteral("ORDER BY")));
    }
    if (!sorts)
        return {};
    // The field names are read with limit 0, so no rows are fetched. The terms below need them.
    QSqlQuery names = runQuery(QStringLiteral("select * from (") + filteredSql(order.head) +
                               QStringLiteral(") t_ limit 0"));
    takeFieldNames(names);
    QStringList terms;
    for (const QString& term : orderTermsWithKeys(order.terms, m_keyFields)) {
        const OrderColumn column = orderColumn(term, m_fieldNames);
        // Every term, the appended key included, must be a plain result column; otherwise the
        // sorting is left to the ordinary paged queries.
        if (column.column.isEmpty())
            return {};
        terms << QuoteIdentifier(column.column) + (column.descending ? QStringLiteral(" DESC") : QString());
    }
    // The key must be a column of the result, since the rows are fetched back by it.
    if (fieldIndex(m_keyFields.first()) < 0)
        return {};
    return terms;
}

QVector<QVector<QVariant>> DataSet::readByKeys(const SqlPart& where, const QString& orderTerms, qint64 limit,
                                               qint64 offset)
{
    // Two queries: the first sorts only the key and order columns to pick the keys of the page,
    // and rowsOfKeys then fetches their whole rows.
    const QString result = resultSql();
    const int keyColumn = fieldIndex(m_keyFields.first());
    const QString key = QuoteIdentifier(m_fieldNames[keyColumn]);
    // The keys in order: the database sorts the order's columns and the key only.
    QVariantList keys;
    QSqlQuery keyQuery =
        runQuery(QStringLiteral("select ") + key + QStringLiteral(" from ") + result +
                     (where.text.isEmpty() ? QString() : QStringLiteral(" where ") + where.text) +
                     QStringLiteral(" order by ") + orderTerms + QStringLiteral(" limit ? offset ?"),
                 where.values + QVariantList{limit, offset});
    while (keyQuery.next())
        keys << keyQuery.value(0);
    return rowsOfKeys(keys);
}

void DataSet::readSortedKeys()
{
    // One sort of the order's columns and the key, the keys stepped through directly.
    const QString key = QuoteIdentifier(m_fieldNames[fieldIndex(m_keyFields.first())]);
    auto keys = std::make_unique<SortedKeys>();
    // A one-slot buffer that stepRows fills with each key in turn.
    QVector<QVariant> value(1);
    stepRows(QStringLiteral("select ") + key + QStringLiteral(" from ") + resultSql() +
                 QStringLiteral(" order by ") + m_keySortTerms.join(QStringLiteral(", ")),
             {}, value, [&] {
                 keys->append(value[0]);
                 return true;
             });
    m_sortedKeys = std::move(keys);
}

QVector<QVector<QVariant>> DataSet::rowsOfKeys(const QVariantList& keys)
{
    const QString result = resultSql();
    const int keyColumn = fieldIndex(m_keyFields.first());
    const QString key = QuoteIdentifier(m_fieldNames[keyColumn]);
    // The whole rows of these keys.
    const QStringList marks(keys.size(), QStringLiteral("?"));
    QSqlQuery rowQuery =
        runQuery(QStringLiteral("select * from ") + result + QStringLiteral(" where ") + key +
                     QStringLiteral(" in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                 keys);
    QHash<QString, QVector<QVariant>> byKey;
    while (rowQuery.next()) {
        QVector<QVariant> row = readRow(rowQuery, int(m_fieldNames.size()));
        // Rows are matched back to keys by the key's text. The result comes out in the order of
        // keys, and a key whose row no longer exists is left out, making the chunk shorter.
        byKey.insert(row.value(keyColumn).toString(), std::move(row));
    }
    QVector<QVector<QVariant>> rows;
    rows.reserve(keys.size());
    for (const QVariant& value : std::as_const(keys)) {
        auto it = byKey.find(value.toString());
        if (it != byKey.end())
            rows << *it;
    }
    return rows;
}

QList<OrderTerm> DataSet::resultOrder() const
{
    // Empty when there are no key fields, no field names yet, or any term that is not a plain
    // result column. Callers take empty to mean that seeking by order values is unavailable.
    if (m_keyFields.isEmpty() || m_fieldNames.isEmpty())
        return {};
    QList<OrderTerm> order;
    for (const QString& term : orderTermsWithKeys(SplitOrderBy(m_sql).terms, m_keyFields)) {
        const OrderColumn column = orderColumn(term, m_fieldNames);
        if (column.column.isEmpty())
            return {};
        order << OrderTerm{column.column, column.descending};
    }
    return order;
}

bool DataSet::seeksByOrder() const
{
    return m_paged && database().driverName() == QLatin1String("QSQLITE") && !resultOrder().isEmpty();
}

bool DataSet::firstOrderColumnIndexed()
{
    // Cached per open: -1 unknown, 0 no, 1 yes. Each early return leaves 0.
    if (m_firstColumnIndexed < 0) {
        m_firstColumnIndexed = 0;
        const QList<OrderTerm> order = resultOrder();
        const QString table = updateTable();
        if (order.isEmpty() || table.isEmpty())
            return false;
        QSqlQuery indexes(database());
        // Column 1 of index_list is the index name, and column 2 of the first index_info row is
        // the column the index starts with.
        indexes.exec(QStringLiteral("pragma index_list(") + QuoteIdentifier(table) + QLatin1Char(')'));
        QStringList names;
        while (indexes.next())
            names << indexes.value(1).toString();
        for (const QString& name : std::as_const(names)) {
            QSqlQuery columns(database());
            columns.exec(QStringLiteral("pragma index_info(") + QuoteIdentifier(name) + QLatin1Char(')'));
            if (columns.next() &&
                columns.value(2).toString().compare(order[0].column, Qt::CaseInsensitive) == 0)
                m_firstColumnIndexed = 1;
        }
    }
    return m_firstColumnIndexed == 1;
}

QString DataSet::resultSql() const
{
    // The statement without its order, filtered, as a subquery aliased t_ for conditions, counts
    // and key lookups.
    return QStringLiteral("(") + filteredSql(SplitOrderBy(m_sql).head) + QStringLiteral(") t_");
}

QVector<QVariant> DataSet::orderValuesOfRow(const QVector<QVariant>& row) const
{
    QVector<QVariant> values;
    for (const OrderTerm& term : resultOrder())
        values << row.value(fieldIndex(term.column));
    return values;
}

QVector<QVector<QVariant>> DataSet::readWhere(const SqlPart& where, bool reversed, qint64 limit)
{
    // reversed flips every term, so reading backwards from a point returns the nearest rows first.
    const QString order = OrderTermsText(resultOrder(), reversed);
    if (!m_keySortTerms.isEmpty())
        return readByKeys(where, order, limit, 0);
    QSqlQuery query =
        runQuery(QStringLiteral("select * from ") + resultSql() + QStringLiteral(" where ") + where.text +
                     QStringLiteral(" order by ") + order + QStringLiteral(" limit ?"),
                 where.values + QVariantList{limit});
    QVector<QVector<QVariant>> rows;
    while (query.next())
        rows << readRow(query, int(m_fieldNames.size()));
    return rows;
}

QList<SqlPart> DataSet::besideConditions(const QVector<QVariant>& orderValues, bool after, bool including)
{
    const bool split = firstOrderColumnIndexed();
    // The split form is asked for only when an index leads with the first order column.
    return BesideConditions(resultOrder(), orderValues, after, including, split, true);
}

QVector<QVector<QVariant>> DataSet::readBeside(const QVector<QVariant>& orderValues, bool after,
                                               bool including, qint64 limit)
{
    QVector<QVector<QVariant>> rows;
    // The parts are read in turn, each adding rows until the limit is met. Rows before the point
    // come nearest-first, so callers reverse them.
    for (const SqlPart& part : besideConditions(orderValues, after, including)) {
        if (rows.size() >= limit)
            break;
        rows += readWhere(part, !after, limit - rows.size());
    }
    return rows;
}

int DataSet::countBefore(const QVector<QVariant>& orderValues)
{
    int count = 0;
    // The rows before a point are the sum of the counts of each part's rows, which is the point's
    // row number.
    for (const SqlPart& part : besideConditions(orderValues, false, false)) {
        QSqlQuery query = runQuery(QStringLiteral("select count(*) from ") + resultSql() +
                                       QStringLiteral(" where ") + part.text,
                                   part.values);
        count += query.next() ? query.value(0).toInt() : 0;
    }
    return count;
}

bool DataSet::isRecord(const QVector<QVariant>* row, const QStringList& fields,
                       const QVariantList& values) const
{
    if (!row)
        return false;
    for (int i = 0; i < fields.size(); ++i) {
        // Only the given fields are compared, and by valuesMatch, so 5 and "5" match.
        if (!valuesMatch(row->value(fieldIndex(fields[i])), values[i]))
            return false;
    }
    return true;
}

int DataSet::placeRecord(const QStringList& fields, const QVariantList& values)
{
    if (m_rowSource) {
        const int position = m_rowSource->position(fields, values);
        // A source reports the place itself; the row read there must still be the record.
        return position >= 0 && isRecord(rowAt(position), fields, values) ? position : -1;
    }
    QStringList keys;
    for (const QString& key : m_keyFields)
        keys << key.toUpper();
    QStringList asked;
    for (const QString& field : fields)
        asked << field.toUpper();
    // Placing by counting works only for a paged SQLite result looked up by exactly its key fields
    // in their order, so ("ID") with keys ("id") qualifies but ("ID","NAME") does not.
    if (!m_paged || keys.isEmpty() || asked != keys || database().driverName() != QLatin1String("QSQLITE"))
        return -1;
    // Before any chunk is read, the field names come from a limit 0 query so fieldIndex can
    // resolve the key.
    if (m_fieldNames.isEmpty())
        takeFieldNames(runQuery(forwardSql() + QStringLiteral(" limit 0")));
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
    // The record's own values of the order columns are the point from which the rows before it are
    // counted.
    QSqlQuery record = runQuery(QStringLiteral("select ") + selected.join(QStringLiteral(", ")) +
                                    QStringLiteral(" from ") + resultSql() + QStringLiteral(" where ") +
                                    keyTerms.join(QStringLiteral(" and ")) + QStringLiteral(" limit 1"),
                                keyValues);
    if (!record.next())
        return -1;
    QVector<QVariant> orderValues;
    for (int i = 0; i < order.size(); ++i)
        orderValues << record.value(i);

    // Its row number is the count of the rows before it. Where an index leads with the order's
    // first column, its chunk is read beside it: the rows before it back to the chunk's start, then
    // the record and the rows after it, each a range of that index. Without such an index each
    // read is a pass over the whole result, and the chunk is read in one pass by its row numbers.
    const int position = countBefore(orderValues);
    const int chunkIndex = position / m_chunkRows;
    if (!m_chunks.contains(chunkIndex) && !firstOrderColumnIndexed()) {
        readChunk(chunkIndex);
    } else if (!m_chunks.contains(chunkIndex)) {
        // With 100 rows per chunk and a record at 250, chunk 2 starts at 200, so 50 rows before it
        // are read backwards and reversed, then 50 rows from the record on.
        const qint64 before = position - qint64(chunkIndex) * m_chunkRows;
        QVector<QVector<QVariant>> rows = readBeside(orderValues, false, false, before);
        // Fewer rows than counted before the record means the result changed between the queries,
        // so the record is not placed.
        if (rows.size() != before)
            return -1;
        std::reverse(rows.begin(), rows.end());
        const qint64 wanted = m_chunkRows - before;
        const QVector<QVector<QVariant>> from = readBeside(orderValues, true, true, wanted);
        if (from.isEmpty() || !isRecord(&from.first(), fields, values))
            return -1;
        // Fewer rows than asked from the record on reach the end, which fixes the count.
        if (from.size() < wanted && m_queryCount < 0) {
            m_queryCount = position + int(from.size());
            Q_EMIT countKnown(m_queryCount);
        }
        rows += from;
        storeChunk(chunkIndex, std::move(rows));
    }
    // The row at the counted place must be the record; otherwise the place is not trusted.
    return isRecord(rowAt(position), fields, values) ? position : -1;
}

bool DataSet::readChunkBesideNeighbour(int chunkIndex)
{
    if (!seeksByOrder())
        return false;
    const auto previous = m_chunks.constFind(chunkIndex - 1);
    // Only a full chunk before places this chunk right after it: with 100 rows per chunk, the rows
    // after the last of chunk 4 are rows 500 and on.
    if (previous != m_chunks.cend() && previous->rows.size() == m_chunkRows) {
        // The rows after the last row of the chunk before.
        QVector<QVector<QVariant>> rows =
            readBeside(orderValuesOfRow(previous->rows.last()), true, false, m_chunkRows);
        // A short read reaches the end of the result and fixes the count.
        if (rows.size() < m_chunkRows && m_queryCount < 0) {
            m_queryCount = chunkIndex * m_chunkRows + int(rows.size());
            Q_EMIT countKnown(m_queryCount);
        }
        storeChunk(chunkIndex, std::move(rows));
        return true;
    }
    const auto following = m_chunks.constFind(chunkIndex + 1);
    if (chunkIndex >= 0 && following != m_chunks.cend() && !following->rows.isEmpty()) {
        // The rows before the first row of the chunk after; a chunk before another one is full.
        QVector<QVector<QVariant>> rows =
            readBeside(orderValuesOfRow(following->rows.first()), false, false, m_chunkRows);
        // Fewer than a chunk of rows before the following chunk means the rows shifted, so the
        // caller reads by offset instead.
        if (rows.size() != m_chunkRows)
            return false;
        std::reverse(rows.begin(), rows.end());
        storeChunk(chunkIndex, std::move(rows));
        return true;
    }
    return false;
}

namespace {

QVariant sqliteValue(sqlite3_stmt* statement, int column)
{
    // Any column that is not null, integer or float, text included, is read as UTF-16 text; the
    // byte count is halved to give characters.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    default: {
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
        return QString::fromUtf16(text, sqlite3_column_bytes16(statement, column) / 2);
    }
    }
}

[[noreturn]] void raiseSqliteError(sqlite3* handle, int rc)
{
    // Only the low byte, the primary result code, is compared, so extended busy and locked codes
    // also become DatabaseBusy, and callers can tell a busy database from other errors.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        throw DatabaseBusy();
    throw Error(QString::fromUtf8(sqlite3_errmsg(handle)));
}

} // namespace

// Runs a statement and hands its rows to `each` one by one (values filled in place), until `each`
// returns false; true when every row was handed over. On an SQLite connection the rows are stepped
// directly, which reads a million keys many times faster than through QSqlQuery.
bool DataSet::stepRows(const QString& sql, const QVariantList& trailing, QVector<QVariant>& values,
                       const std::function<bool()>& each) const
{
    const QSqlDatabase db = database();
    // When SqliteHandle gives a handle, the statement is prepared and stepped directly on it;
    // otherwise the rows come through QSqlQuery.
    if (sqlite3* handle = SqliteHandle(db)) {
        const PositionalSql positional = ToPositionalSql(RewriteJetCalls(sql));
        sqlite3_stmt* statement = nullptr;
        if (const int rc = sqlite3_prepare16_v2(handle, positional.text.utf16(),
                                                int(positional.text.size() * 2), &statement, nullptr);
            rc != SQLITE_OK)
            raiseSqliteError(handle, rc);
        // The statement is finalized on every way out, including an early stop by each and a
        // thrown error.
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(statement, sqlite3_finalize);
        int index = 1;
        for (const QString& name : positional.occurrences) {
            // SQLite numbers parameters from 1, so occurrence index-1 takes its value by position
            // or name, with filter parameters first as in boundValues.
            const QVariant value =
                m_filterParams.contains(name) ? m_filterParams.value(name) : paramAt(index - 1, name);
            BindSqliteValue(statement, index++, SqlValue(value));
        }
        // Trailing values follow the named ones, as in runQuery.
        for (const QVariant& value : trailing)
            BindSqliteValue(statement, index++, value);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int i = 0; i < values.size(); ++i)
                values[i] = sqliteValue(statement, i);
            if (!each())
                return false;
        }
        // Stepping ended on something other than done, which is an error.
        if (rc != SQLITE_DONE)
            raiseSqliteError(handle, rc);
        return true;
    }
    QSqlQuery query = runQuery(sql, trailing);
    while (query.next()) {
        for (int i = 0; i < values.size(); ++i)
            values[i] = query.value(i);
        if (!each())
            return false;
    }
    // The end of the rows or a failed read (a damaged page): only the error tells them apart.
    if (query.lastError().isValid())
        RaiseDatabaseError(query.lastError());
    return true;
}

void DataSet::scan(const QVector<int>& columns, int fromRow, const RowVisitor& visit)
{
    if (m_state == dsInactive)
        return;
    // Column numbers are checked before any row is read, so a bad one throws without visiting a
    // row.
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
        // A source is read through rowAt, so each packet reads on from the previous one.
        for (const QVector<QVariant>* held = rowAt(row); held; held = rowAt(++row)) {
            for (int i = 0; i < columns.size(); ++i)
                values[i] = held->value(columns[i]);
            if (!visit(row, values))
                return;
        }
        queryRows = row;
    } else if (!m_paged) {
        // An unpaged result is all in memory with its count known, so every row is there.
        queryRows = m_queryCount;
        for (int row = fromRow; row < m_queryCount; ++row) {
            const QVector<QVariant>* cached = rowAt(row);
            for (int i = 0; i < columns.size(); ++i)
                values[i] = cached->value(columns[i]);
            if (!visit(row, values))
                return;
        }
    } else {
        QStringList quoted;
        for (int column : columns)
            quoted << QuoteIdentifier(m_fieldNames[column]);
        // Without columns the statement still selects one constant, so each row is visited.
        if (quoted.isEmpty())
            quoted << QStringLiteral("1");
        const QString sql = QStringLiteral("select ") + quoted.join(QStringLiteral(", ")) +
                            QStringLiteral(" from (") + forwardSql() +
                            QStringLiteral(") t_ limit ? offset ?");
        int row = fromRow;
        // SQLite needs a limit before an offset, so the largest qint64 stands for no limit.
        const bool finished = stepRows(sql, {std::numeric_limits<qint64>::max(), fromRow}, values,
                                       [&] { return visit(row++, values); });
        if (!finished)
            return;
        // When the count is unknown, the number of rows stepped gives it.
        queryRows = m_queryCount >= 0 ? m_queryCount : row;
    }
    for (int i = 0; i < m_appended.size(); ++i) {
        const int row = queryRows + i;
        // Inserted rows follow the query's rows and are skipped until fromRow is reached.
        if (row < fromRow)
            continue;
        for (int c = 0; c < columns.size(); ++c)
            values[c] = m_appended[i].value(columns[c]);
        if (!visit(row, values))
            return;
    }
}

QVariant DataSet::value(int row, int column)
{
    // While editing or inserting, the current row shows the buffer instead of the cached row.
    if (row == m_current && (m_state == dsEdit || m_state == dsInsert))
        return m_buffer.value(column);
    const QVector<QVariant>* values = rowAt(row);
    return values ? values->value(column) : QVariant();
}

QVariant DataSet::fieldValue(int column)
{
    if (m_state == dsInsert || m_state == dsEdit)
        return m_buffer.value(column);
    return value(m_current, column);
}

QVariant DataSet::fieldValue(const QString& name)
{
    const int column = fieldIndex(name);
    return column < 0 ? QVariant() : fieldValue(column);
}

bool DataSet::isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString DataSet::fieldDeclaredType(int column) const
{
    // A type given through declareFieldType overrides the type the statement reported for that
    // column.
    const QString declared = m_registerTypes.value(m_fieldNames.value(column).toUpper());
    return declared.isEmpty() ? m_declaredTypes.value(column) : declared;
}

void DataSet::declareFieldType(const QString& name, const QString& type)
{
    // An empty type removes the override, and the statement's type applies again.
    if (type.isEmpty())
        m_registerTypes.remove(name.toUpper());
    else
        m_registerTypes.insert(name.toUpper(), type.toLower());
}

bool DataSet::fieldIsDate(int column) const
{
    const QString type = fieldDeclaredType(column);
    return type.contains(QLatin1String("date")) || type.contains(QLatin1String("time"));
}

QString DataSet::columnText(int column, const QVariant& value) const
{
    // Texts are shown as stored unless the column is a date, when ISO text is shown as dd.MM.yyyy.
    if (value.typeId() == QMetaType::QString && !fieldIsDate(column))
        return value.toString();
    return displayText(value);
}

QString DataSet::displayText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Up to 15 significant digits, so 0.1 + 0.2 shows as "0.3".
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return DisplayDate(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A midnight time is taken as a bare date and shows without the time.
        return dt.time() == QTime(0, 0) ? DisplayDate(dt.date())
                                        : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        // Text that looks like an ISO date and parses shows as a date; text that fails to parse
        // shows unchanged.
        if (LooksLikeIsoDate(text)) {
            const QDateTime dt = ParseIsoDateTime(text);
            if (dt.isValid())
                return dt.time() == QTime(0, 0) ? DisplayDate(dt.date())
                                                : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        }
        return text;
    }
    default:
        return value.toString();
    }
}

QString DataSet::fieldText(const QString& name)
{
    const int column = fieldIndex(name);
    return column < 0 ? QString() : columnText(column, fieldValue(column));
}

void DataSet::resolveColumns()
{
    if (m_columnsResolved)
        return;
    // Worked out once per open or table change, and before the table is known, so with no table
    // every column stays unwritable.
    m_columnsResolved = true;
    m_columns = QVector<ColumnInfo>(m_fieldNames.size());
    const QString table = updateTable();
    if (table.isEmpty())
        return;
    const QSqlDatabase db = database();

    // The table's own columns and their declared types.
    QHash<QString, QString> declared;
    if (db.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery info(db);
        // For SQLite, column 1 of table_info is the name and column 2 the declared type; other
        // drivers give the column's Qt type name instead.
        info.exec(QStringLiteral("pragma table_info(") + QuoteIdentifier(table) + QStringLiteral(")"));
        while (info.next())
            declared.insert(info.value(1).toString().toUpper(), info.value(2).toString().toLower());
    } else {
        const QSqlRecord record = db.record(table);
        for (int i = 0; i < record.count(); ++i)
            declared.insert(record.fieldName(i).toUpper(),
                            QString::fromLatin1(record.field(i).metaType().name()));
    }

    // Where the driver tells which table a column comes from, only that table's columns are written;
    // otherwise the first column of each name is taken for the table's own.
    QSqlQuery probe = prepareQuery(forwardSql() + QStringLiteral(" limit 0"), m_filterParams);
    probe.exec();
    const QSqlRecord record = probe.record();
    QSet<QString> taken;
    for (int c = 0; c < m_fieldNames.size(); ++c) {
        const QString upper = m_fieldNames[c].toUpper();
        // A column absent from the table is not written, and of two result columns with one name
        // only the first is.
        if (!declared.contains(upper) || taken.contains(upper))
            continue;
        const QString origin = c < record.count() ? record.field(c).tableName() : QString();
        if (!origin.isEmpty() && origin.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        taken.insert(upper);
        m_columns[c] = ColumnInfo{true, declared.value(upper)};
    }
}

QStringList DataSet::postKeyFields() const
{
    // Explicit key fields take precedence over the table's primary index.
    if (!m_keyFields.isEmpty())
        return m_keyFields;
    const QSqlIndex primary = database().primaryIndex(updateTable());
    QStringList keys;
    for (int i = 0; i < primary.count(); ++i)
        keys << primary.fieldName(i);
    return keys;
}

QVariant DataSet::columnValueForWrite(const QString& column, const QVariant& value) const
{
    const int index = fieldIndex(column);
    // A column not in the update table has no declared type and falls through to SqlValue.
    const QString type = m_columns.value(index).declaredType;
    const bool emptyText = value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty();
    if (type.contains(QLatin1String("date")) || type.contains(QLatin1String("time"))) {
        // A null or blank date, the empty mask included, is written as NULL.
        if (value.isNull() || (value.typeId() == QMetaType::QString && IsEmptyDateText(value.toString())))
            return {};
        QDateTime dt;
        if (value.typeId() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else
            dt = ParseAnyDateTime(value.toString());
        if (!dt.isValid())
            throw Error(QStringLiteral("Неверная дата в поле %1: %2").arg(column, value.toString()));
        // Only a type of exactly "date" is stored as a date; "datetime" and other date or time
        // types keep the time.
        return type == QLatin1String("date") ? IsoDate(dt.date()) : IsoDateTime(dt);
    }
    if (type.contains(QLatin1String("int")) || type.contains(QLatin1String("real")) ||
        type.contains(QLatin1String("floa")) || type.contains(QLatin1String("doub")) ||
        type.contains(QLatin1String("num"))) {
        // Blank text in a number column is written as NULL, and a bool as 1 or 0.
        if (value.isNull() || emptyText)
            return {};
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? 1 : 0;
        if (value.typeId() != QMetaType::QString)
            return value;
        QString text = value.toString().trimmed();
        // Text is trimmed and a decimal comma is accepted: "12,50" gives 12.5 in a real column,
        // while in an integer column "12,5" is refused.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        if (type.contains(QLatin1String("int"))) {
            const qlonglong number = text.toLongLong(&ok);
            if (ok)
                return number;
        } else {
            const double number = text.toDouble(&ok);
            if (ok)
                return number;
        }
        throw Error(QStringLiteral("Неверное число в поле %1: %2").arg(column, value.toString()));
    }
    return SqlValue(value);
}

void DataSet::edit()
{
    refuseWritingToSource();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    const QVector<QVariant>* row = rowAt(m_current);
    if (m_state != dsBrowse || !row)
        throw Error(QStringLiteral("Нет текущей записи для изменения"));
    // The buffer starts as a copy of the row, and the flags record which columns setFieldValue
    // touches, so only those are written.
    m_buffer = *row;
    m_changed = QVector<bool>(m_fieldNames.size(), false);
    m_state = dsEdit;
}

void DataSet::insert()
{
    refuseWritingToSource();
    if (m_state == dsInactive)
        throw Error(QStringLiteral("Набор данных закрыт"));
    // A pending edit is posted before the new insert starts.
    if (m_state == dsEdit || m_state == dsInsert)
        post();
    // A new row starts with every column null.
    m_buffer = QVector<QVariant>(m_fieldNames.size());
    m_changed = QVector<bool>(m_fieldNames.size(), false);
    m_state = dsInsert;
}

void DataSet::setFieldValue(const QString& name, const QVariant& value)
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw Error(QStringLiteral("Набор данных не в режиме изменения"));
    const int column = fieldIndex(name);
    if (column < 0)
        throw Error(QStringLiteral("Поле %1 не найдено").arg(name));
    m_buffer[column] = value;
    m_changed[column] = true;
}

void DataSet::cancel()
{
    // Nothing was written during the edit, so dropping the buffer is enough; the cached row is
    // untouched.
    if (m_state == dsEdit || m_state == dsInsert) {
        m_state = dsBrowse;
        m_buffer.clear();
        m_changed.clear();
    }
}

void DataSet::post()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // Writable columns and their types must be known before values are converted.
    resolveColumns();
    if (m_state == dsEdit)
        postUpdate();
    else
        postInsert();
}

void DataSet::postUpdate()
{
    QStringList assignments;
    QVariantList values;
    QVector<int> written;
    for (int c = 0; c < m_fieldNames.size(); ++c) {
        // Only columns that were set and belong to the update table are written.
        if (!m_changed[c] || !m_columns[c].writable)
            continue;
        assignments << QuoteIdentifier(m_fieldNames[c]) + QStringLiteral(" = ?");
        values << columnValueForWrite(m_fieldNames[c], m_buffer[c]);
        written << c;
    }
    if (!assignments.isEmpty()) {
        const QStringList keys = postKeyFields();
        if (keys.isEmpty())
            throw Error(QStringLiteral("Не задан ключ таблицы %1").arg(updateTable()));
        const QVector<QVariant>* original = rowAt(m_current);
        QStringList conditions;
        for (const QString& key : keys) {
            conditions << QuoteIdentifier(key) + QStringLiteral(" = ?");
            // Key values come from the cached row as it was before the edit, so an edit that
            // changes the key still finds its row. The buffer is used only without a cached row.
            values << (original ? original->value(fieldIndex(key)) : m_buffer.value(fieldIndex(key)));
        }
        QSqlQuery query(database());
        query.prepare(QStringLiteral("update ") + QuoteIdentifier(updateTable()) + QStringLiteral(" set ") +
                      assignments.join(QStringLiteral(", ")) + QStringLiteral(" where ") +
                      conditions.join(QStringLiteral(" and ")));
        // Values are bound in order: the assignments, then the keys.
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        if (!query.exec())
            RaiseDatabaseError(query.lastError());
        // The cached row shows what was written.
        auto* row = const_cast<QVector<QVariant>*>(rowAt(m_current));
        // The converted values are written into the cached row, which rowAt returns as const.
        for (int i = 0; row && i < written.size(); ++i)
            (*row)[written[i]] = values[i];
    }
    // With nothing to write, no statement runs, but the edit still ends and rowUpdated is emitted.
    m_state = dsBrowse;
    m_buffer.clear();
    m_changed.clear();
    Q_EMIT rowUpdated(m_current);
}

void DataSet::postInsert()
{
    QStringList columns;
    QVariantList values;
    for (int c = 0; c < m_fieldNames.size(); ++c) {
        if (!m_changed[c] || !m_columns[c].writable)
            continue;
        columns << QuoteIdentifier(m_fieldNames[c]);
        values << columnValueForWrite(m_fieldNames[c], m_buffer[c]);
        // The buffer keeps the converted value, so the appended row shows what was stored.
        m_buffer[c] = values.last();
    }
    QSqlQuery query(database());
    const QString table = QuoteIdentifier(updateTable());
    // With no columns set, the table's defaults fill the new row.
    if (columns.isEmpty()) {
        query.prepare(QStringLiteral("insert into ") + table + QStringLiteral(" default values"));
    } else {
        QStringList marks(columns.size(), QStringLiteral("?"));
        query.prepare(QStringLiteral("insert into ") + table + QStringLiteral(" (") +
                      columns.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                      marks.join(QStringLiteral(", ")) + QStringLiteral(")"));
    }
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec())
        RaiseDatabaseError(query.lastError());

    const QVariant id = query.lastInsertId();
    const QStringList keys = postKeyFields();
    // A single key left null in the buffer takes the id the database assigned.
    if (keys.size() == 1 && id.isValid()) {
        const int keyColumn = fieldIndex(keys.first());
        if (keyColumn >= 0 && m_buffer[keyColumn].isNull())
            m_buffer[keyColumn] = id;
    }
    // The count before appending is the new row's number: with 40 rows it becomes row 40, and the
    // count becomes 41. Taking it may run the count query.
    const int count = recordCount();
    m_appended << m_buffer;
    m_state = dsBrowse;
    m_buffer.clear();
    m_changed.clear();
    m_current = count;
    m_bof = m_eof = false;
    Q_EMIT rowAppended(count);
    Q_EMIT countKnown(count + 1);
    Q_EMIT currentRowChanged(count);
}

void DataSet::deleteRecord()
{
    refuseWritingToSource();
    // A pending edit is dropped, not posted, before deleting.
    cancel();
    const QVector<QVariant>* row = rowAt(m_current);
    if (!row)
        throw Error(QStringLiteral("Нет текущей записи для удаления"));
    const QStringList keys = postKeyFields();
    if (keys.isEmpty())
        throw Error(QStringLiteral("Не задан ключ таблицы %1").arg(updateTable()));
    QStringList conditions;
    QVariantList values;
    for (const QString& key : keys) {
        const int column = fieldIndex(key);
        if (column < 0)
            throw Error(QStringLiteral("Поле %1 не найдено").arg(key));
        conditions << QuoteIdentifier(key) + QStringLiteral(" = ?");
        // The delete finds the row by the key values of the cached row.
        values << row->value(column);
    }
    QSqlQuery query(database());
    if (!query.prepare(QStringLiteral("delete from ") + QuoteIdentifier(updateTable()) +
                       QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "))))
        RaiseDatabaseError(query.lastError());
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec())
        RaiseDatabaseError(query.lastError());
    const int deleted = m_current;
    Q_EMIT aboutToChange();
    forgetRow(deleted);
    Q_EMIT changed();
    if (m_queryCount >= 0)
        Q_EMIT countKnown(knownRecordCount());
    m_current = -1;
    // The cursor stays at the same row number, which now holds the next row, or moves to the last
    // row when the deleted row was last; no row is left when the set becomes empty.
    const int stay = rowAt(deleted) ? deleted : recordCount() - 1;
    m_bof = m_eof = stay < 0;
    if (stay >= 0)
        setCurrent(stay);
    else
        Q_EMIT currentRowChanged(-1);
}

void DataSet::forgetRow(int row)
{
    // An inserted row is simply removed from the appended list; the query's rows keep their
    // numbers.
    if (m_queryCount >= 0 && row >= m_queryCount) {
        m_appended.remove(row - m_queryCount);
        return;
    }
    if (!m_paged) {
        // The whole result is in memory: the rows after it move up by one.
        QVector<QVector<QVariant>> rows;
        // The chunks are joined in order, the row removed and the rest cut into chunks again, so
        // the rows after it move up by one.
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
        const int firstChanged = row / m_chunkRows;
        m_chunks.removeIf([firstChanged](const auto& chunk) { return chunk.key() >= firstChanged; });
    }
    // The count drops only when it is known and not zero.
    if (m_queryCount > 0)
        --m_queryCount;
}

QString FieldText(const QString& name, DataSet* dataSet)
{
    // An unset or closed set, or an unknown field, gives empty text; otherwise the trimmed display
    // text.
    if (!dataSet || !dataSet->isOpen() || !dataSet->hasField(name))
        return {};
    return dataSet->fieldText(name).trimmed();
}

double FieldFloat(const QString& name, DataSet* dataSet)
{
    const QString text = FieldText(name, dataSet);
    if (text.isEmpty())
        return 0;
    // The stored value is tried first. Failing that, the displayed text with a comma turned into a
    // point is parsed, and unparsable text gives 0.
    const QVariant value = dataSet->fieldValue(name);
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok)
        return number;
    return QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

int FieldInt(const QString& name, DataSet* dataSet)
{
    bool ok = false;
    // The displayed text must be a whole number: "12.5" or empty text gives 0.
    const int number = FieldText(name, dataSet).toInt(&ok);
    return ok ? number : 0;
}

bool FieldIsOne(const QString& name, DataSet* dataSet)
{
    // Only a displayed "1" counts, which includes a stored 1.0, shown as "1".
    return FieldText(name, dataSet) == QLatin1String("1");
}
