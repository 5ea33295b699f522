/*
 * Tests the upload of monthly statistics on appeals and acts from the local workplaces into the
 * central em_stat table. The fixture seeds em_stat with an earlier January row and with rows of
 * another month and another kind. It then connects the program to the register, sets
 * ExportToOracle, prepares the local data with FillWorkplaces and starts the main window. The
 * tests upload through the command and its period dialog, or by calling UploadStatistics directly.
 * They expect the months of the period to be replaced for the kinds uploaded and every other row
 * to be kept. An error, a cancelled dialog or a stop must leave em_stat unchanged.
 * StatisticsRowProblem is checked alone with rows built by hand.
 */
#include "central/StatisticsUpload.h"
#include "central/ui/CentralCommands.h"
#include "framework/Error.h"
#include "framework/Progress.h"
#include "framework/sSettings.h"
#include "framework/ui/TFormEditDbDe.h"
#include "shell/TDM.h"
#include "shell/ui/TFormMain.h"
#include "support/CentralRegister.h"
#include "support/PgServer.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The workplace opened by prepareInsurer; its sets row is updated at 488.
const QString Insurer = QStringLiteral("{11111111-0000-4000-8000-000000000001}");
// The second workplace, inserted by FillWorkplaces as a fund unit.
const QString FundUnit = QStringLiteral("{22222222-0000-4000-8000-000000000002}");
const QString Connection = QStringLiteral("central_statistics");

// Two workplaces (an insurer's, and a fund unit with departments) with appeals and acts of
// December 2024 to March 2025. Today is 15 March 2025.
void FillWorkplaces(QSqlDatabase db)
{
    QSqlQuery query(db);
    // Binds the values positionally in list order; a null QVariant binds NULL.
    auto run = [&](const QString& sql, const QVariantList& values = {}) {
        query.prepare(sql);
        for (const QVariant& value : values)
            query.addBindValue(value);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString() << ' ' << sql.toStdString();
    };
    // Fills in the existing insurer row, with company code 5.
    run(QStringLiteral("update sets set SMONAME='СК Велмарск-Мед', TERRNAME='Велмарск', SMO_ID=5"));
    // The fund unit has SMO 0 and company code 14.
    run(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME, TERRNAME, SMO_ID) "
                       "values (?, 'Фонд', '0.98', 0, 'Заречный ММФ', 'Заречный', 14)"),
        {FundUnit});
    // The 18 placeholders follow the column order listed here; every appeal below gives all 18
    // values.
    const QString appeal = QStringLiteral(
        "insert into compl (guid_, in_dat, c_type, c_mode, c_valid, cres, cres_1_2, ForRprtDate, dontrprt, "
        "out_dat, aw_5, prolonged, c_hotline, cr_1, LpuNpp, LpuServ, ex_1, deleted) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariant none;
    // Two valid complaints of December counted in January, answered in time, with expertise.
    for (int i = 0; i < 2; ++i)
        run(appeal, {Insurer, "2024-12-28", 0, 1, 1, 0, "ЭКМП", "2025-01-20", 0, "2025-01-10", none, 0, 0, 1,
                     501, "Терапия", none, 0});
    // A complaint not to be counted, a deleted one, and appeals outside the months.
    run(appeal,
        {Insurer, "2025-01-10", 0, 1, 1, 0, none, none, 1, none, none, 0, 0, 0, 501, "Терапия", none, 0});
    // A deleted appeal, which must not be counted.
    run(appeal,
        {Insurer, "2025-01-11", 1, 1, 0, none, none, none, 0, none, none, 0, 0, 0, 501, "Терапия", none, 1});
    // These two fall in December and in March, outside the months uploaded.
    run(appeal,
        {Insurer, "2024-12-31", 1, 1, 0, none, none, none, 0, none, none, 0, 0, 0, 501, "Терапия", none, 0});
    run(appeal,
        {Insurer, "2025-03-01", 1, 1, 0, none, none, none, 0, none, none, 0, 0, 0, 501, "Терапия", none, 0});
    // An oral consultation of February on the hot line, answered after 45 days.
    run(appeal, {Insurer, "2025-02-03", 2, 0, none, none, none, none, 0, none, "20.03.2025", none, 1, 0, 501,
                 "Хирургия", none, 0});
    // A written statement at the fund unit without an answer, its term over.
    run(appeal, {FundUnit, "2025-01-15", 1, 1, none, none, none, none, 0, none, none, 0, 0, 0, 502, "Терапия",
                 "Отдел защиты прав", 0});

    // Acts are counted per month and facility; q3 is summed.
    const QString act = QStringLiteral("insert into mee (guid_, in_dat, LpuNpp, q3) values (?, ?, ?, ?)");
    run(act, {Insurer, "2025-01-12", 501, 100.5});
    // A NULL q3 adds to the count but not to the sum: January at 501 gives a count of 2 and a sum
    // of 100.50.
    run(act, {Insurer, "2025-01-25", 501, none});
    run(act, {FundUnit, "2025-02-07", 502, 50});
    // A March act, outside the months uploaded.
    run(act, {Insurer, "2025-03-02", 501, 10});
}

