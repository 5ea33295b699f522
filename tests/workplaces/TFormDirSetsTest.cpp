/*
 * Tests the workplaces list window against a test database, and its command in a running program.
 * Each fixture first fills the sets table, record tables and directory files. A test then opens
 * the window, drives it with QTest keys and mouse clicks, and reads the result back through the
 * grid (cellText, columnOf) or straight from the database (setsValue). Cards and lists that open
 * modally are handled by a WhenSettingsWindowOpens or WhenModalOpens object. That object is built
 * before the key or command that opens the window, because that call does not return until the
 * window closes. The clock is fixed so that the year filter gives the same result on any day.
 */
#include "workplaces/ui/TFormDirSets.h"
#include "directories/Directories.h"
#include "directories/DirectoryFile.h"
#include "framework/DataSet.h"
#include "framework/sDate.h"
#include "framework/sSettings.h"
#include "framework/ui/DirGrid.h"
#include "framework/ui/DirGridHeader.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"
#include "support/TestEnv.h"
#include "workplaces/ui/WorkplaceCommands.h"

#include "SettingsWindowSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The tests expect database.addWorkplace in the fixture to store its row under LocalGuid; the
// other three keys belong to rows that addWorkplace below inserts.
const QString LocalGuid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
const QString LakeGuid = QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000002}");
const QString NorthGuid = QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000003}");
const QString EmptyGuid = QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000004}");

// Today is 15 March 2025 in every test here.
const QDateTime TestNow(QDate(2025, 3, 15), QTime(10, 0));

// Finds the column by its field name, ignoring case, so "SMO_ID" and "smo_id" both match. For an
// unknown field it records a non-fatal failure and returns an empty string, so the test goes on
// and reports its own mismatch as well.
QString cellText(TFormDirEh& window, int row, const QString& field)
{
    // gridModel gives the field name behind each column, which the plain model() does not.
    DirGridModel* model = window.DBGrid1->gridModel();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->columnField(column).compare(field, Qt::CaseInsensitive) == 0)
            return model->cellText(row, column);
    }
    ADD_FAILURE() << "no column " << field.toStdString();
    return {};
}

// Returns one field's texts in the grid's current row order, so its sort and filters are part of
// what tests compare.
QStringList columnOf(TFormDirEh& window, const QString& field)
{
    QStringList texts;
    for (int row = 0; row < window.DBGrid1->model()->rowCount(); ++row)
        texts << cellText(window, row, field);
    return texts;
}

// Processing events after showing lets the grid load and lay out its rows. Without that,
// visualRect in cellCenter and the key clicks would meet an empty or unsized view.
void showActive(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
}

// Uses column 0 of the row; visualRect is in viewport coordinates, which is why the tests send
// these clicks to the grid's viewport() and not to the grid itself.
QPoint cellCenter(DirGrid* grid, int row)
{
    return grid->visualRect(grid->model()->index(row, 0)).center();
}

// Acts on a modal window of the type as soon as it is shown, from inside its event loop.
template <class Window> class WhenModalOpens
{
public:
    // The timer fires every 5 ms, also inside the nested event loop that a modal exec() runs, so
    // act runs while the window is open. It is stopped at the first match, so act runs once. The
    // object must be alive while the modal window is shown, because the lambda uses this. If no
    // window of this type appears, the timer keeps polling until the object is destroyed and
    // opened stays false.
    explicit WhenModalOpens(std::function<void(Window&)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
            // A modal window of another type, or one not yet shown, is passed over and checked
            // again on the next tick.
            if (!window || !window->isVisible())
                return;
            m_timer.stop();
            opened = true;
            // Makes the window active so that key clicks sent from act reach it.
            QApplication::setActiveWindow(window);
            // act must close the window, for example with Escape or a button; otherwise the call
            // that opened it never returns and the test hangs.
            m_act(*window);
        });
        m_timer.start();
    }

    bool opened = false;

private:
    std::function<void(Window&)> m_act;
    QTimer m_timer;
};

