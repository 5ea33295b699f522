#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class DataSetPager;
class DataSetQuery;

// A data set's edit buffer and its writes: the values of the row being edited or inserted, which
// of them were changed, and the update, insert and delete statements on the update table. Only the
// update table's own columns that were changed are written, each converted to the type the table
// declares (dates as ISO text, numbers from their text).
class DataSetEditor
{
public:
    DataSetEditor(DataSetQuery& query, DataSetPager& pager) : m_query(query), m_pager(pager) {}

    // Starts editing a row of the result's `columns` with its values (insertion: a row of NULLs).
    void begin(const QVector<QVariant>& row, int columns);
    void setValue(int column, const QVariant& value);
    QVariant value(int column) const { return m_buffer.value(column); }
    void clear();
    // The result's columns changed or the update table did: which are written is found again.
    void forgetColumns();

    // Writes the changed columns of the row `row` by its key and shows them in the held row.
    void postUpdate(int row);
    // Inserts the edited row; the row as written, with the key the database gave it.
    QVector<QVariant> postInsert();
    // Deletes the row by its key.
    void deleteRow(const QVector<QVariant>& row) const;

    // The row key of posts: the key fields, else the table's primary key.
    QStringList postKeyFields() const;

private:
    struct ColumnInfo
    {
        bool writable = false;
        QString declaredType;
    };

    void resolveColumns();
    QVariant columnValueForWrite(const QString& column, const QVariant& value) const;

    DataSetQuery& m_query;
    DataSetPager& m_pager;
    QVector<QVariant> m_buffer;
    QVector<bool> m_changed;
    QVector<ColumnInfo> m_columns;
    bool m_columnsResolved = false;
};
