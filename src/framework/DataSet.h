#pragma once

#include "framework/OrderSeek.h"
#include "framework/SortedKeys.h"
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class RowSource;

// A query with named parameters, a current row, fields read by name, locate by key, edit, insert,
// post and cancel, and a filter over its result. Rows are read lazily in chunks: opening a register
// over a million rows reads one chunk; the row count is read when first asked for; a jump towards
// the end reads the rows in reverse order from the end instead of skipping from the start.
//
// Values are the database's: dates are ISO text. fieldText() gives the display form.
class DataSet : public QObject
{
    Q_OBJECT

public:
    enum State { dsInactive, dsBrowse, dsEdit, dsInsert };

    explicit DataSet(const QString& connectionName, QObject* parent = nullptr);
    ~DataSet() override;

    void setConnectionName(const QString& name);
    QString connectionName() const { return m_connectionName; }
    QSqlDatabase database() const;

    // Rows read from a source instead of the connection (the register server): the statement is
    // handed to the source, the rows come in its packets, and the data set is read-only. None: the
    // connection again. Setting it closes the data set.
    void setRowSource(std::shared_ptr<RowSource> source);
    RowSource* rowSource() const { return m_rowSource.get(); }

    // The statement. Setting it closes the data set.
    void setSql(const QString& sql);
    QString sql() const { return m_sql; }

    // Parameters are matched by name without regard to case; a parameter without a value is NULL.
    QStringList paramNames() const;
    bool hasParam(const QString& name) const;
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    // Value i to the i-th parameter of the statement, counting every place a parameter appears (a
    // name used twice takes two values); a number of values that differs raises Error.
    void setParamsByPosition(const QVariantList& values);
    void clearParams();

    // The key fields identify a row: they make the order total (so that rows can be read from
    // either end) and they are the row key of post. Without them the table's primary key is used.
    void setKeyFields(const QStringList& names);
    QStringList keyFields() const { return m_keyFields; }

    // The table that post writes to; by default the first table after "from".
    void setUpdateTable(const QString& table);
    QString updateTable() const;

    // A condition over the result's columns (quoted names where needed), with its own parameters;
    // it keeps only the rows that satisfy it. An empty condition removes the filter.
    void setFilter(const QString& condition, const QVariantMap& params = {});
    QString filter() const { return m_filter; }
    QVariantMap filterParams() const { return m_filterParams; } // names upper-cased

    // Opening runs the statement and reads the first chunk. Errors raise Error with the database's
    // text.
    void open();
    // Opens at the record with these key values: reads the chunk that holds it instead of the first
    // and makes it current. When it is not in the result, opens as open() does; false then.
    bool openAt(const QStringList& fields, const QVariantList& values);
    void close();
    bool isOpen() const { return m_state != dsInactive; }
    void refresh(); // reopens with the same statement and returns to the same row number

    // Runs a statement that returns no rows; the number of rows affected.
    int execute();

    // The result's columns.
    int fieldCount() const { return int(m_fieldNames.size()); }
    QStringList fieldNames() const { return m_fieldNames; }
    QString fieldName(int column) const { return m_fieldNames.value(column); }
    int fieldIndex(const QString& name) const; // without regard to case; -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    // The type a result column was declared with in its table, lower case ("date", "datetime",
    // "integer", ...), or by the register for a computed column (declareFieldType); empty for an
    // undeclared computed column or when the driver does not tell.
    QString fieldDeclaredType(int column) const;
    // A register's declaration of a computed column's type (an expression has none in SQLite), e.g.
    // declareFieldType("DateMax", "date"). Kept over reopening; an empty type withdraws it.
    void declareFieldType(const QString& name, const QString& type);
    // The column holds dates or date-times by its declared type, never by how its values look.
    bool fieldIsDate(int column) const;

    // Rows: the count is read on first use; knownRecordCount is -1 until then.
    int recordCount();
    int knownRecordCount() const;
    bool isEmpty();

    // Navigation over rows 0 .. recordCount()-1. recNo is -1 when there is no row.
    int recNo() const { return m_current; }
    bool setRecNo(int row);
    void first();
    void last();
    bool next(); // false (and eof) at the last row
    bool prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    // Moves to the first row whose fields equal the values; false (current row kept) when none does.
    bool locate(const QStringList& fields, const QVariantList& values);

