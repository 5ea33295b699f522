#include "framework/DataSet.h"

#include "framework/Error.h"
#include "framework/RowSource.h"
#include "framework/SqlText.h"

#include <algorithm>

DataSet::DataSet(const QString& connectionName, QObject* parent)
    : QObject(parent), m_query(connectionName), m_pager(m_query), m_editor(m_query, m_pager)
{
    m_pager.currentRow = [this] { return m_current; };
    m_pager.countKnown = [this](int count) { Q_EMIT countKnown(count); };
}

DataSet::~DataSet() = default;

void DataSet::setConnectionName(const QString& name)
{
    close();
    m_query.setConnectionName(name);
}

QSqlDatabase DataSet::database() const
{
    return m_query.database();
}

void DataSet::setRowSource(std::shared_ptr<RowSource> source)
{
    if (source.get() == m_pager.rowSource())
        return;
    close();
    m_pager.setRowSource(std::move(source));
}

void DataSet::refuseWritingToSource() const
{
    if (m_pager.rowSource())
        throw Error(QStringLiteral("Данные сервера реестра доступны только для чтения"));
}

void DataSet::setSql(const QString& sql)
{
    close();
    m_query.setSql(sql);
}

QStringList DataSet::paramNames() const
{
    return m_query.paramNames();
}

bool DataSet::hasParam(const QString& name) const
{
    return m_query.hasParam(name);
}

void DataSet::setParam(const QString& name, const QVariant& value)
{
    m_query.setParam(name, value);
}

QVariant DataSet::param(const QString& name) const
{
    return m_query.param(name);
}

void DataSet::setParamsByPosition(const QVariantList& values)
{
    m_query.setParamsByPosition(values);
}

void DataSet::clearParams()
{
    m_query.clearParams();
}

void DataSet::setKeyFields(const QStringList& names)
{
    m_pager.setKeyFields(names);
}

void DataSet::setUpdateTable(const QString& table)
{
    m_query.setUpdateTable(table);
    m_editor.forgetColumns();
}

QString DataSet::updateTable() const
{
    return m_query.updateTable();
}

void DataSet::setFilter(const QString& condition, const QVariantMap& params)
{
    m_query.setFilter(condition, params);
}

void DataSet::setChunkRows(int rows)
{
    close();
    m_pager.setChunkRows(rows);
}

int DataSet::execute()
{
    refuseWritingToSource();
    close();
    return m_query.execute();
}

void DataSet::open()
{
    openReading({}, {});
}

bool DataSet::openAt(const QStringList& fields, const QVariantList& values)
{
    if (openReading(fields, values))
        return true;
    return !fields.isEmpty() && locate(fields, values);
}

bool DataSet::openReading(const QStringList& fields, const QVariantList& values)
{
    close();
    if (!IsSelectStatement(m_query.sql()))
        throw Error(QStringLiteral("Запрос не возвращает строк: ") + m_query.sql().left(200));
    Q_EMIT aboutToChange();
    m_state = dsBrowse;
    int placed = -1;
    try {
        placed = m_pager.open(fields, values);
    } catch (...) {
        m_state = dsInactive;
        Q_EMIT changed();
        throw;
    }
    const bool empty = placed < 0 && m_pager.rowAt(0) == nullptr;
    m_current = placed >= 0 ? placed : (empty ? -1 : 0);
    m_bof = m_current <= 0;
    m_eof = empty;
    Q_EMIT changed();
    if (m_pager.queryCount() >= 0)
        Q_EMIT countKnown(m_pager.queryCount());
    Q_EMIT currentRowChanged(m_current);
    return placed >= 0;
}

void DataSet::close()
{
    if (m_state == dsInactive)
        return;
    Q_EMIT aboutToChange();
    m_state = dsInactive;
    m_pager.close();
    m_editor.forgetColumns();
    m_editor.clear();
    m_current = -1;
    m_eof = m_bof = true;
    Q_EMIT changed();
    Q_EMIT currentRowChanged(-1);
}

void DataSet::refresh()
{
    const int row = m_current;
    open();
    if (row > 0)
        setRecNo(std::min(row, recordCount() - 1));
}

