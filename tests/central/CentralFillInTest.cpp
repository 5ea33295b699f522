/*
 * Tests FillBirthDatesAndSex, which goes over the workplace's appeals, normalises each stored
 * policy number, looks the number up in the central register, and writes birth date and sex back.
 * It then logs how many appeals fell into each outcome. The fixture starts a PostgreSQL register
 * with extra odd rows, connects the program to it, and seeds one workplace and twelve appeals,
 * each with a before and an expected after state. Other tests stop the run at chosen progress
 * steps, change an appeal during the run, trigger the main-window command, and run without the
 * register or with no appeals.
 */
#include "central/CentralFillIn.h"
#include "central/ui/CentralCommands.h"
#include "framework/Progress.h"
#include "framework/sSettings.h"
#include "shell/TDM.h"
#include "shell/ui/TFormMain.h"
#include "support/CentralRegister.h"
#include "support/PgServer.h"
#include "support/ProgramRun.h"

#include <QAction>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString Connection = QStringLiteral("central_fill_in_test");
// Both the outcome message and the text the main-window command shows.
const QString DoneText = QStringLiteral("Заполнение в обращениях дат рождения и пола завершено");

// One appeal of the fixture and what the fill-in leaves in it.
struct Appeal
{
    const char* what;
    int id;
    // The d_npol value inserted before the run; a null QVariant means no number at all.
    QVariant storedNumber;
    QVariant birthDate; // before
    QVariant sex;       // before
    // Expected after the run; null means the column must stay null.
    QVariant numberAfter;
    QVariant birthDateAfter;
    QVariant sexAfter;
};

const QList<Appeal>& appeals()
{
    // Covers numbers cleaned before look-up (a trailing ".0" dropped, blanks trimmed, series
    // letters and leading zeros kept) and numbers absent from the register (7 keeps its earlier
    // values). Numbers 301 to 303 are the register's odd rows. For 303, which two persons share,
    // the prior values stay.
    static const QList<Appeal> list{
        {"plain policy number",
         1,
         QStringLiteral("1234567890"),
         {},
         {},
         QStringLiteral("1234567890"),
         QStringLiteral("1980-05-17"),
         0},
        {"number through a floating-point form",
         2,
         QStringLiteral("1234567890.0"),
         {},
         {},
         QStringLiteral("1234567890"),
         QStringLiteral("1980-05-17"),
         0},
        {"unified policy with blanks around",
         3,
         QStringLiteral("  7750000012345678 "),
         {},
         {},
         QStringLiteral("7750000012345678"),
         QStringLiteral("1975-01-02"),
         1},
        {"series typed first",
         4,
         QStringLiteral("АБВ 123456"),
         {},
         {},
         QStringLiteral("АБВ 123456"),
         QStringLiteral("1990-12-31"),
         1},
        {"series and number without a blank",
         5,
         QStringLiteral("АБВ123456"),
         {},
         {},
         QStringLiteral("АБВ123456"),
         QStringLiteral("1990-12-31"),
         1},
        {"already filled is overwritten", 6, QStringLiteral("1234567890"), QStringLiteral("1999-09-09"), 1,
         QStringLiteral("1234567890"), QStringLiteral("1980-05-17"), 0},
        {"not in the register", 7, QStringLiteral("999"), QStringLiteral("2001-02-03"), 1,
         QStringLiteral("999"), QStringLiteral("2001-02-03"), 1},
        {"no number", 8, QVariant(), {}, {}, QVariant(), QVariant(), QVariant()},
        {"register sex unknown",
         9,
         QStringLiteral("301"),
         {},
         {},
         QStringLiteral("301"),
         QVariant(),
         QVariant()},
        {"register birth date missing",
         10,
         QStringLiteral("302"),
         {},
         {},
         QStringLiteral("302"),
         QVariant(),
         QVariant()},
        {"two persons share the number", 11, QStringLiteral("303"), QStringLiteral("1970-07-07"), 0,
         QStringLiteral("303"), QStringLiteral("1970-07-07"), 0},
        {"leading zeros are kept",
         12,
         QStringLiteral("00123"),
         {},
         {},
         QStringLiteral("00123"),
         QVariant(),
         QVariant()},
    };
    return list;
}

