/*
 * Checks the statistical forms and the list reports that RunComplReport builds. The form tests
 * fill the database with a seeded spread of appeals and compare every numeric cell of the written
 * workbook, in both layouts, with that row's own SQL statement. They also check the layout switch,
 * the old consultation check, NULL flags and one court form row. The list tests read back headers,
 * ordering, totals, percentages, joined texts and cell kinds across locales. They also check that
 * a report stopped at its first step saves nothing.
 */
#include "ComplReportsFixture.h"
#include "appeals/ComplForms.h"
#include "framework/Connections.h"
#include "framework/Error.h"
#include "framework/Progress.h"
#include "reports/ReportPeriod.h"
#include "reports/XlsxReadBack.h"

#include <QFile>
#include <QRandomGenerator>

namespace {

// The row of the sheet whose column A holds the text, from the top; 0 when none does.
int rowOf(const ReadSheet& sheet, const QString& text, int from = 1)
{
    // Scans 400 rows from the given one, and the first match wins.
    for (int row = from; row < from + 400; ++row) {
        if (sheet.text(QStringLiteral("A%1").arg(row)) == text)
            return row;
    }
    return 0;
}

QString cell(const ReadSheet& sheet, int column, int row)
{
    // Maps the column to a single letter, so only indices 0 to 25 are valid, with 0 being A.
    return sheet.text(QString(QChar(u'A' + column)) + QString::number(row));
}

class ComplFormsTest : public ComplReportsFixture
{
protected:
    // A few dozen appeals of 2011 and around it with every code and flag varied, NULL flags, deleted
    // and not-to-be-reported rows, both workplaces.
    void addVariedAppeals()
    {
        // The fixed seed gives the same appeals on every run. Braced lists evaluate their pick
        // calls left to right, so the order of draws is fixed as well.
        QRandomGenerator random(20111001);
        auto pick = [&](int n) { return int(random.bounded(n)); };
        // Of 100 possible rolls, 0 to 5 give NULL, the next percent rolls give 1 and the rest give
        // 0. flag(30) therefore yields 6% NULL, 30% yes and 64% no.
        auto flag = [&](int percent) -> QVariant {
            const int roll = pick(100);
            if (roll < 6)
                return QVariant(); // NULL counts as "no"
            return roll < 6 + percent ? 1 : 0;
        };
        auto date = [&](int fromYear, int toYear) {
            const QDate first(fromYear, 1, 1);
            // Draws evenly from every day between 1 January of the first year and 31 December of
            // the last. The + 1 makes the last day reachable, because bounded excludes its bound.
            return IsoDate(first.addDays(pick(int(first.daysTo(QDate(toYear, 12, 31))) + 1)));
        };
        const QStringList reasons{"cr_1",    "cr_1_1",  "cr_2_1", "cr_2_2", "cr_3",    "cr_12",   "cr_12_1",
                                  "cr_12_2", "cr_4",    "cr_5",   "cr_6",   "cr_7",    "cr_8_1",  "cr_8_2",
                                  "cr_8_3",  "cr_8_4",  "cr_9_1", "cr_9_2", "cr_10_1", "cr_10_2", "cr_10_3",
                                  "cr_11",   "cr_11_1", "cr_13",  "cr_14",  "cr_15",   "cr_16",   "cr_17"};
        for (int i = 0; i < 700; ++i) {
            // The first 420 appeals rotate through a complaint, a type 3 appeal and a random type.
            // The rest alternate type 5 on odd i with a random type on even i, so every type from
            // 0 to 5 occurs.
            const int type = i < 420 ? (i % 3 == 0 ? 0 : (i % 3 == 1 ? 3 : pick(6))) : (i % 2 ? 5 : pick(6));
            QVariantMap appeal{
                {"guid_", pick(2) ? guid : fundGuid},
                {"d_name", QStringLiteral("Заявитель %1").arg(i)},
                {"in_dat", date(2010, 2012)},
                {"in_numb", i + 1},
                {"d_type", 0},
                {"c_type", type},
                {"c_type1", pick(2)},
                {"c_type2", pick(9)},
                {"c_mode", pick(2)},
                {"c_hotline", pick(5) == 0 ? QVariant() : QVariant(pick(3))},
                {"c_valid", pick(7) == 0 ? QVariant() : QVariant(pick(3) == 0 ? 0 : 1)},
                {"cres", pick(4)},
                {"cres_2", pick(7)},
                {"cres_2_2", pick(4)},
                {"cres_1_1", pick(3) == 0 ? 0.0 : 100.0 + pick(900) + 0.5},
                {"cres_1_1s", pick(2) == 0 ? QVariant() : QVariant(10.0 + pick(90))},
                {"cres_2_2_1", 1000.0 + pick(1000)},
                {"cres_2_2_2", 10.25 * pick(100)},
                {"cres_2_2_1s", 5.0 * pick(50)},
                {"cres_2_2_2s", 7.0 * pick(50)},
                {"cres_2_2_1f", 3.0 * pick(50)},
                {"cres_2_2_2f", 11.0 * pick(50)},
                {"act_in", date(2010, 2012)},
                {"act_out", pick(3) == 0 ? QVariant() : QVariant(date(2010, 2012))},
                {"represent", flag(30)},
                {"dontrprt", pick(15) == 0 ? QVariant(1) : (pick(10) == 0 ? QVariant() : QVariant(0))},
                {"deleted", pick(20) == 0 ? 1 : 0}};
            // Only complaints get a reporting date, as complaints are counted by it.
            if (type == 0)
                appeal.insert(QStringLiteral("ForRprtDate"),
                              QString(date(2010, 2012) + QStringLiteral(" 00:00:00")));
            // Reason flags are set more often for types 0 and 3, 35% against 10%, so the forms'
            // reason rows reach nonzero counts.
            for (const QString& reason : reasons)
                appeal.insert(reason, flag(type == 0 || type == 3 ? 35 : 10));
            addAppeal(appeal);
        }
        // Court cases of every plaintiff and outcome, filed before and in the periods.
        for (int plaintiff = 0; plaintiff <= 6; ++plaintiff) {
            for (int outcome = 0; outcome < 8; ++outcome) {
                QVariantMap suit{{"guid_", outcome % 2 ? guid : fundGuid},
                                 {"in_dat", "2010-01-15"},
                                 {"ForRprtDate", "2011-02-01 00:00:00"},
                                 {"c_type", 0},
                                 {"c_valid", 1},
                                 {"cres", 1},
                                 {"cres_2", plaintiff},
                                 {"cres_2_2", outcome < 4 ? 1 : outcome - 4},
                                 {"act_in", date(2010, 2011)},
                                 {"act_out", outcome == 3 ? QVariant() : QVariant(date(2010, 2012))},
                                 {"cres_2_2_1", 100.0 * (plaintiff + 1)},
                                 {"cres_2_2_2", 10.0 * outcome},
                                 {"cres_2_2_1s", 7.5},
                                 {"cres_2_2_2s", 2.0 * plaintiff},
                                 {"cres_2_2_1f", 1.0 * outcome},
                                 {"cres_2_2_2f", QVariant()}};
                for (const QString& reason : reasons)
                    suit.insert(reason, flag(40));
                addAppeal(suit);
            }
        }
    }

