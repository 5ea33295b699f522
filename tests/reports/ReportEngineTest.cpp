/*
 * Exercises TFormReportXls2k and its helpers against the example template. It covers finding bands
 * by markers in column A, filling placeholders, writing row bands, choosing number or text under
 * the locale, what of the template survives, and moving large reports to disk through
 * SheetRowStore. The fixture sets the Russian locale, provisions the program folder, resolves the
 * template and result paths and opens the template. Each test then selects and outputs bands, and
 * saveAndRead saves and reads one sheet back. Separate suites test SheetRowStore directly, the
 * result and template path rules with the ini file, the overwrite question and the wrapped-line
 * count.
 */
#include "XlsxReadBack.h"

#include "framework/ProgramFolder.h"
#include "reports/CellText.h"
#include "reports/ReportPaths.h"
#include "reports/TFormReportXls2k.h"
#include "reports/TextLines.h"
#include "reports/XlsxSheet.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

// Answers the engine's questions from a script and records its messages.
class ScriptedPrompts : public ReportPrompts
{
public:
    Answer AskYesNoCancel(const QString& caption, const QString& text) override
    {
        // Questions are recorded as caption|text and all get the one scripted answer.
        asked << caption + u'|' + text;
        return answer;
    }
    void ShowError(const QString& text) override { errors << text; }

    Answer answer = Yes;
    QStringList asked;
    QStringList errors;
};

class ReportEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The Russian locale makes ',' the decimal separator, which the number tests depend on.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        ProvisionProgramFolder();
        // The second argument false leaves the ini file untouched; the ini test shows true storing
        // the path.
        templatePath = engine.TemplatePath(QStringLiteral("example"), false);
        resultPath = engine.ResultPath(QStringLiteral("Пример"), false);
        // OpenTemplate returns true on failure, in which case the recorded errors are printed.
        ASSERT_FALSE(engine.OpenTemplate(templatePath, resultPath))
            << prompts.errors.join(u'\n').toStdString();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    ReadSheet saveAndRead(int sheet = 0)
    {
        // A save does not end the engine's work. As the long report test shows, output can go on
        // afterwards from row 1.
        engine.SaveResult(resultPath);
        const ReadBook book = ReadXlsx(resultPath);
        return book.sheets.value(sheet);
    }

    void outputHead()
    {
        ASSERT_EQ(engine.SelectBand(QStringLiteral("#HEAD#")), 2);
        engine.SetPlaceholder(0, QStringLiteral("#CLIENT#"), QStringLiteral("ТФОМС Велмарской области"));
        engine.SetPlaceholder(1, QStringLiteral("#DB#"), QStringLiteral("01.01.2026"));
        engine.SetPlaceholder(2, QStringLiteral("#DE#"), QStringLiteral("01.02.2026"));
        // OutputBand returns the number of placeholders it replaced, and the head band holds all
        // three.
        ASSERT_EQ(engine.OutputBand(3), 3);
    }

    TestProgramFolder folder;
    ScriptedPrompts prompts;
    TFormReportXls2k engine{prompts};
    QString templatePath;
    QString resultPath;
};

TEST_F(ReportEngineTest, TemplatesAreCopiedIntoTheProgramFolder)
{
    EXPECT_EQ(templatePath, folder.file("templates/example.xlsx"));
    EXPECT_TRUE(QFile::exists(templatePath));
}

