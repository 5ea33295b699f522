#pragma once

#include <QVariant>
#include <QVariantList>

#include <vector>

// The keys of a result in its order, read once when the database has to sort the result (no index
// gives the order, e.g. a computed column): the row number of a record is the place of its key, and
// a chunk of rows is the rows of a run of keys. So paging over such a result sorts it once instead of
// once for every chunk read and every record placed.
//
// Whole-number keys are held as numbers (eight bytes a row), others as they come.
class SortedKeys
{
public:
    void append(const QVariant& key);
    qsizetype size() const;
    // The keys of the rows from `start`, at most `count`.
    QVariantList slice(qsizetype start, qsizetype count) const;
    // The row of a key; -1 when the result has none.
    qsizetype indexOf(const QVariant& key) const;
    // A deleted row: the rows after it move up by one.
    void remove(qsizetype row);

private:
    bool m_numbers = true;
    std::vector<qint64> m_numberKeys;
    QVariantList m_keys; // once a key is no whole number: every key
};
