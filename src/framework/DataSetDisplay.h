#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// How a data set's values are shown and compared as shown: display text of dates and numbers, and
// the declared types that tell which columns hold dates (the table's, or the register's for a
// computed column, which has none in SQLite).
class DataSetDisplay
{
public:
    // A register's declaration of a computed column's type; an empty type withdraws it.
    void declareFieldType(const QString& name, const QString& type);
    // The register's type of the column when it declared one, else the type the result gave.
    QString declaredType(const QString& fieldName, const QString& resultType) const;
    // The type holds dates or date-times.
    static bool isDateType(const QString& type);

    // A value of a column as the grid shows it: the ISO text of a date column as a date, any other
    // text as it stands; typed dates and numbers as displayText shows them.
    static QString columnText(bool dateColumn, const QVariant& value);
    // A value without a column: typed dates and ISO date texts as dates.
    static QString displayText(const QVariant& value);
    // True for the values a database gives for numbers (integers and fractions).
    static bool isNumber(const QVariant& value);
    // Values compared as the user sees them: numbers by value, everything else as text; NULL
    // matches NULL only.
    static bool valuesMatch(const QVariant& a, const QVariant& b);

private:
    QHash<QString, QString> m_registerTypes; // upper-cased names
};
