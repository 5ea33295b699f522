/*
 * Holds a list of keys compactly. While every appended key is a whole number, the keys are kept in
 * a qint64 vector. The first key of another type converts the whole list to QVariants, and it
 * stays that way. size, slice, indexOf and remove work on whichever store is active.
 */
#include "framework/SortedKeys.h"

#include <algorithm>

namespace {

bool isWholeNumber(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::UInt;
}

} // namespace

void SortedKeys::append(const QVariant& key)
{
    if (m_numbers && isWholeNumber(key)) {
        m_numberKeys.push_back(key.toLongLong());
        return;
    }
    // The numbers are copied over in order, so existing positions keep their meaning after the
    // switch.
    if (m_numbers) {
        m_numbers = false;
        m_keys.reserve(qsizetype(m_numberKeys.size()) + 1);
        for (qint64 number : m_numberKeys)
            m_keys.append(qlonglong(number));
        m_numberKeys = {};
    }
    m_keys.append(key);
}

qsizetype SortedKeys::size() const
{
    return m_numbers ? qsizetype(m_numberKeys.size()) : m_keys.size();
}

QVariantList SortedKeys::slice(qsizetype start, qsizetype count) const
{
    // Out-of-range requests shrink: start 5 with count 10 on eight keys gives keys 5 to 7.
    start = std::clamp<qsizetype>(start, 0, size());
    count = std::clamp<qsizetype>(count, 0, size() - start);
    if (!m_numbers)
        return m_keys.mid(start, count);
    QVariantList keys;
    keys.reserve(count);
    for (qsizetype i = start; i < start + count; ++i)
        keys.append(qlonglong(m_numberKeys[size_t(i)]));
    return keys;
}

qsizetype SortedKeys::indexOf(const QVariant& key) const
{
    if (!m_numbers) {
        // A key given as text finds the key the database gave as a number, as the data set's
        // comparisons do.
        const QString text = key.toString();
        for (qsizetype i = 0; i < m_keys.size(); ++i) {
            if (m_keys[i] == key || m_keys[i].toString() == text)
                return i;
        }
        return -1;
    }
    bool ok = false;
    const qint64 number = key.toLongLong(&ok);
    // The round trip rejects text that only converts to a number: "007" and "12.5" find nothing,
    // while "12" finds 12.
    if (!ok || key.toString() != QString::number(number))
        return -1;
    const auto it = std::find(m_numberKeys.begin(), m_numberKeys.end(), number);
    return it == m_numberKeys.end() ? -1 : qsizetype(it - m_numberKeys.begin());
}

void SortedKeys::remove(qsizetype row)
{
    // A row outside the list is ignored.
    if (row < 0 || row >= size())
        return;
    if (m_numbers)
        m_numberKeys.erase(m_numberKeys.begin() + row);
    else
        m_keys.remove(row);
}