    // Reads the given columns of the rows from `fromRow` on, in the result's order, in one pass
    // without filling the chunk cache (searches and marks over the whole result). The visitor gets
    // the row number and the values in the order of `columns`, and returns false to stop.
    using RowVisitor = std::function<bool(int row, const QVector<QVariant>& values)>;
    void scan(const QVector<int>& columns, int fromRow, const RowVisitor& visit);

    // Values of any row, read on demand, and of the current row (the edit buffer while editing).
    QVariant value(int row, int column);
    QVariant fieldValue(const QString& name);
    QVariant fieldValue(int column);
    // The display text: dates as dd.MM.yyyy (with the time when it is not midnight).
    QString fieldText(const QString& name);
    // A value of the column as the grid shows it: the ISO text of a date column as a date, any other
    // text as it stands, whatever it looks like; typed dates and numbers as displayText shows them.
    QString columnText(int column, const QVariant& value) const;
    // A value without a column: typed dates and ISO date texts as dates.
    static QString displayText(const QVariant& value);
    // True for the values a database gives for numbers (integers and fractions).
    static bool isNumber(const QVariant& value);

    // Editing writes only the update table's own columns that were changed.
    State state() const { return m_state; }
    void edit();
    void insert();
    void setFieldValue(const QString& name, const QVariant& value);
    void post();
    void cancel();
    // Deletes the current row from the update table by its key and stays at the same row number (or
    // the last row). Only the rows from the deleted one on are read again, when they are reached, so
    // that deleting several rows in a row costs no reopen.
    void deleteRecord();

    // Tuning: rows per chunk and how many chunks stay in memory.
    void setChunkRows(int rows);
    int chunkRows() const { return m_chunkRows; }
    static constexpr int DefaultChunkRows = 500;
    static constexpr int MaxCachedChunks = 40;

Q_SIGNALS:
    void aboutToChange(); // the result is about to be replaced (open, close)
    void changed();       // the result was replaced
    void countKnown(int count);
    void currentRowChanged(int row);
    void rowUpdated(int row);
    void rowAppended(int row);

private:
    struct Chunk
    {
        QVector<QVector<QVariant>> rows;
        quint64 lastUse = 0;
    };
    struct ColumnInfo
    {
        bool writable = false;
        QString declaredType;
    };

    // Opens reading the chunk of the record with these key values, else the first; true when the
    // record was placed.
    bool openReading(const QStringList& fields, const QVariantList& values);
    QSqlQuery prepareQuery(const QString& sql, const QVariantMap& extra = {}) const;
    QSqlQuery runQuery(const QString& sql, const QVariantList& trailing = {}) const;
    // The values bound to the parameters of a statement, in their order.
    QVariantList boundValues(const QStringList& occurrences, const QVariantMap& extra) const;
    int countOfQuery();
    bool stepRows(const QString& sql, const QVariantList& trailing, QVector<QVariant>& values,
                  const std::function<bool()>& each) const;
    QString filteredSql(const QString& sql) const;
    QString forwardSql() const;
    QString reverseSql() const;
    QString countSql() const;
    bool canPage() const;
    // Places the record with these key values on an SQLite result ordered by its columns: its row
    // number is the count of the rows before it in the order, and its chunk is read beside it by
    // the order's values of the record. -1 when it cannot be placed so (the caller then scans).
    int placeRecord(const QStringList& fields, const QVariantList& values);
    bool isRecord(const QVector<QVariant>* row, const QStringList& fields, const QVariantList& values) const;
    // The order (with the key fields) as result columns; empty when a term is not one.
    QList<OrderTerm> resultOrder() const;
    // Rows can be found by the order's values instead of by their numbers.
    bool seeksByOrder() const;
    // The first column of the order leads an index of the update table: each range of it is then
    // asked for apart, so that the planner can walk that index.
    bool firstOrderColumnIndexed();
    QString resultSql() const; // "(<statement without its order>) t_"
    QVector<QVariant> orderValuesOfRow(const QVector<QVariant>& row) const;
    QList<SqlPart> besideConditions(const QVector<QVariant>& orderValues, bool after, bool including);
    int countBefore(const QVector<QVariant>& orderValues);
    // Up to `limit` rows beside a row, nearest first: after it in the order, or before it in the
    // reversed order; with `including` the row itself first.
    QVector<QVector<QVariant>> readBeside(const QVector<QVariant>& orderValues, bool after, bool including,
                                          qint64 limit);
    QVector<QVector<QVariant>> readWhere(const SqlPart& where, bool reversed, qint64 limit);
    // A chunk next to one in memory, read from the neighbouring row by the order; false when there
    // is none to start from.
    bool readChunkBesideNeighbour(int chunkIndex);
    // A result the database has to sort (no index gives its order) is read by its keys: the keys
    // of a chunk sorted with the order's columns only, then the rows of these keys, so that the
    // computed columns are worked out for the rows shown, not for every row sorted. The order
    // terms over the result's columns, or empty to read the statement directly.
    QStringList termsToSortKeysBy();
    QVector<QVector<QVariant>> readByKeys(const SqlPart& where, const QString& orderTerms, qint64 limit,
                                          qint64 offset);
    // The rows of these keys, in their order.
    QVector<QVector<QVariant>> rowsOfKeys(const QVariantList& keys);
    // Where no index leads with the order's first column, every such read would sort the whole
    // result again: its keys are then sorted once, and rows placed and read by them.
    void readSortedKeys();
    void readChunk(int chunkIndex);
    void readAll();
    void storeChunk(int chunkIndex, QVector<QVector<QVariant>> rows);
    const QVector<QVariant>* rowAt(int row);
    void setCurrent(int row);
    // Takes a deleted row out of what is held of the result.
    void forgetRow(int row);
    void resolveColumns();
    void takeFieldNames(const QSqlQuery& query);
    QStringList postKeyFields() const;
    QVariant columnValueForWrite(const QString& column, const QVariant& value) const;
    void postUpdate();
    void postInsert();

