// Makes a report template (.xlsx) from its readable source, so that templates are reviewed as text.
//
//   orvela-xlt SOURCE.json TARGET.xlsx
//
// The source is a JSON object:
//
//   { "sheets": [ {
//       "name": "Отчет",                      sheet name
//       "font": "Times New Roman", "size": 10, font of every format that names none
//       "landscape": true, "paper": 9,        print setup (paper 9 is A4)
//       "fit_to_width": true,                 print the width on one page
//       "margins": [0.4, 0.4, 0.6, 0.6],      left, right, top, bottom in inches
//       "print_area": "B1:H40", "repeat_rows": [3, 4],
//       "columns": { "A": 12, "B:H": 14 },    widths in characters
//       "hidden_columns": ["A"],
//       "formats": { "title": { "bold": true, "size": 14, "align": "center", "valign": "center",
//                               "wrap": true, "border": 1, "bg": "#D9D9D9", "italic": true,
//                               "underline": true, "num": "0.00", "font": "Arial" } },
//       "rows": [ { "row": 1, "height": 30,
//                   "cells": { "A": "#BAND#",                       text without format
//                              "B": { "text": "#TITLE#", "format": "title", "to": "H1" },
//                              "C": { "number": 5, "format": "cell" } } } ] } ] }
//
// "to" merges the cell with the cells up to the named one; the format "default", when present, is
// given to cells without a format.

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <xlsxwriter.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// Converts a column name as a base-26 number with digits A=1…Z=26, then makes it zero-based: "A"
// gives 0 and "AB" gives 1*26+2-1 = 27; any non-letter throws.
int columnIndex(const QString& letters)
{
    int column = 0;
    for (QChar c : letters) {
        if (!c.isLetter())
            throw std::runtime_error("bad column name: " + letters.toStdString());
        column = column * 26 + (c.toUpper().unicode() - u'A' + 1);
    }
    return column - 1;
}

// Splits a reference such as "H40" at the first non-letter, so the letters give the zero-based
// column (7) and the rest gives the one-based row turned zero-based (39).
void cellIndex(const QString& ref, lxw_row_t& row, lxw_col_t& column)
{
    qsizetype split = 0;
    while (split < ref.size() && ref[split].isLetter())
        ++split;
    column = lxw_col_t(columnIndex(ref.left(split)));
    row = lxw_row_t(ref.mid(split).toInt() - 1);
}

// Turns every failing libxlsxwriter status into an exception labelled with the step, so one catch
// in main reports it and removes the target.
void check(lxw_error error, const char* what)
{
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(std::string(what) + ": " + lxw_strerror(error));
}

// Owns one workbook for the whole run: addSheet is called once per source sheet, then close writes
// the file and reports a failed write.
class Generator
{
public:
    // workbook_new only sets up the workbook in memory; the file is written when the workbook is
    // closed.
    explicit Generator(const char* target) : m_workbook(workbook_new(target))
    {
        if (!m_workbook)
            throw std::runtime_error(std::string("cannot create ") + target);
    }

    void addSheet(const QJsonObject& sheet)
    {
        // A sheet without a name is called "Лист1"; workbook_add_worksheet returns null for a name
        // it rejects, which is turned into an error.
        const std::string name = sheet.value(u"name").toString(QStringLiteral("Лист1")).toStdString();
        lxw_worksheet* worksheet = workbook_add_worksheet(m_workbook, name.c_str());
        if (!worksheet)
            throw std::runtime_error("bad sheet name: " + name);
        // Formats are per sheet, so the previous sheet's names are dropped and each sheet may
        // reuse a name with other settings.
        m_formats.clear();
        const QJsonObject formats = sheet.value(u"formats").toObject();
        for (auto it = formats.begin(); it != formats.end(); ++it)
            m_formats[it.key()] = makeFormat(it.value().toObject(), sheet);
        // A "default" entry always exists after this, built from the sheet's own font and size, so
        // cells without a format never hit the unknown-format error.
        if (!m_formats.count(QStringLiteral("default")))
            m_formats[QStringLiteral("default")] = makeFormat({}, sheet);
        // Formats are made before any row is written because addRow looks them up by name.
        pageSetup(worksheet, sheet);
        columns(worksheet, sheet);
        for (const QJsonValue& row : sheet.value(u"rows").toArray())
            addRow(worksheet, row.toObject());
    }

    void close()
    {
        // The member is cleared before closing so the destructor does not close the workbook a
        // second time, even when this close throws.
        lxw_workbook* workbook = m_workbook;
        m_workbook = nullptr;
        check(workbook_close(workbook), "write");
    }

