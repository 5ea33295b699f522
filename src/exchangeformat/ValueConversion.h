#pragma once

#include <QString>
#include <QVariant>

// How a value read from an exchange file is stored: by the declared type of the column it goes
// to, never by how the text looks. "00123" for a text column stays "00123"; "12.5" for a number
// column becomes 12.5; a date becomes the database's ISO text.
enum class ColumnKind { Text, Integer, Real, Date };

// The kind of a column from its declared SQLite type ("integer", "real", "date", "datetime", ...).
ColumnKind ColumnKindOf(const QString& declaredType);

// The result of a conversion: the value to bind (a null QVariant for an empty value), or the reason
// why the text does not fit the column.
struct ConvertedValue
{
    QVariant value;
    QString problem; // empty when the text fits
    bool ok() const { return problem.isEmpty(); }
};

// Converts a file's text for a column of the given kind. A null or (for numbers and dates) blank
// text is NULL. Numbers take "." or "," as the decimal separator; integers must be whole; dates are
// dd.MM.yyyy or ISO, optionally with a time of day, and must be real calendar dates of the years
// 1900 to 2099.
ConvertedValue ConvertExchangeValue(const QString& text, ColumnKind kind);
