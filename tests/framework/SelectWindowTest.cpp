/*
 * Tests the selection windows. SelectValue is called with a selector that opens ShowSelectAdo over
 * an mkb query, both modally and not. ShowSelectCds works over the shared central data set, and
 * SelectLoadedFiles lists rows of the files table for an owner register. Modal windows are driven
 * by WhenModal, which queues a callback that runs once exec has entered its event loop and then
 * presses keys in the active modal window.
 */
#include "RegisterTestSupport.h"

#include "exchange/ui/TFormDirFiles.h"
#include "framework/ui/TFormDirCds.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The aliased Код and Наименование columns come before BLANK_, and the full mkb row after it.
const QString mkbSql =
    QStringLiteral("select KMKB as Код, NMKB as Наименование, null BLANK_, mkb.* from mkb");

// Has the shape of a selector for SelectValue. The parent and the fourth argument are not used.
TFormDirEh* SelectMkb(QWidget*, const QString& keyField, const QString& value, const QString&, int flags)
{
    return ShowSelectAdo(QStringLiteral("Выбор МКБ"), mkbSql, keyField, flags, value);
}

// Presses keys in the grid of the modal window once it runs.
void WhenModal(const std::function<void(TFormDirEh*)>& act)
{
    // A zero timer fires only when the event loop runs, which is inside the modal exec, so
    // activeModalWidget is then the selection window. An ASSERT failing here returns from the
    // lambda only.
    QTimer::singleShot(0, [act] {
        auto* window = qobject_cast<TFormDirEh*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        act(window);
    });
}

class SelectWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database.exec(QStringLiteral("insert into mkb (KMKB, NMKB) values ('A00', 'Холера'), "
                                     "('B01', 'Ветряная оспа'), ('C02', 'Новообразование')"));
    }

    TestDatabase database;
    MessageScript messages;
};

TEST_F(SelectWindowTest, WithoutModalFlagSelectValueReturnsTheLocatedKeyAtOnce)
{
    // Without sfModal no loop runs, and the key located by sfOpenAndLocate comes back at once.
    EXPECT_EQ(SelectValue(SelectMkb, QStringLiteral("KMKB"), QStringLiteral("B01"), sfOpenAndLocate),
              QStringLiteral("B01"));
}

TEST_F(SelectWindowTest, ACancelledSelectionGivesAnEmptyValue)
{
    WhenModal([](TFormDirEh* window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Выбор МКБ"));
        EXPECT_EQ(window->GetStr(QStringLiteral("KMKB")), QStringLiteral("B01"));
        // Escape cancels, so SelectValue returns an empty string.
        QTest::keyClick(window->DBGrid1, Qt::Key_Escape);
    });
    EXPECT_TRUE(
        SelectValue(SelectMkb, QStringLiteral("KMKB"), QStringLiteral("B01"), sfOpenAndLocate | sfModal)
            .isEmpty());
}

TEST_F(SelectWindowTest, OkReturnsTheChosenRowsKey)
{
    WhenModal([](TFormDirEh* window) {
        // A selection window hides the search panel and the editor action.
        EXPECT_FALSE(window->ShowFindPanel());
        EXPECT_FALSE(window->ActionEditor->isVisible());
        // The window opens on A00; Down moves to B01 and Return accepts it.
        QTest::keyClick(window->DBGrid1, Qt::Key_Down);
        QTest::keyClick(window->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(
        SelectValue(SelectMkb, QStringLiteral("KMKB"), QStringLiteral("A00"), sfOpenAndLocate | sfModal),
        QStringLiteral("B01"));
}

TEST_F(SelectWindowTest, TheCentralVariantSelectsOverItsOwnDataSet)
{
    // Until the central register is reachable in tests, its data set reads the local database.
    DM->CdsSel->setConnectionName(TDM::LocalConnection);
    // unique_ptr owns the window, which is not shown modally here.
    std::unique_ptr<TFormDirCds> window(ShowSelectCds(
        QStringLiteral("Выбор МКБ"), mkbSql, QStringLiteral("Код"), sfOpenAndLocate, QStringLiteral("C02")));
    EXPECT_EQ(window->GetDataSet(), DM->CdsSel);
    EXPECT_EQ(window->DirMode(), TFormDirEh::dmSelect);
    EXPECT_EQ(window->GetStr(QStringLiteral("Наименование")), QStringLiteral("Новообразование"));
}

class LoadedFilesTest : public SelectWindowTest
{
protected:
    void SetUp() override
    {
        // Four files are inserted, and three of them are of type compl. The list shows those three
        // in the order 4, 3, 1.
        for (const char* type : {"compl", "mee", "compl", "compl"})
            database.exec(QStringLiteral("insert into files (in_dat, name, file_type, loaded) values "
                                         "('2024-03-01 10:00:00', ?, ?, 5)"),
                          {QStringLiteral("/obmen/%1.xml").arg(QLatin1String(type)), QLatin1String(type)});
        // The owner register is passed as the parent of the file list.
        owner = std::make_unique<TestRegister>();
    }

    std::unique_ptr<TestRegister> owner;
};

TEST_F(LoadedFilesTest, ListsTheFilesOfOneKindAndReturnsTheChosenOnes)
{
    std::unique_ptr<TFormDirFiles> files(SelectLoadedFiles(owner.get(), QStringLiteral("file_id"),
                                                           QStringLiteral("3"),
                                                           QStringLiteral("and FILE_TYPE='compl'")));
    EXPECT_EQ(files->windowTitle(), QStringLiteral("Список загруженных файлов"));
    EXPECT_EQ(files->GetDataSet()->recordCount(), 3);
    EXPECT_EQ(files->GetInt(QStringLiteral("file_id")), 3);
    WhenModal([](TFormDirEh* window) {
        // Space marks the current row and moves to the next one, so file 3 is marked and file 1
        // becomes current. Two Ups then reach file 4.
        QTest::keyClick(window->DBGrid1, Qt::Key_Space); // 3, and on to 1
        QTest::keyClick(window->DBGrid1, Qt::Key_Up);
        QTest::keyClick(window->DBGrid1, Qt::Key_Up);
        QTest::keyClick(window->DBGrid1, Qt::Key_Space); // 4
        QTest::keyClick(window->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(files->exec(), QDialog::Accepted);
    // Values come out in marking order, joined by the given separator.
    EXPECT_EQ(files->GetSelectedValues(QStringLiteral("file_id"), QStringLiteral(",")),
              QStringLiteral("3,4"));
    QStringList fields;
    // The titles are read in visual column order.
    for (int column : files->DBGrid1->visibleColumns())
        fields << files->DBGrid1->gridModel()->columnTitle(column);
    EXPECT_EQ(fields, (QStringList{QStringLiteral("Загружен"), QStringLiteral("Записей"),
                                   QStringLiteral("Путь к файлу"), QStringLiteral("Код")}));
}

TEST_F(LoadedFilesTest, OkOnAnEmptyListKeepsTheWindowOpen)
{
    std::unique_ptr<TFormDirFiles> files(
        SelectLoadedFiles(owner.get(), QString(), QString(), QStringLiteral("and FILE_TYPE='form'")));
    EXPECT_TRUE(files->GetDataSet()->isEmpty());
    WhenModal([](TFormDirEh* window) {
        window->ActionOk->trigger();
        EXPECT_TRUE(window->isVisible());
        window->ActionCancelSelect->trigger();
    });
    EXPECT_EQ(files->exec(), QDialog::Rejected);
}

} // namespace