    // The values of every row of a form's workbook compared with the row statements of the form.
    void compareWithRowStatements(const ComplReportRequest& request)
    {
        // Finds the first form row by its label; the form's rows must then follow it, one per
        // sheet row. Within a row, every query's columns run left to right after the label, and
        // after the code when the form writes one. Each cell must be a number equal to the query's
        // single result row: amounts to within 0.001, counts exactly. At least one value in the
        // row must be nonzero, so the varied data really reaches it.
        QString path;
        ASSERT_EQ(run(request, &path), ComplReportOutcome::Saved) << prompts.errors.join('\n').toStdString();
        const ReadSheet sheet = ReadXlsx(path).sheets.value(0);
        const ComplForm form = ComplFormDefinition(request.number, ComplFormNewLayout(request.filter.End));
        const ComplReportConditions conditions = BuildComplReportConditions(request);
        int row = rowOf(sheet, form.rows.first().label);
        ASSERT_GT(row, 0);
        for (const FormRow& formRow : form.rows) {
            SCOPED_TRACE(QString(formRow.code + QLatin1Char(' ') + formRow.label).toStdString());
            EXPECT_EQ(cell(sheet, 0, row), formRow.label);
            int column = 1;
            if (form.writesCode) {
                // The code is written without its quote characters.
                EXPECT_EQ(cell(sheet, 1, row), QString(formRow.code).remove(QLatin1Char('\'')));
                column = 2;
            }
            bool nonZero = false;
            for (int q = 0; q < form.queries.size(); ++q) {
                DataSet reference(LocalConnectionName);
                reference.setSql(ComplFormRowSql(db.db(), form, q, formRow, conditions));
                // Binds the same parameters the report binds, so the reference statement sees the
                // same period, workplaces and reasons.
                BindComplReportParams(reference, request, conditions);
                reference.open();
                for (int i = 0; i < form.queries[q].columns.size(); ++i, ++column) {
                    const bool amount = form.queries[q].columns[i].isAmount();
                    // Column i of the single result row belongs to the i-th column of query q.
                    const double expected = reference.value(0, i).toDouble();
                    const QString written = cell(sheet, column, row);
                    EXPECT_EQ(sheet.kind(QString(QChar(u'A' + column)) + QString::number(row)),
                              QStringLiteral("number"));
                    if (amount)
                        EXPECT_NEAR(written.toDouble(), expected, 0.001) << "column " << column;
                    else
                        EXPECT_EQ(written, QString::number(qlonglong(expected))) << "column " << column;
                    nonZero = nonZero || expected != 0;
                }
            }
            EXPECT_TRUE(nonZero) << "the fixture leaves the row empty";
            ++row;
        }
    }
};

// One form together with its period; the end date picks the layout.
struct FormCase
{
    int number;
    QDate begin;
    QDate end;
};

// Forms 2, 3, 5 and 6 each get one period per layout, while forms 4 and 7 get only a period ending
// in 2012. Every row of every case must match its statement over the same varied data.
TEST_F(ComplFormsTest, EveryFormRowMatchesItsRowStatementInBothLayouts)
{
    addVariedAppeals();
    // The old ПГ 1.1 checks consultations from 2008 on; its period starts before that.
    const QList<FormCase> cases{
        {2, QDate(2007, 1, 1), QDate(2011, 10, 1)}, {2, QDate(2011, 1, 1), QDate(2012, 1, 1)},
        {3, QDate(2010, 6, 1), QDate(2011, 10, 1)}, {3, QDate(2011, 1, 1), QDate(2012, 1, 1)},
        {4, QDate(2011, 1, 1), QDate(2012, 1, 1)},  {5, QDate(2010, 6, 1), QDate(2011, 10, 1)},
        {5, QDate(2011, 1, 1), QDate(2012, 1, 1)},  {6, QDate(2010, 6, 1), QDate(2011, 10, 1)},
        {6, QDate(2011, 1, 1), QDate(2012, 1, 1)},  {7, QDate(2011, 1, 1), QDate(2012, 1, 1)},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("report %1 to %2").arg(c.number).arg(c.end.toString()).toStdString());
        compareWithRowStatements(request(c.number, c.begin, c.end));
    }
}

