/*
 * Builds an xlsx template in the shape other spreadsheet programs write and checks that the report
 * engine fills it. writeForeignTemplate puts the package together part by part with XlsxPackage,
 * the sheet that comes first in the book being sheet2.xml from foreignSheet. The test opens that
 * template with TFormReportXls2k, whose prompts are NoPrompts, selects the band, sets three
 * placeholders, outputs the band and saves. ReadXlsx then reads the result back, and the checks
 * cover texts, cell kinds, styles, merges, row heights, column widths, the selection and the order
 * of the sheets.
 */
#include "XlsxReadBack.h"

#include "reports/TFormReportXls2k.h"
#include "reports/XlsxPackage.h"
#include "support/TestEnv.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Prompts that never stop a run: each yes/no/cancel question is answered Yes, and each error text
// is kept so a failed open can print it.
class NoPrompts : public ReportPrompts
{
public:
    Answer AskYesNoCancel(const QString&, const QString&) override { return Yes; }
    void ShowError(const QString& text) override { errors << text; }
    QStringList errors;
};

// The namespaces the parts are written in; RelType is the prefix that each relationship's type is
// appended to.
const char* const MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const RelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// One Relationship element, with the target written exactly as given, so "/xl/workbook.xml" stays
// an absolute target.
QByteArray relationship(const char* id, const char* type, const char* target)
{
    return QByteArray("<Relationship Id=\"") + id + "\" Type=\"" + RelType + type + "\" Target=\"" + target +
           "\"/>";
}

// A template as other spreadsheet programs write them: prefixed elements, an absolute target, the
// first sheet in the book's order stored as sheet2.xml, a rich shared string, an inline string,
// cells and rows without addresses, a formula with its calculation chain, a merge and a selection.
QByteArray foreignSheet()
{
    // Every element carries the x: prefix. Row 1 holds the rich shared string 0 in A1 as a band
    // marker, an inline "Имя: #NAME# " whose trailing blank is preserved, the formula 1+1 in C1
    // and shared string 1 (#SUM#) in D1. Row 2 has no addresses, so its cells stand in A, B, C by
    // order: the inline "#band#", the number 5 and shared string 2 (#NOTE#). Row 3 holds "Подпись"
    // in B3. B2:C2 is merged, and the selection points at D5.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                      "<x:worksheet xmlns:x=\"") +
           MainNs + "\" xmlns:r=\"" + RelNs +
           "\"><x:dimension ref=\"A1:D3\"/>"
           "<x:sheetViews><x:sheetView workbookViewId=\"0\"><x:selection activeCell=\"D5\" sqref=\"D5\"/>"
           "</x:sheetView></x:sheetViews>"
           "<x:cols><x:col min=\"1\" max=\"1\" width=\"20\" customWidth=\"1\"/>"
           "<x:col min=\"2\" max=\"3\" width=\"11\" customWidth=\"1\"/></x:cols>"
           "<x:sheetData>"
           "<x:row r=\"1\" ht=\"25\" customHeight=\"1\">"
           "<x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c>"
           "<x:c r=\"B1\" s=\"1\" t=\"inlineStr\"><x:is><x:t xml:space=\"preserve\">Имя: #NAME# "
           "</x:t></x:is></x:c>"
           "<x:c r=\"C1\"><x:f>1+1</x:f><x:v>2</x:v></x:c>"
           "<x:c r=\"D1\" s=\"1\" t=\"s\"><x:v>1</x:v></x:c></x:row>"
           "<x:row><x:c t=\"inlineStr\"><x:is><x:t>#band#</x:t></x:is></x:c><x:c><x:v>5</x:v></x:c>"
           "<x:c t=\"s\"><x:v>2</x:v></x:c></x:row>"
           "<x:row r=\"3\"><x:c r=\"B3\" t=\"s\"><x:v>3</x:v></x:c></x:row>"
           "</x:sheetData><x:mergeCells count=\"1\"><x:mergeCell ref=\"B2:C2\"/></x:mergeCells>"
           "<x:pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
           "footer=\"0.3\"/>"
           "</x:worksheet>";
}

// Content types override both sheets, the shared strings and the calc chain. The package's
// officeDocument target is absolute. The workbook lists "Данные" (rId2, sheet2.xml, sheetId 2)
// before "Итог" (rId1, sheet1.xml). Of the four shared strings, the first is split into a bold run
// "#BA" and a plain run "ND#", and the third carries a phonetic run that holds #NAME#. The calc
// chain names C1.
void writeForeignTemplate(const QString& path)
{
    XlsxPackage package;
    package.setPart(QStringLiteral("[Content_Types].xml"),
                    "<?xml version=\"1.0\"?><Types "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                    "<Default Extension=\"rels\" "
                    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                    "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                    "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
                    "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                    "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"application/"
                    "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                    "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                    "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
                    "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/"
                    "vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/></Types>");
    package.setPart(
        QStringLiteral("_rels/.rels"),
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
        "relationships\">" +
            relationship("rId1", "officeDocument", "/xl/workbook.xml") + "</Relationships>");
    package.setPart(QStringLiteral("xl/workbook.xml"),
                    QByteArray("<?xml version=\"1.0\"?><x:workbook xmlns:x=\"") + MainNs + "\" xmlns:r=\"" +
                        RelNs +
                        "\"><x:sheets><x:sheet name=\"Данные\" sheetId=\"2\" r:id=\"rId2\"/>"
                        "<x:sheet name=\"Итог\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets></x:workbook>");
    package.setPart(
        QStringLiteral("xl/_rels/workbook.xml.rels"),
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
        "relationships\">" +
            relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
            relationship("rId2", "worksheet", "worksheets/sheet2.xml") +
            relationship("rId3", "sharedStrings", "sharedStrings.xml") +
            relationship("rId4", "calcChain", "calcChain.xml") + "</Relationships>");
    package.setPart(
        QStringLiteral("xl/sharedStrings.xml"),
        QByteArray("<?xml version=\"1.0\"?><sst xmlns=\"") + MainNs +
            "\" count=\"4\" uniqueCount=\"4\">"
            "<si><r><rPr><b/></rPr><t>#BA</t></r><r><t>ND#</t></r></si>"
            "<si><t>#SUM#</t></si><si><t>#NOTE#</t><rPh sb=\"0\" eb=\"1\"><t>#NAME#</t></rPh></si>"
            "<si><t>Подпись</t></si></sst>");
    package.setPart(
        QStringLiteral("xl/worksheets/sheet1.xml"),
        QByteArray("<?xml version=\"1.0\"?><worksheet xmlns=\"") + MainNs +
            "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Итоговый лист</t></is></c>"
            "</row></sheetData></worksheet>");
    package.setPart(QStringLiteral("xl/worksheets/sheet2.xml"), foreignSheet());
    package.setPart(QStringLiteral("xl/calcChain.xml"),
                    QByteArray("<?xml version=\"1.0\"?><calcChain xmlns=\"") + MainNs +
                        "\"><c r=\"C1\" i=\"2\"/></calcChain>");
    package.save(path);
}

