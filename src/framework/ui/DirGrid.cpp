/*
 * A read-only table view that shows a DataSet through DirGridModel, with a header that holds sort
 * markers and a filter row. The grid and the data set keep one current row. currentChanged passes
 * the grid's row to the data set, onDataSetRowChanged brings the data set's row into the grid, and
 * m_syncing stops each from echoing the other. Marks for multi-select are stored in RowMarks under
 * the values of the data set's key fields, or under row numbers when it has none, and they are
 * cleared whenever the data set is about to change. Typing runs an incremental search in the
 * current column, the wheel steps the current record, and marked rows or the current cell can be
 * copied as tab-separated text.
 */
#include "framework/ui/DirGrid.h"

#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/GridFilter.h"
#include "framework/GridSearch.h"
#include "framework/sDate.h"
#include "framework/ui/DirFindDialog.h"
#include "framework/ui/DirGridHeader.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

// Paints a cell as usual, then lets the window draw over it.
class DirGridDelegate : public QStyledItemDelegate
{
public:
    explicit DirGridDelegate(DirGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // The hook is read on every paint, so the window can set or clear it after the delegate
        // has been created.
        if (m_grid->drawCellHook())
            m_grid->drawCellHook()(painter, option, index);
    }

private:
    DirGrid* m_grid;
};

QString cellForClipboard(QString text)
{
    // Tabs and line breaks would split clipboard cells and rows. A '\r' is dropped; tabs and '\n'
    // become spaces.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QString());
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

qint64 nowMs()
{
    return Now().toMSecsSinceEpoch();
}

} // namespace

double DesignedWidthScale(const QFont& font)
{
    const double designedDigits = 60.0; // ten digits of the font the widths were measured with
    // The ratio never goes below 1, so stored widths can only grow. For example, a font whose ten
    // digits take 75 px gives a scale of 1.25.
    return std::max(1.0,
                    QFontMetricsF(font).horizontalAdvance(QStringLiteral("0123456789")) / designedDigits);
}

DirGrid::DirGrid(QWidget* parent)
    : QTableView(parent), m_model(new DirGridModel(this)), m_header(new DirGridHeader(this))
{
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new DirGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setTabKeyNavigation(false);
    setMouseTracking(true);
    m_header->setMinimumSectionSize(8);
    m_header->setDefaultSectionSize(100);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(18);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // A setting of 0 selects the height derived from the font.
    setRowHeightSetting(0);

    // A marked row gets a translucent highlight first; the window's own hook runs afterwards and
    // can override it.
    m_model->setCellParamsHook([this](CellParams& params) {
        if (isRowMarked(params.row)) {
            QColor marked = palette().color(QPalette::Highlight);
            marked.setAlpha(70);
            params.background = marked;
        }
        if (m_cellParamsHook)
            m_cellParamsHook(params);
    });
    // The current row shows ▸ even when it is also marked; only other marked rows show ✓.
    m_model->setRowIndicatorHook([this](int row) {
        if (row == currentRow())
            return QStringLiteral("\u25B8");
        return isRowMarked(row) ? QStringLiteral("\u2713") : QString();
    });
    connect(m_header, &DirGridHeader::sortRequested, this, &DirGrid::sortRequested);
    connect(m_header, &DirGridHeader::filterRequested, this, &DirGrid::filterRequested);
    connect(m_header, &DirGridHeader::heightChanged, this, [this] { updateGeometries(); });
    // A reset can change the row count or the current record, so the grid resynchronises its
    // current row afterwards.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DirGrid::onModelReset);
}

DirGrid::~DirGrid() = default;