TEST_F(ReportEngineTest, BandsAreFoundByMarkersInColumnAWithoutRegardToCase)
{
    struct Case
    {
        const char* marker;
        int result, first, last;
    };
    for (const Case& c :
         {Case{"#HEAD#", 2, 1, 3}, Case{"#row#", 1, 4, 4}, Case{"#TWO#", 2, 6, 7}, Case{"#C3#", 1, 5, 5}}) {
        EXPECT_EQ(engine.SelectBand(QString::fromUtf8(c.marker)), c.result) << c.marker;
        EXPECT_EQ(engine.BandFirstRow(), c.first) << c.marker;
        EXPECT_EQ(engine.BandLastRow(), c.last) << c.marker;
    }
    // A marker that is not there keeps the band; a placeholder text outside column A is no marker.
    EXPECT_EQ(engine.SelectBand(QStringLiteral("#NONE#")), 0);
    EXPECT_EQ(engine.SelectBand(QStringLiteral("#CLIENT#")), 0);
    // The band stays the #C3# band selected last in the loop, starting at row 5.
    EXPECT_EQ(engine.BandFirstRow(), 5);
}

TEST_F(ReportEngineTest, ABandArrivesOneColumnLeftWithItsTextsMergesHeightsAndWidths)
{
    // Column A of the template holds the markers and is dropped, so template column B arrives as
    // column A.
    outputHead();
    const ReadSheet sheet = saveAndRead();
    EXPECT_EQ(sheet.text("A1"), QStringLiteral("Отчет об обращениях: ТФОМС Велмарской области"));
    EXPECT_EQ(sheet.text("A2"), QStringLiteral("за период с 01.01.2026 по 01.02.2026"));
    EXPECT_EQ(sheet.kind("A2"), QStringLiteral("text"));
    EXPECT_EQ(sheet.text("B3"), QStringLiteral("Заявитель"));
    EXPECT_EQ(sheet.text("E3"), QStringLiteral("Примечание"));
    EXPECT_TRUE(sheet.merges.contains(QStringLiteral("A1:E1")));
    EXPECT_TRUE(sheet.merges.contains(QStringLiteral("A2:E2")));
    // Heights and widths are keyed by 1-based row and column numbers.
    EXPECT_DOUBLE_EQ(sheet.heights.value(1), 36);
    EXPECT_DOUBLE_EQ(sheet.heights.value(3), 30);
    // Template column B (width 6) is now column A, C (32) is B.
    EXPECT_NEAR(sheet.widths.value(1), 6.7, 0.8);
    EXPECT_NEAR(sheet.widths.value(2), 32.7, 0.8);
    // The header cells keep their style (bordered, grey).
    EXPECT_NE(sheet.cells.value(QStringLiteral("B3")).style, 0);
}

TEST_F(ReportEngineTest, PlaceholdersFillTheirOccurrencesInReadingOrder)
{
    struct Case
    {
        int n;
        int substituted;
    };
    // Asking for 5 placeholders when the band holds 3 occurrences still substitutes 3; the values
    // for indices 3 and 4 go unused.
    for (const Case& c : {Case{3, 3}, Case{5, 3}}) {
        ASSERT_EQ(engine.SelectBand(QStringLiteral("#C3#")), 1);
        for (int i = 0; i < 5; ++i)
            engine.SetPlaceholder(i, QStringLiteral("#c#"), QString::number((i + 1) * 10));
        EXPECT_EQ(engine.OutputBand(c.n), c.substituted) << c.n;
    }
    const ReadSheet sheet = saveAndRead();
    // Each pass writes the one-row band at the next row, so rows 1 and 2 hold the two passes.
    for (const char* row : {"1", "2"}) {
        EXPECT_EQ(sheet.text(QStringLiteral("A") + row), QStringLiteral("Итого"));
        EXPECT_EQ(sheet.text(QStringLiteral("C") + row), QStringLiteral("10"));
        EXPECT_EQ(sheet.text(QStringLiteral("D") + row), QStringLiteral("20"));
        EXPECT_EQ(sheet.text(QStringLiteral("E") + row), QStringLiteral("30"));
        EXPECT_TRUE(sheet.merges.contains(QStringLiteral("A%1:B%1").arg(row)));
    }
}

