/*
 * Adapts a register window's grid to the export and runs it. The source maps each visible column
 * to its data-set column once and counts the rows to write. It then feeds rows from one scan of
 * the whole data set, from the marked rows, or from the current row, turning each value into a
 * number, a date or the grid's text. ExportRegisterGrid skips empty grids, writes the file, opens
 * it when rows were written and shows any error.
 */
#include "reports/ui/GridExportCommand.h"

#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "framework/ui/DirGrid.h"
#include "framework/ui/TFormDirEh.h"
#include "framework/ui/sMsg.h"
#include "reports/GridExport.h"
#include "reports/ui/OpenResult.h"

#include <QHeaderView>

namespace {

class DirGridSource : public GridExportSource
{
public:
    // A negative data column marks a visible column with no field behind it; its value is null and
    // is exported through DataSet::displayText.
    DirGridSource(DirGrid* grid, bool allRows) : m_grid(grid), m_allRows(allRows)
    {
        for (int column : grid->visibleColumns())
            m_dataColumns << grid->gridModel()->dataColumn(column);
    }

    QList<ExportColumn> columns() const override
    {
        QList<ExportColumn> columns;
        for (int column : m_grid->visibleColumns())
            columns << ExportColumn{m_grid->gridModel()->columnTitle(column), {}};
        return columns;
    }

    bool showTitles() const override { return !m_grid->horizontalHeader()->isHidden(); }

    int rowCount() override
    {
        DataSet* data = m_grid->dataSet();
        if (!data || !data->isOpen() || data->isEmpty())
            return 0;
        if (m_allRows)
            return data->recordCount();
        // Without marks, only the current row is exported, so the count is 1.
        return m_grid->hasMarks() ? m_grid->markedCount() : 1;
    }

    void forEachRow(const RowVisitor& visit) override
    {
        DataSet* data = m_grid->dataSet();
        m_dateColumns.clear();
        // The date flags are computed again on each pass, indexed by visible column, so they
        // follow the data set's current fields.
        for (int column : m_dataColumns)
            m_dateColumns << (column >= 0 && data->fieldIsDate(column));
        const auto exported = [&](int, const QVector<QVariant>& values) {
            return visit(exportValues(*data, values));
        };
        if (m_allRows) {
            QVector<int> present;
            for (int column : m_dataColumns)
                if (column >= 0)
                    present << column;
            // Only columns that have data are scanned; expand puts the scanned values back at
            // their visible positions.
            data->scan(present, 0, [&](int row, const QVector<QVariant>& values) {
                return exported(row, expand(values));
            });
        } else if (m_grid->hasMarks()) {
            m_grid->forEachMarkedRow(m_dataColumns, exported);
        } else {
            // A negative current row falls back to row 0.
            const int row = std::max(0, m_grid->currentRow());
            QVector<QVariant> values;
            for (int column : m_dataColumns)
                values << (column >= 0 ? data->value(row, column) : QVariant());
            exported(row, values);
        }
    }

private:
    // Values of the columns the result has, spread over every visible column.
    QVector<QVariant> expand(const QVector<QVariant>& present) const
    {
        QVector<QVariant> all(m_dataColumns.size());
        // Example: data columns {3, -1, 5} with present {a, b} give {a, null, b}; p advances only
        // on columns that have data.
        for (qsizetype i = 0, p = 0; i < m_dataColumns.size(); ++i)
            if (m_dataColumns[i] >= 0)
                all[i] = present.value(p++);
        return all;
    }

    // Numbers as numbers, the values of date columns as dates, everything else as the grid shows it.
    QVector<QVariant> exportValues(const DataSet& data, const QVector<QVariant>& values) const
    {
        QVector<QVariant> out;
        out.reserve(values.size());
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QVariant& value = values[i];
            // Numbers are tested before the date flag, so a numeric value in a date column stays a
            // number; a value in a date column that GridDateValue cannot read falls back to text.
            if (DataSet::isNumber(value)) {
                out << QVariant(value.toDouble());
                continue;
            }
            if (m_dateColumns.value(i)) {
                if (QVariant date = GridDateValue(value); date.isValid()) {
                    out << date;
                    continue;
                }
            }
            out << QVariant(m_dataColumns[i] >= 0 ? data.columnText(m_dataColumns[i], value)
                                                  : DataSet::displayText(value));
        }
        return out;
    }

    DirGrid* m_grid;
    bool m_allRows;
    QVector<int> m_dataColumns;
    QVector<bool> m_dateColumns; // by visible column
};

} // namespace

std::unique_ptr<GridExportSource> MakeDirGridSource(DirGrid* grid, bool allRows)
{
    return std::make_unique<DirGridSource>(grid, allRows);
}

int ExportRegisterGrid(TFormDirEh* window, DirGrid* grid, bool allRows)
{
    try {
        const auto source = MakeDirGridSource(grid, allRows);
        // An empty grid returns before any path is chosen or any file is written.
        if (source->rowCount() == 0)
            return 0;
        const QString path = ExportFilePath(ProgramPath(QStringLiteral("reports")), window->windowTitle());
        // The stop flag is cleared before the export, so an earlier stop does not cancel this one,
        // and again after it, so this export's stop does not carry over.
        SetStopFlag(false);
        const int rows = ExportGrid(*source, path, allRows, 1, 1, OperationProgress(), window->windowTitle());
        SetStopFlag(false);
        // Only a positive count opens the file; 0 and -1 leave it unopened.
        if (rows > 0)
            OpenResult(path, {}, window);
        return rows;
    } catch (const std::exception& e) {
        // The operation's progress is finished before the error is shown; any failure returns 0.
        OperationProgress().Finish();
        ErrorBox(errorText(e), QMessageBox::Ok, window);
        return 0;
    }
}

void InstallGridExport()
{
    TFormDirEh::SetGridExportHandler(
        [](TFormDirEh* window, DirGrid* grid, bool allRows) { ExportRegisterGrid(window, grid, allRows); });
}
