/*
 * Tests DirGridModel and DirGrid over a DataSet of 23 appeals ordered by number and read in
 * five-row chunks. Each test installs a message handler that collects the model tester's warnings
 * containing "FAIL" and passes every other message to the handler it replaced. The tests cover how
 * the row count grows from the first chunk to the full count, how dates are shown by their
 * declared column type, the model's consistency through edits, inserts, filters and closing, and
 * how the current row follows between the grid view and the data set.
 */
#include "RegisterTestSupport.h"

#include "framework/sDate.h"
#include "framework/ui/DirGrid.h"
#include "framework/ui/DirGridModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

QStringList modelFailures;
QtMessageHandler previousHandler = nullptr;

// Keeps every model tester failure for the test's final check instead of printing it.
void recordModelFailures(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QStringLiteral("FAIL")))
        modelFailures << message;
    else if (previousHandler)
        previousHandler(type, context, message);
}

class GridModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AddAppeals(database, database.addWorkplace(), 23);
        data = &scratch;
        data->setChunkRows(5);
        data->setKeyFields({QStringLiteral("COMPL_ID")});
        data->setSql(QStringLiteral("select compl_id, in_numb, d_name, in_dat from compl order by in_numb"));
        modelFailures.clear();
        // The replaced handler is saved so TearDown can put it back.
        previousHandler = qInstallMessageHandler(recordModelFailures);
    }

    void TearDown() override { qInstallMessageHandler(previousHandler); }

    TestDatabase database;
    DataSet scratch{TDM::LocalConnection};
    DataSet* data = nullptr;
};

TEST_F(GridModelTest, ShowsTheFirstChunkAtOnceAndTheRestOnceCounted)
{
    DirGridModel model;
    model.setDataSet(data);
    data->open();
    EXPECT_EQ(data->knownRecordCount(), -1) << "opening does not count the result";
    // Until the result is counted, the model shows only the first chunk's five rows.
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QStringLiteral("01.01.2024"))
        << "dates as dd.MM.yyyy";
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("d_name"));
    // Processing pending events lets the count arrive, after which the model shows all 23 rows.
    QCoreApplication::processEvents(); // after the first screen
    EXPECT_EQ(model.rowCount(), 23);
    EXPECT_EQ(model.data(model.index(22, 2)).toString(), QStringLiteral("Заявитель 23"));
}

TEST_F(GridModelTest, ColumnTypesComeFromDeclarationsNotFromHowValuesLook)
{
    // A text column holding a text that looks like a date, and a computed column of dates.
    data->open();
    data->edit();
    // A text column given a text that looks like an ISO date must still show it unchanged.
    data->setFieldValue(QStringLiteral("d_name"), QStringLiteral("2024-03-12"));
    data->post();
    data->close();
    data->setSql(
        QStringLiteral("select compl_id, in_numb, d_name, in_dat,"
                       " (select max(c.in_dat) from compl c) as last_dat from compl order by in_numb"));
    data->open();
    DirGridModel model;
    model.setDataSet(data);
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("2024-03-12")) << "text stays text";
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QStringLiteral("01.01.2024")) << "a date column";
    EXPECT_EQ(data->fieldText(QStringLiteral("d_name")), QStringLiteral("2024-03-12"));
    EXPECT_FALSE(data->fieldIsDate(2)) << "the filter row compares it as text";
    EXPECT_TRUE(data->fieldIsDate(3));

    // An expression has no declared type until the register declares one.
    const QString last = model.data(model.index(0, 4)).toString();
    EXPECT_FALSE(data->fieldIsDate(4));
    EXPECT_TRUE(last.startsWith(QStringLiteral("2024-"))) << last.toStdString();
    // Declaring LAST_DAT a date and reopening makes the same value show as dd.MM.yyyy.
    data->declareFieldType(QStringLiteral("LAST_DAT"), QStringLiteral("date"));
    data->open();
    EXPECT_TRUE(data->fieldIsDate(4));
    EXPECT_EQ(model.data(model.index(0, 4)).toString(), DisplayDate(ParseIsoDateTime(last).date()));
}

TEST_F(GridModelTest, PassesTheModelTesterThroughOpeningCountingEditingAndClosing)
{
    DirGridModel model;
    // Warning mode reports failures as messages, which the installed handler collects.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setDataSet(data);
    data->open();
    QCoreApplication::processEvents();
    ASSERT_EQ(model.rowCount(), 23);

    data->setRecNo(3);
    data->edit();
    data->setFieldValue(QStringLiteral("d_name"), QStringLiteral("Иванов"));
    data->post();
    EXPECT_EQ(model.data(model.index(3, 2)).toString(), QStringLiteral("Иванов"));

    data->insert();
    data->setFieldValue(QStringLiteral("in_numb"), 99);
    data->post();
    EXPECT_EQ(model.rowCount(), 24);

    data->setFilter(QStringLiteral("in_numb > 20"));
    data->open();
    QCoreApplication::processEvents();
    // Numbers above 20 are 21, 22, 23 and the inserted 99, so four rows.
    EXPECT_EQ(model.rowCount(), 4);

    model.setColumns({{QStringLiteral("d_name"), QStringLiteral("ФИО")},
                      {QStringLiteral("missing"), QStringLiteral("Нет")}});
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("ФИО"));
    EXPECT_TRUE(model.data(model.index(0, 1)).toString().isEmpty());

    data->setFilter({});
    data->open();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 24);
    data->close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(modelFailures.isEmpty()) << modelFailures.join(QLatin1Char('\n')).toStdString();
}

TEST_F(GridModelTest, TheViewAndTheDataSetShareTheCurrentRow)
{
    DirGrid grid;
    grid.resize(400, 200);
    grid.setDataSet(data);
    data->open();
    grid.show();
    QCoreApplication::processEvents();
    // Choosing row 4 in the view moves the data set to row 4.
    grid.setCurrentIndex(grid.model()->index(4, 1));
    EXPECT_EQ(data->recNo(), 4);
    EXPECT_TRUE(data->locate({QStringLiteral("in_numb")}, {21}));
    // in_numb 21 sits at row 20, beyond the first five-row chunk, and the view follows the data
    // set there.
    EXPECT_EQ(grid.currentIndex().row(), 20) << "a row beyond the first chunk";
    EXPECT_EQ(grid.currentIndex().column(), 1);
    data->last();
    EXPECT_EQ(grid.currentIndex().row(), 22);
}

} // namespace