TEST_F(ReportEngineTest, SubstitutedValuesFollowTheNumberRuleOfTheLocale)
{
    struct Case
    {
        QVariant value;
        const char* kind;
        const char* stored;
    };
    // Under the Russian locale '12,5' is a number but '12.5' is text. Leading zeros, a
    // formula-like string and the 16-digit string stay text, and a date becomes dd.mm.yyyy text.
    const QList<Case> cases = {
        {QStringLiteral("12"), "number", "12"},
        {QStringLiteral("12,5"), "number", "12.5"},
        {QVariant(12.5), "number", "12.5"},
        {QVariant(7), "number", "7"},
        {QStringLiteral("-3"), "number", "-3"},
        {QStringLiteral("12.5"), "text", "12.5"},
        {QStringLiteral("12 кг"), "text", "12 кг"},
        {QStringLiteral("=1+2"), "text", "=1+2"},
        {QStringLiteral("007"), "text", "007"},
        {QStringLiteral("1234567890123456"), "text", "1234567890123456"},
        {QDate(2026, 3, 1), "text", "01.03.2026"},
    };
    ASSERT_EQ(engine.SelectBand(QStringLiteral("#C3#")), 1);
    for (const Case& c : cases) {
        engine.SetPlaceholder(0, QStringLiteral("#C#"), c.value);
        // Each pass writes one row, so case i lands in row i + 1, column C, the first #C# cell.
        ASSERT_EQ(engine.OutputBand(1), 1);
    }
    const ReadSheet sheet = saveAndRead();
    for (int i = 0; i < cases.size(); ++i) {
        const QString ref = QStringLiteral("C") + QString::number(i + 1);
        EXPECT_EQ(sheet.kind(ref), QString::fromUtf8(cases[i].kind)) << cases[i].stored;
        EXPECT_EQ(sheet.text(ref), QString::fromUtf8(cases[i].stored));
    }
}

// A template whose row 1 is a band of cells that hold a placeholder alone or beside the template's
// own text.
void writeCodeTemplate(const QString& path)
{
    // The template is built directly with libxlsxwriter: A1 holds the band marker and B1 to F1 the
    // five cells. workbook_close writes the file and frees the workbook.
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    worksheet_write_string(sheet, 0, 0, "#CODE#", nullptr);
    // Where the placeholder sits beside template text, as in '1.#V#' and '#V#,5', the joined
    // result stays text even if it looks numeric.
    const char* cells[] = {"#V#", "1.#V#", "#V#,5", "#V#", "#V#"};
    for (int i = 0; i < 5; ++i)
        worksheet_write_string(sheet, 0, lxw_col_t(i + 1), cells[i], nullptr);
    workbook_close(workbook);
}

TEST_F(ReportEngineTest, TheTemplatesOwnTextsAndReportTextsAreNeverReadAsNumbers)
{
    const QString codes = folder.file("templates/codes.xlsx");
    QDir().mkpath(QFileInfo(codes).absolutePath());
    writeCodeTemplate(codes);
    ASSERT_FALSE(engine.OpenTemplate(codes, resultPath));
    ASSERT_EQ(engine.SelectBand(QStringLiteral("#CODE#")), 1);
    // Traced after the shift left: A1 gets '12,5' alone and becomes the number 12.5. B1 is '1.' +
    // '10' and C1 is '12' + ',5', both text. D1 and E1 are ReportText and so are forced to text.
    const QVariantList values{QStringLiteral("12,5"), QStringLiteral("10"), QStringLiteral("12"),
                              ReportText(QStringLiteral("12")), ReportText(QStringLiteral("1.10"))};
    for (int i = 0; i < values.size(); ++i)
        engine.SetPlaceholder(i, QStringLiteral("#V#"), values[i]);
    ASSERT_EQ(engine.OutputBand(int(values.size())), 5);
    // In a locale whose decimal point is ".", a row band's texts too.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Under the US locale '1.10' alone becomes a number in A2, while the ReportText values keep B2
    // and C2 as text.
    engine.RowValues[0] = QStringLiteral("1.10");
    engine.RowValues[1] = ReportText(QStringLiteral("1.10"));
    engine.RowValues[2] = ReportText(QStringLiteral("4"));
    ASSERT_EQ(engine.OutputRow(3), 3);
    const ReadSheet sheet = saveAndRead();
    const struct
    {
        const char* ref;
        const char* kind;
        const char* text;
    } expected[] = {
        {"A1", "number", "12.5"}, {"B1", "text", "1.10"},   {"C1", "text", "12,5"}, {"D1", "text", "12"},
        {"E1", "text", "1.10"},   {"A2", "number", "1.10"}, {"B2", "text", "1.10"}, {"C2", "text", "4"},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(sheet.kind(QString::fromLatin1(e.ref)), QString::fromLatin1(e.kind)) << e.ref;
        EXPECT_EQ(sheet.text(QString::fromLatin1(e.ref)), QString::fromLatin1(e.text)) << e.ref;
    }
}