int DataSet::recordCount()
{
    return m_pager.recordCount();
}

int DataSet::knownRecordCount() const
{
    return m_pager.knownRecordCount();
}

bool DataSet::isEmpty()
{
    // Answered from what is known where possible: the main window asks after every change of a
    // register, and reading the first chunk again each time would query the database for nothing.
    if (m_state == dsInactive)
        return true;
    if (m_current >= 0)
        return false;
    return m_pager.isEmpty();
}

void DataSet::setCurrent(int row)
{
    if (m_state == dsEdit || m_state == dsInsert)
        post();
    if (row == m_current)
        return;
    m_current = row;
    Q_EMIT currentRowChanged(row);
}

bool DataSet::setRecNo(int row)
{
    if (!m_pager.rowAt(row))
        return false;
    setCurrent(row);
    m_bof = m_eof = false;
    return true;
}

void DataSet::first()
{
    if (!m_pager.rowAt(0)) {
        m_bof = m_eof = true;
        return;
    }
    setCurrent(0);
    m_bof = true;
    m_eof = false;
}

void DataSet::last()
{
    const int count = recordCount();
    if (count == 0 || !m_pager.rowAt(count - 1)) {
        m_bof = m_eof = true;
        return;
    }
    setCurrent(count - 1);
    m_eof = true;
    m_bof = count == 1;
}

bool DataSet::next()
{
    if (m_current < 0 || !m_pager.rowAt(m_current + 1)) {
        m_eof = true;
        return false;
    }
    setCurrent(m_current + 1);
    m_bof = false;
    m_eof = false;
    return true;
}

bool DataSet::prior()
{
    if (m_current <= 0) {
        m_bof = true;
        return false;
    }
    setCurrent(m_current - 1);
    m_bof = false;
    m_eof = false;
    return true;
}

bool DataSet::locate(const QStringList& fields, const QVariantList& values)
{
    if (m_state == dsInactive || fields.isEmpty() || fields.size() != values.size())
        return false;
    // A record looked up by its key is placed by counting, on the database, the rows before it.
    const int placed = m_pager.placeRecord(fields, values);
    if (placed >= 0) {
        setCurrent(placed);
        m_bof = m_eof = false;
        return true;
    }
    QVector<int> columns;
    for (const QString& field : fields) {
        const int column = fieldIndex(field);
        if (column < 0)
            return false;
        columns << column;
    }
    // Only the compared columns are read, in the result's order, until the first match.
    int found = -1;
    scan(columns, 0, [&](int row, const QVector<QVariant>& rowValues) {
        for (int i = 0; i < columns.size(); ++i) {
            if (!DataSetDisplay::valuesMatch(rowValues[i], values[i]))
                return true;
        }
        found = row;
        return false;
    });
    if (found < 0 || !m_pager.rowAt(found))
        return false;
    setCurrent(found);
    m_bof = m_eof = false;
    return true;
}

void DataSet::scan(const QVector<int>& columns, int fromRow, const RowVisitor& visit)
{
    m_pager.scan(columns, fromRow, visit);
}

QVariant DataSet::value(int row, int column)
{
    if (row == m_current && (m_state == dsEdit || m_state == dsInsert))
        return m_editor.value(column);
    const QVector<QVariant>* values = m_pager.rowAt(row);
    return values ? values->value(column) : QVariant();
}

QVariant DataSet::fieldValue(int column)
{
    if (m_state == dsInsert || m_state == dsEdit)
        return m_editor.value(column);
    return value(m_current, column);
}

QVariant DataSet::fieldValue(const QString& name)
{
    const int column = fieldIndex(name);
    return column < 0 ? QVariant() : fieldValue(column);
}

bool DataSet::isNumber(const QVariant& value)
{
    return DataSetDisplay::isNumber(value);
}

QString DataSet::fieldDeclaredType(int column) const
{
    return m_display.declaredType(fieldName(column), m_pager.resultType(column));
}

void DataSet::declareFieldType(const QString& name, const QString& type)
{
    m_display.declareFieldType(name, type);
}

