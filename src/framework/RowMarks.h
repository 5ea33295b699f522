#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

// The marked rows of a grid, kept as their key values in marking order, so that they survive the
// reading of chunks and cost nothing per unmarked row. "Mark all" is a state of its own (every row
// of the result, in the result's order, less the rows unmarked since), so that marking a million
// rows reads nothing.
class RowMarks
{
public:
    using Key = QVector<QVariant>;

    // The text that identifies a key.
    static QString keyText(const Key& key);

    void clear();
    bool isEmpty() const { return !m_all && m_keys.isEmpty(); }
    bool allMarked() const { return m_all; }
    void markAll();

    bool isMarked(const Key& key) const { return isMarked(keyText(key)); }
    bool isMarked(const QString& keyText) const;
    void mark(const Key& key);
    void unmark(const Key& key);
    void toggle(const Key& key);

    // The explicitly marked keys in marking order (when not all rows are marked).
    const QVector<Key>& keys() const { return m_keys; }
    // Rows unmarked after marking all.
    int excludedCount() const { return int(m_excluded.size()); }

private:
    bool m_all = false;
    QVector<Key> m_keys;
    QHash<QString, qsizetype> m_index; // key text -> position in m_keys
    QSet<QString> m_excluded;
};