TEST_F(ReportEngineTest, TemplateRowsBelowTheLastOutputRowStayAsTheyWere)
{
    outputHead();
    ASSERT_EQ(engine.SelectBand(QStringLiteral("#ROW#")), 1);
    engine.RowValues[0] = 1;
    engine.RowValues[1] = QStringLiteral("Иванов И. И.");
    // OutputRow(2) writes the first two RowValues in row 4, right after the head band's three
    // rows.
    ASSERT_EQ(engine.OutputRow(2), 2);
    // OutputRowNumber is the next row to write: 5 after head rows 1 to 3 and one data row.
    EXPECT_EQ(engine.OutputRowNumber(), 5);
    const ReadSheet sheet = saveAndRead();
    EXPECT_EQ(sheet.text("B4"), QStringLiteral("Иванов И. И."));
    // Rows 5 on are the template's, in their own columns, markers included.
    EXPECT_EQ(sheet.text("A5"), QStringLiteral("#C3#"));
    // Template rows keep their own columns, column A included, so their texts sit in column B.
    EXPECT_EQ(sheet.text("B9"), QStringLiteral("Исполнитель ____________________"));
    EXPECT_EQ(sheet.text("B10"), QStringLiteral("Строка шаблона под отчетом остается как есть"));
    EXPECT_TRUE(sheet.merges.contains(QStringLiteral("B9:D9")));
    EXPECT_TRUE(sheet.merges.contains(QStringLiteral("B10:F10")));
    EXPECT_DOUBLE_EQ(sheet.heights.value(9), 24);
}

TEST_F(ReportEngineTest, RowValuesLandFromColumnAAsNumbersOrText)
{
    const QString longText = QString(1000, QChar(u'ж'));
    ASSERT_EQ(engine.SelectBand(QStringLiteral("#ROW#")), 1);
    engine.RowValues[0] = 42;
    engine.RowValues[1] = longText;
    // Formula-like and markup texts are stored as literal text, and the markup is escaped in the
    // XML.
    engine.RowValues[2] = QStringLiteral("=HYPERLINK(\"http://example\")");
    engine.RowValues[3] = 2.25;
    engine.RowValues[4] = QStringLiteral("<b>&amp;</b>");
    ASSERT_EQ(engine.OutputRow(5), 5);
    // A row band written twice: the second row starts where the first ended.
    engine.RowValues[0] = 43;
    // Only RowValues[0] is written, so B2 keeps the band's style but gets no value.
    ASSERT_EQ(engine.OutputRow(1), 1);
    const ReadSheet sheet = saveAndRead();
    EXPECT_EQ(sheet.kind("A1"), QStringLiteral("number"));
    EXPECT_EQ(sheet.text("A1"), QStringLiteral("42"));
    EXPECT_EQ(sheet.text("B1"), longText);
    EXPECT_EQ(sheet.kind("C1"), QStringLiteral("text"));
    EXPECT_EQ(sheet.text("C1"), QStringLiteral("=HYPERLINK(\"http://example\")"));
    EXPECT_EQ(sheet.text("D1"), QStringLiteral("2.25"));
    EXPECT_EQ(sheet.text("E1"), QStringLiteral("<b>&amp;</b>"));
    EXPECT_EQ(sheet.text("A2"), QStringLiteral("43"));
    EXPECT_EQ(sheet.kind("B2"), QStringLiteral("empty")); // styled, no value
}

