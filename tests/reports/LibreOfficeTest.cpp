/*
 * Checks that workbooks written by the report engine and by the grid export are accepted by a real
 * LibreOffice running headless. Each file is converted, and the values are compared as CSV text
 * or, for a template resaved by LibreOffice, read back directly. The tests skip when soffice is
 * not on the path. convert starts one soffice process per call with a profile folder inside the
 * test folder, and csvOf wraps it with a fixed CSV filter. fillExample drives TFormReportXls2k in
 * the order a report is built: open the template, head band, row band twice, totals band, save.
 */
#include "XlsxReadBack.h"

#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "reports/GridExport.h"
#include "reports/TFormReportXls2k.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Answers every question Yes and turns any error the engine shows into a failed test instead of a
// dialog.
class SilentPrompts : public ReportPrompts
{
public:
    Answer AskYesNoCancel(const QString&, const QString&) override { return Yes; }
    void ShowError(const QString& text) override { ADD_FAILURE() << text.toStdString(); }
};

// Files produced by the program, opened by a real spreadsheet program in headless mode: a file the
// program would refuse does not convert, and the values must arrive.
class LibreOfficeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // findExecutable searches PATH; an empty result means LibreOffice is absent and the whole
        // test is skipped.
        office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (office.isEmpty())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed; scripts/install-deps.sh installs it";
        ProvisionProgramFolder();
    }

    // Converts the file with the filter into `folder`; the converted file's path, empty on failure.
    QString convert(const QString& file, const QString& filter, const QString& extension,
                    const QString& folderName)
    {
        const QString outDir = folder.file(folderName);
        QDir().mkpath(outDir);
        QProcess process;
        // --norestore and a user installation inside the test folder keep each run off the
        // machine's own LibreOffice profile and its recovery dialogs.
        process.start(office,
                      {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                       QStringLiteral("-env:UserInstallation=file://") + folder.file("lo-profile"),
                       QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), outDir, file});
        // Waits up to 180000 ms. A timeout is recorded as a failure, but the method still goes on
        // to look for the output.
        EXPECT_TRUE(process.waitForFinished(180000)) << "LibreOffice did not finish";
        // LibreOffice names its output after the input's complete base name with the new
        // extension, inside outDir. For example, reports/report.xlsx becomes csv/report.csv.
        const QString converted = outDir + u'/' + QFileInfo(file).completeBaseName() + u'.' + extension;
        EXPECT_TRUE(QFile::exists(converted))
            << process.readAllStandardError().toStdString() << process.readAllStandardOutput().toStdString();
        // An empty path on failure makes csvOf's open fail, so csvOf returns an empty string and
        // the containment checks report the CSV.
        return QFile::exists(converted) ? converted : QString();
    }

    QString csvOf(const QString& file)
    {
        const QString csv =
            convert(file, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false"),
                    QStringLiteral("csv"), QStringLiteral("csv"));
        QFile in(csv);
        if (!in.open(QIODevice::ReadOnly))
            return {};
        // The CSV is decoded as UTF-8 to match the Cyrillic texts the tests look for.
        return QString::fromUtf8(in.readAll());
    }

    // Fills the example template: the title band, two row bands and the totals band.
    void fillExample(const QString& templatePath, const QString& resultPath)
    {
        TFormReportXls2k engine(prompts);
        // OpenTemplate returns false on success.
        ASSERT_FALSE(engine.OpenTemplate(templatePath, resultPath));
        ASSERT_EQ(engine.SelectBand(QStringLiteral("#HEAD#")), 2);
        engine.SetPlaceholder(0, QStringLiteral("#CLIENT#"), QStringLiteral("СМО «Пример»"));
        engine.SetPlaceholder(1, QStringLiteral("#DB#"), QStringLiteral("01.01.2026"));
        engine.SetPlaceholder(2, QStringLiteral("#DE#"), QStringLiteral("01.02.2026"));
        // The argument is the number of placeholders set, indices 0 to 2 here.
        engine.OutputBand(3);
        ASSERT_EQ(engine.SelectBand(QStringLiteral("#ROW#")), 1);
        for (int i = 1; i <= 2; ++i) {
            engine.RowValues[0] = i;
            // The quote, ampersand and angle brackets must be escaped in the sheet XML and arrive
            // intact.
            engine.RowValues[1] = QStringLiteral("Заявитель \"%1\" & <компания>").arg(i);
            engine.RowValues[2] = QStringLiteral("0%1.01.2026").arg(i);
            engine.RowValues[3] = i * 10;
            // OutputRow(4) writes RowValues 0 to 3 from column A of the next row.
            engine.OutputRow(4);
        }
        ASSERT_EQ(engine.SelectBand(QStringLiteral("#C3#")), 1);
        // #C# occurs three times in the totals band, and indices 0 to 2 fill those occurrences in
        // reading order.
        for (int i = 0; i < 3; ++i)
            engine.SetPlaceholder(i, QStringLiteral("#C#"), QStringLiteral("3"));
        engine.OutputBand(3);
        engine.SaveResult(resultPath);
    }

    TestProgramFolder folder;
    SilentPrompts prompts;
    QString office;
};

