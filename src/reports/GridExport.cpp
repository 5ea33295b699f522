/*
 * Exports a grid to an .xlsx workbook through libxlsxwriter in constant-memory mode, where rows
 * are written in ascending order. ExportGrid checks the row count against the sheet limit, builds
 * the title rows with TitleLevels and their merged blocks with TitleMerges, then streams the rows
 * of a GridExportSource through a SheetWriter, which holds the formats and measures column widths
 * as cells are written, and ends with the footers and the widths. The workbook is written at a
 * ResultFile's temporary path and commit is called only after it closes without error. SheetName,
 * GridDateValue and ExportFilePath prepare names and values for callers.
 */
#include "reports/GridExport.h"

#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/OutputFile.h"
#include "framework/Progress.h"
#include "reports/ReportPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <xlsxwriter.h>

#include <algorithm>

namespace {

constexpr int MaxTextLength = 32767; // what a cell holds
constexpr double MaxColumnWidth = 80;
constexpr int MaxNumberedNames = 1000;

QByteArray utf8(const QString& text)
{
    // Longer texts are cut to MaxTextLength UTF-16 units before the UTF-8 conversion.
    return text.size() > MaxTextLength ? text.left(MaxTextLength).toUtf8() : text.toUtf8();
}

// Widths follow the longest line of each column, as fitting the columns to their contents does.
class ColumnWidths
{
public:
    explicit ColumnWidths(int count) : m_chars(count, 0) {}
    // Keeps the longest line in characters, capped at MaxCountedChars: "ab\ncde" counts 3.
    void note(int column, const QString& text)
    {
        int& longest = m_chars[column];
        if (text.size() <= longest) // no line of it can be longer
            return;
        qsizetype line = 0;
        for (QChar c : text) {
            line = c == u'\n' ? 0 : line + 1;
            longest = std::max(longest, int(std::min<qsizetype>(line, MaxCountedChars)));
        }
    }
    // A number is written with at most 17 characters.
    bool mayWiden(int column) const { return m_chars[column] < 17; }
    // About 0.9 width units per character plus 2 of margin: 10 characters give 11; from 87
    // characters on the cap of 80 holds.
    double width(int column) const { return std::min(MaxColumnWidth, m_chars[column] * 0.9 + 2); }

private:
    static constexpr qsizetype MaxCountedChars = 1000;
    QVector<int> m_chars;
};

class SheetWriter
{
public:
    // Writes the file `path`; messages name the file as `shownPath`.
    SheetWriter(const QString& path, const QString& shownPath, int columnCount, const QString& sheetName)
        : m_path(QFile::encodeName(path)), m_shownPath(shownPath), m_widths(columnCount)
    {
        lxw_workbook_options options = {};
        // Constant memory keeps only the current row in memory and spills finished rows to
        // temporary files, so a register of a million rows does not grow the process.
        options.constant_memory = LXW_TRUE;
        const QByteArray temp = QFile::encodeName(QDir::tempPath());
        options.tmpdir = const_cast<char*>(temp.constData());
        m_workbook = workbook_new_opt(m_path.constData(), &options);
        if (!m_workbook)
            throw Error(QStringLiteral("Не удалось создать файл ") + shownPath);
        const QByteArray name = sheetName.toUtf8();
        m_sheet = workbook_add_worksheet(m_workbook, name.isEmpty() ? nullptr : name.constData());
        if (!m_sheet) // a name the library refuses: the sheet keeps its default name
            m_sheet = workbook_add_worksheet(m_workbook, nullptr);
        // Every cell format is bordered Tahoma 8; the date formats decide how dates are shown, the
        // title format adds the grey solid fill, centring and wrapping.
        m_cell = format(false);
        m_date = format(true, QStringLiteral("dd.mm.yyyy"));
        m_dateTime = format(true, QStringLiteral("dd.mm.yyyy hh:mm:ss"));
        m_title = format(false);
        format_set_bg_color(m_title, 0xC0C0C0);
        format_set_pattern(m_title, LXW_PATTERN_SOLID);
        format_set_align(m_title, LXW_ALIGN_CENTER);
        format_set_align(m_title, LXW_ALIGN_VERTICAL_CENTER);
        format_set_text_wrap(m_title);
    }
    // When neither close nor discard ran, for instance because an Error left ExportGrid, the
    // workbook is still closed here so that the library releases it.
    ~SheetWriter()
    {
        if (m_workbook)
            workbook_close(m_workbook);
    }