void DirGrid::setDataSet(DataSet* dataSet)
{
    // Disconnecting the old data set stops its row and change signals from reaching this grid.
    if (DataSet* old = m_model->dataSet())
        disconnect(old, nullptr, this, nullptr);
    // Marks hold key values of the old result, so they are dropped before the model switches.
    m_marks.clear();
    m_model->setDataSet(dataSet);
    if (dataSet) {
        connect(dataSet, &DataSet::currentRowChanged, this, &DirGrid::onDataSetRowChanged);
        // Marks belong to one result: a new result starts without them.
        connect(dataSet, &DataSet::aboutToChange, this, [this] {
            if (m_marks.isEmpty())
                return;
            m_marks.clear();
            Q_EMIT marksChanged();
        });
    }
    // This places the grid on the new data set's current record, even if setDataSet emitted no
    // reset.
    onModelReset();
}

DataSet* DirGrid::dataSet() const
{
    return m_model->dataSet();
}

void DirGrid::setGridColumns(const QList<GridColumn>& columns)
{
    m_model->setColumns(columns);
}

void DirGrid::setAutoColumns()
{
    m_model->setAutoColumns();
}

QList<int> DirGrid::visibleColumns() const
{
    QList<int> columns;
    // Walking visual positions returns the visible logical columns in their on-screen order, after
    // any moves by the user.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

QList<int> DirGrid::columnWidths() const
{
    QList<int> widths;
    for (int column = 0; column < m_model->columnCount(); ++column)
        widths << columnWidth(column);
    return widths;
}

void DirGrid::applyLayout(const QList<LayoutColumn>& layout)
{
    QList<GridColumn> columns = m_model->columns();
    for (int i = 0; i < layout.size(); ++i) {
        // Layout entries beyond the model's columns add empty columns. An entry that lacks either
        // a field or a caption keeps the column already at that position.
        if (i >= columns.size())
            columns << GridColumn{};
        if (!layout[i].field.isEmpty() && !layout[i].caption.isEmpty())
            columns[i] = GridColumn{layout[i].field, layout[i].caption};
    }
    m_model->setColumns(columns);
    for (int column = 0; column < columns.size(); ++column)
        setColumnHidden(column, column >= layout.size());
    for (int i = 0; i < layout.size(); ++i)
        setColumnWidth(i, layout[i].width);
    // std::max keeps the last index at 0 when there are no columns, instead of -1.
    Q_EMIT m_model->headerDataChanged(Qt::Horizontal, 0, std::max(0, int(columns.size()) - 1));
}

void DirGrid::setRowHeightSetting(int height)
{
    m_rowHeight = std::max(height, 0);
    // With no setting, the row height is the font height plus 6 pixels.
    const int defaultHeight = fontMetrics().height() + 6;
    verticalHeader()->setMinimumSectionSize(4);
    verticalHeader()->setDefaultSectionSize(m_rowHeight > 0 ? m_rowHeight : defaultHeight);
}

int DirGrid::firstVisibleColumn() const
{
    const QList<int> columns = visibleColumns();
    return columns.isEmpty() ? 0 : columns.first();
}

int DirGrid::currentRow() const
{
    const QModelIndex index = currentIndex();
    if (index.isValid())
        return index.row();
    // Without a valid view index, the data set's record number serves as the current row.
    const DataSet* data = dataSet();
    return data ? data->recNo() : -1;
}

void DirGrid::moveToRow(int row)
{
    if (row < 0)
        return;
    try {
        // A failure to load rows is only logged. The rowCount check below then decides whether the
        // row can be reached.
        m_model->ensureRow(row);
    } catch (const std::exception& e) {
        qWarning() << errorText(e);
    }
    if (row >= m_model->rowCount())
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
    const QModelIndex index = m_model->index(row, column);
    setCurrentIndex(index);
    scrollTo(index);
}

void DirGrid::onDataSetRowChanged(int row)
{
    // m_syncing is set while the grid itself is moving the data set's record (in currentChanged),
    // so this echo is ignored.
    if (m_syncing || row < 0)
        return;
    try {
        m_model->ensureRow(row);
    } catch (const std::exception& e) {
        qWarning() << errorText(e);
    }
    if (row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
    const QModelIndex index = m_model->index(row, column);
    // m_syncing stops currentChanged from writing the same row back to the data set.
    if (currentIndex() != index) {
        m_syncing = true;
        setCurrentIndex(index);
        m_syncing = false;
    }
    scrollTo(index);
}

void DirGrid::onModelReset()
{
    const DataSet* data = dataSet();
    if (data && data->isOpen() && data->recNo() >= 0)
        onDataSetRowChanged(data->recNo());
}

void DirGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Both rows' headers are refreshed so the ▸ indicator leaves the old row and appears on the
    // new one.
    if (previous.isValid())
        m_model->refreshRowHeaders(previous.row(), previous.row());
    if (current.isValid())
        m_model->refreshRowHeaders(current.row(), current.row());
    DataSet* data = dataSet();
    // The data set is left alone when this change came from it, or when it is already on that row.
    if (m_syncing || !data || !current.isValid() || current.row() == data->recNo())
        return;
    m_syncing = true;
    try {
        data->setRecNo(current.row());
    } catch (const std::exception& e) {
        qWarning() << errorText(e);
    }
    m_syncing = false;
}

// Marks.

QVector<int> DirGrid::keyColumns() const
{
    QVector<int> columns;
    const DataSet* data = dataSet();
    if (!data)
        return columns;
    for (const QString& key : data->keyFields()) {
        const int column = data->fieldIndex(key);
        // If any key field is missing from the result, no column is used at all, and rows fall
        // back to being keyed by number.
        if (column < 0)
            return {};
        columns << column;
    }
    return columns;
}

RowMarks::Key DirGrid::rowKey(int row) const
{
    const QVector<int> columns = keyColumns();
    // Without key columns, the row number itself is the key.
    if (columns.isEmpty())
        return {row};
    RowMarks::Key key;
    for (int column : columns)
        key << dataSet()->value(row, column);
    return key;
}

void DirGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    if (!on)
        clearMarks();
}

