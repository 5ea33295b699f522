#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

// What the migration reads an old database through: its tables, their columns and their rows. The
// Jet reader implements it over a .mdb file; tests implement it over rows they make themselves.

// The kinds of column an old database holds.
enum class SourceType {
    Boolean,  // yes/no
    Byte,     // 0..255
    Integer,  // 16 bits
    Long,     // 32 bits
    Single,   // 32-bit floating point
    Double,   // 64-bit floating point
    Currency, // fixed point, four decimals
    Numeric,  // decimal with its own precision and scale
    DateTime, // date and time of day
    Text,     // up to 255 characters
    Memo,     // long text
    Binary,   // bytes (binary and OLE object columns)
    Guid,     // replication identifier
};

struct SourceColumn
{
    QString name;
    SourceType type = SourceType::Text;
    bool autoNumber = false; // numbered by the database on insert
};

// One table of the source, read row by row from the first.
class SourceTable
{
public:
    virtual ~SourceTable() = default;
    virtual QString name() const = 0;
    virtual const QList<SourceColumn>& columns() const = 0;
    // The number of rows the source says the table holds.
    virtual qint64 declaredRowCount() const = 0;
    // The next row, one value per column: null for NULL; QString for text and memo; qlonglong for
    // yes/no (0/1), byte, integer and long; double for single and double (a single as the decimal
    // number it shows); the exact decimal text ("1995.5000", "-0.25") for currency and numeric;
    // QDateTime (UTC, no time zone rules) for date/time; QByteArray for binary; the braced text for a
    // replication identifier. False after the last row. A row that cannot be read raises Error.
    virtual bool next(QVariantList& row) = 0;
};

class SourceDatabase
{
public:
    virtual ~SourceDatabase() = default;
    // The user tables, in the order the source lists them (system tables left out).
    virtual QStringList tableNames() const = 0;
    // Opens a table for reading from its first row; raises Error when it cannot be read.
    virtual std::unique_ptr<SourceTable> openTable(const QString& name) = 0;
};
