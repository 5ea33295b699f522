#pragma once

#include <QString>
#include <QVector>

class DataSet;

// Searching the rows of a data set by the texts the grid shows (the find dialog and the grid's
// incremental search). The search reads only the searched columns, in one pass on the database.

enum class MatchMode {
    Anywhere,  // the text occurs anywhere in the value
    Whole,     // the value equals the text
    FromStart, // the value begins with the text
};

struct FindOptions
{
    QString text;
    MatchMode mode = MatchMode::Anywhere;
    bool caseSensitive = false;
    bool forward = true;
};

bool TextMatches(const QString& shown, const FindOptions& options);

// Forward: the first row from `fromRow` on; backward: the last row before `fromRow`; where one of
// the data set's columns matches. -1 when there is none.
int FindRow(DataSet* dataSet, const QVector<int>& columns, const FindOptions& options, int fromRow);