TEST_F(ReportEngineTest, TheResultKeepsTheOtherSheetsAndThePrintSetup)
{
    outputHead();
    engine.SaveResult(resultPath);
    const ReadBook book = ReadXlsx(resultPath);
    // The second template sheet arrives unchanged, as do the first sheet's print area, print
    // titles, orientation, fit-to-page setting and margins.
    EXPECT_EQ(book.sheetNames, (QStringList{QStringLiteral("Отчет"), QStringLiteral("Справка")}));
    EXPECT_EQ(book.sheets.value(1).text("A1"),
              QStringLiteral("Второй лист шаблона переходит в отчет без изменений"));
    EXPECT_TRUE(book.workbookXml.contains(QStringLiteral("_xlnm.Print_Area")));
    EXPECT_TRUE(book.workbookXml.contains(QStringLiteral("_xlnm.Print_Titles")));
    const QString sheetXml = book.sheets.value(0).sheetXml;
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("orientation=\"landscape\"")));
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("fitToPage=\"1\"")));
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("<pageMargins left=\"0.5\"")));
}

TEST_F(ReportEngineTest, ABandWithRowsMergedDownwardsKeepsTheMerge)
{
    outputHead();
    // #TWO# spans template rows 6 and 7 and is written to rows 4 and 5, after the head band.
    ASSERT_EQ(engine.SelectBand(QStringLiteral("#TWO#")), 2);
    engine.SetPlaceholder(0, QStringLiteral("#NAME#"), QStringLiteral("Петров"));
    engine.SetPlaceholder(1, QStringLiteral("#VALUE#"), QStringLiteral("5"));
    engine.SetPlaceholder(2, QStringLiteral("#NOTE#"), QStringLiteral("без замечаний"));
    engine.SetPlaceholder(3, QStringLiteral("#MISSING#"), QStringLiteral("x"));
    // A placeholder the band lacks is not counted, so four values set give three substitutions.
    EXPECT_EQ(engine.OutputBand(4), 3);
    const ReadSheet sheet = saveAndRead();
    EXPECT_EQ(sheet.text("A4"), QStringLiteral("Петров"));
    EXPECT_EQ(sheet.kind("C4"), QStringLiteral("number"));
    EXPECT_EQ(sheet.text("C5"), QStringLiteral("без замечаний"));
    EXPECT_TRUE(sheet.merges.contains(QStringLiteral("A4:B5")));
    // The template's merge of rows 6-7 (B6:C7) was overwritten by the written rows 4-5 only; the
    // template's own rows 6 and 7 are still there below.
    EXPECT_TRUE(sheet.merges.contains(QStringLiteral("B6:C7")));
}