    lxw_format* format(bool numbered, const QString& numberFormat = {})
    {
        lxw_format* f = workbook_add_format(m_workbook);
        format_set_font_name(f, "Tahoma");
        format_set_font_size(f, 8);
        format_set_border(f, LXW_BORDER_THIN);
        if (numbered)
            format_set_num_format(f, numberFormat.toUtf8().constData());
        return f;
    }

    void text(int row, int column, int gridColumn, const QString& value, lxw_format* f)
    {
        m_widths.note(gridColumn, value);
        // An empty text becomes a blank cell that still carries the format, so its border is
        // drawn.
        if (value.isEmpty())
            worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(column), f);
        else
            worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8(value).constData(), f);
    }
    void number(int row, int column, int gridColumn, double value, lxw_format* f)
    {
        // The width is measured from the number's text with 15 significant digits; once the column
        // counts 17 characters that text is no longer built.
        if (m_widths.mayWiden(gridColumn))
            m_widths.note(gridColumn, QString::number(value, 'g', 15));
        worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, f);
    }
    // A date (a QDate, or a QDateTime with its time of day) as a date of the sheet.
    void date(int row, int column, int gridColumn, const QVariant& value)
    {
        const bool withTime = value.typeId() == QMetaType::QDateTime;
        const QDate day = withTime ? value.toDateTime().date() : value.toDate();
        const QTime time = withTime ? value.toDateTime().time() : QTime(0, 0);
        // Milliseconds go into the fraction of the seconds: 10:11:12.500 becomes 12.5 seconds.
        lxw_datetime when = {day.year(),  day.month(),   day.day(),
                             time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
        if (m_widths.mayWiden(gridColumn))
            m_widths.note(gridColumn,
                          withTime ? QStringLiteral("00.00.0000 00:00:00") : QStringLiteral("00.00.0000"));
        worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &when,
                                 withTime ? m_dateTime : m_date);
    }
    void merge(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString& text)
    {
        worksheet_merge_range(m_sheet, lxw_row_t(firstRow), lxw_col_t(firstColumn), lxw_row_t(lastRow),
                              lxw_col_t(lastColumn), utf8(text).constData(), m_title);
    }
    void fitColumns(int startColumn, int count)
    {
        // The widths are indexed by the grid's column; the sheet's column is startColumn + c.
        for (int c = 0; c < count; ++c)
            worksheet_set_column(m_sheet, lxw_col_t(startColumn + c), lxw_col_t(startColumn + c),
                                 m_widths.width(c), nullptr);
    }
    // Closes the workbook; the file exists only after this.
    void close()
    {
        lxw_workbook* workbook = m_workbook;
        // Cleared before closing so that the destructor never closes the workbook a second time,
        // also when this close fails and throws.
        m_workbook = nullptr;
        const lxw_error error = workbook_close(workbook);
        if (error != LXW_NO_ERROR)
            throw Error(QStringLiteral("Не удалось записать файл %1: %2")
                            .arg(m_shownPath, QString::fromUtf8(lxw_strerror(error))));
    }
    // Drops the workbook without writing the file.
    void discard()
    {
        // libxlsxwriter writes the file on close: close into a file that is removed at once.
        close();
        QFile::remove(QFile::decodeName(m_path));
    }

    lxw_format* cellFormat() const { return m_cell; }
    lxw_format* titleFormat() const { return m_title; }

private:
    QByteArray m_path;
    QString m_shownPath;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_cell = nullptr;
    lxw_format* m_title = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_dateTime = nullptr;
    ColumnWidths m_widths;
};

bool footerNumber(const QString& text, double& value)
{
    bool ok = false;
    // Tries the user's locale first, then the C locale: with a comma as decimal point both "12,5"
    // and "12.5" give 12.5.
    value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = text.trimmed().toDouble(&ok);
    // Zero is not taken as a number, so a footer of "0" stays text.
    return ok && value != 0;
}

