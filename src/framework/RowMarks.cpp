/*
 * Tracks marked grid rows by key, either as an explicit list in marking order with a text index,
 * or as "all marked" less an excluded set. Every lookup goes through keyText, so equal keys from
 * different chunks match.
 */
#include "framework/RowMarks.h"

QString RowMarks::keyText(const Key& key)
{
    QString text;
    for (const QVariant& value : key) {
        // The 0x01 marker keeps a null apart from an empty string. The 0x1f separator keeps
        // ("ab","c") apart from ("a","bc").
        text += value.isNull() ? QStringLiteral("\x01") : value.toString();
        text += QChar(0x1f);
    }
    return text;
}

void RowMarks::clear()
{
    m_all = false;
    m_keys.clear();
    m_index.clear();
    m_excluded.clear();
}

void RowMarks::markAll()
{
    clear();
    m_all = true;
}

bool RowMarks::isMarked(const QString& text) const
{
    return m_all ? !m_excluded.contains(text) : m_index.contains(text);
}

void RowMarks::mark(const Key& key)
{
    const QString text = keyText(key);
    if (m_all) {
        m_excluded.remove(text);
        return;
    }
    if (m_index.contains(text))
        return;
    m_index.insert(text, m_keys.size());
    m_keys << key;
}

void RowMarks::unmark(const Key& key)
{
    const QString text = keyText(key);
    if (m_all) {
        m_excluded.insert(text);
        return;
    }
    const auto it = m_index.find(text);
    if (it == m_index.end())
        return;
    const qsizetype position = it.value();
    m_index.erase(it);
    m_keys.removeAt(position);
    // Every position after the removed key moves down by one, so the index stays aligned with
    // m_keys.
    for (auto& index : m_index) {
        if (index > position)
            --index;
    }
}

void RowMarks::toggle(const Key& key)
{
    if (isMarked(key))
        unmark(key);
    else
        mark(key);
}