TEST_F(LibreOfficeTest, AFilledReportOpensWithItsValues)
{
    const QString result = folder.file("reports/report.xlsx");
    fillExample(folder.file("templates/example.xlsx"), result);
    const QString csv = csvOf(result);
    EXPECT_TRUE(csv.contains(QStringLiteral("Отчет об обращениях: СМО «Пример»"))) << csv.toStdString();
    // CSV doubles quotes inside a quoted field, so Заявитель "1" arrives as ""1"" within quotes,
    // while the number 10 is unquoted.
    EXPECT_TRUE(csv.contains(QStringLiteral("1,\"Заявитель \"\"1\"\" & <компания>\",01.01.2026,10")))
        << csv.toStdString();
    // The same value 3 shows as 3.00 twice and as 3 once, so each cell keeps its own number format
    // from the template.
    EXPECT_TRUE(csv.contains(QStringLiteral("Итого,,3.00,3.00,3"))) << csv.toStdString();
    // The template's rows below the report.
    EXPECT_TRUE(csv.contains(QStringLiteral("Исполнитель ____________________"))) << csv.toStdString();
}

TEST_F(LibreOfficeTest, ATemplateResavedByASpreadsheetProgramWorks)
{
    // Round-tripping the template through LibreOffice first makes the engine read a package laid
    // out by a different writer.
    const QString resaved =
        convert(folder.file("templates/example.xlsx"), QStringLiteral("xlsx:Calc MS Excel 2007 XML"),
                QStringLiteral("xlsx"), QStringLiteral("resaved"));
    ASSERT_FALSE(resaved.isEmpty());
    const QString result = folder.file("reports/resaved-report.xlsx");
    fillExample(resaved, result);
    const ReadBook book = ReadXlsx(result);
    // Both template sheets survive the filling.
    ASSERT_EQ(book.sheetNames.size(), 2);
    const ReadSheet& sheet = book.sheets[0];
    EXPECT_EQ(sheet.text("A1"), QStringLiteral("Отчет об обращениях: СМО «Пример»"));
    EXPECT_EQ(sheet.text("B4"), QStringLiteral("Заявитель \"1\" & <компания>"));
    // The head band fills rows 1 to 3 and the row bands fill rows 4 and 5, so D5 is RowValues[3]
    // of the second pass: i * 10 = 20, stored as a number.
    EXPECT_EQ(sheet.kind("D5"), QStringLiteral("number"));
    EXPECT_EQ(sheet.text("D5"), QStringLiteral("20"));
    EXPECT_TRUE(sheet.merges.contains(QStringLiteral("A1:E1")));
    // The totals band follows the two data rows in row 6, and its A:B merge moves with it.
    EXPECT_TRUE(sheet.merges.contains(QStringLiteral("A6:B6")));
    const QString csv = csvOf(result);
    EXPECT_TRUE(csv.contains(QStringLiteral("Заявитель \"\"2\"\""))) << csv.toStdString();
}

TEST_F(LibreOfficeTest, AGridExportOpensWithItsValues)
{
    struct Source : GridExportSource
    {
        QList<ExportColumn> columns() const override
        {
            return {{QStringLiteral("Обращение|Номер"), QStringLiteral("0")},
                    {QStringLiteral("Обращение|Текст"), {}},
                    {QStringLiteral("Дата"), {}}};
        }
        int rowCount() override { return 2; }
        void forEachRow(const RowVisitor& visit) override
        {
            // A formula-like text must stay literal text, and a QDate shows as dd.mm.yyyy.
            visit({1.0, QStringLiteral("=1+1"), QDate(2024, 3, 5)});
            visit(
                {2.0, QString(1000, QChar(u'ы')), QDateTime(QDate(2024, 3, 6), QTime(10, 11, 12), Qt::UTC)});
        }
    } source;
    const QString path = folder.file("reports/grid.xlsx");
    NullProgress progress;
    // ExportGrid returns the number of rows written, here 2.
    ASSERT_EQ(ExportGrid(source, path, true, 1, 1, progress), 2);
    const QString csv = csvOf(path);
    // Titles split on | into two title rows. Обращение stands over Номер and Текст, while Дата
    // sits alone in the first row with an empty cell below it.
    EXPECT_TRUE(csv.startsWith(QStringLiteral("Обращение,,Дата\nНомер,Текст,\n1,=1+1,05.03.2024\n2,") +
                               QString(1000, QChar(u'ы')) + QStringLiteral(",06.03.2024 10:11:12")))
        << csv.left(200).toStdString();
}

} // namespace
