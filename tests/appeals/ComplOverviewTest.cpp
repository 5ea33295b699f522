/*
 * Checks the overview charts against the appeals register and the statistical forms. Each test
 * adds appeals through the fixture. It then builds a chart of one kind with ComplOverviewChart,
 * over conditions rebuilt from the request, and reads its values by series and category through
 * valueAt. Those values are compared with hand-counted numbers, with column totals that
 * ComplFormValues computes for a form, or with the rows that each value's own SQL condition
 * selects from the register. A last comparison sets the charts ComplOverview reads all together
 * beside each chart read alone.
 */
#include "appeals/ComplOverview.h"
#include "ComplReportsFixture.h"
#include "appeals/ComplForms.h"
#include "appeals/ComplSql.h"
#include "framework/Connections.h"
#include "framework/DataSet.h"

#include <gtest/gtest.h>

namespace {

// Helpers that add appeals with defaults and build charts and form columns for one request. Each
// chart or form call rebuilds the report conditions from the request it is given, so a test may
// change the request between calls.
class ComplOverviewTest : public ComplReportsFixture
{
protected:
    // Report number 0 over the whole of 2024. The end date is outside the period, which keeps the
    // appeal of 2025-01-01 in the first test out of every count.
    ComplReportRequest year2024() const { return request(0, QDate(2024, 1, 1), QDate(2025, 1, 1)); }

    // Adds one appeal and returns its key. The date and type always overwrite those keys in more.
    // The reporting date defaults to midnight of the registration date, and c_mode defaults to 1,
    // only when the caller gives none. A test therefore passes ForRprtDate to move a complaint
    // into another month, or c_mode 0 for an oral appeal.
    qlonglong appeal(int type, const char* date, QVariantMap more = {})
    {
        more.insert(QStringLiteral("in_dat"), QString::fromLatin1(date));
        more.insert(QStringLiteral("c_type"), type);
        if (!more.contains(QStringLiteral("ForRprtDate")))
            more.insert(QStringLiteral("ForRprtDate"),
                        QString(QString::fromLatin1(date) + QStringLiteral(" 00:00:00")));
        if (!more.contains(QStringLiteral("c_mode")))
            more.insert(QStringLiteral("c_mode"), 1);
        return addAppeal(more);
    }

