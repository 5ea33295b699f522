/*
 * Edits one row in a buffer and writes it back to the update table with positional parameters.
 * begin copies a row into the buffer and clears its change flags, and setValue marks the columns
 * that were edited. postUpdate and postInsert write only the columns that were changed and are
 * writable, converting each value with columnValueForWrite; deleteRow removes a row by its key.
 * resolveColumns works out which columns are writable once and keeps the result until
 * forgetColumns is called, and the key comes from the pager's key fields or else from the table's
 * primary key.
 */
#include "framework/DataSetEditor.h"

#include "framework/DataSetPager.h"
#include "framework/DataSetQuery.h"
#include "framework/DatabaseError.h"
#include "framework/Error.h"
#include "framework/SqlText.h"
#include "framework/sDate.h"

#include <QDateTime>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

void DataSetEditor::begin(const QVector<QVariant>& row, int columns)
{
    m_buffer = row;
    // begin must come before setValue or a post, because those index the buffer and the flags by
    // column. columns must match the row's width.
    m_changed = QVector<bool>(columns, false);
}

void DataSetEditor::setValue(int column, const QVariant& value)
{
    // column must lie within the range set by begin.
    m_buffer[column] = value;
    m_changed[column] = true;
}

void DataSetEditor::clear()
{
    m_buffer.clear();
    m_changed.clear();
}

void DataSetEditor::forgetColumns()
{
    m_columns.clear();
    // The next resolveColumns works the columns out again, for example after the result's columns
    // change.
    m_columnsResolved = false;
}

