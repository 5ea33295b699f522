/*
 * Drives TestRegister windows over 30 appeals with real key, mouse and wheel events to check the
 * shared register behaviour. The tests cover the column layout stored in and restored from the
 * settings, header titles, marking and choosing, deletes with confirmation and errors, search and
 * clearing, sorting by title clicks, the status bar, clipboard copies, the filter row, the find
 * dialog, typing in the grid, editing through a card, window size, and the window as an MDI child.
 * MessageScript records each message box shown, and its answer call sets the reply. The chunked
 * config reads five rows at a time, so behaviour past the first chunk is tested too.
 */
#include "RegisterTestSupport.h"

#include "framework/GridLayout.h"
#include "framework/sDate.h"
#include "framework/sSettings.h"
#include "framework/ui/DirFindDialog.h"
#include "framework/ui/DirGrid.h"
#include "framework/ui/DirGridHeader.h"
#include "framework/ui/EditRules.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QValidator>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

class RegisterWindowTest : public ::testing::Test
{
protected:
    // The appeals are numbered 1 to 30, so in the default order row r holds number r+1.
    void SetUp() override
    {
        guid = database.addWorkplace();
        AddAppeals(database, guid, 30);
    }

    // Events are processed after showing, so focus and layout settle before any key or mouse
    // event.
    static void showActive(QWidget& window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }

    // Reads the data set directly, without moving the current record.
    static int numberAt(TestRegister& window, int row)
    {
        DataSet* data = window.GetDataSet();
        return data->value(row, data->fieldIndex(QStringLiteral("in_numb"))).toInt();
    }

    static int currentNumber(TestRegister& window) { return window.GetInt(QStringLiteral("in_numb")); }

    // Types a text of any alphabet, one key event per character.
    static void typeText(QWidget* widget, const QString& text)
    {
        // Digits get their real key code. Every other character is sent as Key_A carrying the
        // character as its text, which is how Cyrillic text reaches the widget.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget,
                                c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue()) : Qt::Key_A, QString(c),
                                Qt::NoModifier);
    }

    static QPoint cellCenter(DirGrid* grid, int row, int column = 0)
    {
        return grid->visualRect(grid->model()->index(row, column)).center();
    }

    static void ctrlClickRow(DirGrid* grid, int row)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCenter(grid, row));
    }

    // Clicks at the middle of the column's section, 4 pixels below the top of the header.
    static void clickTitle(DirGrid* grid, int column, Qt::KeyboardModifiers modifiers = {})
    {
        QHeaderView* header = grid->horizontalHeader();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, modifiers,
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, 4));
    }

    TestDatabase database;
    MessageScript messages;
    QString guid;
};

TestRegisterConfig selectConfig()
{
    TestRegisterConfig config;
    config.mode = TFormDirEh::dmSelect;
    return config;
}

// Reads the register five rows at a time, so that a few appeals span several chunks.
TestRegisterConfig chunked(TestRegisterConfig config = {})
{
    config.chunkRows = 5;
    return config;
}

// A null stored string means nothing is written to the settings. emptyLists blanks the register's
// own lists. A negative expected width stands for a designed width.
struct LayoutCase
{
    const char* name;
    QString storedFields;
    QString storedCaptions;
    QString storedWidths;
    bool emptyLists;
    QStringList fields;
    QStringList titles;
    QList<int> widths;
};

class RegisterLayoutTest : public RegisterWindowTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(RegisterLayoutTest, ShowsTheColumnsTheStoredAndDefaultListsGive)
{
    const LayoutCase& c = GetParam();
    const QString section = QStringLiteral("TestRegister");
    // isNull separates a {} member, which writes nothing, from a stored empty string.
    if (!c.storedFields.isNull())
        RegWriteString(section, QStringLiteral("AllField"), c.storedFields);
    if (!c.storedCaptions.isNull())
        RegWriteString(section, QStringLiteral("AllCaption"), c.storedCaptions);
    if (!c.storedWidths.isNull())
        RegWriteString(section, QStringLiteral("AllWidth"), c.storedWidths);
    TestRegisterConfig config;
    if (c.emptyLists)
        config.fieldList = config.captionList = config.widthList = QString();
    TestRegister window(config);
    showActive(window);

    QStringList fields;
    QStringList titles;
    QList<int> widths;
    for (int column : window.DBGrid1->visibleColumns()) {
        fields << window.DBGrid1->gridModel()->columnField(column);
        titles << window.DBGrid1->gridModel()->columnTitle(column);
        widths << window.DBGrid1->columnWidth(column);
    }
    // A negative width stands for a designed width, which grows with the grid font.
    QList<int> expected;
    for (int width : c.widths)
        expected << (width < 0 ? qRound(-width * DesignedWidthScale(window.DBGrid1->font())) : width);
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(widths, expected);
}