int DirGrid::markedCount() const
{
    // In select-all mode RowMarks holds the rows excluded from the selection, so the count is the
    // record count minus those. For example, 100 records with 3 unmarked gives 97.
    if (!m_marks.allMarked())
        return int(m_marks.keys().size());
    DataSet* data = dataSet();
    return data ? data->recordCount() - m_marks.excludedCount() : 0;
}

bool DirGrid::isRowMarked(int row) const
{
    // Checking isEmpty first avoids building a key for every painted row when nothing is marked.
    return row >= 0 && !m_marks.isEmpty() && m_marks.isMarked(rowKey(row));
}

void DirGrid::refreshMarkedLook(int row)
{
    m_model->refreshRows(row, row);
    m_model->refreshRowHeaders(row, row);
    Q_EMIT marksChanged();
}

void DirGrid::toggleRowMark(int row)
{
    if (!m_multiSelect || row < 0 || row >= m_model->rowCount())
        return;
    m_marks.toggle(rowKey(row));
    refreshMarkedLook(row);
}

void DirGrid::markRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // markRow only adds marks, so extending a range by keyboard never unmarks a row.
    m_marks.mark(rowKey(row));
    refreshMarkedLook(row);
}

void DirGrid::selectAllRows()
{
    if (!m_multiSelect)
        return;
    // Select-all is stored as one state in RowMarks rather than as a key per row; the whole
    // visible range is then repainted.
    m_marks.markAll();
    m_model->refreshRows(0, m_model->rowCount() - 1);
    m_model->refreshRowHeaders(0, m_model->rowCount() - 1);
    Q_EMIT marksChanged();
}

void DirGrid::clearMarks()
{
    if (m_marks.isEmpty())
        return;
    m_marks.clear();
    m_model->refreshRows(0, m_model->rowCount() - 1);
    m_model->refreshRowHeaders(0, m_model->rowCount() - 1);
    Q_EMIT marksChanged();
}

QList<RowMarks::Key> DirGrid::markedKeys() const
{
    QList<RowMarks::Key> keys;
    if (!m_marks.allMarked()) {
        for (const RowMarks::Key& key : m_marks.keys())
            keys << key;
        return keys;
    }
    // In select-all mode the keys are not stored, so they are collected by scanning the rows.
    forEachMarkedRow(keyColumns(), [&](int row, const QVector<QVariant>& values) {
        keys << (values.isEmpty() ? RowMarks::Key{row} : values);
        return true;
    });
    return keys;
}