// This workplace (an insurer's office, no records) and three imported ones: "Филиал на Озерной" (a
// fund unit) and "Северный офис" (an insurer) with records, "Пустой офис" without any. The directory
// files list three insurers.
class WorkplacesList : public ::testing::Test
{
protected:
    // Fixing the clock at TestNow makes "this year" 2025 for the year filter.
    void SetUp() override
    {
        SetClockOverride(TestNow);
        database.addWorkplace(QStringLiteral("Приемная"));
        // SMO 0 marks a fund unit and 1 an insurer; the grid shows them as "TARVIS" and "СМО", as
        // the counts test checks for Lake.
        addWorkplace(LakeGuid, QStringLiteral("Филиал на Озерной"), 0, FundUnits()[2]);
        addWorkplace(NorthGuid, QStringLiteral("Северный офис"), 1, QStringLiteral("ООО \"Пятая\""));
        addWorkplace(EmptyGuid, QStringLiteral("Пустой офис"), 1, QStringLiteral("ООО \"Пятая\""));
        // Each directory is written as a tab-separated source and converted to a .dat file.
        // ForgetDirectoryFiles runs after the files are written and again in TearDown.
        writeDirectory(QStringLiteral("smo"), "NAME\tSMO_ID\tACTIVE\n"
                                              "АО \"Первая\"\t11\t1\n"
                                              "ООО \"Закрытая\"\t22\t0\n"
                                              "ООО \"Пятая\"\t55\t1\n");
        writeDirectory(QStringLiteral("lpu"), "name\tnpp\tTerrFullName\n"
                                              "Тихоозерск. Больница\t1\tгород Тихоозерск\n");
        ForgetDirectoryFiles();
    }
    void TearDown() override { ForgetDirectoryFiles(); }

    // Every imported row gets VER '0.97', territory 'Тихоозерск' and SMO_ID 0, so a test that
    // changes SMO_ID or VER can tell its own write from these defaults.
    void addWorkplace(const QString& guid, const QString& client, int smo, const QString& smoName)
    {
        database.exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME, TERRNAME, SMO_ID) "
                                     "values (?, ?, '0.97', ?, ?, 'Тихоозерск', 0)"),
                      {guid, client, smo, smoName});
    }
    // The table name is pasted into the SQL; only guid_ and in_dat are filled, and in_dat may
    // carry a time, as the "mee" cases do.
    void addRecord(const QString& table, const QString& guid, const QString& date)
    {
        database.exec(QStringLiteral("insert into ") + table +
                          QStringLiteral(" (guid_, in_dat) values (?, ?)"),
                      {guid, date});
    }
    void writeDirectory(const QString& name, const char* source)
    {
        database.writeFile(name + QStringLiteral(".tsv"), source);
        ConvertDirectorySource(database.file(name + QStringLiteral(".tsv")),
                               database.file(name + QStringLiteral(".dat")));
    }
    // The column name is pasted into the SQL and the key is bound. The result is null when no row
    // has that key.
    QVariant setsValue(const QString& column, const QString& guid)
    {
        return database.scalar(
            QStringLiteral("select ") + column + QStringLiteral(" from sets where GUID_=?"), {guid});
    }
    // Returns -1 when no row shows that name, for example when a filter has hidden it.
    static int rowOf(TFormDirEh& window, const QString& client)
    {
        return int(columnOf(window, QStringLiteral("CLIENT")).indexOf(client));
    }

    TestDatabase database;
    MessageScript messages;
};