    // Reached with an open workbook only when an exception left close uncalled; the file this
    // writes is then deleted by main.
    ~Generator()
    {
        if (m_workbook)
            workbook_close(m_workbook);
    }

private:
    lxw_format* makeFormat(const QJsonObject& spec, const QJsonObject& sheet)
    {
        // Formats are created inside the workbook, which keeps ownership of them; m_formats holds
        // only pointers.
        lxw_format* format = workbook_add_format(m_workbook);
        // The font falls back from the format to the sheet and then to Arial; the size below falls
        // back the same way, ending at 10.
        const std::string font = spec.value(u"font")
                                     .toString(sheet.value(u"font").toString(QStringLiteral("Arial")))
                                     .toStdString();
        format_set_font_name(format, font.c_str());
        format_set_font_size(format, spec.value(u"size").toDouble(sheet.value(u"size").toDouble(10)));
        if (spec.value(u"bold").toBool())
            format_set_bold(format);
        if (spec.value(u"italic").toBool())
            format_set_italic(format);
        if (spec.value(u"underline").toBool())
            format_set_underline(format, LXW_UNDERLINE_SINGLE);
        if (spec.value(u"wrap").toBool())
            format_set_text_wrap(format);
        const QString align = spec.value(u"align").toString();
        if (align == u"center")
            format_set_align(format, LXW_ALIGN_CENTER);
        else if (align == u"right")
            format_set_align(format, LXW_ALIGN_RIGHT);
        else if (align == u"left")
            format_set_align(format, LXW_ALIGN_LEFT);
        // Vertical alignment goes through the same setter as horizontal, so a format can carry one
        // of each.
        const QString valign = spec.value(u"valign").toString();
        if (valign == u"center")
            format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        else if (valign == u"top")
            format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
        if (spec.contains(u"border"))
            format_set_border(format, uint8_t(spec.value(u"border").toInt()));
        if (spec.contains(u"bottom"))
            format_set_bottom(format, uint8_t(spec.value(u"bottom").toInt()));
        // "#D9D9D9" drops its leading character and is read as hex, giving 0xD9D9D9; the solid
        // pattern is set as well so the colour is filled in.
        if (spec.contains(u"bg")) {
            format_set_bg_color(format, lxw_color_t(spec.value(u"bg").toString().mid(1).toUInt(nullptr, 16)));
            format_set_pattern(format, LXW_PATTERN_SOLID);
        }
        if (spec.contains(u"num"))
            format_set_num_format(format, spec.value(u"num").toString().toStdString().c_str());
        return format;
    }

    // An empty name, as from a cell with no "format" key, means "default"; any other unknown name
    // throws.
    lxw_format* format(const QString& name) const
    {
        const auto it = m_formats.find(name.isEmpty() ? QStringLiteral("default") : name);
        if (it == m_formats.end())
            throw std::runtime_error("unknown format: " + name.toStdString());
        return it->second;
    }

    static void pageSetup(lxw_worksheet* worksheet, const QJsonObject& sheet)
    {
        if (sheet.value(u"landscape").toBool())
            worksheet_set_landscape(worksheet);
        // Without "paper" the code 9 is used.
        worksheet_set_paper(worksheet, uint8_t(sheet.value(u"paper").toInt(9)));
        // A height of 0 pages lets the height spread over as many pages as needed while the width
        // stays on one.
        if (sheet.value(u"fit_to_width").toBool())
            worksheet_fit_to_pages(worksheet, 1, 0);
        const QJsonArray margins = sheet.value(u"margins").toArray();
        // Margins are set only when all four are given; any other count leaves the defaults.
        if (margins.size() == 4)
            worksheet_set_margins(worksheet, margins[0].toDouble(), margins[1].toDouble(),
                                  margins[2].toDouble(), margins[3].toDouble());
        // "B1:H40" becomes rows 0 to 39 and columns 1 to 7.
        if (sheet.contains(u"print_area")) {
            const QStringList corners = sheet.value(u"print_area").toString().split(u':');
            lxw_row_t r1, r2;
            lxw_col_t c1, c2;
            cellIndex(corners.value(0), r1, c1);
            cellIndex(corners.value(1), r2, c2);
            check(worksheet_print_area(worksheet, r1, c1, r2, c2), "print area");
        }
        // The rows are one-based in the source, so [3, 4] repeats zero-based rows 2 and 3.
        const QJsonArray repeat = sheet.value(u"repeat_rows").toArray();
        if (repeat.size() == 2)
            check(worksheet_repeat_rows(worksheet, lxw_row_t(repeat[0].toInt() - 1),
                                        lxw_row_t(repeat[1].toInt() - 1)),
                  "repeat rows");
    }

