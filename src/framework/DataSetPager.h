#pragma once

#include "framework/OrderSeek.h"
#include "framework/SortedKeys.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class DataSetQuery;
class QSqlQuery;
class RowSource;

// A data set's rows, read lazily in chunks and held in a cache of the chunks used last. The row
// count is read when first asked for; a jump towards the end reads the rows in reverse order from
// the end; beside a chunk in memory, a chunk is found by the order's values of its neighbouring
// row rather than by stepping over every row before it; a record asked for by its key is placed by
// counting the rows before it. Rows inserted since opening are held after the result's rows.
// Statements are run through the data set's query, or the rows come from a row source.
class DataSetPager
{
public:
    using Row = QVector<QVariant>;
    using RowVisitor = std::function<bool(int row, const QVector<QVariant>& values)>;

    explicit DataSetPager(DataSetQuery& query) : m_query(query) {}

    // The current row, whose chunk is never forgotten; -1 when none.
    std::function<int()> currentRow;
    // Reading told the number of rows.
    std::function<void(int count)> countKnown;

    void setRowSource(std::shared_ptr<RowSource> source);
    RowSource* rowSource() const { return m_rowSource.get(); }
    void setChunkRows(int rows);
    int chunkRows() const { return m_chunkRows; }
    void setKeyFields(const QStringList& names) { m_keyFields = names; }
    QStringList keyFields() const { return m_keyFields; }

    // The result's columns: names, the index of a name without regard to case (-1 when absent), and
    // the type each was declared with, as the result tells.
    const QStringList& fieldNames() const { return m_fieldNames; }
    int fieldIndex(const QString& name) const { return m_fieldIndex.value(name.toUpper(), -1); }
    QString resultType(int column) const { return m_declaredTypes.value(column); }

    // Reads the chunk of the record with these key values, else the first chunk (or the whole
    // result when it cannot be read in chunks); the record's row number, or -1 when it was not
    // placed. A failure raises Error and leaves nothing open.
    int open(const QStringList& fields, const QVariantList& values);
    void close();
    bool isActive() const { return m_active; }

    // A row, read on demand; nullptr past the end or when closed.
    const Row* rowAt(int row);
    // The held row, to show what a post wrote.
    Row* heldRow(int row) { return const_cast<Row*>(rowAt(row)); }
    int recordCount();
    int knownRecordCount() const; // -1 until the count is known
    int queryCount() const { return m_queryCount; }
    bool isEmpty();
    // Adds a row inserted since opening; its row number.
    int append(const Row& row);
    // Takes a deleted row out of what is held.
    void forgetRow(int row);

    // The row number of the record with these key values when it can be placed on the database;
    // -1 otherwise (the caller then scans).
    int placeRecord(const QStringList& fields, const QVariantList& values);
    // Reads the given columns of the rows from `fromRow` on, in the result's order, in one pass
    // without filling the cache.
    void scan(const QVector<int>& columns, int fromRow, const RowVisitor& visit);

    // The statement ordered completely (its order with the key fields), with the filter.
    QString forwardSql() const;

    static constexpr int DefaultChunkRows = 500;
    static constexpr int MaxCachedChunks = 40;

private:
    struct Chunk
    {
        QVector<Row> rows;
        quint64 lastUse = 0;
    };
    // A count read, with its statement and values and the database's change stamp then (empty when
    // it cannot be told whether the result has changed since).
    struct CountMemo
    {
        QString sql;
        QVariantList values;
        QString stamp;
        int count = -1;
    };

    void tellCount(int count) const;
    bool canPage() const;
    QString reverseSql() const;
    QString countSql() const;
    int countOfQuery();
    void openSource();
    QVector<Row> readFromSource(int chunkIndex, qint64 start, qint64 limit);
    bool isRecord(const Row* row, const QStringList& fields, const QVariantList& values) const;
    // The order (with the key fields) as result columns; empty when a term is not one.
    QList<OrderTerm> resultOrder() const;
    // Rows can be found by the order's values instead of by their numbers.
    bool seeksByOrder() const;
    // The first column of the order leads an index of the update table: each range of it is then
    // asked for apart, so that the planner can walk that index.
    bool firstOrderColumnIndexed();
    QString resultSql() const; // "(<statement without its order>) t_"
    Row orderValuesOfRow(const Row& row) const;
    QList<SqlPart> besideConditions(const Row& orderValues, bool after, bool including);
    int countBefore(const Row& orderValues);
    // Up to `limit` rows beside a row, nearest first: after it in the order, or before it in the
    // reversed order; with `including` the row itself first.
    QVector<Row> readBeside(const Row& orderValues, bool after, bool including, qint64 limit);
    QVector<Row> readWhere(const SqlPart& where, bool reversed, qint64 limit);
    // A chunk next to one in memory, read from the neighbouring row by the order; false when there
    // is none to start from.
    bool readChunkBesideNeighbour(int chunkIndex);
    // A result the database has to sort (no index gives its order) is read by its keys: the keys
    // of a chunk sorted with the order's columns only, then the rows of these keys, so that the
    // computed columns are worked out for the rows shown, not for every row sorted. The order
    // terms over the result's columns, or empty to read the statement directly.
    QStringList termsToSortKeysBy();
    QVector<Row> readByKeys(const SqlPart& where, const QString& orderTerms, qint64 limit, qint64 offset);
    // The rows of these keys, in their order.
    QVector<Row> rowsOfKeys(const QVariantList& keys);
    // Where no index leads with the order's first column, every such read would sort the whole
    // result again: its keys are then sorted once, and rows placed and read by them.
    void readSortedKeys();
    void readChunk(int chunkIndex);
    void readAll();
    void storeChunk(int chunkIndex, QVector<Row> rows);
    void takeFieldNames(const QSqlQuery& query);

    DataSetQuery& m_query;
    std::shared_ptr<RowSource> m_rowSource;
    int m_connectionChunkRows = DefaultChunkRows; // the chunk size to go back to without a source
    int m_chunkRows = DefaultChunkRows;
    QStringList m_keyFields;

    bool m_active = false;
    QStringList m_fieldNames;
    QStringList m_declaredTypes;
    QHash<QString, int> m_fieldIndex; // upper-cased names
    bool m_paged = false;
    QStringList m_keySortTerms;               // set while the result is read by its keys
    std::unique_ptr<SortedKeys> m_sortedKeys; // its keys in order, when sorted once
    int m_queryCount = -1;                    // rows of the query itself, -1 until known
    CountMemo m_countMemo;                    // the last count read
    int m_firstColumnIndexed = -1;            // firstOrderColumnIndexed, -1 until asked
    QHash<int, Chunk> m_chunks;
    QVector<Row> m_appended; // rows inserted since opening
    quint64 m_useCounter = 0;
};