TEST_F(WorkplacesList, ShowsTheColumnsWithTheirGroupTitlesAndWidths)
{
    TFormDirSets window;
    showActive(window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Список рабочих мест"));

    const QStringList titles{QStringLiteral("Место"),
                             QStringLiteral("Наименование СМО/филиала TARVIS"),
                             QStringLiteral("Наименование базы данных"),
                             QStringLiteral("Территория"),
                             QStringLiteral("Жалобы|Записей"),
                             QStringLiteral("Жалобы|С даты"),
                             QStringLiteral("Жалобы|По дату"),
                             QStringLiteral("Анкеты|Записей"),
                             QStringLiteral("Анкеты|С даты"),
                             QStringLiteral("Анкеты|По дату"),
                             QStringLiteral("МЭЭ|Записей"),
                             QStringLiteral("МЭЭ|С даты"),
                             QStringLiteral("МЭЭ|По дату"),
                             QStringLiteral("Код СМО/ филиала TARVIS"),
                             QStringLiteral("Код"),
                             QStringLiteral("Версия"),
                             QStringLiteral("Глоб. код")};
    // The designed widths, grown with the grid font so that numbers and dates are not cut off.
    QList<int> widths;
    // Each designed width is scaled by the grid font and rounded. For example, if the scale were
    // 1.2, 50 would give 60 and 181 would give 217.
    for (int designed : {50, 181, 328, 89, 50, 60, 60, 50, 60, 60, 50, 60, 60, 58, 25, 40, 40})
        widths << qRound(designed * DesignedWidthScale(window.DBGrid1->font()));
    QStringList shownTitles;
    QList<int> shownWidths;
    for (int column : window.DBGrid1->visibleColumns()) {
        shownTitles << window.DBGrid1->gridModel()->columnTitle(column);
        shownWidths << window.DBGrid1->columnWidth(column);
    }
    EXPECT_EQ(shownTitles, titles);
    EXPECT_EQ(shownWidths, widths);
    // Titles holding a "|" form two header levels, a group such as "Жалобы" above its own
    // subtitle.
    EXPECT_EQ(static_cast<DirGridHeader*>(window.DBGrid1->horizontalHeader())->levelCount(), 2);
    // The top panel holds search kinds, and this list has none.
    EXPECT_FALSE(window.PanelTop->isVisible()) << "the list has no search kinds";
}

TEST_F(WorkplacesList, ShowsCountsAndDateRangesAndEmptyCellsForAWorkplaceWithoutRecords)
{
    // Three "compl" rows for Lake, given out of date order. The count is 3 and the range is the
    // earliest to the latest, 10.02.2024 to 30.11.2024, no matter the order in which they were
    // inserted.
    addRecord(QStringLiteral("compl"), LakeGuid, QStringLiteral("2024-02-10"));
    addRecord(QStringLiteral("compl"), LakeGuid, QStringLiteral("2024-11-30"));
    addRecord(QStringLiteral("compl"), LakeGuid, QStringLiteral("2024-05-05"));
    addRecord(QStringLiteral("form"), LakeGuid, QStringLiteral("2023-07-01"));
    addRecord(QStringLiteral("mee"), NorthGuid, QStringLiteral("2025-02-03"));
    TFormDirSets window;
    showActive(window);

    // Insurers first, then by company, name and key.
    EXPECT_EQ(columnOf(window, QStringLiteral("CLIENT")),
              (QStringList{QStringLiteral("Пустой офис"), QStringLiteral("Северный офис"),
                           QStringLiteral("Приемная"), QStringLiteral("Филиал на Озерной")}));
    // Lake was added with SMO 0, so it is the only fund unit and comes last after the three
    // insurers.
    EXPECT_EQ(columnOf(window, QStringLiteral("SMO_")),
              (QStringList{QStringLiteral("СМО"), QStringLiteral("СМО"), QStringLiteral("СМО"),
                           QStringLiteral("TARVIS")}));

    const int lake = rowOf(window, QStringLiteral("Филиал на Озерной"));
    EXPECT_EQ(cellText(window, lake, QStringLiteral("CNT")), QStringLiteral("3"));
    EXPECT_EQ(cellText(window, lake, QStringLiteral("IN_DAT_MIN")), QStringLiteral("10.02.2024"));
    EXPECT_EQ(cellText(window, lake, QStringLiteral("IN_DAT_MAX")), QStringLiteral("30.11.2024"));
    EXPECT_EQ(cellText(window, lake, QStringLiteral("F_CNT")), QStringLiteral("1"));
    EXPECT_EQ(cellText(window, lake, QStringLiteral("F_IN_DAT_MAX")), QStringLiteral("01.07.2023"));
    // Lake has no "mee" rows, so the count cell is empty and not "0".
    EXPECT_EQ(cellText(window, lake, QStringLiteral("M_CNT")), QString());
    const int north = rowOf(window, QStringLiteral("Северный офис"));
    EXPECT_EQ(cellText(window, north, QStringLiteral("M_CNT")), QStringLiteral("1"));
    EXPECT_EQ(cellText(window, north, QStringLiteral("M_IN_DAT_MIN")), QStringLiteral("03.02.2025"));

    // A workplace with no records in any table shows all nine cells empty.
    const int empty = rowOf(window, QStringLiteral("Пустой офис"));
    for (const char* field : {"CNT", "IN_DAT_MIN", "IN_DAT_MAX", "F_CNT", "F_IN_DAT_MIN", "F_IN_DAT_MAX",
                              "M_CNT", "M_IN_DAT_MIN", "M_IN_DAT_MAX"})
        EXPECT_EQ(cellText(window, empty, QString::fromLatin1(field)), QString()) << field;
}

// A record dated as given in one table for "Северный офис".
struct YearFilterCase
{
    // Used as the test name by the generator below, so it must be a valid gtest name: letters,
    // digits and underscores only.
    const char* name;
    const char* table;
    const char* date;
    // Whether "Северный офис" stays after the filter is switched on.
    bool kept;
};

class WorkedThisYear : public WorkplacesList, public ::testing::WithParamInterface<YearFilterCase>
{
};

// Today is 2025-03-15, so a workplace is kept only when its latest record in any table falls in
// 2025. "2024-12-31 23:59:59" still counts as 2024 and is dropped. This workplace, "Приемная", has
// no records and is kept every time.
TEST_P(WorkedThisYear, KeepsAWorkplaceByItsLastRecordAndAlwaysThisWorkplace)
{
    const YearFilterCase& c = GetParam();
    addRecord(QString::fromLatin1(c.table), NorthGuid, QString::fromLatin1(c.date));
    // An older record in another table does not hide a current one.
    addRecord(QStringLiteral("compl"), NorthGuid, QStringLiteral("2023-05-05"));
    TFormDirSets window;
    showActive(window);
    // All four rows show before the box is clicked, so any row missing later was hidden by the
    // filter.
    ASSERT_EQ(window.DBGrid1->model()->rowCount(), 4);

    QTest::mouseClick(window.CheckBoxFilterNew, Qt::LeftButton);
    ASSERT_TRUE(window.CheckBoxFilterNew->isChecked());
    QStringList kept{QStringLiteral("Приемная")};
    // Without the filter, "Северный офис" is listed before "Приемная", so it is prepended to keep
    // the grid's order.
    if (c.kept)
        kept.prepend(QStringLiteral("Северный офис"));
    EXPECT_EQ(columnOf(window, QStringLiteral("CLIENT")), kept);

    QTest::mouseClick(window.CheckBoxFilterNew, Qt::LeftButton);
    EXPECT_EQ(window.DBGrid1->model()->rowCount(), 4) << "clearing the box shows every workplace";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkedThisYear,
    ::testing::Values(YearFilterCase{"AppealOnTheLastDayOfLastYear", "compl", "2024-12-31", false},
                      YearFilterCase{"AppealOnTheFirstOfJanuary", "compl", "2025-01-01", true},
                      YearFilterCase{"QuestionnaireOnTheLastDayOfLastYear", "form", "2024-12-31", false},
                      YearFilterCase{"QuestionnaireOnTheFirstOfJanuary", "form", "2025-01-01", true},
                      YearFilterCase{"ActLateOnTheLastDayOfLastYear", "mee", "2024-12-31 23:59:59", false},
                      YearFilterCase{"ActOnTheFirstOfJanuary", "mee", "2025-01-01", true},
                      YearFilterCase{"ActLaterThisYear", "mee", "2025-02-28 08:15:00", true}),
    [](const ::testing::TestParamInfo<YearFilterCase>& info) { return std::string(info.param.name); });

// FilterNew "1" makes the box start checked. With the clock moved to 2 January 2026, a June 2025
// record is last year's and "Северный офис" is hidden.
TEST_F(WorkplacesList, TheFilterFollowsTheClocksYear)
{
    addRecord(QStringLiteral("compl"), NorthGuid, QStringLiteral("2025-06-01"));
    RegWriteString(QStringLiteral("TFormDirSets"), QStringLiteral("FilterNew"), QStringLiteral("1"));
    SetClockOverride(QDateTime(QDate(2026, 1, 2), QTime(9, 0)));
    TFormDirSets window;
    showActive(window);
    EXPECT_EQ(columnOf(window, QStringLiteral("CLIENT")), QStringList{QStringLiteral("Приемная")});
}

// No fixture here: the database holds two insurer rows keyed 7 and 9, and neither has any records.
// The filter keeps only "Своя", the row with LocalGuid, even though no row has key 1.
TEST(WorkplacesListKeys, ThisWorkplaceIsKeptByItsOwnKeyWhenTheFirstKeyIsNotOne)
{
    TestDatabase database;
    MessageScript messages;
    SetClockOverride(TestNow);
    database.exec(QStringLiteral("insert into sets (SETS_ID, GUID_, CLIENT, SMO) values (7, ?, 'Своя', 1)"),
                  {LocalGuid});
    database.exec(QStringLiteral("insert into sets (SETS_ID, GUID_, CLIENT, SMO) values (9, ?, 'Чужая', 1)"),
                  {LakeGuid});
    RegWriteString(QStringLiteral("TFormDirSets"), QStringLiteral("FilterNew"), QStringLiteral("1"));
    TFormDirSets window;
    showActive(window);
    EXPECT_EQ(columnOf(window, QStringLiteral("CLIENT")), QStringList{QStringLiteral("Своя")});
}

TEST_F(WorkplacesList, TheFilterSettingIsReadOnOpeningAndWrittenOnClosing)
{
    // The setting is absent at first, so the default "0" is read and the box starts unchecked.
    EXPECT_EQ(RegReadString(QStringLiteral("TFormDirSets"), QStringLiteral("FilterNew"), QStringLiteral("0")),
              QStringLiteral("0"));
    {
        TFormDirSets window;
        showActive(window);
        EXPECT_FALSE(window.CheckBoxFilterNew->isChecked());
        QTest::mouseClick(window.CheckBoxFilterNew, Qt::LeftButton);
        // Escape on the grid closes the window, and closing is what writes the box's state; the
        // check after the block reads "1".
        QTest::keyClick(window.DBGrid1, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_EQ(RegReadString(QStringLiteral("TFormDirSets"), QStringLiteral("FilterNew")),
              QStringLiteral("1"));
    {
        TFormDirSets window;
        showActive(window);
        // Reading "1" on opening both checks the box and applies the filter at once, leaving only
        // the record-less "Приемная".
        EXPECT_TRUE(window.CheckBoxFilterNew->isChecked());
        EXPECT_EQ(columnOf(window, QStringLiteral("CLIENT")), QStringList{QStringLiteral("Приемная")});
        QTest::mouseClick(window.CheckBoxFilterNew, Qt::LeftButton);
        QTest::keyClick(window.DBGrid1, Qt::Key_Escape);
    }
    EXPECT_EQ(RegReadString(QStringLiteral("TFormDirSets"), QStringLiteral("FilterNew")),
              QStringLiteral("0"));
}

// North has a 2025 record and Empty only a 2024 one. With the year filter on, two rows remain:
// "Северный офис" and "Приемная".
TEST_F(WorkplacesList, TheFilterRowAndTheYearFilterApplyTogether)
{
    addRecord(QStringLiteral("compl"), NorthGuid, QStringLiteral("2025-02-01"));
    addRecord(QStringLiteral("compl"), EmptyGuid, QStringLiteral("2024-02-01"));
    TFormDirSets window;
    showActive(window);
    QTest::mouseClick(window.CheckBoxFilterNew, Qt::LeftButton);
    ASSERT_EQ(window.DBGrid1->model()->rowCount(), 2);

    window.ActionShowHideFilter->trigger();
    auto* header = static_cast<DirGridHeader*>(window.DBGrid1->horizontalHeader());
    // Column 2 is the third visible column, "Наименование базы данных", which shows CLIENT.
    QLineEdit* client = header->filterEditor(2);
    ASSERT_NE(client, nullptr);
    typeKeys(client, QStringLiteral("офис"));
    // Return applies the typed text. Of the rows the year filter left, only "Северный офис"
    // contains "офис".
    QTest::keyClick(client, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(columnOf(window, QStringLiteral("CLIENT")), QStringList{QStringLiteral("Северный офис")});

    // Unchecking the box brings back "Пустой офис", which the text filter still allows.
    QTest::mouseClick(window.CheckBoxFilterNew, Qt::LeftButton);
    EXPECT_EQ(columnOf(window, QStringLiteral("CLIENT")),
              (QStringList{QStringLiteral("Пустой офис"), QStringLiteral("Северный офис")}));

    QTest::mouseClick(window.CheckBoxFilterNew, Qt::LeftButton);
    // The box is checked again first, so hiding the filter row drops only the text filter and the
    // year filter's two rows come back.
    window.ActionShowHideFilter->trigger();
    EXPECT_EQ(columnOf(window, QStringLiteral("CLIENT")),
              (QStringList{QStringLiteral("Северный офис"), QStringLiteral("Приемная")}))
        << "hiding the filter row keeps the year filter";
}

TEST_F(WorkplacesList, RowsCanBeNeitherAddedNorDeleted)
{
    TFormDirSets window;
    showActive(window);
    EXPECT_TRUE(window.ActionEdit->isEnabled());
    EXPECT_FALSE(window.ActionInsert->isEnabled());
    EXPECT_FALSE(window.ActionDelete->isEnabled());
    EXPECT_FALSE(window.SpeedButtonInsert->isEnabled());
    EXPECT_FALSE(window.SpeedButtonDelete->isEnabled());
    EXPECT_FALSE(window.CanInsert());
    // The keys and the direct calls below must all leave the four rows in place and show no
    // message.
    QTest::keyClick(window.DBGrid1, Qt::Key_F2);
    QTest::keyClick(window.DBGrid1, Qt::Key_F3);
    window.DeleteRecords();
    window.InsertRecord();
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from sets")).toInt(), 4);
    EXPECT_EQ(window.DBGrid1->model()->rowCount(), 4);

    // In selection mode, the insert and delete buttons are hidden and not only disabled.
    std::unique_ptr<TFormDirSets> choosing(SelectWorkplace(nullptr));
    showActive(*choosing);
    EXPECT_FALSE(choosing->ActionInsert->isEnabled());
    EXPECT_FALSE(choosing->ActionDelete->isEnabled());
    EXPECT_FALSE(choosing->SpeedButtonInsert->isVisible());
    EXPECT_FALSE(choosing->SpeedButtonDelete->isVisible());
}

TEST_F(WorkplacesList, EditingAnImportedWorkplaceWritesOnlyItsRow)
{
    // These settings are set in memory only, so the test can check that writing another
    // workplace's row leaves them untouched.
    database.dm().Settings.OperName = QStringLiteral("Юридический отдел");
    database.dm().Settings.OperFIO = QStringLiteral("Иванова");
    TFormDirSets window;
    showActive(window);
    window.DBGrid1->moveToRow(rowOf(window, QStringLiteral("Филиал на Озерной")));

    WhenSettingsWindowOpens card([](TFormSets& form) {
        EXPECT_EQ(form.EditMode(), TFormSets::Mode::WorkplaceRow);
        EXPECT_EQ(form.EditGuid->text(), LakeGuid);
        EXPECT_EQ(form.EditClient->text(), QStringLiteral("Филиал на Озерной"));
        // Making Lake an insurer and choosing the first name gives "АО \"Первая\"", whose SMO_ID
        // in the smo directory is 11.
        chooseItem(form.ComboBoxSmo, InsurerKind);
        chooseItem(form.ComboBoxSmoName, 0);
        QTest::mouseClick(form.ButtonOk, Qt::LeftButton);
    });
    // F4 opens the card modally and returns only after the card has closed, so card.opened can be
    // checked on the next line.
    QTest::keyClick(window.DBGrid1, Qt::Key_F4);
    ASSERT_TRUE(card.opened);
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(setsValue(QStringLiteral("SMO"), LakeGuid).toInt(), 1);
    EXPECT_EQ(setsValue(QStringLiteral("SMONAME"), LakeGuid).toString(), QStringLiteral("АО \"Первая\""));
    EXPECT_EQ(setsValue(QStringLiteral("SMO_ID"), LakeGuid).toInt(), 11);
    EXPECT_EQ(setsValue(QStringLiteral("VER"), LakeGuid).toString(), QStringLiteral("0.97"));
    // This workplace: its row and its settings in memory as they were.
    EXPECT_EQ(setsValue(QStringLiteral("CLIENT"), LocalGuid).toString(), QStringLiteral("Приемная"));
    // 5 is the SMO_ID the test expects for this workplace's row as the fixture left it, unchanged
    // by the edit.
    EXPECT_EQ(setsValue(QStringLiteral("SMO_ID"), LocalGuid).toInt(), 5);
    EXPECT_EQ(database.dm().Settings.OperName, QStringLiteral("Юридический отдел"));
    EXPECT_EQ(database.dm().Settings.OperFIO, QStringLiteral("Иванова"));
    EXPECT_FALSE(window.LocalRowChanged());

    // The list shows the change at the row's new place and stays on it.
    EXPECT_EQ(window.GetDataSet()->state(), DataSet::dsBrowse);
    // The current record follows Lake after the reload. As an insurer named "АО \"Первая\"", it
    // now sorts ahead of the offices of "ООО \"Пятая\"".
    EXPECT_EQ(window.GetStr(QStringLiteral("GUID_")), LakeGuid);
    const int row = window.DBGrid1->currentRow();
    EXPECT_EQ(cellText(window, row, QStringLiteral("SMO_")), QStringLiteral("СМО"));
    EXPECT_EQ(cellText(window, row, QStringLiteral("SMO_ID")), QStringLiteral("11"));
    EXPECT_EQ(rowOf(window, QStringLiteral("Филиал на Озерной")), 0) << "the first insurer by name";
}

TEST_F(WorkplacesList, CancellingTheCardWritesNothing)
{
    TFormDirSets window;
    showActive(window);
    window.DBGrid1->moveToRow(rowOf(window, QStringLiteral("Северный офис")));
    WhenSettingsWindowOpens card([](TFormSets& form) {
        // A changed name followed by Cancel must reach neither the database nor the grid.
        typeText(form.EditClient, QStringLiteral("Другое имя"));
        QTest::mouseClick(form.ButtonCancel, Qt::LeftButton);
    });
    // A double click on the current row opens the card just as F4 does.
    QTest::mouseDClick(window.DBGrid1->viewport(), Qt::LeftButton, {},
                       cellCenter(window.DBGrid1, window.DBGrid1->currentRow()));
    ASSERT_TRUE(card.opened);
    EXPECT_EQ(setsValue(QStringLiteral("CLIENT"), NorthGuid).toString(), QStringLiteral("Северный офис"));
    EXPECT_EQ(window.GetDataSet()->state(), DataSet::dsBrowse);
    EXPECT_EQ(window.GetStr(QStringLiteral("CLIENT")), QStringLiteral("Северный офис"));
}

TEST_F(WorkplacesList, AYearDeletedFromACardRefreshesTheCounts)
{
    // One 2024 and one 2025 appeal for "Северный офис", so the count is 2 before the deletion.
    addRecord(QStringLiteral("compl"), NorthGuid, QStringLiteral("2024-05-01"));
    addRecord(QStringLiteral("compl"), NorthGuid, QStringLiteral("2025-01-10"));
    TFormDirSets window;
    showActive(window);
    window.DBGrid1->moveToRow(rowOf(window, QStringLiteral("Северный офис")));
    ASSERT_EQ(cellText(window, window.DBGrid1->currentRow(), QStringLiteral("CNT")), QStringLiteral("2"));

    // The scripted answer "1" is used by the prompt that the year deletion raises.
    messages.answerPrompt(QStringLiteral("1"));
    WhenSettingsWindowOpens card([](TFormSets& form) {
        form.PageControl1->setCurrentWidget(form.TabSheetAdmin);
        chooseItem(form.ComboBoxYear, form.ComboBoxYear->findText(QStringLiteral("2024")));
        // Deleting a year removes that year's data of every workplace. It happens at once, so the
        // later Cancel does not undo it.
        QTest::mouseClick(form.ButtonDeleteYear, Qt::LeftButton);
        QTest::mouseClick(form.ButtonCancel, Qt::LeftButton);
    });
    QTest::keyClick(window.DBGrid1, Qt::Key_F4);
    ASSERT_TRUE(card.opened);
    // Two messages are expected; the first is the confirmation that counts the records to be
    // removed.
    ASSERT_EQ(messages.texts().size(), 2) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        messages.texts()[0].startsWith(QStringLiteral("Будут удалены данные всех рабочих мест за 2024 год: "
                                                      "обращений 1,")));
    const int row = rowOf(window, QStringLiteral("Северный офис"));
    // Only the 2025 appeal remains, so the count falls to 1 and the range now starts at
    // 10.01.2025, even though the card was cancelled.
    EXPECT_EQ(cellText(window, row, QStringLiteral("CNT")), QStringLiteral("1"));
    EXPECT_EQ(cellText(window, row, QStringLiteral("IN_DAT_MIN")), QStringLiteral("10.01.2025"));
}

TEST_F(WorkplacesList, SelectionModeReturnsTheChosenWorkplaces)
{
    // The given key positions the list on Lake before it is shown.
    std::unique_ptr<TFormDirSets> window(SelectWorkplace(nullptr, LakeGuid));
    EXPECT_EQ(window->GetStr(QStringLiteral("GUID_")), LakeGuid) << "positioned on the given workplace";
    showActive(*window);
    EXPECT_TRUE(window->SpeedButtonOk->isVisible());
    EXPECT_FALSE(window->SpeedButtonEdit->isVisible());

    // Control-clicks add both rows to the selection. Return then accepts the dialog with the
    // selection kept.
    QTest::mouseClick(window->DBGrid1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      cellCenter(window->DBGrid1, rowOf(*window, QStringLiteral("Филиал на Озерной"))));
    QTest::mouseClick(window->DBGrid1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      cellCenter(window->DBGrid1, rowOf(*window, QStringLiteral("Северный офис"))));
    QTest::keyClick(window->DBGrid1, Qt::Key_Return);

    EXPECT_EQ(window->result(), QDialog::Accepted);
    // The selected keys are joined in grid order with the separator given, "','".
    EXPECT_EQ(window->GetSelectedValues(QStringLiteral("GUID_"), QStringLiteral("','")),
              LakeGuid + QStringLiteral("','") + NorthGuid);
    // The selected rows' keys come back as one string, separated by a space.
    EXPECT_EQ(window->SelectedKeys, QStringList{QStringLiteral("2 3")});
}

// This database has no sets rows, so the list is empty.
TEST(WorkplacesListEmpty, OkDoesNotCloseAnEmptyList)
{
    TestDatabase database;
    MessageScript messages;
    std::unique_ptr<TFormDirSets> window(SelectWorkplace(nullptr));
    showActive(*window);
    ASSERT_EQ(window->DBGrid1->model()->rowCount(), 0);
    // With no row to choose, Ok leaves the dialog open and its result unset.
    window->ActionOk->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->result(), QDialog::Accepted);
}

// The command "Рабочие места" in a running program whose workplace is a fund unit, listed after the
// insurers' offices.
class WorkplacesCommand : public ::testing::Test
{
protected:
    // Directory files are forgotten before start so the program does not reuse any left from a
    // previous test.
    void SetUp() override
    {
        ForgetDirectoryFiles();
        // The rows are written before the program starts, so the main window opens on them.
        // ASSERT_TRUE inside the void lambda ends only the lambda, and gtest still records the
        // failure.
        run.prepareDatabase([](QSqlDatabase db) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME, TERRNAME) "
                                         "values (?, ?, '0.98', ?, ?, ?)"));
            // Every row gets the first territory; both offices get the first active company, so
            // they sort by name: "Офис на Озерной", then "Северный офис".
            const QString territory = Territories().value(0);
            const QList<QVariantList> rows{
                {LocalGuid, QStringLiteral("Приемная"), 0, FundUnits()[0], territory},
                {LakeGuid, QStringLiteral("Офис на Озерной"), 1, ActiveCompanyNames().value(0), territory},
                {NorthGuid, QStringLiteral("Северный офис"), 1, ActiveCompanyNames().value(0), territory}};
            for (const QVariantList& row : rows) {
                for (int i = 0; i < row.size(); ++i)
                    query.bindValue(i, row[i]);
                ASSERT_TRUE(query.exec());
            }
        });
        // Start-up messages are cleared after start so the tests count only their own messages.
        ASSERT_TRUE(run.start([](TFormMain& window) { InstallWorkplaceCommands(window); }));
        run.messages().clear();
    }
    void TearDown() override { ForgetDirectoryFiles(); }

    // Finds the command by its action name "ActionDirSets" on the main window.
    QAction* command() { return run.window()->Action(QStringLiteral("ActionDirSets")); }

    ProgramRun run;
};

