#pragma once

#include "reports/ReportPrompts.h"
#include "reports/XlsxPackage.h"
#include "reports/XlsxSheet.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <map>
#include <memory>

// Builds a report from an .xlsx template: marked row ranges of the template's first sheet (bands)
// are copied into the result one after another and filled with values. A band is marked by a text
// in column A of its first and last row (or of its only row); it covers columns B on, which land in
// column A of the result. The result keeps everything else of the template: its other sheets,
// styles, page setup, print areas, and the template rows below the last row written.
//
// Create -> TemplatePath, ResultPath, ConfirmOverwrite -> OpenTemplate -> SelectBand followed by
// OutputBand or OutputRow, any number of times -> SaveResult -> Close (or destruction).
class TFormReportXls2k
{
public:
    static constexpr int MaxPlaceholders = 200;
    static constexpr int MaxRowValues = 254;

    explicit TFormReportXls2k(ReportPrompts& prompts);
    virtual ~TFormReportXls2k();
    TFormReportXls2k(const TFormReportXls2k&) = delete;
    TFormReportXls2k& operator=(const TFormReportXls2k&) = delete;

    // "templates/<subfolder>/<name>.xlsx" in the program folder, or the ini value for the name.
    QString TemplatePath(const QString& templateName, bool store, const QString& subfolder = {});
    // "reports/<subfolder>/<title>.xlsx" in the program folder, or the ini value for the title,
    // with the characters a file name may not hold removed; it never leaves the reports folder.
    QString ResultPath(const QString& title, bool store, const QString& subfolder = {});
    // When `goOn` is set and the file exists: kind 0 asks (Yes builds again, No opens the existing
    // file, Cancel does nothing), kind 2 answers No, kind 3 Cancel, any other kind Yes. No and Cancel
    // clear `goOn`; `result` becomes the path (No) or empty (Cancel).
    void ConfirmOverwrite(const QString& path, bool& goOn, QString& result, int kind);
    // Reads the template; true on failure, after the error message.
    bool OpenTemplate(const QString& templatePath, const QString& resultPath);
    // The band of the rows marked with the text in column A: 0 when no row is (the band stays
    // as it was), 1 for one row, 2 for the rows from the first to the second marked row.
    int SelectBand(const QString& marker);
    // Writes the band with placeholders 0..n-1 substituted; the number of substitutions made.
    int OutputBand(int n);
    // Writes the band with RowValues 0..n-1 in the cells of its first row from column A; n.
    int OutputRow(int n);
    // Underlines a part of the text of the result's cell in column A of `row` with a single
    // underline: the text after its first blank when `text` is a single blank, else the first
    // occurrence of `text`. Nothing happens when the cell has no such part.
    void UnderlineText(int row, const QString& text);
    // Gives the result rows first..last whose wrapped texts take more than one line the height
    // those lines need (a spreadsheet program that keeps stored heights would show the text running
    // over the row below).
    void FitRowHeights(int firstRow, int lastRow);
    // Writes the result file; raises Error when it cannot be written. The next band goes to row 1.
    void SaveResult(const QString& resultPath);
    void Close();

    // The placeholders of OutputBand: Names[i] is replaced by the text of Values[i].
    QVector<QString> Names = QVector<QString>(MaxPlaceholders + 1);
    QVector<QVariant> Values = QVector<QVariant>(MaxPlaceholders);
    // The values of OutputRow.
    QVector<QVariant> RowValues = QVector<QVariant>(MaxRowValues);

    // Sets placeholder i.
    void SetPlaceholder(int index, const QString& name, const QVariant& value);

    int OutputRowNumber() const { return m_outputRow; }
    int BandFirstRow() const { return m_bandFirst; }
    int BandLastRow() const { return m_bandLast; }
    bool IsOpen() const { return m_open; }

private:
    bool substitute(std::vector<SheetRow>& rows, const QString& name, const QVariant& value) const;
    void writeValue(SheetCell& cell, const QVariant& value) const;
    void output(const std::vector<SheetRow>& rows);
    QByteArray runProperties(int style, bool underline) const;
    bool loadStyles(pugi::xml_document& styles) const;

    ReportPrompts& m_prompts;
    std::unique_ptr<XlsxPackage> m_package;
    std::unique_ptr<XlsxSheet> m_sheet;
    bool m_open = false;
    int m_outputRow = 1;
    int m_bandFirst = 0;
    int m_bandLast = 0;
    std::vector<SheetRow> m_band;
    std::vector<CellRange> m_bandMerges;
    std::map<int, std::vector<bool>> m_underlines; // the underlined characters of column A by row
};