void DirGrid::forEachMarkedRow(
    const QVector<int>& dataColumns,
    const std::function<bool(int row, const QVector<QVariant>& values)>& visit) const
{
    DataSet* data = dataSet();
    if (m_marks.isEmpty() || !data || !data->isOpen())
        return;
    // Columns that the result lacks give empty values.
    QVector<int> present;
    // Negative columns, which the result lacks, are not read. expand puts an empty value back in
    // their slots. For example, columns {4, -1, 7} with read values {a, b} give {a, empty, b}.
    for (int column : dataColumns) {
        if (column >= 0)
            present << column;
    }
    auto expand = [&](const QVector<QVariant>& values) {
        QVector<QVariant> all(dataColumns.size());
        for (int i = 0, p = 0; i < dataColumns.size(); ++i) {
            if (dataColumns[i] >= 0)
                all[i] = values.value(p++);
        }
        return all;
    };
    const QVector<int> keys = keyColumns();

    if (m_marks.allMarked()) {
        // Each scanned row brings its key values first, followed by the requested columns. The
        // first keys.size() values form the key, and the rest go to visit.
        data->scan(keys + present, 0, [&](int row, const QVector<QVariant>& values) {
            const RowMarks::Key key = keys.isEmpty() ? RowMarks::Key{row} : values.mid(0, keys.size());
            if (!m_marks.isMarked(key))
                return true;
            return visit(row, expand(values.mid(keys.size())));
        });
        return;
    }

    // The rows of the marked keys, found in one pass over the key columns.
    QHash<QString, int> rows;
    // Keys are compared by their keyText, so they can serve as hash and set entries.
    if (keys.isEmpty()) {
        for (const RowMarks::Key& key : m_marks.keys())
            rows.insert(RowMarks::keyText(key), key.value(0).toInt());
    } else {
        QSet<QString> wanted;
        for (const RowMarks::Key& key : m_marks.keys())
            wanted.insert(RowMarks::keyText(key));
        // A single pass over the key columns finds the row of each marked key. Returning false
        // once every key has been found lets the scan stop early.
        data->scan(keys, 0, [&](int row, const QVector<QVariant>& values) {
            const QString text = RowMarks::keyText(values);
            if (wanted.remove(text))
                rows.insert(text, row);
            return !wanted.isEmpty();
        });
    }
    // Rows are visited in the order of m_marks.keys(). A key whose row was not found is skipped,
    // and a false from visit stops the loop.
    for (const RowMarks::Key& key : m_marks.keys()) {
        const int row = rows.value(RowMarks::keyText(key), -1);
        if (row < 0)
            continue;
        QVector<QVariant> values;
        for (int column : present)
            values << data->value(row, column);
        if (!visit(row, expand(values)))
            return;
    }
}

bool DirGrid::goToKey(const RowMarks::Key& key)
{
    DataSet* data = dataSet();
    if (!data || !data->isOpen())
        return false;
    // Without key columns, the first key value is a row number.
    if (keyColumns().isEmpty())
        return data->setRecNo(key.value(0).toInt());
    return data->locate(data->keyFields(), QVariantList(key.begin(), key.end()));
}

// Clipboard.

QString DirGrid::markedRowsText() const
{
    const QList<int> columns = visibleColumns();
    QStringList titles;
    QVector<int> fields;
    for (int column : columns) {
        // The header line holds the visible column titles, with '|' turned into a space.
        titles << cellForClipboard(m_model->columnTitle(column).replace(QLatin1Char('|'), QLatin1Char(' ')));
        fields << m_model->dataColumn(column);
    }
    QStringList lines{titles.join(QLatin1Char('\t'))};
    forEachMarkedRow(fields, [&](int, const QVector<QVariant>& values) {
        QStringList cells;
        for (const QVariant& value : values)
            cells << cellForClipboard(DataSet::displayText(value));
        lines << cells.join(QLatin1Char('\t'));
        return true;
    });
    // Lines are joined with '\n', and the text ends with one more.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString DirGrid::currentCellText() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? m_model->cellText(index.row(), index.column()) : QString();
}

