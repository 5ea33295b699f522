/*
 * Measures spreadsheet writing against libxlsxwriter alone. First it pairs the grid export of a
 * register with a raw write of the same rows. Then it pairs a TFormReportXls2k band fill of a
 * generated template with a raw write of the same values. All files go into folder. Each pair
 * prints its rates and a ratio, and peak memory is printed after each part.
 */
#include "SpreadsheetBench.h"

#include "BenchPrint.h"

#include "framework/DataSet.h"
#include "framework/Progress.h"
#include "framework/ui/DirGrid.h"
#include "reports/CellText.h"
#include "reports/GridExport.h"
#include "reports/TFormReportXls2k.h"
#include "reports/ui/GridExportCommand.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

// The band is output BandFills times, with Placeholders values each time.
constexpr int BandFills = 100000;
constexpr int Placeholders = 10;

// Answers every question with Yes and sends errors to stderr.
class NoPrompts : public ReportPrompts
{
public:
    Answer AskYesNoCancel(const QString&, const QString&) override { return Yes; }
    void ShowError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

// A template whose row 1 is a band of ten bordered cells, one placeholder each.
void writeBandTemplate(const QString& path)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* cell = workbook_add_format(workbook);
    format_set_border(cell, LXW_BORDER_THIN);
    // A1 holds the band marker; B1 to K1 hold #P0# to #P9#, each with a thin border.
    worksheet_write_string(sheet, 0, 0, "#ROW#", nullptr);
    for (int i = 0; i < Placeholders; ++i)
        worksheet_write_string(sheet, 0, lxw_col_t(i + 1),
                               QStringLiteral("#P%1#").arg(i).toUtf8().constData(), cell);
    workbook_close(workbook);
}

// The values of fill `row`: numbers, decimals, dates and texts as a report has them.
QVariant bandValue(int row, int i)
{
    // Types cycle with i % 5. For row 7: i = 0 gives 7, i = 2 gives "7,5", and i = 5 gives 12.
    switch (i % 5) {
    case 0:
        return row + i;
    case 1:
        return QStringLiteral("Заявитель %1").arg(row);
    case 2:
        return QStringLiteral("%1,5").arg(row % 1000);
    case 3:
        return QStringLiteral("01.02.2024");
    default:
        return QStringLiteral("Жалоба на отказ в медицинской помощи");
    }
}

double fillBand(const QString& templatePath, const QString& resultPath)
{
    NoPrompts prompts;
    TFormReportXls2k engine(prompts);
    QElapsedTimer timer;
    timer.start();
    // If OpenTemplate returns true, or SelectBand does not report exactly one band, the function
    // returns 0 without filling.
    if (engine.OpenTemplate(templatePath, resultPath) || engine.SelectBand(QStringLiteral("#ROW#")) != 1)
        return 0;
    for (int row = 0; row < BandFills; ++row) {
        for (int i = 0; i < Placeholders; ++i)
            engine.SetPlaceholder(i, QStringLiteral("#P%1#").arg(i), bandValue(row, i));
        // Emits one band row, using the values just set.
        engine.OutputBand(Placeholders);
    }
    // Saving counts in the timed part.
    engine.SaveResult(resultPath);
    return timer.nsecsElapsed() / 1e9;
}

// A workbook written row by row, as the export writes it.
lxw_workbook* constantMemoryBook(const QString& path, lxw_worksheet*& sheet)
{
    lxw_workbook_options options = {};
    // In constant-memory mode libxlsxwriter writes each row out as it goes, so rows must arrive in
    // increasing order, as both raw writers do.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    sheet = workbook_add_worksheet(workbook, nullptr);
    return workbook;
}

