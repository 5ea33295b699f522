#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QList>
#include <QVector>

#include <functional>

class DataSet;

// One column of a register grid: the result's field it shows and its title ("A|B" for a title B
// under the group title A).
struct GridColumn
{
    QString field;
    QString title;
};

// How one cell is drawn. Registers change it to colour rows (for example deleted records in red).
struct CellParams
{
    int row = -1;
    int column = -1;
    QString field;
    QFont font;
    bool fontSet = false;
    QColor foreground; // invalid: the grid's colour
    QColor background;
};

// The rows of a data set as a table, read lazily: only the rows the view asks for are read (the
// data set reads them in chunks), and the row count is asked for after the first screen, with a
// queued call, so that a result of a million rows opens as fast as one of a hundred. The model keeps
// nothing per row.
class DirGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DirGridModel(QObject* parent = nullptr);

    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const { return m_dataSet; }

    // Until columns are set, the model shows one column per field of the data set, titled with the
    // field's name.
    void setColumns(const QList<GridColumn>& columns);
    void setAutoColumns();
    bool hasAutoColumns() const { return m_auto; }
    QList<GridColumn> columns() const { return m_columns; }
    QString columnField(int column) const { return m_columns.value(column).field; }
    QString columnTitle(int column) const { return m_columns.value(column).title; }
    void setColumnTitle(int column, const QString& title);
    int dataColumn(int column) const { return m_dataColumns.value(column, -1); } // -1: no such field

    // The shown text of a cell: dates as dd.MM.yyyy.
    QString cellText(int row, int column) const;
    QVariant cellValue(int row, int column) const;

    // Makes the model's row count reach `row`, reading the count when it is not known yet.
    void ensureRow(int row);
    // The rows' look changed (marks, colours).
    void refreshRows(int first, int last);
    void refreshRowHeaders(int first, int last);

    using CellParamsHook = std::function<void(CellParams&)>;
    void setCellParamsHook(CellParamsHook hook) { m_cellParamsHook = std::move(hook); }
    // The indicator text of a row in the vertical header.
    using RowIndicatorHook = std::function<QString(int row)>;
    void setRowIndicatorHook(RowIndicatorHook hook) { m_rowIndicatorHook = std::move(hook); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void onAboutToChange();
    void onChanged();
    void onRowUpdated(int row);
    void syncRowCount();
    void requestCount();
    void resolveColumns();
    QList<GridColumn> autoColumns() const;
    int initialRows();
    void removeAllRows();
    const CellParams& cellParams(int row, int column) const;

    DataSet* m_dataSet = nullptr;
    QList<GridColumn> m_columns;
    QVector<int> m_dataColumns;
    bool m_auto = true;
    int m_rows = 0;
    bool m_replacing = false;       // between the data set's aboutToChange and changed
    mutable bool m_reading = false; // inside data(): row-count changes wait for the event loop
    quint64 m_generation = 0;
    CellParamsHook m_cellParamsHook;
    RowIndicatorHook m_rowIndicatorHook;
    mutable CellParams m_lastParams; // the delegate asks for several roles of one cell in a row
    mutable bool m_lastParamsValid = false;
};
