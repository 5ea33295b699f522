#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// The filter row of a register grid: one text per column, turned into a condition over the
// result's columns that the database evaluates on every row of the result.
//
// A text is a comparison when it begins with "=", "<>", ">=", "<=", ">" or "<" (a number is compared
// as a number, a date typed dd.MM.yyyy as a date); any other text keeps the rows whose value
// contains it, without regard to case (dates as they are shown, dd.MM.yyyy).
struct FilterTerm
{
    QString field;           // the result's column name
    QString text;            // as typed; empty texts are ignored
    bool dateColumn = false; // the column holds dates (ISO text in the database)
};

// The condition joined by " and "; the values go to `params` under the names :FLT_0, :FLT_1, ...
// Empty when no term has a text.
QString GridFilterCondition(const QList<FilterTerm>& terms, QVariantMap* params);