bool DataSet::fieldIsDate(int column) const
{
    return DataSetDisplay::isDateType(fieldDeclaredType(column));
}

QString DataSet::columnText(int column, const QVariant& value) const
{
    // Only a text value asks whether its column holds dates.
    return DataSetDisplay::columnText(value.typeId() == QMetaType::QString && fieldIsDate(column), value);
}

QString DataSet::displayText(const QVariant& value)
{
    return DataSetDisplay::displayText(value);
}

QString DataSet::fieldText(const QString& name)
{
    const int column = fieldIndex(name);
    return column < 0 ? QString() : columnText(column, fieldValue(column));
}

void DataSet::edit()
{
    refuseWritingToSource();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    const QVector<QVariant>* row = m_pager.rowAt(m_current);
    if (m_state != dsBrowse || !row)
        throw Error(QStringLiteral("Нет текущей записи для изменения"));
    m_editor.begin(*row, fieldCount());
    m_state = dsEdit;
}

void DataSet::insert()
{
    refuseWritingToSource();
    if (m_state == dsInactive)
        throw Error(QStringLiteral("Набор данных закрыт"));
    if (m_state == dsEdit || m_state == dsInsert)
        post();
    m_editor.begin(QVector<QVariant>(fieldCount()), fieldCount());
    m_state = dsInsert;
}

void DataSet::setFieldValue(const QString& name, const QVariant& value)
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw Error(QStringLiteral("Набор данных не в режиме изменения"));
    const int column = fieldIndex(name);
    if (column < 0)
        throw Error(QStringLiteral("Поле %1 не найдено").arg(name));
    m_editor.setValue(column, value);
}

void DataSet::cancel()
{
    if (m_state == dsEdit || m_state == dsInsert) {
        m_state = dsBrowse;
        m_editor.clear();
    }
}

void DataSet::post()
{
    if (m_state == dsEdit) {
        m_editor.postUpdate(m_current);
        m_state = dsBrowse;
        m_editor.clear();
        Q_EMIT rowUpdated(m_current);
    } else if (m_state == dsInsert) {
        const int count = m_pager.append(m_editor.postInsert());
        m_state = dsBrowse;
        m_editor.clear();
        m_current = count;
        m_bof = m_eof = false;
        Q_EMIT rowAppended(count);
        Q_EMIT countKnown(count + 1);
        Q_EMIT currentRowChanged(count);
    }
}

void DataSet::deleteRecord()
{
    refuseWritingToSource();
    cancel();
    const QVector<QVariant>* row = m_pager.rowAt(m_current);
    if (!row)
        throw Error(QStringLiteral("Нет текущей записи для удаления"));
    m_editor.deleteRow(*row);
    const int deleted = m_current;
    Q_EMIT aboutToChange();
    m_pager.forgetRow(deleted);
    Q_EMIT changed();
    if (m_pager.queryCount() >= 0)
        Q_EMIT countKnown(knownRecordCount());
    m_current = -1;
    const int stay = m_pager.rowAt(deleted) ? deleted : recordCount() - 1;
    m_bof = m_eof = stay < 0;
    if (stay >= 0)
        setCurrent(stay);
    else
        Q_EMIT currentRowChanged(-1);
}

QString FieldText(const QString& name, DataSet* dataSet)
{
    if (!dataSet || !dataSet->isOpen() || !dataSet->hasField(name))
        return {};
    return dataSet->fieldText(name).trimmed();
}

double FieldFloat(const QString& name, DataSet* dataSet)
{
    const QString text = FieldText(name, dataSet);
    if (text.isEmpty())
        return 0;
    const QVariant value = dataSet->fieldValue(name);
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok)
        return number;
    return QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

int FieldInt(const QString& name, DataSet* dataSet)
{
    bool ok = false;
    const int number = FieldText(name, dataSet).toInt(&ok);
    return ok ? number : 0;
}

bool FieldIsOne(const QString& name, DataSet* dataSet)
{
    return FieldText(name, dataSet) == QLatin1String("1");
}
