#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// An in-memory table of text values: named columns, rows in order, a current row. A value is a
// QString; a null QString is a null value. The exchange reader delivers its records in one, and the
// directory lists and loads read directory files through it.
//
// Rows are stored packed (one text and the end offsets of its values), so that a file of many
// records with over a hundred mostly empty columns stays small in memory.
class MemTable
{
public:
    // Removes the rows and the columns.
    void clear();
    // Removes the rows, keeping the columns.
    void clearRows();

    // Adds a column, or returns the index of the column of that name (compared without regard to
    // case) when there is one already.
    int addColumn(const QString& name);
    int fieldCount() const { return int(m_names.size()); }
    QStringList fieldNames() const { return m_names; }
    QString fieldName(int column) const { return m_names.value(column); }
    int fieldIndex(const QString& name) const; // without regard to case; -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    // Appends a row: value i is column i's; missing values are null. Returns the row's number.
    int appendRow(const QVector<QString>& values);

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    QString value(int row, int column) const; // null when null or out of range
    bool isNull(int row, int column) const;

    // The current row: -1 when there is none.
    int recNo() const { return m_current; }
    bool setRecNo(int row);
    void first();
    bool next(); // false (and eof) at the last row
    bool eof() const { return m_eof; }
    QString fieldValue(const QString& name) const; // of the current row; null when absent or null
    bool fieldIsNull(const QString& name) const;

private:
    struct Row
    {
        QString text;         // the values one after another
        QVector<qint32> ends; // end offset of each value in text; a null value as -(end) - 1
    };

    QStringList m_names;
    QHash<QString, int> m_index; // upper-cased names
    QVector<Row> m_rows;
    int m_current = -1;
    bool m_eof = true;
};

// Field accessors over the current row, like those over data sets.
QString FieldText(const QString& name, const MemTable& table); // trimmed; empty when no such field
int FieldInt(const QString& name, const MemTable& table);      // 0 when missing or not a number
double FieldFloat(const QString& name, const MemTable& table); // "," or "." as separator; 0 if none
bool FieldIsOne(const QString& name, const MemTable& table);   // the trimmed text is "1"