void DirGrid::copyToClipboard()
{
    // When rows are marked they are copied; otherwise only the current cell's text is copied.
    QApplication::clipboard()->setText(hasMarks() ? markedRowsText() : currentCellText());
}

void DirGrid::copyMarkedRowsToClipboard()
{
    if (hasMarks())
        QApplication::clipboard()->setText(markedRowsText());
}

void DirGrid::autoFitColumnWidths()
{
    for (int column : visibleColumns())
        resizeColumnToContents(column);
}

// Sorting and filtering.

QList<SortTerm> DirGrid::sortTerms() const
{
    QList<SortTerm> terms;
    for (const DirGridHeader::SortMarker& marker : m_header->sortMarkers()) {
        const int field = m_model->dataColumn(marker.section);
        if (field >= 0)
            terms << SortTerm{field + 1, marker.descending};
    }
    return terms;
}

void DirGrid::clearSortMarkers()
{
    m_header->clearSortMarkers();
}

void DirGrid::setFilterRowVisible(bool visible)
{
    m_header->setFilterRowVisible(visible);
    updateGeometries();
}

bool DirGrid::filterRowVisible() const
{
    return m_header->filterRowVisible();
}

void DirGrid::applyFilterToDataSet()
{
    DataSet* data = dataSet();
    if (!data)
        return;
    const QHash<QString, QString> texts = m_header->filterTexts();
    QList<FilterTerm> terms;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QString field = m_model->columnField(column);
        // The header stores filter texts under upper-case field names.
        const QString text = texts.value(field.toUpper());
        if (field.isEmpty() || text.trimmed().isEmpty())
            continue;
        // A column holds dates when its first non-empty value among the loaded rows is one.
        bool date = false;
        const int fieldIndex = m_model->dataColumn(column);
        // At most the first 50 loaded rows are examined. The first non-null value alone decides,
        // and the loop stops there.
        for (int row = 0; fieldIndex >= 0 && row < std::min(m_model->rowCount(), 50); ++row) {
            const QVariant value = data->value(row, fieldIndex);
            if (value.isNull())
                continue;
            date = value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime ||
                   (value.typeId() == QMetaType::QString && LooksLikeIsoDate(value.toString()));
            break;
        }
        terms << FilterTerm{field, text, date};
    }
    QVariantMap params;
    // GridFilterCondition fills params with the values that the condition refers to.
    const QString condition = GridFilterCondition(terms, &params);
    data->setFilter(condition, params);
}

