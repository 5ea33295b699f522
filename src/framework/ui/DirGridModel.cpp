/*
 * A table model over a lazily read DataSet. Columns map to data-set field indices, and the row
 * count grows as the data set learns its total. A requery is replayed as removal and then
 * insertion of rows; a full reset happens only when auto columns get different fields. A
 * generation counter voids queued count requests and the one-cell cache of CellParams. m_reading
 * defers row-count changes that arrive while a cell value is being read.
 */
#include "framework/ui/DirGridModel.h"

#include "framework/DataSet.h"
#include "framework/Error.h"

#include <QDebug>
#include <QPointer>

DirGridModel::DirGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void DirGridModel::setDataSet(DataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // The old data set's signals are cut before the new one's are connected, so late signals from
    // it cannot reach this model.
    beginResetModel();
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (m_dataSet) {
        connect(m_dataSet, &DataSet::aboutToChange, this, &DirGridModel::onAboutToChange);
        connect(m_dataSet, &DataSet::changed, this, &DirGridModel::onChanged);
        connect(m_dataSet, &DataSet::countKnown, this, &DirGridModel::syncRowCount);
        connect(m_dataSet, &DataSet::rowAppended, this, &DirGridModel::syncRowCount);
        connect(m_dataSet, &DataSet::rowUpdated, this, &DirGridModel::onRowUpdated);
        // A destroyed data set leaves an empty model, with columns resolved to no field (or to
        // none at all for auto columns).
        connect(m_dataSet, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_dataSet = nullptr;
            m_rows = 0;
            resolveColumns();
            endResetModel();
        });
    }
    // The new generation makes a queued count request for the previous result do nothing.
    ++m_generation;
    m_lastParamsValid = false;
    resolveColumns();
    m_rows = initialRows();
    endResetModel();
}

void DirGridModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    // Fixed columns: later changes of the result keep them instead of taking the data set's
    // fields.
    m_auto = false;
    m_columns = columns;
    resolveColumns();
    m_lastParamsValid = false;
    endResetModel();
}

void DirGridModel::setAutoColumns()
{
    beginResetModel();
    m_auto = true;
    resolveColumns();
    m_lastParamsValid = false;
    endResetModel();
}

void DirGridModel::setColumnTitle(int column, const QString& title)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].title = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

// One column per field, titled with the field name; none while the data set is closed.
QList<GridColumn> DirGridModel::autoColumns() const
{
    QList<GridColumn> columns;
    if (m_dataSet && m_dataSet->isOpen()) {
        for (const QString& field : m_dataSet->fieldNames())
            columns << GridColumn{field, field};
    }
    return columns;
}

void DirGridModel::resolveColumns()
{
    // While the data set is closed, every column maps to -1, so cellValue returns an empty value.
    const bool open = m_dataSet && m_dataSet->isOpen();
    if (m_auto)
        m_columns = autoColumns();
    m_dataColumns.resize(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        m_dataColumns[c] = open ? m_dataSet->fieldIndex(m_columns[c].field) : -1;
}

// A known count is used as it stands. Otherwise one chunk's rows are shown, and the count is
// fetched later through requestCount.
int DirGridModel::initialRows()
{
    if (!m_dataSet || !m_dataSet->isOpen())
        return 0;
    const int known = m_dataSet->knownRecordCount();
    if (known >= 0)
        return known;
    // An unknown count means that the first chunk was full and more rows follow: the count is read
    // once the first screen is shown.
    requestCount();
    return m_dataSet->chunkRows();
}

// The result is replaced by rows going and coming, not by a reset, so that the columns keep their
// widths, order and sort markers over every requery.
void DirGridModel::onAboutToChange()
{
    m_replacing = true;
    removeAllRows();
}

void DirGridModel::removeAllRows()
{
    // Also invalidates any queued count request and the cached cell look.
    ++m_generation;
    m_lastParamsValid = false;
    if (m_rows > 0) {
        beginRemoveRows({}, 0, m_rows - 1);
        m_rows = 0;
        endRemoveRows();
    }
}

void DirGridModel::onChanged()
{
    removeAllRows();
    // Auto columns are compared by field only. Different fields mean a full reset, because the
    // column count and titles change.
    if (m_auto) {
        const QList<GridColumn> columns = autoColumns();
        const bool same =
            columns.size() == m_columns.size() &&
            std::equal(columns.begin(), columns.end(), m_columns.begin(),
                       [](const GridColumn& a, const GridColumn& b) { return a.field == b.field; });
        if (!same) {
            beginResetModel();
            resolveColumns();
            m_rows = initialRows();
            m_replacing = false;
            endResetModel();
            return;
        }
    }
    resolveColumns();
    const int rows = initialRows();
    if (rows > 0) {
        beginInsertRows({}, 0, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    // Cleared only after the rows are inserted, so countKnown or rowAppended during the change
    // cannot add rows twice.
    m_replacing = false;
}

void DirGridModel::requestCount()
{
    const quint64 generation = m_generation;
    QPointer<DirGridModel> self(this);
    // Queued, so the count is read after the first screen is drawn. The guard skips the read if
    // the model is gone, the result was replaced, the data set closed, or the count is already
    // known. The count reaches the model through countKnown and syncRowCount, not through the
    // return value. Errors are logged rather than thrown into the event loop.
    QMetaObject::invokeMethod(
        this,
        [self, generation] {
            if (!self || self->m_generation != generation || !self->m_dataSet || !self->m_dataSet->isOpen() ||
                self->m_dataSet->knownRecordCount() >= 0)
                return;
            try {
                self->m_dataSet->recordCount();
            } catch (const std::exception& e) {
                qWarning() << "row count:" << errorText(e);
            }
        },
        Qt::QueuedConnection);
}

void DirGridModel::syncRowCount()
{
    if (m_replacing)
        return; // the rows come with the end of the change
    // Changing rows while the view is inside data() would alter the model under the view's read,
    // so the sync is retried on the next event loop turn.
    if (m_reading) {
        QPointer<DirGridModel> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->syncRowCount();
            },
            Qt::QueuedConnection);
        return;
    }
    const int known = !m_dataSet || !m_dataSet->isOpen() ? 0 : m_dataSet->knownRecordCount();
    if (known < 0 || known == m_rows)
        return;
    // Rows are inserted or removed at the end only: with 100 rows shown and a count of 250, rows
    // 100 to 249 are inserted.
    if (known > m_rows) {
        beginInsertRows({}, m_rows, known - 1);
        m_rows = known;
        endInsertRows();
    } else {
        beginRemoveRows({}, known, m_rows - 1);
        m_rows = known;
        endRemoveRows();
    }
}

void DirGridModel::ensureRow(int row)
{
    if (row < m_rows || !m_dataSet || !m_dataSet->isOpen())
        return;
    // A row past the shown ones makes the count be read now, which emits countKnown and grows the
    // model before it is used.
    if (m_dataSet->knownRecordCount() < 0)
        m_dataSet->recordCount(); // announces the count
    syncRowCount();
}

void DirGridModel::onRowUpdated(int row)
{
    if (row < 0 || row >= m_rows)
        return;
    refreshRows(row, row);
}

void DirGridModel::refreshRows(int first, int last)
{
    // The range is clamped to existing rows: -3 to 500 with 100 rows becomes 0 to 99. The
    // cell-look cache is dropped because the hook may now answer differently.
    first = std::max(first, 0);
    last = std::min(last, m_rows - 1);
    if (first > last || m_columns.isEmpty())
        return;
    m_lastParamsValid = false;
    Q_EMIT dataChanged(index(first, 0), index(last, int(m_columns.size()) - 1));
}

void DirGridModel::refreshRowHeaders(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, m_rows - 1);
    if (first <= last)
        Q_EMIT headerDataChanged(Qt::Vertical, first, last);
}

int DirGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DirGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DirGridModel::cellValue(int row, int column) const
{
    const int field = dataColumn(column);
    if (field < 0 || row < 0 || row >= m_rows || !m_dataSet)
        return {};
    // The flag marks a read in progress, so row signals the data set emits during it defer their
    // sync. A failed read is logged and yields a null value.
    m_reading = true;
    QVariant value;
    try {
        value = m_dataSet->value(row, field);
    } catch (const std::exception& e) {
        qWarning() << "grid row" << row << ":" << errorText(e);
    }
    m_reading = false;
    return value;
}

QString DirGridModel::cellText(int row, int column) const
{
    const int field = dataColumn(column);
    return m_dataSet && field >= 0 ? m_dataSet->columnText(field, cellValue(row, column)) : QString();
}

const CellParams& DirGridModel::cellParams(int row, int column) const
{
    // The font, foreground and background roles ask for the same cell one after another, so one
    // cached entry runs the hook once per cell. The returned reference stays valid only until a
    // different cell is asked.
    if (!m_lastParamsValid || m_lastParams.row != row || m_lastParams.column != column) {
        m_lastParams = CellParams();
        m_lastParams.row = row;
        m_lastParams.column = column;
        m_lastParams.field = columnField(column);
        if (m_cellParamsHook)
            m_cellParamsHook(m_lastParams);
        m_lastParamsValid = true;
    }
    return m_lastParams;
}

QVariant DirGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::EditRole:
        return cellValue(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Numbers are right-aligned, everything else left-aligned; both are centred vertically.
        return QVariant::fromValue(
            (DataSet::isNumber(cellValue(index.row(), index.column())) ? Qt::AlignRight : Qt::AlignLeft) |
            Qt::AlignVCenter);
    case Qt::FontRole: {
        const CellParams& params = cellParams(index.row(), index.column());
        return params.fontSet ? QVariant(params.font) : QVariant();
    }
    case Qt::ForegroundRole: {
        const CellParams& params = cellParams(index.row(), index.column());
        return params.foreground.isValid() ? QVariant(params.foreground) : QVariant();
    }
    case Qt::BackgroundRole: {
        const CellParams& params = cellParams(index.row(), index.column());
        return params.background.isValid() ? QVariant(params.background) : QVariant();
    }
    default:
        return {};
    }
}

QVariant DirGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? QVariant(m_columns[section].title) : QVariant();
    // Row headers exist only for current rows, and their text comes from the row indicator hook.
    if (section < 0 || section >= m_rows)
        return {};
    return m_rowIndicatorHook ? m_rowIndicatorHook(section) : QString();
}

Qt::ItemFlags DirGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells can be selected but not edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