// Every appeal refers to this workplace through guid_, so the sets row must exist before them.
const QString Workplace = QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000ABCD}");

void addWorkplace(QSqlDatabase db)
{
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO) values (?, 'Филиал', '0.98', 1)"));
    query.addBindValue(Workplace);
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
}

void addWorkplaceAndAppeals(QSqlDatabase db)
{
    addWorkplace(db);
    QSqlQuery query(db);
    for (const Appeal& a : appeals()) {
        // Prepared again on each pass. Every appeal gets the same in_dat; only number, birth date
        // and sex differ.
        query.prepare(QStringLiteral("insert into compl (compl_id, guid_, in_dat, d_npol, d_dr, d_pol) "
                                     "values (?, ?, '2025-03-01', ?, ?, ?)"));
        query.addBindValue(a.id);
        query.addBindValue(Workplace);
        query.addBindValue(a.storedNumber);
        query.addBindValue(a.birthDate);
        query.addBindValue(a.sex);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
}

// The register rows the fixture's odd cases need.
void addOddRegisterRows()
{
    // Uses the register connection already opened by StartCentralRegister, without opening it
    // again.
    QSqlQuery query(QSqlDatabase::database(Connection, false));
    for (const char* statement : {
             "insert into klv_ps_policy (npolice, family, name, bday, sex) values (301, 'НОВИКОВ', 'ПЕТР', "
             "'1960-03-03', -1)",
             "insert into klv_ps_policy (npolice, family, name, bday, sex) values (302, 'ПАВЛОВА', 'ИРИНА', "
             "null, 0)",
             "insert into klv_ps_policy (npolice, family, name, bday, sex) values (303, 'ЗАЙЦЕВ', 'ЮРИЙ', "
             "'1950-01-01', 1)",
             "insert into klv_ps_policy (npolice, family, name, bday, sex) values (303, 'ЗАЙЦЕВА', 'ЮЛИЯ', "
             "'1955-05-05', 0)",
         })
        ASSERT_TRUE(query.exec(QString::fromUtf8(statement))) << query.lastError().text().toStdString();
}

struct AppealState
{
    QVariant number, birthDate, sex;
};

// Reads each column in its own query, straight from the table, so values written by other
// connections are seen.
AppealState stateOf(ProgramRun& run, int id)
{
    const auto read = [&](const char* column) {
        return run.scalar(QStringLiteral("select %1 from compl where compl_id=?").arg(QLatin1String(column)),
                          {id});
    };
    return {read("d_npol"), read("d_dr"), read("d_pol")};
}

// The number is compared by text and by nullness, so null and an empty string differ. Birth date
// is compared by text only. Sex is compared by nullness, and by value only when a value is
// expected.
void expectState(ProgramRun& run, const Appeal& a, const QVariant& number, const QVariant& birthDate,
                 const QVariant& sex)
{
    SCOPED_TRACE(a.what);
    const AppealState state = stateOf(run, a.id);
    EXPECT_EQ(state.number.toString(), number.toString());
    EXPECT_EQ(state.number.isNull(), number.isNull());
    EXPECT_EQ(state.birthDate.toString(), birthDate.toString());
    EXPECT_EQ(state.sex.isNull(), sex.isNull());
    if (!sex.isNull()) {
        EXPECT_EQ(state.sex.toInt(), sex.toInt());
    }
}

// Compares every appeal with its inserted values, so any partial write fails.
void expectUnchanged(ProgramRun& run)
{
    for (const Appeal& a : appeals())
        expectState(run, a, a.storedNumber, a.birthDate, a.sex);
}

// A missing log yields an empty string, so the log checks fail instead of the test aborting.
QString updateLog(ProgramRun& run)
{
    QFile log(run.file(QStringLiteral("Orvela_upd.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll());
}

// The fill-in on the program's connections, without a progress window.
// With the register server enabled but not set up (no address), every look-up through it fails.
FillInOutcome fillIn(ProgramRun& run, bool registerServerEnabled = false)
{
    NullProgress progress;
    // With nullptr no register server is passed; otherwise the run gets SocketConnection1, which
    // in these tests has no address.
    return FillBirthDatesAndSex(run.dm().Local(), run.dm().Central(),
                                registerServerEnabled ? run.dm().SocketConnection1 : nullptr, progress);
}

// Runs `action` at the given step of the operation.
class SteppingProgress : public NullProgress
{
public:
    SteppingProgress(int at, std::function<void()> action) : m_at(at), m_action(std::move(action)) {}
    void Step(bool) override
    {
        // The count starts at 1 on the first Step, and the action fires once, only at step m_at.
        if (++m_steps == m_at)
            m_action();
    }

private:
    int m_at;
    std::function<void()> m_action;
    int m_steps = 0;
};

class CentralFillInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // When no PostgreSQL server can be started the test is skipped, and SetUp must stop before
        // using it.
        StartCentralRegister(server, Connection);
        if (IsSkipped() || HasFatalFailure())
            return;
        addOddRegisterRows();
        ConnectProgramToCentral(server, run);
        run.prepareDatabase(addWorkplaceAndAppeals);
        ASSERT_TRUE(run.start(InstallCentralCommands));
        ASSERT_TRUE(run.dm().CentralConnected());
        // The stop flag is global, so each test starts with it cleared.
        SetStopFlag(false);
    }
    void TearDown() override
    {
        // Cleared again because the stop tests and the command test leave it set.
        SetStopFlag(false);
        RemoveCentralConnection(Connection);
    }

    PgServer server;
    ProgramRun run;
};

TEST_F(CentralFillInTest, EveryAppealIsCorrectedAndFilledByItsCase)
{
    // Expected outcome counts: ids 1 to 6 updated, 7 and 12 not found, 10 bad birth date, 9 bad
    // sex, 8 no number, 11 shared. That totals 12, with 11 counted as corrected.
    const FillInOutcome outcome = fillIn(run);
    EXPECT_EQ(outcome.kind, FillInOutcome::Done);
    EXPECT_EQ(outcome.message, DoneText);
    for (const Appeal& a : appeals())
        expectState(run, a, a.numberAfter, a.birthDateAfter, a.sexAfter);

    const QString log = updateLog(run);
    for (const char* line : {
             "Запущено обновление полей пола и даты рождения в обращениях...",
             "Откорректировано 11 из 12 записей",
             "Ошибок корректировки 0 из 12 записей",
             "   6 записей - обновлено успешно.",
             "   2 записей - полис не найден в базе данных полисов (Kelvo)",
             "   1 записей - дата рождения указана с ошибкой",
             "   1 записей - пол застрахованного указан с ошибкой",
             "   0 записей - ошибка обновления записи обращения",
             "   1 записей - не указан номер полиса",
             "   0 записей - нет доступа к базе данных полисов (Kelvo)",
             "   1 записей - полис принадлежит нескольким застрахованным",
             "Обновление завершено",
         })
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
}

TEST_F(CentralFillInTest, AStopLeavesEveryAppealAsItWas)
{
    // Each stop must leave every appeal untouched; step 13 is the one the next test treats as the
    // first look-up. The same fixture data is reused on every pass because nothing is meant to
    // change.
    for (int stopAt : {1, 12, 13, 24}) {
        SCOPED_TRACE(stopAt);
        SetStopFlag(false);
        SteppingProgress progress(stopAt, [] { SetStopFlag(true); });
        const FillInOutcome outcome =
            FillBirthDatesAndSex(run.dm().Local(), run.dm().Central(), nullptr, progress);
        EXPECT_EQ(outcome.kind, FillInOutcome::Stopped);
        EXPECT_EQ(outcome.message, QStringLiteral("Прервано пользователем"));
        expectUnchanged(run);
    }
    // Across all the stopped runs the log never records a finished update.
    EXPECT_FALSE(updateLog(run).contains(QStringLiteral("Обновление завершено")));
}

TEST_F(CentralFillInTest, AnAppealChangedByAnotherWorkplaceMeanwhileKeepsItsChange)
{
    // At the first look-up another workplace types a new number into the first appeal.
    SteppingProgress progress(13, [this] {
        // Appeal 1 gets number 999 in the table after the run has read its earlier number.
        run.exec(QStringLiteral("update compl set d_npol=? where compl_id=1"), {QStringLiteral("999")});
    });
    FillBirthDatesAndSex(run.dm().Local(), run.dm().Central(), nullptr, progress);
    const AppealState first = stateOf(run, 1);
    EXPECT_EQ(first.number.toString(), QStringLiteral("999"));
    // The appeal keeps the other workplace's number, and the fill-in does not write dates onto it.
    EXPECT_TRUE(first.birthDate.isNull());
    EXPECT_TRUE(first.sex.isNull());
    expectState(run, appeals()[1], QStringLiteral("1234567890"), QStringLiteral("1980-05-17"), 0);
    const QString log = updateLog(run);
    // The skipped write counts as one update error, which drops successes from 6 to 5.
    EXPECT_TRUE(log.contains(QStringLiteral("Ошибок корректировки 1 из 12 записей")));
    EXPECT_TRUE(log.contains(QStringLiteral("   1 записей - ошибка обновления записи обращения")));
    EXPECT_TRUE(log.contains(QStringLiteral("   5 записей - обновлено успешно.")));
}

TEST_F(CentralFillInTest, TheMainWindowCommandFillsTheAppealsAndSaysSo)
{
    // The command exists only after InstallCentralCommands and must be usable with the central
    // register connected.
    QAction* command = run.window()->Action(QStringLiteral("ActionImportDRAndPolFromOracle"));
    ASSERT_TRUE(command->isVisible());
    ASSERT_TRUE(command->isEnabled());
    run.messages().clear();
    // If the command did not clear the flag itself, its run would end as Stopped and show a
    // different message.
    SetStopFlag(true); // left from an earlier operation: the command starts afresh
    command->trigger();
    // Exactly one message, the done text, as an information box.
    ASSERT_EQ(run.messages().texts(), QStringList{DoneText});
    EXPECT_EQ(run.messages().shown().first().icon, QMessageBox::Information);
    for (const Appeal& a : appeals())
        expectState(run, a, a.numberAfter, a.birthDateAfter, a.sexAfter);
}

TEST(CentralFillIn, WithoutTheCentralRegisterNothingIsFilledButNumbersAreCorrected)
{
    // Without a central connection, numbers are still normalised while birth date and sex stay as
    // inserted. With the unaddressed server, the 11 appeals that have a number each count as a
    // query error. Without it, all 12 count as no access.
    for (const bool serverEnabled : {false, true}) {
        SCOPED_TRACE(serverEnabled);
        ProgramRun run;
        run.prepareDatabase(addWorkplaceAndAppeals);
        ASSERT_TRUE(run.start());
        const FillInOutcome outcome = fillIn(run, serverEnabled);
        EXPECT_EQ(outcome.kind, FillInOutcome::Done);
        for (const Appeal& a : appeals())
            expectState(run, a, a.numberAfter, a.birthDate, a.sex);
        const QString log = updateLog(run);
        EXPECT_TRUE(log.contains(
            serverEnabled ? QStringLiteral("   11 записей - ошибка запроса в базу данных полисов (Kelvo)")
                          : QStringLiteral("   12 записей - нет доступа к базе данных полисов (Kelvo)")));
        EXPECT_TRUE(log.contains(QStringLiteral("   0 записей - обновлено успешно.")));
    }
}

TEST(CentralFillIn, NoAppealsIsNothingToUpdate)
{
    ProgramRun run;
    // Only the workplace row is inserted, so the run finds no appeals.
    run.prepareDatabase(addWorkplace);
    ASSERT_TRUE(run.start());
    const FillInOutcome outcome = fillIn(run);
    EXPECT_EQ(outcome.kind, FillInOutcome::NothingToUpdate);
    EXPECT_EQ(outcome.message, QStringLiteral("Нет данных для обновления"));
}

} // namespace