QString withoutCarriageReturns(const QString& text)
{
    // Removes CR so that a CRLF line break stays one break in the cell; texts without CR are
    // returned as they are.
    return text.contains(u'\r') ? QString(text).remove(u'\r') : text;
}

} // namespace

QList<QStringList> TitleLevels(const QList<ExportColumn>& columns)
{
    // The number of title rows is the most parts any title has: "Sum|Rub", "Sum|Cop" and "Total"
    // give two rows, ["Sum", "Sum", "Total"] and ["Rub", "Cop", ""].
    int levels = 1;
    for (const ExportColumn& column : columns)
        levels = std::max(levels, int(column.title.count(u'|')) + 1);
    QList<QStringList> rows(levels);
    for (const ExportColumn& column : columns) {
        const QStringList parts = column.title.split(u'|');
        for (int level = 0; level < levels; ++level)
            rows[level] << parts.value(level);
    }
    // A row in which no column has a text would stand empty on the sheet.
    const auto empty = [](const QStringList& row) {
        return std::all_of(row.cbegin(), row.cend(), [](const QString& text) { return text.isEmpty(); });
    };
    QList<QStringList> kept;
    for (const QStringList& row : rows) {
        if (!empty(row))
            kept << row;
    }
    // When every row is empty one empty row is kept, so the titles still take one row.
    return kept.isEmpty() ? rows.mid(0, 1) : kept;
}

QList<TitleMerge> TitleMerges(const QList<QStringList>& levels)
{
    QList<TitleMerge> merges;
    if (levels.size() < 2)
        return merges;
    const int columns = int(levels.first().size());
    // Marks cells already inside a block, so that each cell belongs to at most one block and later
    // levels skip it.
    QVector<QVector<bool>> covered(levels.size(), QVector<bool>(columns, false));
    for (int level = 0; level < levels.size(); ++level) {
        for (int first = 0; first < columns; ++first) {
            const QString& text = levels[level][first];
            if (covered[level][first] || text.isEmpty())
                continue;
            int last = first;
            // A run extends right over uncovered neighbours with the same text whose cells one
            // level up also match the run's first upper cell.
            while (last + 1 < columns && !covered[level][last + 1] && levels[level][last + 1] == text &&
                   (level == 0 || levels[level - 1][last + 1] == levels[level - 1][first]))
                ++last;
            int bottom = level;
            const auto emptyOrSame = [&](int row) {
                for (int c = first; c <= last; ++c)
                    if (covered[row][c] || (!levels[row][c].isEmpty() && levels[row][c] != text))
                        return false;
                return true;
            };
            // The block grows down while every cell of the run in the next row is uncovered and
            // empty or equal to the text. With the example above "Sum" spans columns 0-1 on level
            // 0 only, since "Rub" differs, while "Total" spans both levels over the empty cell
            // below it: {0,0,0,1} and {0,2,1,2}.
            while (bottom + 1 < levels.size() && emptyOrSame(bottom + 1))
                ++bottom;
            for (int row = level; row <= bottom; ++row)
                for (int c = first; c <= last; ++c)
                    covered[row][c] = true;
            // Single cells are covered but not merged.
            if (last > first || bottom > level)
                merges << TitleMerge{level, first, bottom, last};
            // Skips the run; the loop's increment then moves past its last column.
            first = last;
        }
    }
    return merges;
}

