#pragma once

#include "reports/GridExport.h"

#include <memory>

class DirGrid;
class TFormDirEh;

// Gives every register window its commands "Перенести в Excel все" and "Перенести в Excel
// выделенное": the grid goes into a new workbook in the reports folder, named after the window,
// which is then opened.
void InstallGridExport();

// Exports the grid of the window (all rows, or the marked rows in marking order) and opens the
// file; the number of rows written, 0 when there were none, -1 when the user stopped it. Errors are
// shown in the error box.
int ExportRegisterGrid(TFormDirEh* window, DirGrid* grid, bool allRows);

// The grid as the export reads it: its visible columns in their shown order, and all rows of its
// data set in one pass, or the marked rows in marking order (the current row when none is marked).
std::unique_ptr<GridExportSource> MakeDirGridSource(DirGrid* grid, bool allRows);