// The stored width lists are matched to the fields item by item. A list of "50" for three fields
// gives 50 and then the designed 200 and 90. Extra stored items are dropped, and an item that is
// not a number becomes 75. With all lists empty, every field up to BLANK_ is shown under its own
// name, 100 wide.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterLayoutTest,
    ::testing::Values(
        LayoutCase{"StoredWidthsOfAnotherLengthAreRebuiltItemByItem",
                   {},
                   {},
                   QStringLiteral("50"),
                   false,
                   {QStringLiteral("in_numb"), QStringLiteral("d_name"), QStringLiteral("in_dat")},
                   {QStringLiteral("Номер"), QStringLiteral("Заявитель"), QStringLiteral("Дата")},
                   {50, -200, -90}},
        LayoutCase{"WithoutAStoredLayoutTheDesignedWidthsAreUsed",
                   {},
                   {},
                   {},
                   false,
                   {QStringLiteral("in_numb"), QStringLiteral("d_name"), QStringLiteral("in_dat")},
                   {QStringLiteral("Номер"), QStringLiteral("Заявитель"), QStringLiteral("Дата")},
                   {-60, -200, -90}},
        LayoutCase{"ALongerStoredListKeepsOneWidthPerField",
                   {},
                   {},
                   QStringLiteral("40`50`60`70"),
                   false,
                   {QStringLiteral("in_numb"), QStringLiteral("d_name"), QStringLiteral("in_dat")},
                   {QStringLiteral("Номер"), QStringLiteral("Заявитель"), QStringLiteral("Дата")},
                   {40, 50, 60}},
        LayoutCase{"AWidthThatIsNotANumberIs75",
                   {},
                   {},
                   QStringLiteral("abc`70`80"),
                   false,
                   {QStringLiteral("in_numb"), QStringLiteral("d_name"), QStringLiteral("in_dat")},
                   {QStringLiteral("Номер"), QStringLiteral("Заявитель"), QStringLiteral("Дата")},
                   {75, 70, 80}},
        LayoutCase{"StoredFieldsAndCaptionsReplaceTheDefaults",
                   QStringLiteral("d_name`in_numb"),
                   QStringLiteral("ФИО`№"),
                   QStringLiteral("150`40"),
                   false,
                   {QStringLiteral("d_name"), QStringLiteral("in_numb")},
                   {QStringLiteral("ФИО"), QStringLiteral("№")},
                   {150, 40}},
        LayoutCase{"EmptyListsShowTheFieldsUpToBlank",
                   {},
                   {},
                   {},
                   true,
                   {QStringLiteral("compl_id"), QStringLiteral("in_numb"), QStringLiteral("d_name"),
                    QStringLiteral("in_dat"), QStringLiteral("CLIENT")},
                   {QStringLiteral("compl_id"), QStringLiteral("in_numb"), QStringLiteral("d_name"),
                    QStringLiteral("in_dat"), QStringLiteral("CLIENT")},
                   {100, 100, 100, 100, 100}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The scale never falls below 1.0. ScaleWidthList multiplies only numeric items and keeps the
// others and the empty last item: 60 becomes 90 and 90 becomes 135.
TEST(DesignedWidths, GrowWithTheGridFontAndNeverShrink)
{
    QFont small;
    small.setPixelSize(7);
    QFont large;
    large.setPixelSize(20);
    EXPECT_EQ(DesignedWidthScale(small), 1.0);
    EXPECT_GT(DesignedWidthScale(large), 1.5);
    EXPECT_EQ(ScaleWidthList(QStringLiteral("60`abc`90`"), 1.5), QStringLiteral("90`abc`135`"));
}

// The width fits the longest word plus 2 pixels. With room for one line the title is elided with
// an ellipsis, with three lines it wraps word by word, and with two lines each line must still fit
// the width.
TEST(HeaderTitles, ALongTitleWrapsWhenTheCellHasRoomForMoreLines)
{
    const QFontMetrics metrics(QApplication::font());
    const QString title = QStringLiteral("Дата последнего изменения");
    const int width = metrics.horizontalAdvance(QStringLiteral("последнего")) + 2;
    EXPECT_EQ(FitHeaderTitle(metrics, QStringLiteral("Дата"), width, metrics.lineSpacing()),
              QStringLiteral("Дата"));
    const QString oneLine = FitHeaderTitle(metrics, title, width, metrics.lineSpacing());
    EXPECT_TRUE(oneLine.endsWith(QChar(0x2026))) << "one line: elided";
    EXPECT_EQ(FitHeaderTitle(metrics, title, width, 3 * metrics.lineSpacing()),
              QStringLiteral("Дата\nпоследнего\nизменения"));
    const QString twoLines = FitHeaderTitle(metrics, title, width, 2 * metrics.lineSpacing());
    EXPECT_TRUE(twoLines.startsWith(QStringLiteral("Дата\n")));
    for (const QString& line : twoLines.split(QLatin1Char('\n')))
        EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
}

// The inner block ends the window's life after Escape has closed it. Escape moves first from the
// grid to the search value and then closes the window.
TEST_F(RegisterWindowTest, ClosingStoresTheColumnsAsTheUserArrangedThem)
{
    {
        TestRegister window;
        showActive(window);
        // Moving section 2 to the front makes the visual order in_dat, in_numb, d_name. Logical
        // column 1, d_name, gets a width of 222.
        window.DBGrid1->horizontalHeader()->moveSection(2, 0);
        window.DBGrid1->setColumnWidth(1, 222);
        window.ComboBoxFind->setCurrentIndex(1);
        QTest::keyClick(window.DBGrid1, Qt::Key_Escape); // to the search value
        QTest::keyClick(window.EditFind->lineEdit(), Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    }
    const QString section = QStringLiteral("TestRegister");
    // The stored lists follow the visual order. The untouched widths are stored as the designed
    // widths scaled for the font: 90, 60, then 222.
    EXPECT_EQ(RegReadString(section, QStringLiteral("AllField")), QStringLiteral("in_dat`in_numb`d_name"));
    EXPECT_EQ(RegReadString(section, QStringLiteral("AllCaption")), QStringLiteral("Дата`Номер`Заявитель"));
    const double scale = DesignedWidthScale(QApplication::font());
    EXPECT_EQ(RegReadString(section, QStringLiteral("AllWidth")),
              QStringLiteral("%1`%2`222").arg(qRound(90 * scale)).arg(qRound(60 * scale)));
    EXPECT_EQ(RegReadString(section, QStringLiteral("ComboBoxFind.ItemIndex")), QStringLiteral("1"));

    TestRegister again;
    EXPECT_EQ(again.ComboBoxFind->currentIndex(), 1) << "the search kind comes back on creation";
    showActive(again);
    EXPECT_EQ(again.DBGrid1->gridModel()->columnField(again.DBGrid1->visibleColumns().first()),
              QStringLiteral("in_dat"));
}

// A | in a caption splits a group title from the column title, so the header gains a second level
// and grows past one and a half times its plain height.
TEST_F(RegisterWindowTest, MultiLevelTitlesAddAGroupRowToTheHeader)
{
    TestRegisterConfig single;
    TestRegister plain(single);
    showActive(plain);
    TestRegisterConfig grouped;
    grouped.captionList = QStringLiteral("Номер`Заявитель|ФИО`Заявитель|Дата");
    TestRegister window(grouped);
    showActive(window);
    auto* header = static_cast<DirGridHeader*>(window.DBGrid1->horizontalHeader());
    EXPECT_EQ(header->levelCount(), 2);
    EXPECT_GT(header->height(), plain.DBGrid1->horizontalHeader()->height() * 3 / 2);
}

// Row 4 holds number 5. Return in select mode accepts the window and reports that key.
TEST_F(RegisterWindowTest, OkWithoutMarksReportsTheCurrentRow)
{
    TestRegister window(selectConfig());
    showActive(window);
    window.DBGrid1->moveToRow(4);
    QTest::keyClick(window.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(window.SelectedKeys, QStringList{QStringLiteral("5")});
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
}

// All the marked keys come in one string, joined by spaces in the order the rows were marked.
TEST_F(RegisterWindowTest, OkReportsThreeMarkedRowsInMarkingOrder)
{
    TestRegister window(selectConfig());
    showActive(window);
    ctrlClickRow(window.DBGrid1, 2);
    ctrlClickRow(window.DBGrid1, 0);
    ctrlClickRow(window.DBGrid1, 1);
    EXPECT_EQ(window.DBGrid1->markedCount(), 3);
    QTest::keyClick(window.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(window.SelectedKeys, QStringList{QStringLiteral("3 1 2")});
    EXPECT_EQ(window.GetSelectedValues(QStringLiteral("d_name"), QStringLiteral(";")),
              QStringLiteral("Заявитель 3;Заявитель 1;Заявитель 2"));
}

// Space marks the current row and moves down, so two Spaces mark rows 0 and 1 and leave row 2
// current. Up and Space then unmark row 1. A plain click clears every mark, and a shift-click
// marks rows 5 to 7 inclusive, that is numbers 6 to 8.
TEST_F(RegisterWindowTest, SpaceMarksAndMovesOnAndAPlainClickClearsTheMarks)
{
    TestRegister window(selectConfig());
    showActive(window);
    window.DBGrid1->setFocus();
    QTest::keyClick(window.DBGrid1, Qt::Key_Space);
    QTest::keyClick(window.DBGrid1, Qt::Key_Space);
    EXPECT_EQ(window.DBGrid1->currentRow(), 2);
    EXPECT_EQ(window.DBGrid1->markedCount(), 2);
    QTest::keyClick(window.DBGrid1, Qt::Key_Up);
    QTest::keyClick(window.DBGrid1, Qt::Key_Space);
    EXPECT_EQ(window.DBGrid1->markedCount(), 1) << "space on a marked row unmarks it";
    QTest::mouseClick(window.DBGrid1->viewport(), Qt::LeftButton, {}, cellCenter(window.DBGrid1, 5));
    EXPECT_FALSE(window.DBGrid1->hasMarks());
    EXPECT_EQ(currentNumber(window), 6);
    QTest::mouseClick(window.DBGrid1->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      cellCenter(window.DBGrid1, 7));
    window.CollectSelectedKeys(QStringLiteral(","));
    EXPECT_EQ(window.SelectedKeys, QStringList{QStringLiteral("6,7,8")})
        << "shift+click marks the rows between";
}

// Select all marks all 30 rows, including those past the loaded chunks. A ctrl-click then unmarks
// number 2, leaving 29.
TEST_F(RegisterWindowTest, SelectAllMarksEveryRowOfTheResult)
{
    TestRegister window(chunked(selectConfig()));
    showActive(window);
    window.ActionSelectAll->trigger();
    ctrlClickRow(window.DBGrid1, 1); // unmark one
    EXPECT_EQ(window.DBGrid1->markedCount(), 29);
    window.ActionOk->trigger();
    QStringList expected;
    for (int i = 1; i <= 30; ++i) {
        if (i != 2)
            expected << QString::number(i);
    }
    EXPECT_EQ(window.SelectedKeys, QStringList{expected.join(QLatin1Char(' '))});
}

// With no marks, one confirmation is asked and only number 4, the current row, goes.
TEST_F(RegisterWindowTest, DeleteWithoutMarksDeletesOnlyTheCurrentRow)
{
    TestRegister window;
    showActive(window);
    window.DBGrid1->moveToRow(3);
    window.ActionDelete->trigger();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Вы действительно хотите удалить запись?")});
    EXPECT_EQ(messages.shown().first().caption, QStringLiteral("Внимание"));
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from compl")).toInt(), 29);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from compl where in_numb=4")).toInt(), 0);
    EXPECT_EQ(window.deleted, 1);
    EXPECT_EQ(currentNumber(window), 5) << "the next row takes the deleted one's place";
}

// Numbers 2 and 6 are marked and number 9 is current. The first delete is answered No and changes
// nothing. The second deletes only the two marked rows, so 28 rows remain and number 9 is kept.
TEST_F(RegisterWindowTest, DeleteOfMarkedRowsAsksForAllAndDeletesEachMarkedRow)
{
    TestRegister window;
    showActive(window);
    ctrlClickRow(window.DBGrid1, 1);
    ctrlClickRow(window.DBGrid1, 5);
    window.DBGrid1->moveToRow(8);
    messages.answer(QMessageBox::No);
    window.ActionDelete->trigger();
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from compl")).toInt(), 30) << "answered No";
    window.ActionDelete->trigger();
    EXPECT_EQ(messages.texts().last(),
              QStringLiteral("Вы действительно хотите удалить ВСЕ ВЫДЕЛЕННЫЕ записи?"));
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from compl")).toInt(), 28);
    EXPECT_EQ(
        database.scalar(QStringLiteral("select count(*) from compl where in_numb in (2, 6, 9)")).toInt(), 1);
    EXPECT_FALSE(window.DBGrid1->hasMarks());
}

// The trigger aborts every delete. Two boxes appear, the confirmation and then a critical error
// carrying the trigger's text, and the current record stays on number 3.
TEST_F(RegisterWindowTest, AFailedDeleteShowsItsErrorAndKeepsTheRegister)
{
    database.exec(QStringLiteral("create trigger compl_keep before delete on compl "
                                 "begin select raise(abort, 'удаление запрещено'); end"));
    TestRegister window;
    showActive(window);
    window.DBGrid1->moveToRow(2);
    window.ActionDelete->trigger();
    ASSERT_EQ(messages.shown().size(), 2);
    EXPECT_EQ(messages.shown().last().caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(messages.shown().last().icon, QMessageBox::Critical);
    EXPECT_TRUE(messages.shown().last().text.contains(QStringLiteral("удаление запрещено")));
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from compl")).toInt(), 30);
    EXPECT_EQ(currentNumber(window), 3);
}

TEST_F(RegisterWindowTest, AFailedDeleteOfMarkedRowsLeavesEveryRow)
{
    // The rows are deleted from the last marked one: 9 and 6 go before 2 refuses.
    database.exec(QStringLiteral("create trigger compl_keep_2 before delete on compl when old.in_numb = 2 "
                                 "begin select raise(abort, 'удаление запрещено'); end"));
    TestRegister window;
    showActive(window);
    // Rows 5, 1 and 8 are numbers 6, 2 and 9.
    for (int row : {5, 1, 8})
        ctrlClickRow(window.DBGrid1, row);
    window.DBGrid1->moveToRow(5);
    window.ActionDelete->trigger();
    ASSERT_EQ(messages.shown().size(), 2);
    EXPECT_TRUE(messages.shown().last().text.contains(QStringLiteral("удаление запрещено")));
    // Although 9 and 6 went first, the database still holds all 30 rows after the refusal.
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from compl")).toInt(), 30);
    EXPECT_EQ(window.GetDataSet()->recordCount(), 30) << "the register shows the rows kept";
    EXPECT_EQ(numberAt(window, 5), 6);
    EXPECT_EQ(numberAt(window, 8), 9);

    database.exec(QStringLiteral("drop trigger compl_keep_2"));
    // The same ctrl-clicks mark these rows again, because the failed delete left no marks behind.
    for (int row : {5, 1, 8})
        ctrlClickRow(window.DBGrid1, row);
    window.ActionDelete->trigger();
    EXPECT_EQ(
        database.scalar(QStringLiteral("select count(*) from compl where in_numb in (2, 6, 9)")).toInt(), 0);
    EXPECT_EQ(window.GetDataSet()->recordCount(), 27);
    // With 2, 6 and 9 gone, the order is 1, 3, 4, 5, 7, so row 1 holds 3 and row 4 holds 7.
    EXPECT_EQ(numberAt(window, 1), 3);
    EXPECT_EQ(numberAt(window, 4), 7);
}

// When a search finds nothing, the focus stays in the value with the text selected, ready to
// retype. Once the search finds rows, the focus moves to the grid.
TEST_F(RegisterWindowTest, ASearchThatFindsNothingLeavesTheFocusInTheSearchValue)
{
    TestRegister window;
    showActive(window);
    QLineEdit* value = window.EditFind->lineEdit();
    value->setFocus();
    typeText(value, QStringLiteral("Никто"));
    QTest::keyClick(value, Qt::Key_Return);
    EXPECT_TRUE(window.GetDataSet()->isEmpty());
    EXPECT_TRUE(value->hasFocus());
    EXPECT_EQ(value->selectedText(), QStringLiteral("Никто"));

    value->setText(QStringLiteral("Заявитель 2"));
    QTest::keyClick(value, Qt::Key_Return);
    EXPECT_EQ(window.GetDataSet()->recordCount(), 11); // 2 and 20..29
    EXPECT_TRUE(window.DBGrid1->hasFocus());
}

// The search leaves 1 and 10 to 19, so row 6 holds 15. After clearing, all 30 rows are back and 15
// stays current, now at row 14.
TEST_F(RegisterWindowTest, ClearingTheSearchKeepsTheCurrentRecord)
{
    TestRegister window;
    showActive(window);
    window.EditFind->setEditText(QStringLiteral("Заявитель 1"));
    window.ActionFind->trigger();
    ASSERT_EQ(window.GetDataSet()->recordCount(), 11); // 1 and 10..19
    window.DBGrid1->moveToRow(6);
    ASSERT_EQ(currentNumber(window), 15);
    QTest::mouseClick(window.SpeedButtonClearFindCondition, Qt::LeftButton);
    EXPECT_TRUE(window.EditFind->currentText().isEmpty());
    EXPECT_EQ(window.GetDataSet()->recordCount(), 30);
    EXPECT_EQ(currentNumber(window), 15);
    EXPECT_EQ(window.DBGrid1->currentRow(), 14);
}

// Column 0 shows in_numb, the second select item, so its title sorts by "order by 2" and a second
// click adds DESC. In descending order number 3 sits at row 27. A ctrl-click adds column 1 as a
// second term. A new search goes back to Sql.SqlOrder and drops the title sort.
TEST_F(RegisterWindowTest, ATitleClickedTwiceSortsDescendingOnTheDatabaseUntilTheNextSearch)
{
    TestRegister window(chunked());
    showActive(window);
    window.DBGrid1->moveToRow(2);
    clickTitle(window.DBGrid1, 0);
    EXPECT_TRUE(window.GetSqlText().endsWith(QStringLiteral("order by 2")))
        << window.GetSqlText().toStdString();
    clickTitle(window.DBGrid1, 0);
    EXPECT_TRUE(window.GetSqlText().endsWith(QStringLiteral("order by 2 DESC")));
    EXPECT_EQ(numberAt(window, 0), 30);
    EXPECT_EQ(currentNumber(window), 3) << "the current record stays current";
    EXPECT_EQ(window.DBGrid1->currentRow(), 27);

    clickTitle(window.DBGrid1, 1, Qt::ControlModifier);
    EXPECT_TRUE(window.GetSqlText().endsWith(QStringLiteral("order by 2 DESC, 3")));

    window.ActionFind->trigger();
    EXPECT_TRUE(window.GetSqlText().endsWith(window.Sql.SqlOrder));
    EXPECT_EQ(window.Sql.SqlOrder, QStringLiteral(" order by c.in_numb"));
    EXPECT_EQ(numberAt(window, 0), 1);
    EXPECT_TRUE(window.DBGrid1->sortTerms().isEmpty());
}

// F8 moves to the next search kind and opens its list; after the last kind, 2, it wraps to 0.
// hidePopup closes the list each time.
TEST_F(RegisterWindowTest, F8SelectsTheNextSearchKindAndWrapsAfterTheLast)
{
    TestRegister window;
    showActive(window);
    window.ComboBoxFind->setCurrentIndex(1);
    QTest::keyClick(window.DBGrid1, Qt::Key_F8);
    EXPECT_EQ(window.ComboBoxFind->currentIndex(), 2);
    window.ComboBoxFind->hidePopup();
    EXPECT_TRUE(window.EditFind->lineEdit()->hasFocus() || window.EditFind->hasFocus());
    QTest::keyClick(window.EditFind->lineEdit(), Qt::Key_F8);
    EXPECT_EQ(window.ComboBoxFind->currentIndex(), 0);
    window.ComboBoxFind->hidePopup();
}

// The first Escape only moves the focus to the search value. The second closes the window with
// Rejected.
TEST_F(RegisterWindowTest, EscGoesToTheSearchValueThenCloses)
{
    TestRegister window(selectConfig());
    showActive(window);
    window.DBGrid1->setFocus();
    QTest::keyClick(window.DBGrid1, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.EditFind->lineEdit()->hasFocus());
    QTest::keyClick(window.EditFind->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

// Select mode shows OK and exit, and edit mode shows edit and insert. The captions name the key
// that acts in the focused place: Enter on OK while the grid has focus, and Esc on exit and Enter
// on find while the search value does.
TEST_F(RegisterWindowTest, ModesShowTheirButtonsAndCaptionsFollowTheFocus)
{
    TestRegister window(selectConfig());
    showActive(window);
    EXPECT_TRUE(window.SpeedButtonOk->isVisible());
    EXPECT_TRUE(window.SpeedButtonCancelSelect->isVisible());
    EXPECT_FALSE(window.SpeedButtonEdit->isVisible());
    EXPECT_FALSE(window.SpeedButtonCancelEdit->isVisible());
    window.DBGrid1->setFocus();
    EXPECT_EQ(window.SpeedButtonOk->text(), QStringLiteral("ОК (Enter)"));
    EXPECT_EQ(window.SpeedButtonCancelSelect->text(), QStringLiteral("Выход"));
    EXPECT_EQ(window.SpeedButtonFind->text(), QStringLiteral("Найти"));
    window.EditFind->setFocus();
    EXPECT_EQ(window.SpeedButtonOk->text(), QStringLiteral("ОК"));
    EXPECT_EQ(window.SpeedButtonCancelSelect->text(), QStringLiteral("Выход (Esc)"));
    EXPECT_EQ(window.SpeedButtonFind->text(), QStringLiteral("Найти (Enter)"));

    window.SetMode(TFormDirEh::dmEdit);
    EXPECT_TRUE(window.SpeedButtonEdit->isVisible());
    EXPECT_TRUE(window.SpeedButtonInsert->isVisible());
    EXPECT_FALSE(window.SpeedButtonOk->isVisible());
    EXPECT_TRUE(window.CanInsert());
}

TEST_F(RegisterWindowTest, StatusShowsTheRecordPositionAndTheQueryTime)
{
    // The calendar clock is fixed for the test.
    SetClockOverride(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    TestRegister window(chunked());
    showActive(window);
    QCoreApplication::processEvents(); // the count follows the first screen
    window.DBGrid1->moveToRow(4);
    // The panel shows the current position and the full count, 5 of 30, even though the rows are
    // read five at a time.
    EXPECT_EQ(window.StatusBarPanel0->text(), QStringLiteral("5 из 30"));
    // The time measured by the monotonic clock: a fixed calendar clock does not stop it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Запрос выполнен за \\d+\\.\\d\\d с$"))
                    .match(window.StatusBarPanel1->text())
                    .hasMatch())
        << window.StatusBarPanel1->text().toStdString();
    // The time comes from the monotonic clock, so it is never negative even with the calendar
    // clock fixed.
    EXPECT_GE(window.QuerySeconds(), 0.0);
    window.EditFind->setEditText(QStringLiteral("Никто"));
    window.ActionFind->trigger();
    // An empty result shows a single space as the position.
    EXPECT_EQ(window.StatusBarPanel0->text(), QStringLiteral(" "));
}

// Without marks only the current cell, row 4 column 1, is copied. With marks, a line of
// tab-separated titles is followed by the marked rows in marking order, with dates as dd.MM.yyyy.
TEST_F(RegisterWindowTest, CopiesMarkedRowsUnderTheirTitlesElseTheCurrentCell)
{
    TestRegister window;
    showActive(window);
    window.DBGrid1->setFocus();
    window.DBGrid1->setCurrentIndex(window.DBGrid1->model()->index(4, 1));
    window.ActionCopyToClipboard->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Заявитель 5"));
    ctrlClickRow(window.DBGrid1, 2);
    ctrlClickRow(window.DBGrid1, 0);
    window.ActionCopyToClipboard->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Номер\tЗаявитель\tДата\n"
                                                                "3\tЗаявитель 3\t03.01.2024\n"
                                                                "1\tЗаявитель 1\t01.01.2024\n"));
}

// The filter row works over all rows, not just the chunks already read, and text matching ignores
// case. Clearing the name filter and entering >=26 leaves 26 to 30. Adding =28.01.2024 leaves only
// 28. Hiding the row brings back all 30 and keeps 28 current.
TEST_F(RegisterWindowTest, TheFilterRowFiltersRowsBeyondTheFirstChunk)
{
    TestRegister window(chunked());
    showActive(window);
    window.ActionShowHideFilter->trigger();
    auto* header = static_cast<DirGridHeader*>(window.DBGrid1->horizontalHeader());
    QLineEdit* name = header->filterEditor(1);
    ASSERT_NE(name, nullptr);
    typeText(name, QStringLiteral("заявитель 27"));
    QTest::keyClick(name, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(window.DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(window.DBGrid1->gridModel()->cellText(0, 1), QStringLiteral("Заявитель 27"));
    EXPECT_EQ(window.edited, 0) << "Enter in the filter row does not edit the current row";

    name->clear();
    QLineEdit* number = header->filterEditor(0);
    QTest::keyClicks(number, QStringLiteral(">=26"));
    QTest::keyClick(number, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.DBGrid1->model()->rowCount(), 5);

    QTest::keyClicks(header->filterEditor(2), QStringLiteral("=28.01.2024"));
    QTest::keyClick(header->filterEditor(2), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(window.DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(window.DBGrid1->gridModel()->cellText(0, 0), QStringLiteral("28"));

    window.ActionShowHideFilter->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.DBGrid1->model()->rowCount(), 30);
    EXPECT_EQ(currentNumber(window), 28) << "the current record stays current";
}

// The dialog starts on the current column and by default matches part of the text, ignoring case,
// so it finds 2 and then 20. Match index 1 compares whole values: 27 is found, and a second search
// shows "Текст не найден" and leaves 27 current.
TEST_F(RegisterWindowTest, TheFindDialogSearchesTheCurrentColumnOverAllRows)
{
    TestRegister window(chunked());
    showActive(window);
    window.DBGrid1->setFocus();
    window.DBGrid1->setCurrentIndex(window.DBGrid1->model()->index(0, 1));
    window.ActionFindDialog->trigger();
    DirFindDialog* dialog = window.DBGrid1->findDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ColumnBox->currentText(), QStringLiteral("Заявитель"));
    dialog->TextEdit->setText(QStringLiteral("заявитель 2"));
    QTest::mouseClick(dialog->FindButton, Qt::LeftButton);
    EXPECT_EQ(currentNumber(window), 2);
    QTest::mouseClick(dialog->FindButton, Qt::LeftButton);
    EXPECT_EQ(currentNumber(window), 20);
    dialog->MatchBox->setCurrentIndex(1); // whole value
    dialog->TextEdit->setText(QStringLiteral("Заявитель 27"));
    QTest::mouseClick(dialog->FindButton, Qt::LeftButton);
    EXPECT_EQ(currentNumber(window), 27);
    QTest::mouseClick(dialog->FindButton, Qt::LeftButton);
    EXPECT_EQ(messages.texts().last(), QStringLiteral("Текст не найден"));
    EXPECT_EQ(currentNumber(window), 27);
}

// Typing in the grid jumps to the first row in the current column that starts with the text typed
// so far, so "27" ends on 27. Marks are not touched.
TEST_F(RegisterWindowTest, TypingInTheGridFindsTheFirstRowStartingWithTheText)
{
    SetClockOverride(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    TestRegister window(chunked());
    showActive(window);
    window.DBGrid1->setFocus();
    window.DBGrid1->setCurrentIndex(window.DBGrid1->model()->index(0, 0));
    QTest::keyClicks(window.DBGrid1, QStringLiteral("27"));
    EXPECT_EQ(currentNumber(window), 27);
    EXPECT_FALSE(window.DBGrid1->hasMarks());
}

// In edit mode a double click and Return both call the edit action. In select mode a double click
// accepts the clicked row, row 3, which is key 4.
TEST_F(RegisterWindowTest, DoubleClickEditsInEditModeAndChoosesInSelectMode)
{
    TestRegister editing;
    showActive(editing);
    QTest::mouseDClick(editing.DBGrid1->viewport(), Qt::LeftButton, {}, cellCenter(editing.DBGrid1, 3));
    EXPECT_EQ(editing.edited, 1);
    QTest::keyClick(editing.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(editing.edited, 2) << "Enter edits when there is no OK";

    TestRegister choosing(selectConfig());
    showActive(choosing);
    QTest::mouseDClick(choosing.DBGrid1->viewport(), Qt::LeftButton, {}, cellCenter(choosing.DBGrid1, 3));
    EXPECT_EQ(choosing.edited, 0);
    EXPECT_EQ(choosing.result(), QDialog::Accepted);
    EXPECT_EQ(choosing.SelectedKeys, QStringList{QStringLiteral("4")});
}

// Each 120 of wheel delta moves one record, and a negative delta moves down: -120 then -240 reach
// 4, and +120 goes back to 3. A delta of +600 stops at the first record.
TEST_F(RegisterWindowTest, TheWheelMovesTheCurrentRecord)
{
    TestRegister window;
    showActive(window);
    auto wheel = [&](int delta) {
        const QPoint at = cellCenter(window.DBGrid1, 0);
        QWheelEvent event(at, window.DBGrid1->viewport()->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.DBGrid1->viewport(), &event);
    };
    wheel(-120);
    wheel(-240);
    EXPECT_EQ(currentNumber(window), 4);
    wheel(120);
    EXPECT_EQ(currentNumber(window), 3);
    wheel(600);
    EXPECT_EQ(currentNumber(window), 1) << "not above the first record";
}

// Closing through ActionCancelEdit stores the size, and the next window of the same section comes
// back at 700 by 420.
TEST_F(RegisterWindowTest, TheWindowComesBackWithItsSize)
{
    {
        TestRegister window;
        showActive(window);
        window.resize(700, 420);
        window.ActionCancelEdit->trigger();
    }
    EXPECT_EQ(RegReadString(QStringLiteral("TestRegister"), QStringLiteral("Width")), QStringLiteral("700"));
    TestRegister again;
    showActive(again);
    EXPECT_EQ(again.size(), QSize(700, 420));
}

// A size set before the first show is kept. Without one, the window gets at least the smaller of
// 800 and three quarters of the screen width (and of 500 and three quarters of the height), and
// stays inside the screen.
TEST_F(RegisterWindowTest, ASizeItsOpenerChoseStaysOnFirstShow)
{
    TestRegister window;
    window.resize(660, 380);
    showActive(window);
    EXPECT_EQ(window.size(), QSize(660, 380));

    // Without one it takes most of the screen, within it.
    TestRegister unsized;
    showActive(unsized);
    const QRect screen = unsized.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(unsized.frameGeometry()));
    EXPECT_GE(unsized.width(), std::min(800, screen.width() * 3 / 4));
    EXPECT_GE(unsized.height(), std::min(500, screen.height() * 3 / 4));
}

TEST(RegisterKeyFilters, DigitsAndLetters)
{
    // Each character pasted or typed on its own after "1" (digits) or "a" (letters).
    const auto takes = [](EditRule rule, const QString& before, QChar c) {
        // validate is called with the cursor at the end of text, and any result other than Invalid
        // counts as taken.
        QObject owner;
        QString text = before + c;
        int position = int(text.size());
        return NewEditValidator(rule, &owner)->validate(text, position) != QValidator::Invalid;
    };
    // The digit rule takes 0 to 9 only, so letters, space, signs and Cyrillic are refused.
    for (const QChar c : QStringLiteral("09"))
        EXPECT_TRUE(takes(EditRule::Digits, QStringLiteral("1"), c)) << int(c.unicode());
    for (const QChar c : QStringLiteral("a -,Я"))
        EXPECT_FALSE(takes(EditRule::Digits, QStringLiteral("1"), c)) << int(c.unicode());
    // The letter rule takes the whole range from A to z, so [, _ and ` pass while @ and { do not.
    // It also takes Cyrillic А to я but not Ё, ё or І, which lie outside that range.
    for (const QChar c : QStringLiteral("AZaz[_`АяЖ"))
        EXPECT_TRUE(takes(EditRule::Letters, QStringLiteral("a"), c)) << int(c.unicode());
    for (const QChar c : QStringLiteral(" 0@{~ЁёІ"))
        EXPECT_FALSE(takes(EditRule::Letters, QStringLiteral("a"), c)) << int(c.unicode());
}

TEST_F(RegisterWindowTest, AsAnMdiChildItClosesItsSubWindow)
{
    QMdiArea area;
    area.resize(900, 600);
    auto* window = new TestRegister;
    // The sub-window is deleted on close, so the QPointer below tells whether it is still there.
    QMdiSubWindow* sub = area.addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    sub->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->IsMdiChild());
    // A request to maximize is undone: the register sits in the normal state at the area's
    // top-left corner.
    EXPECT_FALSE(sub->isMaximized()) << "a register opens in the normal state over the area";
    EXPECT_EQ(sub->geometry().topLeft(), QPoint(0, 0));
    QPointer<QMdiSubWindow> guard(sub);
    window->DBGrid1->setFocus();
    window->ActionCancelEdit->trigger();
    QCoreApplication::processEvents();
    // Closing the register closes or deletes its sub-window and also stores the layout, here the
    // defaults.
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    EXPECT_EQ(RegReadString(QStringLiteral("TestRegister"), QStringLiteral("AllField")),
              QStringLiteral("in_numb`d_name`in_dat"));
}

// EditCurrentRecord takes a callback that stands for the card's answer. With false, the card only
// shows the name, read through RecordToEditor, and nothing is written. With true, EditorToRecord
// writes typedName, which then reaches both the database and the grid, and the data set returns to
// browse.
TEST_F(RegisterWindowTest, ACardEditsTheCurrentRecordAndOnlyOkWritesIt)
{
    TestRegister window;
    showActive(window);
    window.DBGrid1->moveToRow(6);
    window.typedName = QStringLiteral("Петров");
    window.EditCurrentRecord([] { return false; });
    EXPECT_EQ(window.cardName, QStringLiteral("Заявитель 7"));
    EXPECT_EQ(database.scalar(QStringLiteral("select d_name from compl where in_numb=7")).toString(),
              QStringLiteral("Заявитель 7"));
    window.EditCurrentRecord([] { return true; });
    EXPECT_EQ(database.scalar(QStringLiteral("select d_name from compl where in_numb=7")).toString(),
              QStringLiteral("Петров"));
    EXPECT_EQ(window.DBGrid1->gridModel()->cellText(6, 1), QStringLiteral("Петров"));
    EXPECT_EQ(window.GetDataSet()->state(), DataSet::dsBrowse);
}

} // namespace