void DataSetEditor::resolveColumns()
{
    if (m_columnsResolved)
        return;
    // The flag is set before any early return, so a data set without an update table is not probed
    // again until forgetColumns is called.
    m_columnsResolved = true;
    const QStringList& fieldNames = m_pager.fieldNames();
    // Every column starts as not writable; with no update table none becomes writable, so
    // postUpdate writes nothing and postInsert inserts default values.
    m_columns = QVector<ColumnInfo>(fieldNames.size());
    const QString table = m_query.updateTable();
    if (table.isEmpty())
        return;

    // The table's own columns and their declared types.
    const QHash<QString, QString> declared = m_query.tableColumnTypes(table);

    // Where the driver tells which table a column comes from, only that table's columns are written;
    // otherwise the first column of each name is taken for the table's own.
    QSqlQuery probe =
        m_query.prepare(m_pager.forwardSql() + QStringLiteral(" limit 0"), m_query.filterParams());
    // With "limit 0" the statement returns no rows, but the record still describes each result
    // column and the table it came from.
    probe.exec();
    const QSqlRecord record = probe.record();
    QSet<QString> taken;
    for (int c = 0; c < fieldNames.size(); ++c) {
        const QString upper = fieldNames[c].toUpper();
        // Only columns of the table are taken, and only the first column of each name, so when a
        // join gives two "ID" columns only the first one is written.
        if (!declared.contains(upper) || taken.contains(upper))
            continue;
        const QString origin = c < record.count() ? record.field(c).tableName() : QString();
        // When the driver names a different source table, the column is skipped even though its
        // name matches a column of the update table.
        if (!origin.isEmpty() && origin.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        taken.insert(upper);
        m_columns[c] = ColumnInfo{true, declared.value(upper)};
    }
}

QStringList DataSetEditor::postKeyFields() const
{
    // Explicit key fields take precedence over the table's primary key.
    if (!m_pager.keyFields().isEmpty())
        return m_pager.keyFields();
    return m_query.primaryKey(m_query.updateTable());
}

QVariant DataSetEditor::columnValueForWrite(const QString& column, const QVariant& value) const
{
    const int index = m_pager.fieldIndex(column);
    const QString type = m_columns.value(index).declaredType;
    const bool emptyText = value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty();
    if (type.contains(QLatin1String("date")) || type.contains(QLatin1String("time"))) {
        // Empty date text and NULL are both written as NULL.
        if (value.isNull() || (value.typeId() == QMetaType::QString && IsEmptyDateText(value.toString())))
            return {};
        QDateTime dt;
        if (value.typeId() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else
            dt = ParseAnyDateTime(value.toString());
        if (!dt.isValid())
            throw Error(QStringLiteral("Неверная дата в поле %1: %2").arg(column, value.toString()));
        // Only a type of exactly "date" is written as an ISO date; "datetime" and any other date
        // type keep the time.
        return type == QLatin1String("date") ? IsoDate(dt.date()) : IsoDateTime(dt);
    }
    // The column's kind is chosen by substrings of its type, so "bigint" counts as an integer and
    // "numeric" as a fraction.
    if (type.contains(QLatin1String("int")) || type.contains(QLatin1String("real")) ||
        type.contains(QLatin1String("floa")) || type.contains(QLatin1String("doub")) ||
        type.contains(QLatin1String("num"))) {
        if (value.isNull() || emptyText)
            return {};
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? 1 : 0;
        // Values that are not text, such as numbers or dates, are bound unchanged.
        if (value.typeId() != QMetaType::QString)
            return value;
        QString text = value.toString().trimmed();
        // A decimal comma is accepted, so "1,5" gives 1.5 in a real column; in an integer column
        // "1.5" does not parse and an Error is raised.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        if (type.contains(QLatin1String("int"))) {
            const qlonglong number = text.toLongLong(&ok);
            if (ok)
                return number;
        } else {
            const double number = text.toDouble(&ok);
            if (ok)
                return number;
        }
        throw Error(QStringLiteral("Неверное число в поле %1: %2").arg(column, value.toString()));
    }
    return SqlValue(value);
}

void DataSetEditor::postUpdate(int row)
{
    resolveColumns();
    const QStringList& fieldNames = m_pager.fieldNames();
    QStringList assignments;
    QVariantList values;
    QVector<int> written;
    for (int c = 0; c < fieldNames.size(); ++c) {
        if (!m_changed[c] || !m_columns[c].writable)
            continue;
        assignments << QuoteIdentifier(fieldNames[c]) + QStringLiteral(" = ?");
        values << columnValueForWrite(fieldNames[c], m_buffer[c]);
        written << c;
    }
    // When no writable column changed, no statement runs and no error is raised, even if the table
    // has no key.
    if (assignments.isEmpty())
        return;
    const QStringList keys = postKeyFields();
    if (keys.isEmpty())
        throw Error(QStringLiteral("Не задан ключ таблицы %1").arg(m_query.updateTable()));
    // The key values come from the held row, so a row whose key column was edited is still found
    // by its old key. The buffer is used only when the row is not held.
    const QVector<QVariant>* original = m_pager.rowAt(row);
    QStringList conditions;
    for (const QString& key : keys) {
        conditions << QuoteIdentifier(key) + QStringLiteral(" = ?");
        values << (original ? original->value(m_pager.fieldIndex(key))
                            : m_buffer.value(m_pager.fieldIndex(key)));
    }
    QSqlQuery query(m_query.database());
    query.prepare(QStringLiteral("update ") + QuoteIdentifier(m_query.updateTable()) +
                  QStringLiteral(" set ") + assignments.join(QStringLiteral(", ")) +
                  QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")));
    // The values are bound in the same order as the question marks: the assignments first, then
    // the key conditions.
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec())
        RaiseDatabaseError(query.lastError());
    // The held row shows what was written.
    QVector<QVariant>* held = m_pager.heldRow(row);
    // written has one entry for each of the first values, before the key values, so the held row
    // receives the converted values that were stored.
    for (int i = 0; held && i < written.size(); ++i)
        (*held)[written[i]] = values[i];
}

QVector<QVariant> DataSetEditor::postInsert()
{
    resolveColumns();
    const QStringList& fieldNames = m_pager.fieldNames();
    QStringList columns;
    QVariantList values;
    for (int c = 0; c < fieldNames.size(); ++c) {
        if (!m_changed[c] || !m_columns[c].writable)
            continue;
        columns << QuoteIdentifier(fieldNames[c]);
        values << columnValueForWrite(fieldNames[c], m_buffer[c]);
        // The buffer keeps the converted value, so the row that is returned holds what was written
        // rather than what was typed.
        m_buffer[c] = values.last();
    }
    QSqlQuery query(m_query.database());
    const QString table = QuoteIdentifier(m_query.updateTable());
    if (columns.isEmpty()) {
        // When nothing is set, the table's default values are inserted instead of an empty column
        // list.
        query.prepare(QStringLiteral("insert into ") + table + QStringLiteral(" default values"));
    } else {
        QStringList marks(columns.size(), QStringLiteral("?"));
        query.prepare(QStringLiteral("insert into ") + table + QStringLiteral(" (") +
                      columns.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                      marks.join(QStringLiteral(", ")) + QStringLiteral(")"));
    }
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec())
        RaiseDatabaseError(query.lastError());

    const QVariant id = query.lastInsertId();
    const QStringList keys = postKeyFields();
    if (keys.size() == 1 && id.isValid()) {
        const int keyColumn = m_pager.fieldIndex(keys.first());
        if (keyColumn >= 0 && m_buffer[keyColumn].isNull())
            m_buffer[keyColumn] = id;
    }
    return m_buffer;
}

void DataSetEditor::deleteRow(const QVector<QVariant>& row) const
{
    const QStringList keys = postKeyFields();
    if (keys.isEmpty())
        throw Error(QStringLiteral("Не задан ключ таблицы %1").arg(m_query.updateTable()));
    QStringList conditions;
    QVariantList values;
    for (const QString& key : keys) {
        const int column = m_pager.fieldIndex(key);
        // Every key column must be in the result, otherwise the delete could not be told which row
        // to remove.
        if (column < 0)
            throw Error(QStringLiteral("Поле %1 не найдено").arg(key));
        conditions << QuoteIdentifier(key) + QStringLiteral(" = ?");
        values << row.value(column);
    }
    QSqlQuery query(m_query.database());
    if (!query.prepare(QStringLiteral("delete from ") + QuoteIdentifier(m_query.updateTable()) +
                       QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "))))
        RaiseDatabaseError(query.lastError());
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec())
        RaiseDatabaseError(query.lastError());
}