    static void columns(lxw_worksheet* worksheet, const QJsonObject& sheet)
    {
        const QJsonObject widths = sheet.value(u"columns").toObject();
        for (auto it = widths.begin(); it != widths.end(); ++it) {
            // A key without a colon splits into one part, so first and last are the same column,
            // as in "A".
            const QStringList span = it.key().split(u':');
            const int first = columnIndex(span.first());
            const int last = columnIndex(span.last());
            check(worksheet_set_column(worksheet, lxw_col_t(first), lxw_col_t(last), it.value().toDouble(),
                                       nullptr),
                  "column width");
        }
        for (const QJsonValue& hidden : sheet.value(u"hidden_columns").toArray()) {
            const int column = columnIndex(hidden.toString());
            // Only the hidden flag is set, with outline level 0 and not collapsed; the column is
            // given the default width and no format.
            lxw_row_col_options options = {1, 0, 0};
            worksheet_set_column_opt(worksheet, lxw_col_t(column), lxw_col_t(column), LXW_DEF_COL_WIDTH,
                                     nullptr, &options);
        }
    }

    void addRow(lxw_worksheet* worksheet, const QJsonObject& row)
    {
        // Source row numbers are one-based, so "row": 1 is row 0 here.
        const lxw_row_t number = lxw_row_t(row.value(u"row").toInt() - 1);
        // Without "height" the row keeps its default height.
        if (row.contains(u"height"))
            check(worksheet_set_row(worksheet, number, row.value(u"height").toDouble(), nullptr),
                  "row height");
        const QJsonObject cells = row.value(u"cells").toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            const lxw_col_t column = lxw_col_t(columnIndex(it.key()));
            // A bare value is treated as the cell's "text", so "A": "#BAND#" is the same as {
            // "text": "#BAND#" }.
            const QJsonObject cell = it.value().isObject()
                                         ? it.value().toObject()
                                         : QJsonObject{{QStringLiteral("text"), it.value()}};
            lxw_format* cellFormat = format(cell.value(u"format").toString());
            const std::string text = cell.value(u"text").toString().toStdString();
            // The cases are tried in order: "to" merges and writes the text over the whole range
            // even when "number" is present, then a number, then a blank, then text.
            if (cell.contains(u"to")) {
                lxw_row_t lastRow;
                lxw_col_t lastColumn;
                cellIndex(cell.value(u"to").toString(), lastRow, lastColumn);
                check(worksheet_merge_range(worksheet, number, column, lastRow, lastColumn, text.c_str(),
                                            cellFormat),
                      "merge");
            } else if (cell.contains(u"number")) {
                check(worksheet_write_number(worksheet, number, column, cell.value(u"number").toDouble(),
                                             cellFormat),
                      "number");
            } else if (text.empty()) {
                check(worksheet_write_blank(worksheet, number, column, cellFormat), "blank");
            } else {
                check(worksheet_write_string(worksheet, number, column, text.c_str(), cellFormat), "text");
            }
        }
    }

    // Null once close has run.
    lxw_workbook* m_workbook;
    // Keyed by format name for the current sheet only.
    std::map<QString, lxw_format*> m_formats;
};

} // namespace

int main(int argc, char* argv[])
{
    // The application object is made first because arguments() reads the command line through it.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as one argument, so exactly two paths are needed; a usage error
    // exits with 2 and every other failure with 1.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: orvela-xlt SOURCE.json TARGET.xlsx\n");
        return 2;
    }
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "orvela-xlt: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(source.readAll(), &parseError);
    // The error offset is in bytes into the file.
    if (!document.isObject()) {
        std::fprintf(stderr, "orvela-xlt: %s: %s at %d\n", qPrintable(args[1]),
                     qPrintable(parseError.errorString()), parseError.offset);
        return 1;
    }
    // The target is converted to the platform's file-name encoding because libxlsxwriter takes a
    // plain C string.
    const QByteArray target = QFile::encodeName(args[2]);
    // Leaving the try block destroys the generator before the handler runs, so a half-built
    // workbook is already closed and written when the target is removed.
    try {
        Generator generator(target.constData());
        for (const QJsonValue& sheet : document.object().value(u"sheets").toArray())
            generator.addSheet(sheet.toObject());
        generator.close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvela-xlt: %s: %s\n", qPrintable(args[1]), e.what());
        QFile::remove(args[2]);
        return 1;
    }
    return 0;
}