// What the upload of 15.01.2025 to 10.03.2025 writes: January and February.
const QStringList Uploaded{
    "2025-01-01 compl 5 501 - 0 1 1 0 0 1 2 -",
    "2025-01-01 compl 14 502 Отдел защиты прав 1 0 0 1 0 0 1 -",
    "2025-01-01 mee 5 501 - - - - - - - 2 100.50",
    "2025-02-01 compl 5 501 - 2 0 0 1 1 0 1 -",
    "2025-02-01 mee 14 502 - - - - - - - 1 50.00",
};
// Rows the upload must leave: another month, another kind.
const QStringList Kept{
    "2024-12-01 compl 5 501 - 0 0 0 0 0 0 7 -",
    "2025-01-01 other 5 501 - 0 0 0 0 0 0 3 -",
};

// Every test in this fixture runs against the seeded em_stat and the started program window.
class StatisticsUpload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartCentralRegister(server, Connection);
        if (IsSkipped() || HasFatalFailure())
            return;
        // An earlier upload of January, and rows of other months and kinds.
        centralExec(QStringLiteral("insert into em_stat (dat, t, smo_id, lpunpp, c_type, c_valid, c_ekmp, "
                                   "c_answer, c_hotline, cr_1, cnt) values "
                                   "('2025-01-01', 'compl', 5, 501, 0, 0, 0, 0, 0, 0, 99), "
                                   "('2024-12-01', 'compl', 5, 501, 0, 0, 0, 0, 0, 0, 7), "
                                   "('2025-01-01', 'other', 5, 501, 0, 0, 0, 0, 0, 0, 3)"));
        ConnectProgramToCentral(server, run);
        RegWriteString({}, QStringLiteral("ExportToOracle"), QStringLiteral("1"));
        run.prepareInsurer(Insurer, FillWorkplaces);
        ASSERT_TRUE(run.start([](TFormMain& window) { InstallCentralCommands(window); }));
        // The program must be connected to the register before any upload.
        ASSERT_TRUE(run.dm().CentralConnected());
        // Cleared so that messages from start-up are not compared.
        run.messages().clear();
    }

    void TearDown() override { RemoveCentralConnection(Connection); }

    void centralExec(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(Connection, false));
        ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
    }

    // The rows of em_stat, one line each: month, kind, company, facility, department, type, valid,
    // expertise, answer class, hot line, first reason, count, sum ("-" for NULL); sorted as text.
    QStringList stored()
    {
        QSqlQuery query(QSqlDatabase::database(Connection, false));
        // HighPrecision keeps numeric sums as text, such as "100.50", instead of doubles.
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(query.exec(QStringLiteral("select dat, t, smo_id, lpunpp, tarvisdept, c_type, c_valid, "
                                              "c_ekmp, c_answer, c_hotline, cr_1, cnt, "
                                              "sum from em_stat")))
            << query.lastError().text().toStdString();
        QStringList rows;
        while (query.next()) {
            QStringList values;
            // Reads the 13 selected columns. The date becomes ISO text and NULL becomes "-".
            for (int i = 0; i < 13; ++i) {
                const QVariant value = query.value(i);
                values << (value.isNull() ? QStringLiteral("-")
                           : i == 0       ? value.toDate().toString(Qt::ISODate)
                                          : value.toString());
            }
            rows << values.join(QLatin1Char(' '));
        }
        rows.sort();
        return rows;
    }

    static QStringList sorted(QStringList rows)
    {
        rows.sort();
        return rows;
    }

    // Uploads the months given by StatisticsMonths(15 January 2025, 10 March 2025), which the
    // Uploaded list expects to be January and February.
    StatisticsUploadOutcome upload(Progress& progress)
    {
        // The stop flag is reset first because StoppingRollsTheUploadBack sets it through its
        // progress.
        SetStopFlag(false);
        return UploadStatistics(run.dm().Local(), run.dm().Central(),
                                StatisticsMonths(QDate(2025, 1, 15), QDate(2025, 3, 10)), progress);
    }

    PgServer server;
    ProgramRun run;
    // Holds the handlers for the modal dialogs that the commands open, in the order they are
    // queued.
    ModalSteps steps;
    NullProgress quiet;
};

