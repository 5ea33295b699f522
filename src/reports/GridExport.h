#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class Progress;

// One visible column of a grid as it is exported.
struct ExportColumn
{
    QString title;         // "A|B": the title B under the group title A
    QString displayFormat; // the number format of its data cells ("#,##0.00"), empty for none
};

// What a grid gives the export: its visible columns in order and its rows, read one after another
// so that a register of a million rows is never held in memory.
class GridExportSource
{
public:
    virtual ~GridExportSource() = default;
    virtual QList<ExportColumn> columns() const = 0;
    virtual bool showTitles() const { return true; }
    // The number of rows the export will visit.
    virtual int rowCount() = 0;
    // Visits the rows in order (the result's order, or marking order) with one value per visible
    // column: numbers as numbers, dates as QDate (QDateTime when they have a time of day, see
    // GridDateValue), everything else as its display text. The visitor returns false to stop.
    using RowVisitor = std::function<bool(const QVector<QVariant>& values)>;
    virtual void forEachRow(const RowVisitor& visit) = 0;
    // The footer rows: per row one text per visible column (exported with all rows only).
    virtual QList<QStringList> footers() const { return {}; }
};

// The rows of a sheet.
inline constexpr int SheetRowLimit = 1048576;

// Writes the grid into a new workbook at `path`, on a sheet named `sheetName` (see SheetName): the
// titles (multi-level titles merged), the rows, the footers when all rows are exported, borders, the
// grey title block and Tahoma 8. Texts are always texts, never formulas; dates are dates shown
// dd.mm.yyyy (with the time when they have one), so that a spreadsheet sorts and filters them as
// dates. Returns the number of rows written, 0 when there were none (no file then), -1 when the user
// stopped it (no file either). Raises Error when the file cannot be written or the rows do not fit
// on a sheet.
int ExportGrid(GridExportSource& source, const QString& path, bool allRows, int startRow, int startColumn,
               Progress& progress, const QString& sheetName = {});

// A window's caption as a sheet's name: without the characters a sheet name may not hold
// ([ ] : * ? / \), without apostrophes at its ends, cut to 31 characters; "Лист1" when nothing is
// left.
QString SheetName(const QString& caption);

// A value of a date column as the export writes it: a QDate for a date (or a date and time at
// midnight), a QDateTime for a date and time of day; a null QVariant when the value is no date
// (a text such as "Не учитывать жалобу" in a date column is then written as it is shown).
QVariant GridDateValue(const QVariant& value);

// A merged block of the title rows, 0-based within the titles.
struct TitleMerge
{
    int firstLevel, firstColumn, lastLevel, lastColumn;
    bool operator==(const TitleMerge&) const = default;
};
// The title rows of the columns (each title split at "|"; parts missing at the end are empty; a row
// that no column has a text in is left out) and the blocks merged in them: a run of neighbouring
// columns with the same text under the same upper title becomes one cell, extended downwards over
// the rows where the run is empty or repeats it.
QList<QStringList> TitleLevels(const QList<ExportColumn>& columns);
QList<TitleMerge> TitleMerges(const QList<QStringList>& levels);

// The file the register window exports to: <folder>/<caption>.xlsx; when that file is held open
// (it cannot be deleted, or a spreadsheet program's lock file lies beside it) the caption is
// followed by 1, 2, 3 ... until a name is free. Existing files on the way are deleted.
QString ExportFilePath(const QString& folder, const QString& caption);
// Whether a spreadsheet program holds the file open (its lock file lies beside it).
bool IsHeldOpen(const QString& path);