int ExportGrid(GridExportSource& source, const QString& path, bool allRows, int startRow, int startColumn,
               Progress& progress, const QString& sheetName)
{
    const QList<ExportColumn> columns = source.columns();
    const int rows = source.rowCount();
    // Nothing to write: returns 0 before any file is made.
    if (rows == 0 || columns.isEmpty())
        return 0;
    const QString target = QDir::cleanPath(path);
    const QList<QStringList> titles = source.showTitles() ? TitleLevels(columns) : QList<QStringList>();
    const QList<QStringList> footers = allRows ? source.footers() : QList<QStringList>();
    // Counted in 64 bits from the 1-based start row: start row 1, 2 title rows, 1048575 rows and 1
    // footer end on row 1048578, over the limit, so Error is raised before the ResultFile exists.
    const qint64 lastRow = qint64(startRow) - 1 + titles.size() + rows + footers.size();
    if (lastRow > SheetRowLimit)
        throw Error(
            QStringLiteral("Строк для выгрузки %1, а на листе помещается не более %2. Отметьте часть строк "
                           "и выгрузите выделенное.")
                .arg(lastRow)
                .arg(SheetRowLimit));
    ResultFile result(target);

    // libxlsxwriter counts from 0; the caller's cursor from 1.
    const int row0 = startRow - 1;
    const int column0 = startColumn - 1;
    SheetWriter writer(result.temporaryPath(), target, int(columns.size()), SheetName(sheetName));
    QVector<lxw_format*> formats;
    // Columns with a display format get a numbered format of their own; the others share the plain
    // cell format. Date cells take the writer's date formats instead.
    for (const ExportColumn& column : columns)
        formats << (column.displayFormat.isEmpty() ? writer.cellFormat()
                                                   : writer.format(true, column.displayFormat));

    // Rows are written once, in order: a merged block is declared when its last row is written.
    const QList<TitleMerge> merges = TitleMerges(titles);
    for (int level = 0; level < titles.size(); ++level) {
        for (int c = 0; c < columns.size(); ++c)
            writer.text(row0 + level, column0 + c, c, titles[level][c], writer.titleFormat());
        for (const TitleMerge& merge : merges)
            if (merge.lastLevel == level)
                writer.merge(row0 + merge.firstLevel, column0 + merge.firstColumn, row0 + merge.lastLevel,
                             column0 + merge.lastColumn, titles[merge.firstLevel][merge.firstColumn]);
    }

    progress.Start(rows, QStringLiteral("Идет обработка..."));
    int written = 0;
    bool stopped = false;
    int row = row0 + int(titles.size());
    source.forEachRow([&](const QVector<QVariant>& values) {
        for (int c = 0; c < columns.size(); ++c) {
            // values.value gives a null QVariant for a column the row lacks, which is written as a
            // blank cell.
            const QVariant value = values.value(c);
            const int type = value.typeId();
            // Bools go out as numbers 1 and 0, dates as sheet dates, anything else as text without
            // carriage returns.
            if (DataSet::isNumber(value) || type == QMetaType::Bool)
                writer.number(row, column0 + c, c, value.toDouble(), formats[c]);
            else if (type == QMetaType::QDate || type == QMetaType::QDateTime)
                writer.date(row, column0 + c, c, value);
            else
                writer.text(row, column0 + c, c, withoutCarriageReturns(value.toString()), formats[c]);
        }
        ++row;
        ++written;
        // After each row the progress advances and events are processed; when StopRequested is
        // true the visitor returns false and the source stops.
        progress.Step();
        progress.ProcessEvents();
        stopped = StopRequested();
        return !stopped;
    });
    progress.Finish();
    // A stopped export closes the workbook at its temporary path, removes it and returns -1
    // without commit.
    if (stopped) {
        writer.discard();
        return -1;
    }

    for (const QStringList& footer : footers) {
        for (int c = 0; c < columns.size(); ++c) {
            double number = 0;
            // Footer texts that read as non-zero numbers are written as numbers in the column's
            // format; other texts, and zeros, as plain text.
            if (footerNumber(footer.value(c), number))
                writer.number(row, column0 + c, c, number, formats[c]);
            else
                writer.text(row, column0 + c, c, footer.value(c), writer.cellFormat());
        }
        ++row;
    }
    // Widths are set last, once every title, row and footer has been measured.
    writer.fitColumns(column0, int(columns.size()));
    // close raises Error when the workbook cannot be written, and commit is then not reached.
    writer.close();
    result.commit();
    return written;
}