TEST_F(WorkplacesCommand, OpensTheListModallyOnThisWorkplace)
{
    ASSERT_TRUE(command()->isEnabled());
    WhenModalOpens<TFormDirSets> list([](TFormDirSets& window) {
        EXPECT_EQ(window.GetStr(QStringLiteral("GUID_")), LocalGuid);
        // This workplace is a fund unit listed after the two insurers' offices, so it is row 2,
        // counting from 0.
        EXPECT_EQ(window.DBGrid1->currentRow(), 2);
        EXPECT_EQ(window.DirMode(), TFormDirEh::dmEdit);
        EXPECT_FALSE(window.ActionInsert->isEnabled());
        EXPECT_FALSE(window.ActionDelete->isEnabled());
        // Escape closes the list; without it, trigger() would never return.
        QTest::keyClick(window.DBGrid1, Qt::Key_Escape);
    });
    command()->trigger();
    EXPECT_TRUE(list.opened);
    EXPECT_TRUE(run.messages().shown().isEmpty());
}

TEST_F(WorkplacesCommand, EditingThisWorkplacesRowShowsItsNewName)
{
    WhenModalOpens<TFormDirSets> list([](TFormDirSets& window) {
        // This card watcher lives inside the list's handler and fires within the card's own nested
        // loop, which runs on top of the list's loop.
        WhenSettingsWindowOpens card([](TFormSets& form) {
            typeText(form.EditClient, QStringLiteral("Отдел обращений"));
            QTest::mouseClick(form.ButtonOk, Qt::LeftButton);
        });
        // F4 returns only after the card closes; Escape then closes the list and lets trigger()
        // return.
        QTest::keyClick(window.DBGrid1, Qt::Key_F4);
        EXPECT_TRUE(card.opened);
        QTest::keyClick(window.DBGrid1, Qt::Key_Escape);
    });
    command()->trigger();
    EXPECT_TRUE(list.opened);
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.scalar(QStringLiteral("select CLIENT from sets where GUID_=?"), {LocalGuid}).toString(),
              QStringLiteral("Отдел обращений"));
    // Editing this workplace's row also updates the main window. Its name and title change, and
    // the title's version part comes from VER '0.98' set in SetUp.
    EXPECT_EQ(run.window()->WorkplaceName, QStringLiteral("Отдел обращений"));
    EXPECT_EQ(run.window()->windowTitle(), QStringLiteral("Орвела [версия 0.98] Отдел обращений"));
}

} // namespace