// The forms count the appeals grouped by their values and join the groups with the workplaces; odd
// values and workplaces left out of the choice must count as the row statements count them.
TEST_F(ComplFormsTest, OddValuesAndUnchosenWorkplacesCountAsInTheRowStatements)
{
    addVariedAppeals();
    // A third workplace, known to sets but never chosen by the request.
    const QString otherGuid = QStringLiteral("{77777777-2222-3333-4444-000000000001}");
    db.exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME, TERRNAME, SMO_ID) "
                           "values (?, 'Другой филиал', '0.98', 2, 'СМО 2', 'Северный', 2)"),
            {otherGuid});
    const QVariantMap complaint{{"in_dat", "2011-05-04"},
                                {"ForRprtDate", "2011-05-04 00:00:00"},
                                {"c_type", 0},
                                {"c_valid", 1},
                                {"c_mode", 1},
                                {"cres", 0},
                                {"cr_1", 1},
                                {"cr_7", 1}};
    auto withValues = [&](QVariantMap appeal, const QVariantMap& values) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            appeal.insert(it.key(), it.value());
        addAppeal(appeal);
    };
    withValues(complaint, {{"guid_", otherGuid}});                             // a workplace not chosen
    withValues(complaint, {{"guid_", QStringLiteral("{no such workplace}")}}); // no workplace at all
    withValues(complaint, {{"guid_", QVariant()}});
    // These are codes that are not numbers.
    withValues(complaint, {{"c_type2", QStringLiteral("x")}, {"c_hotline", QStringLiteral("2a")}});
    // A text value in a flag and an amount written with a decimal comma.
    withValues(complaint, {{"cr_3", QStringLiteral("да")}, {"cres_1_1", QStringLiteral("100,5")}});

    // With these appeals present, forms 2, 3, 4 and 6 must still match their row statements.
    for (int number : {2, 3, 4, 6}) {
        SCOPED_TRACE(number);
        compareWithRowStatements(request(number, QDate(2011, 1, 1), QDate(2012, 1, 1)));
    }
    // A blob in a flag: the sums are made over the appeals themselves.
    withValues(complaint, {{"cr_3", QByteArray("\x01\x02", 2)}});
    for (int number : {2, 3}) {
        SCOPED_TRACE(number);
        compareWithRowStatements(request(number, QDate(2011, 1, 1), QDate(2012, 1, 1)));
    }
}

// Form 6 ending on 1 October 2011 keeps the old template, and one day later takes the new one;
// form 2 keeps one template either way. The two sheets are told apart by row labels that occur in
// only one layout, and the file name carries both dates.
TEST_F(ComplFormsTest, TheLayoutChangesAfterTheFirstOfOctober2011)
{
    EXPECT_EQ(ComplReportTemplateName(6, QDate(2011, 10, 1)), QStringLiteral("rep_pg2_3"));
    EXPECT_EQ(ComplReportTemplateName(6, QDate(2011, 10, 2)), QStringLiteral("rep_pg2_3n"));
    EXPECT_EQ(ComplReportTemplateName(2, QDate(2011, 10, 2)), QStringLiteral("rep_pg1_1"));
    addAppeal({{"in_dat", "2011-09-01"}, {"c_type", 3}, {"cr_3", 1}});

    QString path;
    ASSERT_EQ(run(request(6, QDate(2011, 9, 1), QDate(2011, 10, 1)), &path), ComplReportOutcome::Saved);
    ReadSheet sheet = ReadXlsx(path).sheets.value(0);
    EXPECT_GT(rowOf(sheet, QStringLiteral("Выбор")), 0);
    EXPECT_EQ(rowOf(sheet, QStringLiteral("  - по постоянному месту жительства")), 0);

    ASSERT_EQ(run(request(6, QDate(2011, 9, 1), QDate(2011, 10, 2)), &path), ComplReportOutcome::Saved);
    EXPECT_TRUE(path.endsWith(QStringLiteral("ПГ 2.3. С 01.09.2011 по 02.10.2011.xlsx")));
    sheet = ReadXlsx(path).sheets.value(0);
    EXPECT_EQ(rowOf(sheet, QStringLiteral("Выбор")), 0);
    EXPECT_GT(rowOf(sheet, QStringLiteral("  - по постоянному месту жительства")), 0);
}