    // The keys of the appeals register's rows under a chart value's condition.
    QList<qlonglong> registerKeys(const SqlCondition& condition, const ComplReportRequest& request)
    {
        DataSet rows(LocalConnectionName);
        rows.setSql(ComplRegisterSelect() + condition.text);
        ApplyParams(request.filter, &rows);
        // The request's filter parameters are bound first and the condition's own after, so the
        // query sees the same filter the chart used plus whatever its value adds.
        for (auto it = condition.params.cbegin(); it != condition.params.cend(); ++it)
            rows.setParam(it.key(), it.value());
        rows.open();
        QList<qlonglong> keys;
        for (rows.first(); !rows.eof(); rows.next())
            keys << rows.fieldValue(QStringLiteral("COMPL_ID")).toLongLong();
        // Sorted, so that a key list compares equal to an expected list whatever order the
        // register returns its rows in.
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    OverviewChart chart(OverviewChartKind kind, const ComplReportRequest& request)
    {
        // Conditions are built the same way formColumn builds them, so a chart and a form compared
        // in one test see one filter.
        return ComplOverviewChart(db.db(), kind, request, BuildComplReportConditions(request));
    }

    // A form's rows by code: the value of one column.
    QHash<QString, double> formColumn(int number, int column, const ComplReportRequest& request)
    {
        NullProgress progress;
        // The layout follows the period's end through ComplFormNewLayout, so the columns read
        // belong to the layout the report itself would use.
        const ComplForm form = ComplFormDefinition(number, ComplFormNewLayout(request.filter.End));
        const QList<QVariantList> rows =
            ComplFormValues(db.db(), form, request, BuildComplReportConditions(request), progress);
        QHash<QString, double> values;
        // Rows come back in the order of form.rows, so row i is keyed by the code of the form's
        // row i. Column is an index into the whole row as ComplFormValues returns it.
        for (int i = 0; i < rows.size(); ++i)
            values.insert(form.rows[i].code, rows[i][column].toDouble());
        return values;
    }
};

// Sums one series over every category. For the by-month kinds this is the series' total for the
// period, which the first test sets beside a form row.
double seriesTotal(const OverviewChart& chart, int series)
{
    double total = 0;
    for (const OverviewValue& value : chart.values)
        total += value.series == series ? value.value : 0;
    return total;
}

// Traced from the data: the January complaint with a February reporting date and the one of 10
// February give 2 in series 0 of February and leave January at 0. Types 2 and 5 in March give 2 in
// series 1, type 3 gives 1 in series 2, and type 4 on 31 December lands in series 3 of category
// 11. The four series totals must then equal rows 2 to 5 of form 2 in column 8.
TEST_F(ComplOverviewTest, KindsByMonthAreTheRowsOfTheFirstFormAndAComplaintCountsInItsReportingMonth)
{
    appeal(0, "2024-01-20", {{"ForRprtDate", "2024-02-03 00:00:00"}}); // counted in February
    appeal(0, "2024-02-10");
    appeal(1, "2024-01-05");
    appeal(2, "2024-03-05");
    appeal(5, "2024-03-06");
    appeal(3, "2024-03-07", {{"cr_1", 1}});
    appeal(4, "2024-12-31");
    appeal(4, "2025-01-01");                    // after the period
    appeal(0, "2024-05-05", {{"dontrprt", 1}}); // not reported
    // This appeal belongs to a workplace outside the request's two, so neither the chart nor the
    // form may count it.
    appeal(3, "2024-05-05", {{"GUID_", QStringLiteral("{00000000-0000-0000-0000-000000000001}")}});

    const OverviewChart kinds = chart(OverviewChartKind::AppealsByMonth, year2024());
    // A one-year period gives twelve monthly categories, captioned as month.year.
    ASSERT_EQ(kinds.categories.size(), 12);
    EXPECT_EQ(kinds.categories[1], QStringLiteral("02.2024"));
    EXPECT_EQ(kinds.valueAt(0, 0), 0);
    EXPECT_EQ(kinds.valueAt(0, 1), 2);
    EXPECT_EQ(kinds.valueAt(1, 0), 1);
    EXPECT_EQ(kinds.valueAt(1, 2), 2);
    EXPECT_EQ(kinds.valueAt(2, 2), 1);
    EXPECT_EQ(kinds.valueAt(3, 11), 1);

    // column 8: c9, every workplace, oral and written
    const QHash<QString, double> form = formColumn(2, 8, year2024());
    // Each series total must equal the form row over the same appeals. The not-reported complaint
    // and the other workplace's appeal stay out of both.
    EXPECT_EQ(seriesTotal(kinds, 0), form.value("2"));
    EXPECT_EQ(seriesTotal(kinds, 1), form.value("3"));
    EXPECT_EQ(seriesTotal(kinds, 2), form.value("4"));
    EXPECT_EQ(seriesTotal(kinds, 3), form.value("5"));
}

// Each category of the reasons chart must match a reason row of form 3 whose label begins with the
// category caption, and must hold that row's value in column 10. The type 3 appeal's reason is
// counted in neither.
TEST_F(ComplOverviewTest, ReasonGroupsAreTheReasonRowsOfTheComplaintsForm)
{
    appeal(0, "2024-02-01", {{"cr_1", 1}, {"cr_7", 1}});
    appeal(0, "2024-02-02", {{"cr_2_1", 1}, {"cr_2_2", 1}}); // two reasons of one group
    appeal(0, "2024-03-02", {{"cr_7", 1}});
    appeal(3, "2024-03-02", {{"cr_7", 1}}); // a consultation: no complaint
    const ComplReportRequest request = year2024();
    const OverviewChart reasons = chart(OverviewChartKind::ComplaintsByReason, request);
    const QHash<QString, double> form = formColumn(3, 2 + 8, request); // c11: every complaint
    // The definition is taken in the new layout, matching a period that ends long after the first
    // of October 2011.
    const ComplForm definition = ComplFormDefinition(3, true);
    ASSERT_EQ(reasons.values.size(), 3);
    for (const OverviewValue& value : reasons.values) {
        const QString caption = reasons.categories[value.category];
        const auto row = std::find_if(definition.rows.begin(), definition.rows.end(),
                                      [&](const FormRow& r) { return r.label.startsWith(caption); });
        ASSERT_NE(row, definition.rows.end()) << caption.toStdString();
        EXPECT_EQ(value.value, form.value(row->code)) << caption.toStdString();
    }
    // indexOf returns -1 for a missing caption, and valueAt is then read at -1, so a renamed
    // category fails here as a wrong count.
    EXPECT_EQ(reasons.valueAt(0, int(reasons.categories.indexOf(QStringLiteral("КМП")))), 2);
    EXPECT_EQ(reasons.valueAt(0, int(reasons.categories.indexOf(QStringLiteral("Выбор ЛПУ в системе ОМС")))),
              2);
}

// Facility n gets n justified complaints, for n from 1 to 11. The top ten therefore run from ЛПУ
// 11 with 11 down to ЛПУ 2 with 2. Facility 1 would lead with 21 if the twenty extra appeals
// counted, so the test also shows that unjustified complaints and justified type 3 appeals are
// left out.
TEST_F(ComplOverviewTest, TheTenFacilitiesWithMostJustifiedComplaintsInOrder)
{
    for (int facility = 1; facility <= 11; ++facility) {
        for (int i = 0; i < facility; ++i)
            appeal(
                0, "2024-04-01",
                {{"c_valid", 1}, {"Terr", "Центральный"}, {"Lpu", QStringLiteral("ЛПУ %1").arg(facility)}});
    }
    for (int i = 0; i < 20; ++i) // not justified, or no complaint
        appeal(i % 2 ? 0 : 3, "2024-04-01", {{"c_valid", i % 2 ? 0 : 1}, {"Lpu", QStringLiteral("ЛПУ 1")}});
    const OverviewChart top = chart(OverviewChartKind::TopFacilities, year2024());
    ASSERT_EQ(top.categories.size(), 10);
    EXPECT_EQ(top.categories.first(), QStringLiteral("ЛПУ 11"));
    EXPECT_EQ(top.categories.last(), QStringLiteral("ЛПУ 2"));
    EXPECT_EQ(top.valueAt(0, 0), 11);
    EXPECT_EQ(top.valueAt(0, 9), 2);
}

// Series 0 counts late answers and series 1 timely ones, by the month of registration. January
// holds one late answer and two in time; February holds one late answer, the unanswered appeal,
// and one in time, the oral answer.
TEST_F(ComplOverviewTest, AnswersLateAndInTimeAsTheRegisterTellsThem)
{
    appeal(1, "2024-01-10", {{"prolonged", 0}, {"out_dat", "2024-01-20"}}); // in time
    appeal(1, "2024-01-10", {{"prolonged", 0}, {"out_dat", "2024-03-01"}}); // late
    appeal(1, "2024-01-10", {{"prolonged", 1}, {"out_dat", "2024-03-01"}}); // prolonged: in time
    appeal(1, "2024-02-10", {{"prolonged", 0}});                            // unanswered a year on: late
    appeal(3, "2024-02-11", {{"c_mode", 0}, {"aw_5", "20.02.2024"}});       // oral, in time
    const OverviewChart answers = chart(OverviewChartKind::AnswersByMonth, year2024());
    EXPECT_EQ(answers.valueAt(0, 0), 1);
    EXPECT_EQ(answers.valueAt(1, 0), 2);
    EXPECT_EQ(answers.valueAt(0, 1), 1);
    EXPECT_EQ(answers.valueAt(1, 1), 1);
}

// In January two answers are late and two are in time. The appeal dated on 30 February lands in
// February's timely series. Every value's condition must also select in the register exactly as
// many appeals as the value counts.
TEST_F(ComplOverviewTest, AnswersWithDatesInOtherFormsCountAsTheRegisterTellsThem)
{
    // A time of day, a day February has not, a date typed with a time: the register's expression
    // tells these.
    appeal(1, "2024-01-10", {{"prolonged", 0}, {"out_dat", "2024-02-09 10:00:00"}}); // late
    // The deadline of an appeal registered on 10 January falls between this answer time and the
    // one above it, so each of the two lands in a different series.
    appeal(1, "2024-01-10", {{"prolonged", 0}, {"out_dat", "2024-02-08 23:00:00"}}); // in time
    appeal(1, "2024-02-30", {{"prolonged", 0}, {"out_dat", "2024-03-05"}});          // in time
    appeal(3, "2024-01-11", {{"c_mode", 0}, {"aw_5", "10.03.2024 09:30"}});          // late
    appeal(3, "2024-01-12", {{"c_mode", 0}, {"aw_5", "20.01.2024"}});                // in time
    const ComplReportRequest request = year2024();
    const OverviewChart answers = chart(OverviewChartKind::AnswersByMonth, request);
    EXPECT_EQ(answers.valueAt(0, 0), 2);
    EXPECT_EQ(answers.valueAt(1, 0), 2);
    EXPECT_EQ(answers.valueAt(1, 1), 1);
    for (const OverviewValue& value : answers.values)
        EXPECT_EQ(registerKeys(value.appeals, request).size(), value.value);
}

// ComplOverview must return one chart per kind in OverviewChartKinds, each identical to that kind
// built alone. That means the same categories and, value by value in order, the same series,
// category, number and condition text. Every chart except the MEE refunds one must carry values,
// since no mee rows are added here.
TEST_F(ComplOverviewTest, TheChartsReadTogetherAreEachChartReadAlone)
{
    appeal(0, "2024-01-20",
           {{"ForRprtDate", "2024-02-03 00:00:00"}, {"c_valid", 1}, {"Lpu", "ЛПУ 1"}, {"cr_7", 1}});
    appeal(0, "2024-02-05",
           {{"c_valid", 1}, {"Lpu", "ЛПУ 2"}, {"cr_1", 1}, {"prolonged", 0}, {"out_dat", "2024-02-06"}});
    appeal(0, "2024-03-05", {{"c_valid", 0}, {"cr_2_1", 1}, {"cr_2_2", 1}, {"prolonged", 1}});
    appeal(1, "2024-03-06", {{"prolonged", 0}, {"out_dat", "2024-05-01"}});
    appeal(3, "2024-04-07", {{"c_mode", 0}, {"aw_5", "08.04.2024"}, {"cr_7", 1}});
    appeal(4, "2024-12-30", {{"Lpu", "ЛПУ 1"}});
    const ComplReportRequest request = year2024();
    const QList<OverviewChart> together = ComplOverview(db.db(), request);
    ASSERT_EQ(together.size(), OverviewChartKinds().size());
    for (const OverviewChart& read : together) {
        const OverviewChart alone = chart(read.kind, request);
        SCOPED_TRACE(alone.title.toStdString());
        EXPECT_FALSE(alone.values.isEmpty() && read.kind != OverviewChartKind::MeeRefundsByMonth);
        EXPECT_EQ(read.categories, alone.categories);
        ASSERT_EQ(read.values.size(), alone.values.size());
        for (int i = 0; i < read.values.size(); ++i) {
            EXPECT_EQ(read.values[i].series, alone.values[i].series);
            EXPECT_EQ(read.values[i].category, alone.values[i].category);
            EXPECT_EQ(read.values[i].value, alone.values[i].value);
            EXPECT_EQ(read.values[i].appeals.text, alone.values[i].appeals.text);
        }
    }
}

// Refunds from the mee table are summed by month for the request's workplaces. March holds 100.5 +
// 20.25 = 120.75 from the two chosen workplaces. The act without an amount, the act of a workplace
// outside the request and the act of 2025 add nothing, which leaves a single value.
TEST_F(ComplOverviewTest, MeeRefundsByMonthOfTheChosenWorkplaces)
{
    // Adds one row to the mee table with its date, amount q3 and workplace.
    auto act = [&](const char* date, const QVariant& amount, const QString& workplace) {
        addRow(QStringLiteral("mee"), QStringLiteral("mee_id"),
               {{"in_dat", date}, {"q3", amount}, {"GUID_", workplace}});
    };
    act("2024-03-01", 100.5, guid);
    act("2024-03-31", 20.25, fundGuid);
    act("2024-04-01", QVariant(), guid);
    act("2024-06-01", 7.0, QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    act("2025-01-01", 9.0, guid);
    const OverviewChart refunds = chart(OverviewChartKind::MeeRefundsByMonth, year2024());
    EXPECT_DOUBLE_EQ(refunds.valueAt(0, 2), 120.75);
    EXPECT_EQ(refunds.values.size(), 1);
}

// Every value of the four appeal charts must count exactly the appeals its condition selects in
// the register. The data mixes a NULL not-reported flag, which counts, with a not-reported appeal
// and a DELETED appeal, which do not. A condition that treats NULL or these flags differently from
// the count therefore shows up as a mismatch.
TEST_F(ComplOverviewTest, EveryValueSelectsInTheRegisterExactlyTheAppealsItCounts)
{
    const qlonglong lateFebruary =
        appeal(0, "2024-02-01", {{"c_valid", 1}, {"Lpu", "ЛПУ 1"}, {"prolonged", 0}, {"cr_7", 1}});
    appeal(0, "2024-02-05",
           {{"c_valid", 1}, {"Lpu", "ЛПУ 2"}, {"cr_1", 1}, {"prolonged", 0}, {"out_dat", "2024-02-06"}});
    appeal(0, "2024-01-20",
           {{"ForRprtDate", "2024-02-03 00:00:00"}, {"c_valid", 1}, {"cr_7", 1}, {"dontrprt", QVariant()}});
    appeal(3, "2024-02-07", {{"cr_7", 1}, {"Lpu", "ЛПУ 1"}});
    appeal(0, "2024-02-08", {{"c_valid", 1}, {"dontrprt", 1}, {"cr_7", 1}});
    appeal(0, "2024-02-09", {{"c_valid", 1}, {"DELETED", 1}, {"cr_7", 1}});
    const ComplReportRequest request = year2024();
    for (OverviewChartKind kind : {OverviewChartKind::AppealsByMonth, OverviewChartKind::ComplaintsByReason,
                                   OverviewChartKind::TopFacilities, OverviewChartKind::AnswersByMonth}) {
        const OverviewChart counted = chart(kind, request);
        ASSERT_FALSE(counted.values.isEmpty()) << counted.title.toStdString();
        for (const OverviewValue& value : counted.values) {
            SCOPED_TRACE(
                QString(counted.title + QLatin1Char(' ') + counted.categories[value.category]).toStdString());
            EXPECT_EQ(registerKeys(value.appeals, request).size(), value.value);
        }
    }
    // February's single late answer is the prolonged-0 complaint that has no answer date, and its
    // condition must select that key alone.
    const OverviewChart answers = chart(OverviewChartKind::AnswersByMonth, request);
    ASSERT_EQ(answers.valueAt(0, 1), 1);
    EXPECT_EQ(registerKeys(answers.values.first().appeals, request), QList<qlonglong>{lateFebruary});
}

} // namespace