// The period dialog is answered through steps. The five Uploaded rows replace the seeded January
// row (count 99), while the December row and the "other" row stay.
TEST_F(StatisticsUpload, TheCommandUploadsTheMonthsOfThePeriodInPlaceOfTheEarlierUpload)
{
    QAction* command = run.window()->Action(QStringLiteral("ActionExportToOracle"));
    run.showMain();
    ASSERT_TRUE(command->isVisible());
    ASSERT_TRUE(command->isEnabled());
    QString title;
    steps.then<TFormEditDbDe>([&](TFormEditDbDe& period) {
        title = period.LabelTitle->text();
        // The dates are typed as digits, ddMMyyyy.
        TypeDate(period.EditDb, QStringLiteral("15012025"));
        TypeDate(period.EditDe, QStringLiteral("10032025"));
        QTest::mouseClick(period.ButtonOk, Qt::LeftButton);
    });
    command->trigger();

    EXPECT_TRUE(steps.done());
    EXPECT_EQ(title, QStringLiteral("Укажите период"));
    // The message reports 5 records, the number of Uploaded rows.
    EXPECT_EQ(run.messages().texts(), QStringList{QStringLiteral("Загружено 5 записей")});
    EXPECT_EQ(run.messages().shown().value(0).icon, QMessageBox::Information);
    EXPECT_EQ(stored(), sorted(Uploaded + Kept));

    // Again for the same months: the rows are replaced, not doubled.
    EXPECT_EQ(upload(quiet).inserted, 5);
    EXPECT_EQ(stored(), sorted(Uploaded + Kept));
}

TEST_F(StatisticsUpload, CancellingThePeriodWritesNothing)
{
    const QStringList before = stored();
    // Cancelling the period dialog must neither show a message nor change em_stat.
    steps.then<TFormEditDbDe>(
        [](TFormEditDbDe& period) { QTest::mouseClick(period.ButtonCancel, Qt::LeftButton); });
    run.window()->Action(QStringLiteral("ActionExportToOracle"))->trigger();
    EXPECT_TRUE(steps.done());
    EXPECT_TRUE(run.messages().shown().isEmpty());
    EXPECT_EQ(stored(), before);
}