// A report larger than the engine holds in memory: its rows are set aside in a file while it is
// built and come back whole and in order, with the later changes of rows set aside long before.
TEST_F(ReportEngineTest, AReportLongerThanTheMemoryLimitIsSavedWholeAndInOrder)
{
    outputHead();
    ASSERT_EQ(engine.SelectBand(QStringLiteral("#ROW#")), 1);
    const QString text = QString(300, QChar(u'ж'));
    const int first = engine.OutputRowNumber();
    // Counting two bytes per character, the 300-character texts alone exceed three times
    // MemoryLimit. Most rows must therefore be set aside before the save.
    const int rows = int(3 * SheetRowStore::MemoryLimit / (2 * text.size())) + 1;
    for (int i = 0; i < rows; ++i) {
        engine.RowValues[0] = QString(text + QString::number(i + 1));
        engine.RowValues[1] = i + 1;
        engine.OutputRow(2);
    }
    // Underlines the substring жж2 at the end of the second row's text, a row set aside long
    // before. The underline must reach the saved XML as a rich-text run.
    engine.UnderlineText(first + 1, QStringLiteral("жж2"));
    ReadSheet sheet = saveAndRead();
    // The first, second, middle and last rows must each sit at first + i with their own values.
    for (int i : {0, 1, rows / 2, rows - 1}) {
        const QString row = QString::number(first + i);
        EXPECT_EQ(sheet.text("A" + row), QString(text + QString::number(i + 1)));
        EXPECT_EQ(sheet.text("B" + row), QString::number(i + 1));
    }
    int written = 0;
    // Counting every A cell that begins with the long text shows that no row was lost or written
    // twice.
    for (const QString& ref : sheet.cells.keys())
        written += ref.startsWith(u'A') && sheet.text(ref).startsWith(text) ? 1 : 0;
    EXPECT_EQ(written, rows);
    EXPECT_TRUE(sheet.sheetXml.contains(QStringLiteral("<u/></rPr><t xml:space=\"preserve\">жж2</t>")));

    // After a save the next rows go from row 1 on again, over rows set aside long before.
    engine.RowValues[0] = QStringLiteral("снова");
    engine.OutputRow(1);
    sheet = saveAndRead();
    EXPECT_EQ(sheet.text("A1"), QStringLiteral("снова"));
    // Rows below row 1 remain from the earlier save, so the last long row is still present.
    EXPECT_EQ(sheet.text("A" + QString::number(first + rows - 1)), QString(text + QString::number(rows)));
}

TEST(SheetRowStoreTest, RowsSetAsideComeBackInOrderWithTheirLaterVersions)
{
    SheetRowStore store;
    std::map<int, QByteArray> expected;
    auto put = [&](int number, const QByteArray& xml) {
        store.put(number, xml);
        expected[number] = xml;
    };
    auto erase = [&](int number) {
        store.erase(number);
        expected.erase(number);
    };
    const QByteArray filler(1000, 'x');
    // The rows are chosen so the 1000-byte fillers total three times MemoryLimit, which forces
    // most of them out of memory.
    const int rows = int(3 * SheetRowStore::MemoryLimit / filler.size());
    for (int number = 1; number <= rows; ++number)
        put(number, "<row " + QByteArray::number(number) + '>' + filler);
    put(5, "<again/>");         // set aside, written again
    erase(7);                   // set aside, removed
    put(7, "<back/>");          // ...and written again
    erase(8);                   // set aside, removed for good
    erase(rows);                // the last row
    put(rows + 10, "<later/>"); // beyond a gap

    struct Case
    {
        int number;
        bool present;
    };
    for (const Case& c : {Case{1, true}, Case{5, true}, Case{7, true}, Case{8, false}, Case{rows / 2, true},
                          Case{rows, false}, Case{rows + 10, true}, Case{rows + 11, false}}) {
        SCOPED_TRACE(c.number);
        QByteArray xml;
        // get returns whether the row exists and fills xml only then, with the latest version
        // written.
        ASSERT_EQ(store.get(c.number, xml), c.present);
        if (c.present) {
            EXPECT_EQ(xml, expected[c.number]);
        }
    }
    // lastRow is the highest row present, counting the row beyond the gap.
    EXPECT_EQ(store.lastRow(), rows + 10);
    erase(rows + 10);
    // With that row removed and the former last row erased earlier, lastRow falls back to rows -
    // 1.
    EXPECT_EQ(store.lastRow(), rows - 1);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // write outputs each present row once, in ascending order and at its latest version, matching
    // the ascending keys of the std::map.
    store.write(out);
    QByteArray all;
    for (const auto& [number, xml] : expected)
        all += xml;
    EXPECT_EQ(out.data().size(), all.size());
    EXPECT_TRUE(out.data() == all);
}