// libxlsxwriter alone writing the same cells: numbers where the band gets numbers, texts else.
double rawBand(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    lxw_worksheet* sheet = nullptr;
    lxw_workbook* workbook = constantMemoryBook(path, sheet);
    lxw_format* cell = workbook_add_format(workbook);
    format_set_border(cell, LXW_BORDER_THIN);
    for (int row = 0; row < BandFills; ++row) {
        for (int i = 0; i < Placeholders; ++i) {
            // Each value passes through the same text conversion and number test as a report
            // value, so the raw side makes its own choice between number and text for each cell.
            const QString text = ValueText(bandValue(row, i));
            const CellNumber number = NumberFromText(text);
            if (number.isNumber)
                worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(i), number.xmlValue.toDouble(), cell);
            else
                worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(i), text.toUtf8().constData(), cell);
        }
    }
    workbook_close(workbook);
    return timer.nsecsElapsed() / 1e9;
}

// libxlsxwriter alone writing the register's cells as the export reads them.
double rawExport(DataSet* register_, const QString& path, qint64& cells)
{
    QElapsedTimer timer;
    timer.start();
    lxw_worksheet* sheet = nullptr;
    lxw_workbook* workbook = constantMemoryBook(path, sheet);
    QVector<int> columns;
    for (int c = 0; c < register_->fieldCount(); ++c)
        columns << c;
    // Counts every value written; it is the numerator of the raw rate.
    cells = 0;
    register_->scan(columns, 0, [&](int row, const QVector<QVariant>& values) {
        for (int c = 0; c < values.size(); ++c) {
            // A number becomes a numeric cell; anything else becomes its display text. No cell
            // format is used.
            if (DataSet::isNumber(values[c]))
                worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(c), values[c].toDouble(), nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(c),
                                       DataSet::displayText(values[c]).toUtf8().constData(), nullptr);
        }
        cells += values.size();
        return true;
    });
    workbook_close(workbook);
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

void RunSpreadsheetBenchmarks(DataSet* register_, const QString& folder)
{
    QDir().mkpath(folder);
    // Opens the register only when it is not open already.
    if (!register_->isOpen())
        register_->open();
    DirGrid grid;
    grid.setDataSet(register_);
    const auto source = MakeDirGridSource(&grid, true);
    // Counts records times visible columns, while the raw write counts every field, so the two
    // figures may cover different numbers of cells.
    const qint64 exportCells = qint64(register_->recordCount()) * grid.visibleColumns().size();
    NullProgress progress;
    QElapsedTimer timer;
    timer.start();
    const int rows = ExportGrid(*source, folder + QStringLiteral("/export.xlsx"), true, 1, 1, progress);
    const double exportSeconds = timer.nsecsElapsed() / 1e9;
    print("export.grid_rows", rows, "rows");
    print("export.grid_cells_per_s", exportCells / exportSeconds, "cells/s");
    print("export.grid_peak_rss_mb", peakRssMb(), "MB");
    print("export.grid_file_mb", QFileInfo(folder + QStringLiteral("/export.xlsx")).size() / 1048576.0, "MB");
    qint64 rawCells = 0;
    const double rawSeconds = rawExport(register_, folder + QStringLiteral("/export-raw.xlsx"), rawCells);
    print("export.raw_cells_per_s", rawCells / rawSeconds, "cells/s");
    // Our rate over the raw rate: 200000 against 400000 cells/s prints 0.5.
    print("export.ratio_vs_raw", (exportCells / exportSeconds) / (rawCells / rawSeconds), "x");

    const QString bandTemplate = folder + QStringLiteral("/band.xlsx");
    writeBandTemplate(bandTemplate);
    const double ours = fillBand(bandTemplate, folder + QStringLiteral("/band-filled.xlsx"));
    const double raw = rawBand(folder + QStringLiteral("/band-raw.xlsx"));
    print("xlsx.band_fill_rows_per_s", BandFills / ours, "rows/s");
    print("xlsx.raw_rows_per_s", BandFills / raw, "rows/s");
    // Raw seconds over our seconds, read the same way as the export ratio.
    print("xlsx.fill_ratio_vs_raw", raw / ours, "x");
    print("xlsx.band_fill_peak_rss_mb", peakRssMb(), "MB");
}
