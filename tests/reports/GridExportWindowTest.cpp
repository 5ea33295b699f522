/*
 * Drives the register window's two export actions end to end and reads each produced workbook back
 * to check the titles, cell kinds, date format and which rows were written. SetUp installs the
 * grid export handler, seeds five appeals in one workplace and shows a TestRegister. TearDown
 * undoes this in reverse: it resets the window first and then installs an empty handler.
 * OpenedFiles and MessageScript record what would have been opened or shown, so nothing reaches
 * the desktop. A second suite checks OpenResult alone: missing files, activating a named sheet in
 * a copied template, and the message that names a file no program can open.
 */
#include "XlsxReadBack.h"

#include "framework/RegisterTestSupport.h"
#include "framework/ui/DirGrid.h"
#include "reports/XlsxPackage.h"
#include "reports/ui/GridExportCommand.h"
#include "reports/ui/OpenResult.h"
#include "support/TestEnv.h"
#include "support/WindowDriving.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class GridExportWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallGridExport();
        // Five appeals become data rows 2 to 6 below the one title row, which the first test
        // relies on: A6 is 5 and A7 is absent.
        AddAppeals(database, database.addWorkplace(), 5);
        window = std::make_unique<TestRegister>();
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        // SetGridExportHandler is called on the class, so the handler is shared state; an empty
        // one keeps it from reaching later tests in the same process.
        TFormDirEh::SetGridExportHandler({});
    }
    // The default name is the window's title. The export lands at reports/<name>.xlsx in the
    // database's folder, the path that is compared with opened.paths.
    QString exported(const QString& name = QStringLiteral("Тестовый реестр")) const
    {
        return database.file(QStringLiteral("reports/") + name + QStringLiteral(".xlsx"));
    }

    TestDatabase database;
    MessageScript messages;
    OpenedFiles opened;
    std::unique_ptr<TestRegister> window;
};

TEST_F(GridExportWindowTest, AllRowsGoToTheReportsFolderAndAreOpened)
{
    ASSERT_TRUE(window->ActionToExcelAll->isEnabled());
    ASSERT_TRUE(window->ActionToExcelSelected->isEnabled());
    window->ActionToExcelAll->trigger();
    EXPECT_EQ(opened.paths, QStringList{exported()});
    const ReadSheet sheet = ReadXlsx(exported()).sheets.value(0);
    EXPECT_EQ(sheet.text("A1"), QStringLiteral("Номер"));
    EXPECT_EQ(sheet.text("B1"), QStringLiteral("Заявитель"));
    EXPECT_EQ(sheet.text("C1"), QStringLiteral("Дата"));
    EXPECT_EQ(sheet.kind("A2"), QStringLiteral("number"));
    // Row 6 is the fifth and last appeal, so the sheet ends there.
    EXPECT_EQ(sheet.text("A6"), QStringLiteral("5"));
    EXPECT_EQ(sheet.text("B6"), QStringLiteral("Заявитель 5"));
    // The date column holds dates (01.01.2024), shown dd.mm.yyyy.
    EXPECT_EQ(sheet.kind("C2"), QStringLiteral("number"));
    EXPECT_EQ(sheet.text("C2"), QStringLiteral("45292"));
    EXPECT_TRUE(ReadXlsx(exported()).stylesXml.contains(QStringLiteral("formatCode=\"dd.mm.yyyy\"")));
    EXPECT_FALSE(sheet.cells.contains(QStringLiteral("A7")));
    // The sheet is named after the window, and the titles take one row.
    EXPECT_EQ(ReadXlsx(exported()).sheetNames, QStringList{QStringLiteral("Тестовый реестр")});
    EXPECT_EQ(sheet.text("A2"), QStringLiteral("1"));
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(GridExportWindowTest, MarkedRowsGoInMarkingOrder)
{
    // The marks are zero-based, and row 3 is marked before row 0. The sheet therefore gets appeal
    // 4 in row 2 and appeal 1 in row 3, following the marking order rather than the grid order.
    window->DBGrid1->toggleRowMark(3);
    window->DBGrid1->toggleRowMark(0);
    window->ActionToExcelSelected->trigger();
    const ReadSheet sheet = ReadXlsx(exported()).sheets.value(0);
    EXPECT_EQ(sheet.text("A2"), QStringLiteral("4"));
    EXPECT_EQ(sheet.text("A3"), QStringLiteral("1"));
    EXPECT_FALSE(sheet.cells.contains(QStringLiteral("A4")));
}

TEST_F(GridExportWindowTest, AFileHeldOpenMakesTheNextExportTakeANumberedName)
{
    window->ActionToExcelAll->trigger();
    // A lock file named .~lock.<name># beside the export makes the base name count as held open,
    // so the next export must choose another name.
    QFile lock(database.file(QStringLiteral("reports/.~lock.Тестовый реестр.xlsx#")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    window->ActionToExcelAll->trigger();
    // The third export reuses Тестовый реестр1 instead of counting on to 2, because only the base
    // name is locked.
    window->ActionToExcelAll->trigger();
    EXPECT_EQ(opened.paths, (QStringList{exported(), exported(QStringLiteral("Тестовый реестр1")),
                                         exported(QStringLiteral("Тестовый реестр1"))}));
    EXPECT_EQ(ReadXlsx(exported(QStringLiteral("Тестовый реестр1"))).sheets.value(0).text("B2"),
              QStringLiteral("Заявитель 1"));
}

TEST_F(GridExportWindowTest, AnEmptyRegisterExportsNothing)
{
    database.exec(QStringLiteral("delete from compl"));
    // Requery makes the window see the emptied table; with no rows the export writes no file and
    // opens nothing.
    window->Requery();
    window->ActionToExcelAll->trigger();
    EXPECT_FALSE(QFile::exists(exported()));
    EXPECT_TRUE(opened.paths.isEmpty());
}

TEST(OpenResultTest, MissingFilesAreNotOpenedAndNamedSheetsAreActivated)
{
    TestProgramFolder folder;
    OpenedFiles opened;
    // An empty path and a path to a file that does not exist both return false and open nothing.
    EXPECT_FALSE(OpenResult(QString()));
    EXPECT_FALSE(OpenResult(folder.file("reports/none.xlsx")));
    EXPECT_TRUE(opened.paths.isEmpty());

    const QString book = folder.file("book.xlsx");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVELA_ASSETS_TEMPLATES "/example.xlsx"), book));
    // The named sheet is the template's second sheet, so the workbook's activeTab becomes 1 and
    // only that sheet's view is tab-selected.
    EXPECT_TRUE(OpenResult(book, QStringLiteral("СПРАВКА")));
    EXPECT_EQ(opened.paths, QStringList{book});
    const ReadBook read = ReadXlsx(book);
    EXPECT_TRUE(read.workbookXml.contains(QStringLiteral("activeTab=\"1\"")))
        << read.workbookXml.toStdString();
    EXPECT_TRUE(read.sheets.value(1).sheetXml.contains(QStringLiteral("tabSelected=\"1\"")));
    EXPECT_FALSE(read.sheets.value(0).sheetXml.contains(QStringLiteral("tabSelected=\"1\"")));
}

TEST(OpenResultTest, WithoutADesktopProgramTheSavedFileIsNamed)
{
    TestProgramFolder folder;
    MessageScript messages;
    folder.writeFile(QStringLiteral("r.xlsx"), "x");
    // The offscreen platform of the tests has no program for any file.
    EXPECT_TRUE(OpenResult(folder.file("r.xlsx")));
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_TRUE(messages.shown()[0].text.contains(folder.file("r.xlsx")));
}

} // namespace