void DirGrid::showFindDialog()
{
    // The dialog is created once and then reused, so its text and options persist between calls.
    // prepare() refreshes its column list every time.
    if (!m_findDialog)
        m_findDialog = new DirFindDialog(this);
    m_findDialog->prepare();
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

// Keyboard and mouse.

bool DirGrid::incrementalSearchActive() const
{
    // A search counts as active while typed text exists and the last key came within
    // IncrementalSearchPauseMs.
    return !m_searchText.isEmpty() && nowMs() - m_lastSearchKey <= IncrementalSearchPauseMs;
}

void DirGrid::incrementalSearch(const QString& text)
{
    const qint64 now = nowMs();
    // After a longer pause, the next character starts a new search text.
    if (now - m_lastSearchKey > IncrementalSearchPauseMs)
        m_searchText.clear();
    m_lastSearchKey = now;
    const QModelIndex current = currentIndex();
    const int field = current.isValid() ? m_model->dataColumn(current.column()) : -1;
    if (field < 0)
        return;
    FindOptions options;
    // Characters typed within the pause accumulate. For example, "ab" followed by "c" searches for
    // "abc" from the start of the field, beginning at row 0.
    options.text = m_searchText + text;
    options.mode = MatchMode::FromStart;
    int row = -1;
    try {
        row = FindRow(dataSet(), {field}, options, 0);
    } catch (const std::exception& e) {
        qWarning() << errorText(e);
    }
    if (row < 0)
        return; // the text typed so far stays; the character that found nothing is dropped
    // The accumulated text is kept only when a row matched.
    m_searchText = options.text;
    moveToRow(row);
}

void DirGrid::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && !text.isEmpty() && text.at(0).isPrint()) {
        // A space outside a search is swallowed. Within an active search it becomes part of the
        // search text.
        if (text == QStringLiteral(" ") && !incrementalSearchActive()) {
            event->accept(); // a space outside an incremental search is not a search
            return;
        }
        incrementalSearch(text);
        event->accept();
        return;
    }
    // Any other key, such as navigation, ends the incremental search.
    m_searchText.clear();
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    if (shift && m_multiSelect && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        const int row = currentRow();
        // Both the row being left and the row arrived at are marked. At the first row,
        // moveToRow(-1) does nothing, so only that row is marked.
        markRow(row);
        moveToRow(event->key() == Qt::Key_Up ? row - 1 : row + 1);
        markRow(currentRow());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DirGrid::mousePressEvent(QMouseEvent* event)
{
    m_searchText.clear();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton && m_multiSelect) {
        if (event->modifiers().testFlag(Qt::ControlModifier)) {
            toggleRowMark(index.row());
            setCurrentIndex(index);
            return;
        }
        if (event->modifiers().testFlag(Qt::ShiftModifier)) {
            // The rows from the current one to the clicked one, in that order.
            const int from = std::max(currentRow(), 0);
            const int step = index.row() >= from ? 1 : -1;
            // The loop includes both ends and runs in either direction.
            for (int row = from; row != index.row() + step; row += step)
                m_marks.mark(rowKey(row));
            m_model->refreshRows(std::min(from, index.row()), std::max(from, index.row()));
            m_model->refreshRowHeaders(std::min(from, index.row()), std::max(from, index.row()));
            Q_EMIT marksChanged();
            setCurrentIndex(index);
            return;
        }
        // A plain left click drops all marks before the normal handling moves the current row.
        clearMarks();
    }
    QTableView::mousePressEvent(event);
}

void DirGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton) {
        event->accept();
        // The clicked row becomes current before the signal, so handlers act on that row.
        if (currentIndex() != index)
            setCurrentIndex(index);
        Q_EMIT rowDoubleClicked();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void DirGrid::wheelEvent(QWheelEvent* event)
{
    // The wheel moves the current record, one per notch.
    m_wheelDelta += event->angleDelta().y();
    // Each 120 units of angle delta count as one notch. Smaller deltas from fine-grained wheels
    // build up in m_wheelDelta until they make a full notch. A negative delta moves to the next
    // row.
    while (std::abs(m_wheelDelta) >= 120) {
        const int row = currentRow();
        if (m_wheelDelta < 0) {
            m_wheelDelta += 120;
            // At the last loaded row, a move is still attempted when knownRecordCount() is
            // negative; moveToRow's ensureRow then decides whether that row exists.
            if (row + 1 < m_model->rowCount() || (dataSet() && dataSet()->knownRecordCount() < 0))
                moveToRow(row + 1);
        } else {
            m_wheelDelta -= 120;
            if (row > 0)
                moveToRow(row - 1);
        }
    }
    event->accept();
}

bool DirGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // A tip only for a cell whose text is cut.
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? m_model->cellText(index.row(), index.column()) : QString();
        const QRect rect = visualRect(index);
        // A tip appears only when the text plus 8 pixels of margin is wider than the cell. Passing
        // the cell rect makes the tip close once the pointer leaves that cell.
        if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) + 8 > rect.width())
            QToolTip::showText(help->globalPos(), text, viewport(), rect);
        else
            QToolTip::hideText();
        // The tooltip event is consumed here and never reaches the base view.
        return true;
    }
    return QTableView::viewportEvent(event);
}
