/*
 * Tests a cell's shown text against the find options, and walks a data set through its scan
 * callback to the nearest matching row in either direction. The scan stops when the callback
 * returns false.
 */
#include "framework/GridSearch.h"

#include "framework/DataSet.h"

bool TextMatches(const QString& shown, const FindOptions& options)
{
    const Qt::CaseSensitivity cs = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    switch (options.mode) {
    case MatchMode::Whole:
        return shown.compare(options.text, cs) == 0;
    case MatchMode::FromStart:
        return shown.startsWith(options.text, cs);
    case MatchMode::Anywhere:
        break;
    }
    return shown.contains(options.text, cs);
}

int FindRow(DataSet* dataSet, const QVector<int>& columns, const FindOptions& options, int fromRow)
{
    if (!dataSet || !dataSet->isOpen() || columns.isEmpty())
        return -1;
    int found = -1;
    auto matches = [&](const QVector<QVariant>& values) {
        for (int i = 0; i < values.size(); ++i) {
            // values[i] is paired with columns[i], and each value is turned into the text the grid
            // shows for that column before it is matched.
            if (TextMatches(dataSet->columnText(columns[i], values[i]), options))
                return true;
        }
        return false;
    };
    if (options.forward) {
        dataSet->scan(columns, fromRow, [&](int row, const QVector<QVariant>& values) {
            if (!matches(values))
                return true;
            found = row;
            return false;
        });
    } else {
        // Going backward, the scan runs from row 0 and overwrites found on every match until it
        // reaches fromRow, so the last match before fromRow wins.
        dataSet->scan(columns, 0, [&](int row, const QVector<QVariant>& values) {
            if (row >= fromRow)
                return false;
            if (matches(values))
                found = row;
            return true;
        });
    }
    return found;
}
