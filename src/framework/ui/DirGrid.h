#pragma once

#include "framework/GridLayout.h"
#include "framework/GridSort.h"
#include "framework/RowMarks.h"
#include "framework/ui/DirGridModel.h"

#include <QTableView>

#include <functional>

// The row height of the registers whose rows show two lines of text (appeals, MEE acts,
// questionnaires).
inline constexpr int TwoLineRowHeight = 45;

class DataSet;
class DirGridHeader;
class DirFindDialog;

// The data-aware grid of the register windows, over a data set read lazily: the view's current
// row and the data set's current row stay in step; rows are marked by their keys in marking order
// (Ctrl+click, Shift+click, Space in the window, select all); titles sort on the database (the
// window re-runs the query); the filter row filters every row of the result on the database; typing
// searches the current column (incremental search); the find dialog searches any column.
// How much wider than the font the designed column widths were measured with (8 points, digits 6
// pixels wide) the grid font is; never below 1.
double DesignedWidthScale(const QFont& font);

class DirGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DirGrid(QWidget* parent = nullptr);
    ~DirGrid() override;

    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const;
    DirGridModel* gridModel() const { return m_model; }
    DirGridHeader* gridHeader() const { return m_header; }

    // Columns. Logical indices are the model's; the user may move them.
    QList<GridColumn> gridColumns() const { return m_model->columns(); }
    void setGridColumns(const QList<GridColumn>& columns);
    void setAutoColumns();
    // Visible columns, logical indices in their shown order.
    QList<int> visibleColumns() const;
    // Hides every column, then shows column i with the width of layout item i (adding columns when
    // there are fewer), giving it the item's field and title when both are set.
    void applyLayout(const QList<LayoutColumn>& layout);
    QList<int> columnWidths() const; // of every column, in logical order

    // Row height: 0 is the grid's default; TwoLineRowHeight for a register whose rows show two lines.
    int rowHeightSetting() const { return m_rowHeight; }
    void setRowHeightSetting(int height);

    // Marks.
    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    bool hasMarks() const { return !m_marks.isEmpty(); }
    int markedCount() const;
    bool isRowMarked(int row) const;
    void toggleRowMark(int row);
    void markRow(int row);
    void markCurrentRow() { markRow(currentRow()); }
    void selectAllRows();
    void clearMarks();
    // Keys of the marked rows in marking order (all rows in the result's order after select all).
    QList<RowMarks::Key> markedKeys() const;
    // Visits the marked rows in marking order with the values of the given data-set columns.
    void forEachMarkedRow(const QVector<int>& dataColumns,
                          const std::function<bool(int row, const QVector<QVariant>& values)>& visit) const;
    // Moves to the row with the key; false when it is not in the result.
    bool goToKey(const RowMarks::Key& key);
    RowMarks::Key rowKey(int row) const;

    int currentRow() const;
    void moveToRow(int row);

    // Clipboard: marked rows as tab-separated text under a line of titles, else the current cell.
    QString markedRowsText() const;
    QString currentCellText() const;
    void copyToClipboard();
    void copyMarkedRowsToClipboard();

    void autoFitColumnWidths();

    // Sorting: the markers in marking order as ordinals of the data set's columns.
    QList<SortTerm> sortTerms() const;
    void clearSortMarkers();

    // Filter row.
    void setFilterRowVisible(bool visible);
    bool filterRowVisible() const;
    // Puts the filter row's condition on the data set (it applies from the next open).
    void applyFilterToDataSet();

    void showFindDialog();
    DirFindDialog* findDialog() const { return m_findDialog; }

    bool incrementalSearchActive() const;
    QString incrementalSearchText() const { return m_searchText; }
    static constexpr int IncrementalSearchPauseMs = 2000;

    // Extra drawing after a cell is painted, and the cell look of registers.
    using DrawCellHook = std::function<void(QPainter*, const QStyleOptionViewItem&, const QModelIndex&)>;
    void setDrawCellHook(DrawCellHook hook) { m_drawCellHook = std::move(hook); }
    const DrawCellHook& drawCellHook() const { return m_drawCellHook; }
    void setCellParamsHook(DirGridModel::CellParamsHook hook) { m_cellParamsHook = std::move(hook); }

Q_SIGNALS:
    void sortRequested();
    void filterRequested();
    void rowDoubleClicked();
    void marksChanged();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void onDataSetRowChanged(int row);
    void onModelReset();
    void incrementalSearch(const QString& text);
    QVector<int> keyColumns() const;
    void refreshMarkedLook(int row);
    int firstVisibleColumn() const;

    DirGridModel* m_model;
    DirGridHeader* m_header;
    DirFindDialog* m_findDialog = nullptr;
    RowMarks m_marks;
    bool m_multiSelect = true;
    int m_rowHeight = 0;
    bool m_syncing = false;
    QString m_searchText;
    qint64 m_lastSearchKey = 0;
    int m_wheelDelta = 0;
    DrawCellHook m_drawCellHook;
    DirGridModel::CellParamsHook m_cellParamsHook;
};
