#pragma once

#include "framework/DataSetDisplay.h"
#include "framework/DataSetEditor.h"
#include "framework/DataSetPager.h"
#include "framework/DataSetQuery.h"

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
//
// The front of four parts: the statement with its parameters and everything that runs SQL on the
// connection (DataSetQuery, the only part that knows a database engine), the rows read in chunks
// and their cache (DataSetPager), display text (DataSetDisplay), and the edit buffer with its
// writes (DataSetEditor). The front holds the state and the current row and tells its listeners.
class DataSet : public QObject
{
    Q_OBJECT

public:
    enum State { dsInactive, dsBrowse, dsEdit, dsInsert };

    explicit DataSet(const QString& connectionName, QObject* parent = nullptr);
    ~DataSet() override;

    void setConnectionName(const QString& name);
    QString connectionName() const { return m_query.connectionName(); }
    QSqlDatabase database() const;

    // Rows read from a source instead of the connection (the register server): the statement is
    // handed to the source, the rows come in its packets, and the data set is read-only. None: the
    // connection again. Setting it closes the data set.
    void setRowSource(std::shared_ptr<RowSource> source);
    RowSource* rowSource() const { return m_pager.rowSource(); }

    // The statement. Setting it closes the data set.
    void setSql(const QString& sql);
    QString sql() const { return m_query.sql(); }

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
    QStringList keyFields() const { return m_pager.keyFields(); }

    // The table that post writes to; by default the first table after "from".
    void setUpdateTable(const QString& table);
    QString updateTable() const;

    // A condition over the result's columns (quoted names where needed), with its own parameters;
    // it keeps only the rows that satisfy it. An empty condition removes the filter.
    void setFilter(const QString& condition, const QVariantMap& params = {});
    QString filter() const { return m_query.filter(); }
    QVariantMap filterParams() const { return m_query.filterParams(); } // names upper-cased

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
    int fieldCount() const { return int(m_pager.fieldNames().size()); }
    QStringList fieldNames() const { return m_pager.fieldNames(); }
    QString fieldName(int column) const { return m_pager.fieldNames().value(column); }
    // Without regard to case; -1 when absent.
    int fieldIndex(const QString& name) const { return m_pager.fieldIndex(name); }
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
    using RowVisitor = DataSetPager::RowVisitor;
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
    int chunkRows() const { return m_pager.chunkRows(); }
    static constexpr int DefaultChunkRows = DataSetPager::DefaultChunkRows;
    static constexpr int MaxCachedChunks = DataSetPager::MaxCachedChunks;

Q_SIGNALS:
    void aboutToChange(); // the result is about to be replaced (open, close)
    void changed();       // the result was replaced
    void countKnown(int count);
    void currentRowChanged(int row);
    void rowUpdated(int row);
    void rowAppended(int row);

private:
    // Opens reading the chunk of the record with these key values, else the first; true when the
    // record was placed.
    bool openReading(const QStringList& fields, const QVariantList& values);
    void setCurrent(int row);
    void refuseWritingToSource() const;

    DataSetQuery m_query;
    DataSetPager m_pager;
    DataSetDisplay m_display;
    DataSetEditor m_editor;

    State m_state = dsInactive;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
};

// Field accessors that take any data set, also a closed one or none.
QString FieldText(const QString& name, DataSet* dataSet); // trimmed; empty when there is no such field
double FieldFloat(const QString& name, DataSet* dataSet); // 0 when missing or empty
int FieldInt(const QString& name, DataSet* dataSet);      // 0 when missing or not a number
bool FieldIsOne(const QString& name, DataSet* dataSet);   // the trimmed text is "1"