// A 2009 consultation with both cr_3 and cr_4 makes form 2 in the old layout throw Error. Its text
// starts with the count of such appeals, here 1, and ends with the instruction, and no file is
// written. A period starting before 2008, or one ending in the new layout, skips the check.
TEST_F(ComplFormsTest, TheOldConsultationCheckStopsTheFormFrom2008)
{
    addAppeal({{"in_dat", "2009-03-02"}, {"c_type", 3}, {"cr_3", 1}, {"cr_4", 1}});
    QString path;
    try {
        run(request(2, QDate(2009, 1, 1), QDate(2010, 1, 1)), &path);
        ADD_FAILURE() << "the check did not stop the report";
    } catch (const Error& error) {
        EXPECT_TRUE(error.text().startsWith(QStringLiteral(
            "За указанный период имеется 1 некорректно введенных обращений за консультациями - \r\n")));
        EXPECT_TRUE(error.text().endsWith(QStringLiteral("После чего можно делать отчет по форме ПГ 1.1.")));
    }
    EXPECT_FALSE(QFile::exists(path));
    // Before 2008 and in the new layout nothing is checked.
    EXPECT_EQ(run(request(2, QDate(2007, 12, 31), QDate(2010, 1, 1))), ComplReportOutcome::Saved);
    EXPECT_EQ(run(request(2, QDate(2009, 1, 1), QDate(2012, 1, 1))), ComplReportOutcome::Saved);
}

// Every flag other than cr_1 and cr_7 is NULL, yet the first row counts the complaint once and the
// second counts its two reasons.
TEST_F(ComplFormsTest, NullFlagsCountAsNoAndKeepTheAppealInTheSums)
{
    // A complaint with two reasons and every other flag NULL: one complaint, two reasons.
    addAppeal({{"in_dat", "2024-03-05"},
               {"c_type", 0},
               {"c_mode", 1},
               {"ForRprtDate", "2024-03-05 00:00:00"},
               {"cr_1", 1},
               {"cr_7", 1},
               {"dontrprt", QVariant()}});
    NullProgress progress;
    const ComplReportRequest pg12 = request(3, QDate(2024, 3, 1), QDate(2024, 4, 1));
    const QList<QVariantList> rows = ComplFormValues(db.db(), ComplFormDefinition(3, true), pg12,
                                                     BuildComplReportConditions(pg12), progress);
    ASSERT_GE(rows.size(), 2);
    // label, code, c3 (written at the fund) ... c11 (all)
    EXPECT_EQ(rows[0][2 + 8].toLongLong(), 1);
    EXPECT_EQ(rows[1][2 + 8].toLongLong(), 2);
}

// Form 5 in the old layout counts pending suits per plaintiff. The two suits with plaintiff code 2
// go to the СМО row, the one with code 3 goes to the row after it, and the last of eight rows
// holds 3.
TEST_F(ComplFormsTest, ThePolicyholderRowOfTheOldCourtFormHasItsOwnPendingCount)
{
    auto suit = [&](int plaintiff, const char* filed) {
        addAppeal({{"in_dat", "2010-01-10"},
                   {"c_type", 0},
                   {"c_valid", 1},
                   {"cres", 1},
                   {"cres_2", plaintiff},
                   {"act_in", filed},
                   {"cres_2_2", 2}});
    };
    suit(2, "2010-02-01"); // insurer, pending
    suit(2, "2010-03-01");
    suit(3, "2010-04-01"); // policyholder, pending
    NullProgress progress;
    const ComplReportRequest pg22 = request(5, QDate(2011, 1, 1), QDate(2011, 10, 1));
    const QList<QVariantList> rows = ComplFormValues(db.db(), ComplFormDefinition(5, false), pg22,
                                                     BuildComplReportConditions(pg22), progress);
    EXPECT_EQ(rows[2][0].toString(), QStringLiteral("СМО"));
    EXPECT_EQ(rows[2][2].toLongLong(), 2);
    EXPECT_EQ(rows[3][0].toString(), QStringLiteral("Страхователь"));
    EXPECT_EQ(rows[3][2].toLongLong(), 1);
    EXPECT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[7][2].toLongLong(), 3);
}

} // namespace