    // A count read, with its statement and values and the database's change stamp then (empty when
    // it cannot be told whether the result has changed since).
    struct CountMemo
    {
        QString sql;
        QVariantList values;
        QString stamp;
        int count = -1;
    };

    // The source's packet of rows from the row `start`, reading on from the row before when it is held.
    QVector<QVector<QVariant>> readFromSource(int chunkIndex, qint64 start, qint64 limit);
    void openSource();
    void refuseWritingToSource() const;

    QString m_connectionName;
    std::shared_ptr<RowSource> m_rowSource;
    int m_connectionChunkRows = DefaultChunkRows; // the chunk size to go back to without a source
    QString m_sql;
    QVariantMap m_params;            // upper-cased names
    QVariantList m_occurrenceValues; // by position, from setParamsByPosition
    QVariant paramAt(int occurrence, const QString& upperName) const;
    QStringList m_keyFields;
    QString m_updateTable;
    QString m_filter;
    QVariantMap m_filterParams;
    int m_chunkRows = DefaultChunkRows;

    State m_state = dsInactive;
    QStringList m_fieldNames;
    QStringList m_declaredTypes;
    QHash<QString, QString> m_registerTypes; // upper-cased names: declared by the register
    QHash<QString, int> m_fieldIndex;        // upper-cased names
    bool m_paged = false;
    QStringList m_keySortTerms;               // set while the result is read by its keys
    std::unique_ptr<SortedKeys> m_sortedKeys; // its keys in order, when sorted once
    int m_queryCount = -1;                    // rows of the query itself, -1 until known
    CountMemo m_countMemo;                    // the last count read
    int m_firstColumnIndexed = -1;            // firstOrderColumnIndexed, -1 until asked
    QHash<int, Chunk> m_chunks;
    QVector<QVector<QVariant>> m_appended; // rows inserted since opening
    quint64 m_useCounter = 0;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;

    QVector<QVariant> m_buffer;
    QVector<bool> m_changed;
    QVector<ColumnInfo> m_columns;
    bool m_columnsResolved = false;
};

// Field accessors that take any data set, also a closed one or none.
QString FieldText(const QString& name, DataSet* dataSet); // trimmed; empty when there is no such field
double FieldFloat(const QString& name, DataSet* dataSet); // 0 when missing or empty
int FieldInt(const QString& name, DataSet* dataSet);      // 0 when missing or not a number
bool FieldIsOne(const QString& name, DataSet* dataSet);   // the trimmed text is "1"