TEST(ForeignTemplateTest, TemplatesWrittenByOtherProgramsAreFilled)
{
    // A folder of the test's own, holding the template and the report written from it.
    TestProgramFolder folder;
    const QString templatePath = folder.file("templates/foreign.xlsx");
    const QString resultPath = folder.file("reports/foreign.xlsx");
    QDir().mkpath(folder.file("templates"));
    writeForeignTemplate(templatePath);

    NoPrompts prompts;
    TFormReportXls2k engine(prompts);
    // OpenTemplate returns false on success; when it returns true, the errors the prompts
    // collected are printed.
    ASSERT_FALSE(engine.OpenTemplate(templatePath, resultPath)) << prompts.errors.join(u' ').toStdString();
    // The rich shared string "#BA"+"ND#" and the inline "#band#" mark rows 1 and 2.
    ASSERT_EQ(engine.SelectBand(QStringLiteral("#Band#")), 2);
    // The placeholder is given in lower case and still replaces #NAME# of the template; the #NAME#
    // inside the phonetic run of #NOTE# leaves B2's text untouched.
    engine.SetPlaceholder(0, QStringLiteral("#name#"), QStringLiteral("Петров"));
    engine.SetPlaceholder(1, QStringLiteral("#SUM#"), QStringLiteral("7"));
    engine.SetPlaceholder(2, QStringLiteral("#NOTE#"), QStringLiteral("примечание"));
    // Only the count OutputBand returns is checked here; the cells it wrote are read back below.
    EXPECT_EQ(engine.OutputBand(3), 3);
    engine.SaveResult(resultPath);

    const ReadBook book = ReadXlsx(resultPath);
    // The calc chain names the template's C1 and is not carried into the result.
    EXPECT_FALSE(book.parts.contains(QStringLiteral("xl/calcChain.xml")));
    // The sheets keep the workbook's order, not the order of their files.
    ASSERT_EQ(book.sheetNames, (QStringList{QStringLiteral("Данные"), QStringLiteral("Итог")}));
    const ReadSheet& sheet = book.sheets[0];
    // In the band's rows every cell comes back one column to the left, the marker cell gone: B1's
    // text lands in A1 with its style 1, C1's formula in B1, and D1's #SUM# in C1.
    EXPECT_EQ(sheet.text("A1"), QStringLiteral("Имя: Петров ")); // the blank at the end kept
    EXPECT_EQ(sheet.cells.value(QStringLiteral("A1")).style, 1);
    // The formula keeps its kind after the move.
    EXPECT_EQ(sheet.kind("B1"), QStringLiteral("formula"));
    EXPECT_EQ(sheet.kind("C1"), QStringLiteral("number"));
    // The value set for #SUM# is written as a number and keeps D1's style.
    EXPECT_EQ(sheet.text("C1"), QStringLiteral("7"));
    EXPECT_EQ(sheet.cells.value(QStringLiteral("C1")).style, 1);
    // Row 2, read by position, moves left in the same way.
    EXPECT_EQ(sheet.text("A2"), QStringLiteral("5"));
    EXPECT_EQ(sheet.text("B2"), QStringLiteral("примечание"));
    // The merge B2:C2 moves with its cells to A2:B2.
    EXPECT_EQ(sheet.merges, QStringList{QStringLiteral("A2:B2")});
    // Row 1's custom height of 25 is kept.
    EXPECT_DOUBLE_EQ(sheet.heights.value(1), 25);
    // Row 3 of the template stays in its own column, its shared string untouched.
    EXPECT_EQ(sheet.text("B3"), QStringLiteral("Подпись"));
    // The widths move left along with the cells: the 11 of columns 2 and 3 now stands on column 1,
    // and column 3 has no width left.
    EXPECT_NEAR(sheet.widths.value(1), 11, 0.01);
    EXPECT_FALSE(sheet.widths.contains(3));
    // The selection is moved to A1, while the dimension element is kept exactly as the template
    // wrote it, prefix included.
    EXPECT_TRUE(sheet.sheetXml.contains(QStringLiteral("activeCell=\"A1\"")));
    EXPECT_TRUE(sheet.sheetXml.contains(QStringLiteral("<x:dimension ref=\"A1:D3\"/>")));
    // The second sheet is copied unchanged.
    EXPECT_EQ(book.sheets[1].text("A1"), QStringLiteral("Итоговый лист"));
}

} // namespace