namespace {

// Builds list reports into a workbook and reads them back. build expects the report to be saved
// and prints the prompts' errors when it is not.
class ComplListReportsTest : public ComplReportsFixture
{
protected:
    // The first row below the column numbers, where the list begins.
    static int firstListRow(const ReadSheet& sheet) { return rowOf(sheet, QStringLiteral("1")) + 1; }

    ReadSheet build(const ComplReportRequest& request)
    {
        QString path;
        EXPECT_EQ(run(request, &path), ComplReportOutcome::Saved) << prompts.errors.join('\n').toStdString();
        return ReadXlsx(path).sheets.value(0);
    }
};

// The header lists the client, territory, service, hotline and status texts, then the period. A
// whole month becomes a month name and part of a month becomes two dates. Report 12 leaves the
// first four entries empty.
TEST_F(ComplListReportsTest, TheHeaderNamesWorkplaceFiltersAndPeriod)
{
    ComplReportRequest month = request(1, QDate(2024, 3, 1), QDate(2024, 4, 1));
    month.filter.Terr = QStringLiteral("!");
    month.filter.LpuServ = QStringLiteral("Хирургия");
    month.filter.Hotline = true;
    month.filter.StatusIndex = 2;
    const QStringList header = ComplReportHeader(month);
    EXPECT_EQ(header, (QStringList{"Филиал фонда", "Все с незаполненным полем территории МО.", "Хирургия.",
                                   "Горячая линия. Работающие.", "за март 2024 г."}));
    EXPECT_EQ(ReportPeriodText(QDate(2024, 3, 1), QDate(2024, 3, 15)),
              QStringLiteral("с 01.03.2024 по 15.03.2024"));
    month.number = 12;
    EXPECT_EQ(ComplReportHeader(month).mid(0, 4), (QStringList{"", "", "", ""}));

    const ReadSheet sheet = build(request(1, QDate(2024, 3, 1), QDate(2024, 3, 15)));
    EXPECT_TRUE(sheet.sheetXml.contains(QStringLiteral("с 01.03.2024 по 15.03.2024")));
    EXPECT_TRUE(sheet.sheetXml.contains(QStringLiteral("Филиал фонда")));
}

// Three appeals are listed, ordered by facility and then by registration date. The complaint
// registered on 20 February therefore comes before the 5 March appeal of the same facility,
// although its reporting date of 10 March is later. The statement of 1 April, the not-reported
// complaint and the deleted appeal stay out. The NULL not-reported flag still counts.
TEST_F(ComplListReportsTest, TheAppealListIsOrderedByFacilityAndDateWithItsTotals)
{
    addAppeal({{"in_dat", "2024-03-05"},
               {"in_numb", 2},
               {"d_name", "Второй"},
               {"Lpu", "Б-больница"},
               {"c_type", 3},
               {"c_mode", 1},
               {"ares_2", "Разъяснено"}});
    addAppeal({{"in_dat", "2024-03-02"},
               {"in_numb", 1},
               {"d_name", "Первый"},
               {"Lpu", "А-клиника"},
               {"c_type", 4},
               {"c_mode", 0},
               {"dontrprt", QVariant()}});
    // A complaint registered before the period counts by its reporting date; a statement on the
    // period's end does not; a complaint marked not to be reported does not either.
    addAppeal({{"in_dat", "2024-02-20"},
               {"in_numb", 3},
               {"d_name", "Жалобщик"},
               {"Lpu", "Б-больница"},
               {"c_type", 0},
               {"c_mode", 1},
               {"c_valid", 1},
               {"cres", 0},
               {"cres_1_1", 150.4},
               {"ForRprtDate", "2024-03-10 00:00:00"}});
    addAppeal({{"in_dat", "2024-04-01"}, {"d_name", "На конце"}, {"c_type", 1}});
    addAppeal({{"in_dat", "2024-03-03"},
               {"d_name", "Не учитывать"},
               {"c_type", 0},
               {"dontrprt", 1},
               {"ForRprtDate", "2024-03-03 00:00:00"}});
    addAppeal({{"in_dat", "2024-03-03"}, {"d_name", "Удаленный"}, {"c_type", 4}, {"deleted", 1}});

    const ReadSheet sheet = build(request(1, QDate(2024, 3, 1), QDate(2024, 4, 1)));
    const int first = firstListRow(sheet);
    ASSERT_GT(first, 1);
    const QStringList names{cell(sheet, 1, first), cell(sheet, 1, first + 1), cell(sheet, 1, first + 2)};
    EXPECT_EQ(names, (QStringList{"Первый", "Жалобщик", "Второй"}));
    EXPECT_EQ(cell(sheet, 2, first), QStringLiteral("Предложение (устн.)"));
    EXPECT_EQ(cell(sheet, 4, first), QStringLiteral("02.03.2024"));
    EXPECT_EQ(cell(sheet, 6, first + 1), QStringLiteral("Удовл. в досудебном порядке. "));
    EXPECT_EQ(cell(sheet, 6, first + 2), QStringLiteral("Разъяснено"));
    // Totals: all, oral, written, not dealt with, dealt with, complaints considered, justified, ...
    const int totals = first + 3;
    QStringList values;
    // Fourteen totals sit in column H under the list, and the amount 150.4 is written as 150.
    for (int row = totals; row < totals + 14; ++row)
        values << sheet.text(QStringLiteral("H%1").arg(row));
    EXPECT_EQ(values, (QStringList{"3", "1", "2", "1", "2", "1", "1", "1", "1", "1", "150", "0", "0", "1"}));
}

// Reason 1 with a company lists only appeals with that reason and company. A company string
// carrying a quote and SQL text is bound as a value and matches nothing. An empty reasons string
// also lists nothing, leaving the total row right under the column numbers.
TEST_F(ComplListReportsTest, ReasonsListOnlyTheChosenReasonsAndNothingWithoutAny)
{
    addAppeal({{"in_dat", "2024-03-05"},
               {"d_name", "Полис"},
               {"c_type", 3},
               {"cr_1", 1},
               {"cr_1smo", "Ингосстрах"}});
    addAppeal({{"in_dat", "2024-03-06"}, {"d_name", "Врач"}, {"c_type", 3}, {"cr_3", 1}});
    ComplReportRequest byReason = request(11, QDate(2024, 3, 1), QDate(2024, 4, 1));
    byReason.reasons = QStringLiteral("1");
    byReason.reasonsCompany = QStringLiteral("Ингосстрах' or 1=1 --");
    ReadSheet sheet = build(byReason);
    EXPECT_EQ(cell(sheet, 0, firstListRow(sheet)), QStringLiteral("Всего обращений"))
        << "the company is a value, never SQL";

    byReason.reasonsCompany = QStringLiteral("Ингосстрах");
    sheet = build(byReason);
    const int row = firstListRow(sheet);
    EXPECT_EQ(cell(sheet, 1, row), QStringLiteral("Полис"));
    EXPECT_EQ(cell(sheet, 5, row), QStringLiteral("Обеспечение полисами СМО\n 'Ингосстрах'\n"));
    EXPECT_EQ(cell(sheet, 0, row + 1), QStringLiteral("Всего обращений"));

    byReason.reasons.clear();
    sheet = build(byReason);
    EXPECT_EQ(cell(sheet, 0, firstListRow(sheet)), QStringLiteral("Всего обращений"));
}

// Report 14 spreads the three identified citizens over age groups by sex and counts the four
// others in the 2.x rows. One of three identified gives 33.33, and three identified out of all
// seven gives 42.86.
TEST_F(ComplListReportsTest, AgeAndSexCountTheIdentifiedByGroupAndTheOthersByReason)
{
    auto citizen = [&](const char* name, const QVariant& born, const QVariant& sex, const char* policy) {
        addAppeal({{"in_dat", "2024-03-05"},
                   {"d_type", 0},
                   {"d_name", name},
                   {"d_dr", born},
                   {"d_pol", sex},
                   {"d_npol", policy},
                   {"c_type", 3}});
    };
    citizen("Юный", "2010-01-01", 1, "1");     // 14 years: group 1
    citizen("Старый", "1950-01-01", 0, "2");   // 74: group 12
    citizen("Старая", "1954-03-06", 0, "3");   // 69.99: group 11
    citizen("Аноним", "1980-01-01", 1, "4");   // unidentified by name
    citizen("анонимный", "1980-01-01", 1, ""); // the name comes first
    citizen("Без полиса", "1980-01-01", 1, " ");
    citizen("Без пола", "1980-01-01", QVariant(), "5");

    const ReadSheet sheet = build(request(14, QDate(2024, 3, 1), QDate(2024, 4, 1)));
    const int group1 = rowOf(sheet, QStringLiteral("1.1"));
    ASSERT_GT(group1, 0);
    EXPECT_EQ(cell(sheet, 2, group1), QStringLiteral("1")); // males
    EXPECT_EQ(cell(sheet, 7, group1), QStringLiteral("33.33"));
    const int group11 = rowOf(sheet, QStringLiteral("1.11"));
    EXPECT_EQ(cell(sheet, 4, group11), QStringLiteral("1"));
    EXPECT_EQ(cell(sheet, 5, group11).toDouble(), 100.0);
    const int all = rowOf(sheet, QStringLiteral("1.13"));
    EXPECT_EQ(cell(sheet, 6, all), QStringLiteral("3"));
    EXPECT_EQ(cell(sheet, 7, all), QStringLiteral("42.86"));
    EXPECT_EQ(cell(sheet, 6, rowOf(sheet, QStringLiteral("2.2"))), QStringLiteral("1"));
    EXPECT_EQ(cell(sheet, 6, rowOf(sheet, QStringLiteral("2.3"))), QStringLiteral("1"));
    EXPECT_EQ(cell(sheet, 6, rowOf(sheet, QStringLiteral("2.4"))), QStringLiteral("2"));
    EXPECT_EQ(cell(sheet, 6, rowOf(sheet, QStringLiteral("2.5"))), QStringLiteral("4"));
    EXPECT_EQ(cell(sheet, 6, rowOf(sheet, QStringLiteral("3. Общее количество обращений"))),
              QStringLiteral("7"));
}

// Row numbers and codes are the report's texts: "1.10" never becomes the number 1.1, in no locale
// (the batch program runs in the system's).
TEST_F(ComplListReportsTest, RowNumbersAndCodesStayTextAsTheReportHasThemInEveryLocale)
{
    addAppeal({{"in_dat", "2024-03-05"},
               {"d_type", 0},
               {"d_name", "Петров"},
               {"d_dr", "1960-01-01"},
               {"d_pol", 1},
               {"d_npol", "1"},
               {"c_type", 3},
               {"cr_3", 1}});
    QStringList ageNumbers;
    for (int k = 1; k <= 13; ++k)
        ageNumbers << QStringLiteral("1.%1").arg(k);
    for (int k = 1; k <= 5; ++k)
        ageNumbers << QStringLiteral("2.%1").arg(k);
    // Each locale becomes the default in turn, and report 14 and forms 2, 3, 5 and 6 are built in
    // it. Every age row number and every form code in column B must be a text cell equal to its
    // number or code. The default locale is left at C after the loop.
    for (const QLocale& locale : {QLocale(QLocale::Russian, QLocale::Russia),
                                  QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        const ReadSheet age = build(request(14, QDate(2024, 3, 1), QDate(2024, 4, 1)));
        for (const QString& number : ageNumbers) {
            const int row = rowOf(age, number);
            ASSERT_GT(row, 0) << number.toStdString();
            EXPECT_EQ(age.kind(QStringLiteral("A%1").arg(row)), QStringLiteral("text"))
                << number.toStdString();
        }
        for (const int number : {2, 3, 5, 6}) {
            const ComplForm form = ComplFormDefinition(number, true);
            const ReadSheet sheet = build(request(number, QDate(2024, 3, 1), QDate(2024, 4, 1)));
            int row = rowOf(sheet, form.rows.first().label);
            ASSERT_GT(row, 0) << number;
            for (const FormRow& formRow : form.rows) {
                EXPECT_EQ(cell(sheet, 0, row), formRow.label);
                EXPECT_EQ(cell(sheet, 1, row), formRow.code) << number;
                EXPECT_EQ(sheet.kind(QStringLiteral("B%1").arg(row)), QStringLiteral("text"))
                    << number << ' ' << formRow.code.toStdString();
                ++row;
            }
        }
    }
}

// Report 8 capitalises each word of the name and address and joins the parts with ". " and ", ".
// Report 13 writes the date, number, expertise text and territory. Report 12 with reason 7 writes
// the name as typed, the reason's caption and the facility.
TEST_F(ComplListReportsTest, TheRepresentativesExpertiseAndJustifiedListsWriteTheirOwnColumns)
{
    addAppeal({{"in_dat", "2024-03-05"},
               {"in_numb", 7},
               {"d_name", "иванов иван"},
               {"d_addr", "г. ТВЕРЬ, ул. ленина"},
               {"d_smo", "Альфа"},
               {"d_npol", "123"},
               {"c_type", 0},
               {"c_mode", 1},
               {"c_valid", 1},
               {"cres", 2},
               {"cres_3", "Отказано"},
               {"argument", " Очередь "},
               {"Lpu", "ГБ 1"},
               {"LpuSpec", "Терапия"},
               {"LpuDoct", "Сидоров"},
               {"represent", 1},
               {"cres_note", "Примечание"},
               {"cres_1_2", "ЭКМП 01.03"},
               {"cr_7", 1},
               {"ForRprtDate", "2024-03-05 00:00:00"},
               {"Terr", "Центр"}});
    addAppeal({{"in_dat", "2024-03-06"}, {"d_name", "Не представлен"}, {"c_type", 3}, {"represent", 0}});

    ReadSheet sheet = build(request(8, QDate(2024, 3, 1), QDate(2024, 4, 1)));
    int row = firstListRow(sheet);
    EXPECT_EQ(cell(sheet, 1, row), QStringLiteral("Иванов Иван. Г. Тверь, Ул. Ленина"));
    EXPECT_EQ(cell(sheet, 2, row), QStringLiteral("Альфа. 123"));
    EXPECT_EQ(cell(sheet, 3, row), QStringLiteral("Жалоба. Очередь"));
    EXPECT_EQ(cell(sheet, 4, row), QStringLiteral("ГБ 1, Терапия, Сидоров"));
    EXPECT_EQ(cell(sheet, 5, row), QStringLiteral("Не удовлетворена. Отказано"));
    EXPECT_EQ(cell(sheet, 6, row), QStringLiteral("Примечание"));
    // This checks only that the next row, if any, is not the unrepresented appeal's.
    EXPECT_NE(cell(sheet, 1, row + 1), QStringLiteral("Не представлен. "));

    sheet = build(request(13, QDate(2024, 3, 1), QDate(2024, 4, 1)));
    row = firstListRow(sheet);
    EXPECT_EQ(cell(sheet, 1, row), QStringLiteral("05.03.2024"));
    EXPECT_EQ(cell(sheet, 2, row), QStringLiteral("7"));
    EXPECT_EQ(cell(sheet, 6, row), QStringLiteral("ЭКМП 01.03"));
    EXPECT_EQ(cell(sheet, 7, row), QStringLiteral("Центр"));

    ComplReportRequest justified = request(12, QDate(2024, 3, 1), QDate(2024, 4, 1));
    justified.reasons = QStringLiteral("7");
    sheet = build(justified);
    row = firstListRow(sheet);
    EXPECT_EQ(cell(sheet, 1, row), QStringLiteral("иванов иван"));
    EXPECT_EQ(cell(sheet, 8, row), QStringLiteral("Качество медицинской помощи\n"));
    EXPECT_EQ(cell(sheet, 10, row), QStringLiteral("ГБ 1"));
}

// Blank or whitespace-only parts are dropped together with their separators. A blank address
// leaves just the name, a blank policy leaves just the company, and a blank speciality leaves the
// doctor alone.
TEST_F(ComplListReportsTest, TheRepresentativesListLeavesOutEmptyPartsWithTheirSeparators)
{
    const struct
    {
        QVariantMap appeal;
        QStringList columns; // applicant and address, company and policy, appeal, facility
    } cases[] = {
        {{{"d_name", "АО Ромашка"}, {"d_type", 1}, {"LpuSpec", "Терапия"}},
         {"Ао Ромашка", "", "Обращение за консультацией", "Терапия"}},
        {{{"d_name", "Белов"},
          {"d_addr", "ул. мира"},
          {"d_npol", "123"},
          {"Lpu", "ГБ 1"},
          {"LpuDoct", "Сидоров"},
          {"argument", "Запись к врачу"}},
         {"Белов. Ул. Мира", "123", "Обращение за консультацией. Запись к врачу", "ГБ 1, Сидоров"}},
        {{{"d_name", "Волков"},
          {"d_addr", "  "},
          {"d_smo", "Альфа"},
          {"d_npol", " "},
          {"LpuSpec", " "},
          {"LpuDoct", "Сидоров"}},
         {"Волков", "Альфа", "Обращение за консультацией", "Сидоров"}},
    };
    for (const auto& c : cases) {
        QVariantMap appeal = c.appeal;
        appeal.insert(QStringLiteral("in_dat"), QStringLiteral("2024-03-05"));
        appeal.insert(QStringLiteral("c_type"), 3);
        appeal.insert(QStringLiteral("represent"), 1);
        addAppeal(appeal);
    }
    const ReadSheet sheet = build(request(8, QDate(2024, 3, 1), QDate(2024, 4, 1)));
    int row = firstListRow(sheet);
    for (const auto& c : cases) {
        const QStringList written{cell(sheet, 1, row), cell(sheet, 2, row), cell(sheet, 3, row),
                                  cell(sheet, 4, row)};
        EXPECT_EQ(written, c.columns);
        ++row;
    }
}

// A progress display whose user presses "Прервать (F10)" at the first step, recording its texts.
class StoppingProgress : public NullProgress
{
public:
    void Start(int, const QString& text) override { texts << text; }
    // Sets the global stop flag at the very first step.
    void Step(bool) override { SetStopFlag(true); }
    // Every text passed to Start, in order.
    QStringList texts;
};

// Reports 1 and 2, stopped at their first step, return Stopped and leave no result file. The first
// progress text is the report's title followed by its stage out of two. SetStopFlag is global, so
// it is cleared before each run and after the last, or it would stay set for the tests that
// follow.
TEST_F(ComplListReportsTest, StoppingTheReportSavesNothing)
{
    addAppeal({{"in_dat", "2024-03-05"}, {"d_name", "Первый"}, {"c_type", 3}});
    addAppeal({{"in_dat", "2024-03-06"}, {"d_name", "Второй"}, {"c_type", 3}});
    for (int number : {1, 2}) {
        SetStopFlag(false);
        const ComplReportRequest list = request(number, QDate(2024, 3, 1), QDate(2024, 4, 1));
        TFormReportXls2k engine(prompts);
        const ComplReportFiles files = ComplReportFilesFor(engine, list);
        StoppingProgress progress;
        EXPECT_EQ(RunComplReport(db.db(), engine, list, files, progress), ComplReportOutcome::Stopped);
        EXPECT_FALSE(QFile::exists(files.result));
        ASSERT_FALSE(progress.texts.isEmpty());
        EXPECT_EQ(progress.texts.first(),
                  ComplReportTitle(list, BuildComplReportConditions(list)) +
                      (number == 1 ? QStringLiteral(" (1/2)") : QStringLiteral(" (2/2)")));
    }
    SetStopFlag(false);
}

} // namespace
