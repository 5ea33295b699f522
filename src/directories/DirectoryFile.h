#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DataSet;
class MemTable;
class QSqlQuery;

// A directory file (".dat") is an exchange file whose one document holds one record element per
// directory row, with one value element per column.
inline const QString DirectoryProtocol = QStringLiteral("DIRECTORY");
inline const QString DirectoryDocTag = QStringLiteral("DIRECTORY_DOC");
inline const QString DirectoryRecordTag = QStringLiteral("ROW");

// Reads a directory file into the table, positioned on its first row. False, with an empty table,
// when the file is missing or holds no rows; a file that cannot be read raises Error.
bool ReadDirectoryFile(const QString& path, MemTable& table);

// Writes the rows of a data set as a directory file; the data set's first column TAG_ holds
// DirectoryRecordTag. The file is written under a temporary name and then put in place, so that a
// failure leaves an earlier file as it was. Returns the number of rows written.
int WriteDirectoryFile(const QString& path, DataSet* rows);
// Writes the rows of an executed query as a directory file, one value element per column named as
// the query's column; the same temporary-then-replace rule holds.
int WriteDirectoryFile(const QString& path, QSqlQuery& rows);
// Writes rows of values, one per column, as a directory file; the same rule holds.
int WriteDirectoryFile(const QString& path, const QStringList& columns, const QList<QVariantList>& rows);

// A readable directory source: UTF-8 text, tab-separated, the first line (after comment lines
// beginning with "#" and blank lines) the column names. A line with more fields than the header, or
// text that is not UTF-8, raises Error naming the file and line; a missing file raises Error too.
struct DirectorySource
{
    QStringList columns;
    QList<QStringList> rows;

    // The value of a named column in a row; empty when the row is shorter or there is no such column.
    QString value(const QStringList& row, const QString& column) const
    {
        return row.value(columns.indexOf(column));
    }
};
DirectorySource ReadDirectorySource(const QString& path);

// Converts a readable directory source into a directory file: UTF-8 text, tab-separated, the first
// line (after comment lines beginning with "#" and blank lines) the column names. A line with more
// fields than the header, or text that is not UTF-8, raises Error naming the file and line. Returns
// the number of rows written.
int ConvertDirectorySource(const QString& sourcePath, const QString& targetPath);