TEST_F(ReportEngineTest, AMissingTemplateIsReportedAndNothingIsSaved)
{
    const QString missing = folder.file("templates/none.xlsx");
    // OpenTemplate returns true on failure and reports the path through ShowError. No band is
    // found afterwards, and SaveResult throws without creating the file.
    EXPECT_TRUE(engine.OpenTemplate(missing, resultPath));
    EXPECT_EQ(prompts.errors, QStringList{QStringLiteral("Ошибка при открытии файла шаблона ") + missing});
    EXPECT_EQ(engine.SelectBand(QStringLiteral("#HEAD#")), 0);
    EXPECT_THROW(engine.SaveResult(resultPath), std::exception);
    EXPECT_FALSE(QFile::exists(resultPath));
}

TEST_F(ReportEngineTest, ANonPackageTemplateIsReported)
{
    // A file that is not a zip package is reported with exactly one error.
    folder.writeFile(QStringLiteral("templates/broken.xlsx"), "not a zip");
    EXPECT_TRUE(engine.OpenTemplate(folder.file("templates/broken.xlsx"), resultPath));
    EXPECT_EQ(prompts.errors.size(), 1);
}

TEST(ReportPathTest, ResultNamesDropForbiddenCharactersAndStayInTheReportsFolder)
{
    TestProgramFolder folder;
    ScriptedPrompts prompts;
    TFormReportXls2k engine(prompts);
    struct Case
    {
        const char* title;
        const char* subfolder;
        const char* expected; // below the program folder
    };
    for (const Case& c :
         {Case{"Отчет \"ПГ\" за 01.01.2026?", "", "reports/Отчет ПГ за 01.01.2026.xlsx"},
          Case{"A*B+C<D=E>F|G", "", "reports/ABCDEFG.xlsx"},
          Case{"Ёлка ё — №1", "", "reports/Ёлка ё  1.xlsx"},
          Case{"../../etc/passwd", "", "reports/etc/passwd.xlsx"},
          Case{"Итоги", "..\\..\\tmp", "reports/tmp/Итоги.xlsx"},
          Case{"/abs/path", "", "reports/abs/path.xlsx"}, Case{"Свод", "Формы", "reports/Формы/Свод.xlsx"}}) {
        const QString path =
            engine.ResultPath(QString::fromUtf8(c.title), false, QString::fromUtf8(c.subfolder));
        EXPECT_EQ(path, folder.file(QString::fromUtf8(c.expected))) << c.title;
        // ResultPath creates the folder of each result path.
        EXPECT_TRUE(QFileInfo(QFileInfo(path).absolutePath()).isDir()) << c.title;
    }
}