TEST_F(StatisticsUpload, AFailureLeavesTheCentralTableAsItWas)
{
    const QStringList before = stored();
    struct Case
    {
        const char* what;
        QString localChange;
        QString centralChange;
        QString message; // empty: any database error
    };
    // The first case fails before any write, with a message naming the fund unit. The second case
    // lets a central check reject the fund unit's February act, after the appeal rows have already
    // been inserted, so the unchanged table proves a rollback.
    const Case cases[] = {
        {"workplace without the company's code",
         QStringLiteral("update sets set SMO_ID=0 where SMO=0"),
         {},
         QStringLiteral(
             "Для страховой компании/филиала TARVIS \"Заречный ММФ\" не указано точное соответствие из "
             "справочника наименований. Зайдите в \"Рабочие места\" и исправьте запись.")},
        // The acts come last: the appeals' rows were inserted when the statement fails.
        {"central table refusing a row",
         {},
         QStringLiteral("alter table em_stat add constraint no_502_acts check (t<>'mee' or lpunpp<>502)"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.localChange.isEmpty())
            run.exec(c.localChange);
        if (!c.centralChange.isEmpty())
            centralExec(c.centralChange);
        try {
            upload(quiet);
            ADD_FAILURE() << "the upload succeeded";
        } catch (const Error& e) {
            if (!c.message.isEmpty()) {
                EXPECT_EQ(e.text(), c.message);
            }
        }
        EXPECT_EQ(stored(), before);
        // Both changes are undone after each case; "if exists" lets the drop run after a case that
        // added no constraint.
        run.exec(QStringLiteral("update sets set SMO_ID=14 where GUID_=?"), {FundUnit});
        centralExec(QStringLiteral("alter table em_stat drop constraint if exists no_502_acts"));
    }
}

TEST_F(StatisticsUpload, StoppingRollsTheUploadBack)
{
    const QStringList before = stored();
    // The break command pressed while the first row is being written.
    class StopAfterFirstRow : public NullProgress
    {
    public:
        // Sets the stop flag on the first step, as if the break command were pressed while the
        // first row is written.
        void Step(bool) override { SetStopFlag(true); }
    } stopping;
    const StatisticsUploadOutcome outcome = upload(stopping);
    // The stopped upload reports 0 rows inserted and leaves em_stat as it was.
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.inserted, 0);
    EXPECT_EQ(stored(), before);
}

TEST(StatisticsRowProblem, AWorkplaceTheCentralSystemCannotPlaceStopsTheUpload)
{
    struct Case
    {
        const char* what;
        StatisticsRow row;
        QString message;
    };
    // Each row maps field names to values; an empty expected message means that the row passes.
    const QString territory = QStringLiteral(
        "Для филиала TARVIS \"Фонд\" не указана территория. Зайдите в \"Рабочие места\" и исправьте запись.");
    const QString department = QStringLiteral(
        "В \"Обращениях\" присутствуют записи, введенные в TARVIS без указания отдела, в котором они были "
        "введены. Зайдите в \"Реестр обращений\", найдите \"не полностью заполненные\" записи и исправьте.");
    // An insurer (SMO 1) passes with an empty TERRNAME, because the territory is demanded only of
    // a fund unit (SMO 0). Whitespace-only TERRNAME or TARVISDEPT counts as missing. A row with no
    // TARVISDEPT field, as for an act, passes. A null SMO_ID gives the company message.
    const Case cases[] = {
        {"insurer", {{"SMO", 1}, {"SMO_ID", 5}, {"SMONAME", "СК"}, {"TERRNAME", ""}}, {}},
        {"company code missing",
         {{"SMO", 1}, {"SMO_ID", QVariant()}, {"SMONAME", "СК"}},
         QStringLiteral(
             "Для страховой компании/филиала TARVIS \"СК\" не указано точное соответствие из справочника "
             "наименований. Зайдите в \"Рабочие места\" и исправьте запись.")},
        {"fund unit without territory",
         {{"SMO", 0}, {"SMO_ID", 3}, {"SMONAME", "Фонд"}, {"TERRNAME", "  "}},
         territory},
        {"unit appeal without department",
         {{"SMO", 0}, {"SMO_ID", 14}, {"SMONAME", "Фонд"}, {"TERRNAME", "Заречный"}, {"TARVISDEPT", " "}},
         department},
        {"unit act (no department field)",
         {{"SMO", 0}, {"SMO_ID", 14}, {"SMONAME", "Фонд"}, {"TERRNAME", "Заречный"}},
         {}},
        {"unit appeal with department",
         {{"SMO", 0}, {"SMO_ID", 14}, {"SMONAME", "Фонд"}, {"TERRNAME", "Заречный"}, {"TARVISDEPT", "Отдел"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StatisticsRowProblem(c.row), c.message);
    }
}

} // namespace