QString SheetName(const QString& caption)
{
    constexpr qsizetype MaxSheetName = 31;
    QString name;
    for (const QChar c : caption) {
        // Drops the characters a sheet name may not hold and control characters.
        if (!QStringView(u"[]:*?/\\").contains(c) && c.category() != QChar::Other_Control)
            name += c;
    }
    name = name.trimmed();
    // Counted in characters: a character outside the basic plane is not cut in two.
    const QList<uint> characters = name.toUcs4();
    if (characters.size() > MaxSheetName)
        name = QString::fromUcs4(characters.constData(), MaxSheetName).trimmed();
    // Apostrophes are stripped from both ends repeatedly, trimming after each: "'Report: A'"
    // becomes "Report A".
    while (name.startsWith(u'\'') || name.endsWith(u'\''))
        name = (name.startsWith(u'\'') ? name.mid(1) : name.chopped(1)).trimmed();
    return name.isEmpty() ? QStringLiteral("Лист1") : name;
}

namespace {

// Reads the digits of text[from, from + count); -1 when one is not a digit.
int digits(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        // At most four digits are read, so the value cannot overflow; the caller checks the text's
        // length first so that from + count stays inside it.
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

QVariant GridDateValue(const QVariant& value)
{
    const int type = value.typeId();
    if (type == QMetaType::QDate)
        return value.toDate().isValid() ? value : QVariant();
    if (type == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        if (!when.isValid())
            return {};
        // A date and time at midnight becomes a plain date, shown without a time.
        return when.time() == QTime(0, 0) ? QVariant(when.date()) : value;
    }
    // Any other type, such as a number, is no date.
    if (type != QMetaType::QString)
        return {};
    // The ISO text a date column holds: "2024-03-05" or "2024-03-05 10:11:12" (a "T" for the blank).
    const QString text = value.toString();
    // Only three lengths: yyyy-MM-dd (10), yyyy-MM-dd hh:mm (16) and yyyy-MM-dd hh:mm:ss (19).
    if (text.size() != 10 && text.size() != 16 && text.size() != 19)
        return {};
    if (text[4] != u'-' || text[7] != u'-')
        return {};
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int dayOfMonth = digits(text, 8, 2);
    // digits gives -1 for a non-digit and a year 0000 gives 0, both refused here; QDate then
    // refuses a month 13 or a day 31 in a 30-day month.
    const QDate day = year > 0 && month > 0 && dayOfMonth > 0 ? QDate(year, month, dayOfMonth) : QDate();
    if (!day.isValid())
        return {};
    if (text.size() == 10)
        return day;
    if ((text[10] != u' ' && text[10] != u'T') || text[13] != u':' || (text.size() == 19 && text[16] != u':'))
        return {};
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = text.size() == 19 ? digits(text, 17, 2) : 0;
    // QTime refuses an hour of 24 or a minute of 60.
    const QTime time = hour >= 0 && minute >= 0 && second >= 0 ? QTime(hour, minute, second) : QTime();
    if (!time.isValid())
        return {};
    if (time == QTime(0, 0))
        return day;
    // Built in UTC so that time() in SheetWriter::date returns the digits as written, with no
    // shift by the local zone.
    return QDateTime(day, time, Qt::UTC);
}

bool IsHeldOpen(const QString& path)
{
    const QFileInfo info(path);
    // The lock file sits beside the file as .~lock.<name>#.
    return QFileInfo::exists(info.dir().filePath(QStringLiteral(".~lock.") + info.fileName() + u'#'));
}

QString ExportFilePath(const QString& folder, const QString& caption)
{
    // Slashes and backslashes become blanks, so the name never reaches into a subfolder.
    const QString name = FilterPathChars(caption).replace(u'/', u' ').replace(u'\\', u' ');
    QDir().mkpath(folder);
    // Number 0 gives <caption>.xlsx, then <caption>1.xlsx up to <caption>999.xlsx.
    for (int number = 0; number < MaxNumberedNames; ++number) {
        const QString candidate = PathInside(folder, name + (number ? QString::number(number) : QString()) +
                                                         QStringLiteral(".xlsx"));
        if (IsHeldOpen(candidate))
            continue;
        // An existing file that can be removed is removed and its name used; one that cannot is
        // skipped as held open.
        if (QFile::exists(candidate) && !QFile::remove(candidate))
            continue;
        return candidate;
    }
    throw Error(QStringLiteral("Нет свободного имени файла для выгрузки в папке ") + folder);
}