TEST(ReportPathTest, TheIniFileNamesOtherPathsAndStoresThemOnRequest)
{
    TestProgramFolder folder;
    ScriptedPrompts prompts;
    TFormReportXls2k engine(prompts);
    const QString own = folder.file("elsewhere/own.xlsx");
    // A [ReportXls] key named after the template points at another file; TemplatePath returns it
    // and creates its folder.
    folder.writeFile(QStringLiteral("Orvela.ini"), ("[ReportXls]\ncard=" + own + "\n").toUtf8());
    EXPECT_EQ(engine.TemplatePath(QStringLiteral("card"), false), own);
    EXPECT_TRUE(QFileInfo(folder.file("elsewhere")).isDir());

    // With store true the default path under templates/<subfolder> is returned and written into
    // the ini file under the template's name.
    const QString stored = engine.TemplatePath(QStringLiteral("card_mee"), true, QStringLiteral("mee"));
    EXPECT_EQ(stored, folder.file("templates/mee/card_mee.xlsx"));
    QFile ini(folder.file("Orvela.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("card_mee="));
}

TEST(ReportPathTest, OverwriteQuestionAnswers)
{
    TestProgramFolder folder;
    folder.writeFile(QStringLiteral("reports/old.xlsx"), "x");
    const QString existing = folder.file("reports/old.xlsx");
    struct Case
    {
        int kind;
        ReportPrompts::Answer answer;
        bool asked;
        bool goOn;
        QString result;
    };
    const QString before = QStringLiteral("before");
    for (const Case& c :
         {Case{0, ReportPrompts::Yes, true, true, before}, Case{0, ReportPrompts::No, true, false, existing},
          Case{0, ReportPrompts::Cancel, true, false, QString()},
          Case{1, ReportPrompts::Cancel, false, true, before},
          Case{2, ReportPrompts::Yes, false, false, existing},
          Case{3, ReportPrompts::Yes, false, false, QString()}}) {
        ScriptedPrompts prompts;
        prompts.answer = c.answer;
        TFormReportXls2k engine(prompts);
        bool goOn = true;
        QString result = before;
        engine.ConfirmOverwrite(existing, goOn, result, c.kind);
        EXPECT_EQ(!prompts.asked.isEmpty(), c.asked) << c.kind << ' ' << c.answer;
        EXPECT_EQ(goOn, c.goOn) << c.kind << ' ' << c.answer;
        EXPECT_EQ(result, c.result) << c.kind << ' ' << c.answer;
    }
    ScriptedPrompts prompts;
    TFormReportXls2k engine(prompts);
    bool goOn = true;
    QString result;
    engine.ConfirmOverwrite(existing, goOn, result, 0);
    EXPECT_EQ(
        prompts.asked.value(0),
        QStringLiteral("Внимание!|Данный отчет уже существует:\r\n") + existing +
            QStringLiteral("\r\nДа (Yes) - сформировать отчет заново.\r\nНет (No) - открыть существующий."
                           "\r\nОтмена (Cancel) - отменить операцию."));
    // No question for a file that is not there, or when the caller already stopped.
    prompts.asked.clear();
    goOn = true;
    engine.ConfirmOverwrite(folder.file("reports/new.xlsx"), goOn, result, 0);
    goOn = false;
    engine.ConfirmOverwrite(existing, goOn, result, 0);
    EXPECT_TRUE(prompts.asked.isEmpty());
}

} // namespace

// How many lines a wrapped text takes, so that its row can be made that high.
TEST(TextLinesTest, ATextTakesAsManyLinesAsItsWordsNeed)
{
    const QString office = QStringLiteral("Страховая медицинская организация, организовавшая экспертизу, "
                                          "эксперт-организатор: ООО \"СМО Здоровье Приозерья\", "
                                          "АЛЕКСАНДРОВ ГРИГОРИЙ НИКОЛАЕВИЧ");
    const struct
    {
        QString text;
        double width;
        int atLeast;
        int atMost;
    } cases[] = {
        {QString(), 95.7, 1, 1},
        {QStringLiteral("Заявление подано: до расчета / после расчета"), 95.7, 1, 1},
        {office, 95.7, 2, 2},
        {office, 40, 4, 6},
        {office + QStringLiteral("\n") + QStringLiteral("вторая строка"), 95.7, 3, 3},
        {QString(300, QChar(u'Ж')), 95.7, 4, 6}, // one word longer than the line is broken
    };
    for (const auto& c : cases) {
        // The width is passed as given and 11 is the font size.
        const int lines = WrappedLineCount(c.text, c.width, 11);
        EXPECT_GE(lines, c.atLeast) << c.text.left(30).toStdString() << " at " << c.width;
        EXPECT_LE(lines, c.atMost) << c.text.left(30).toStdString() << " at " << c.width;
    }
    // One line stays at most 16 points, while two lines take at least 2 × 11 × 1.15 = 25.3 points.
    EXPECT_LE(RowHeightFor(1, 11), 16.0) << "one line keeps the usual height";
    EXPECT_GE(RowHeightFor(2, 11), 2 * 11.0 * 1.15);
}
