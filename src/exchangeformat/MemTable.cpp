/*
 * Stores each row as one concatenated string plus end offsets, with negative offsets marking
 * nulls; value and isNull decode those offsets. The cursor calls (first, next, setRecNo) move the
 * current row that fieldValue and the Field helpers read.
 */
#include "exchangeformat/MemTable.h"

namespace {

qint32 decodedEnd(qint32 end)
{
    // Undoes the null marking: a null ending at 5 is stored as -6 and yields 5; -1, a null at
    // offset 0, yields 0.
    return end < 0 ? -end - 1 : end;
}

} // namespace

void MemTable::clear()
{
    clearRows();
    m_names.clear();
    m_index.clear();
}

void MemTable::clearRows()
{
    m_rows.clear();
    m_current = -1;
    m_eof = true;
}

int MemTable::addColumn(const QString& name)
{
    // The first spelling given is kept in m_names; a later name differing only in case gets the
    // existing index.
    const QString key = name.toUpper();
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd())
        return *it;
    m_names << name;
    m_index.insert(key, int(m_names.size()) - 1);
    return int(m_names.size()) - 1;
}

int MemTable::fieldIndex(const QString& name) const
{
    return m_index.value(name.toUpper(), -1);
}

int MemTable::appendRow(const QVector<QString>& values)
{
    Row row;
    qsizetype length = 0;
    // A first pass sums the lengths so the text is allocated once; values.value(c) yields a null
    // string past the end of values.
    for (int c = 0; c < fieldCount(); ++c)
        length += values.value(c).size();
    row.text.reserve(length);
    row.ends.reserve(fieldCount());
    for (int c = 0; c < fieldCount(); ++c) {
        const QString value = values.value(c);
        row.text.append(value);
        const auto end = qint32(row.text.size());
        // Example: {"ab", null, ""} gives text "ab" and ends {2, -3, 2}.
        row.ends << (value.isNull() ? -end - 1 : end);
    }
    m_rows << row;
    return int(m_rows.size()) - 1;
}

QString MemTable::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= fieldCount())
        return {};
    const Row& r = m_rows[row];
    const qint32 end = r.ends[column];
    if (end < 0)
        return {};
    // The start is the previous value's end, decoded because that value may be null; for column 2
    // of the example above it is 2.
    const qint32 start = column == 0 ? 0 : decodedEnd(r.ends[column - 1]);
    // An empty value comes back as a non-null empty string, so it stays distinct from a null one.
    if (start == end)
        return QStringLiteral("");
    return r.text.mid(start, end - start);
}

bool MemTable::isNull(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= fieldCount())
        return true;
    return m_rows[row].ends[column] < 0;
}

bool MemTable::setRecNo(int row)
{
    // An out-of-range row leaves the current row and eof unchanged.
    if (row < 0 || row >= m_rows.size())
        return false;
    m_current = row;
    m_eof = false;
    return true;
}

void MemTable::first()
{
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
}

bool MemTable::next()
{
    // At the last row the cursor stays on it while eof becomes true; with no current row next only
    // sets eof.
    if (m_current < 0 || m_current + 1 >= m_rows.size()) {
        m_eof = true;
        return false;
    }
    ++m_current;
    return true;
}

QString MemTable::fieldValue(const QString& name) const
{
    // An unknown name gives index -1, which value turns into a null string.
    return value(m_current, fieldIndex(name));
}

bool MemTable::fieldIsNull(const QString& name) const
{
    return isNull(m_current, fieldIndex(name));
}

QString FieldText(const QString& name, const MemTable& table)
{
    return table.fieldValue(name).trimmed();
}

int FieldInt(const QString& name, const MemTable& table)
{
    bool ok = false;
    const int value = FieldText(name, table).toInt(&ok);
    return ok ? value : 0;
}

double FieldFloat(const QString& name, const MemTable& table)
{
    QString text = FieldText(name, table);
    // Both "3,5" and "3.5" read as 3.5.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0;
}

bool FieldIsOne(const QString& name, const MemTable& table)
{
    // " 1 " counts after trimming, but "01" does not.
    return FieldText(name, table) == QLatin1String("1");
}
