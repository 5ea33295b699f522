/*
 * Brings a database's version text from "0.40" up to the program's version, one hundredth at a
 * time. The step list is built from that range, and each step picks up any work from StepsWithWork
 * listed for its starting version. UpgradeChain runs, in order, each step whose start matches the
 * current version, each in its own write transaction that also writes the new version. A database
 * that ends at the program's version then gets its missing indexes, and for the local database its
 * empty directory tables filled. Finally the version is checked again, with any error shown
 * through UpgradePrompts.
 */
#include "upgrade/UpgradeChain.h"

#include "directories/DirectoryLoads.h"
#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/Progress.h"
#include "framework/WriteTransaction.h"
#include "framework/sLog.h"
#include "shell/LayoutSettings.h"
#include "shell/LoggedSql.h"
#include "shell/Schema.h"
#include "upgrade/DatabaseVersion.h"
#include "upgrade/TableColumnsAdd.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// ---- the steps ----

// The emergency-care questionnaire (kind 6), added by step 0.41.
struct Question
{
    int id;
    const char* name;
    const char* answers;
    const char* defaultAnswer;
};

const Question EmergencyCareQuestions[] = {
    {6001, "1. Как вы оцениваете работу скорой медицинской помощи?",
     "1. Удовлетворительно|2. Неудовлетворительно|3. Затрудняюсь ответить", "3. Затрудняюсь ответить"},
    {6002, "2. Насколько оперативно приехала к Вам после вызова бригада скорой медицинской помощи",
     "1. До 20 минут|2. Позже 20 минут|3. Ждали более 1 часа", "1. До 20 минут"},
    {6003, "3. Удовлетворены ли Вы результатами оказания Вам скорой медицинской помощи?",
     "1. Да, полностью|2. Больше да, чем нет|3. Больше нет, чем да|4. Затрудняюсь ответить|5. Не "
     "удовлетворен",
     "4. Затрудняюсь ответить"},
    {6004, "4. Удовлетворены ли Вы материально-техническим оснащением  машины скорой медицинской помощи",
     "1. Да, удовлетворен(а)|2. Больше удовлетворен, чем не удовлетворен|3. Не полностью удовлетворен(а)|"
     "4. Затрудняюсь ответить|5. Не удовлетворен(а)",
     "4. Затрудняюсь ответить"},
    {6005,
     "5. Вызвать бригаду скорой медицинской помощи Вам по специальной телефонной линии «03»  удалось быстро?",
     "1. Да|2. Нет|3. Затрудняюсь ответить", "3. Затрудняюсь ответить"},
    {6006,
     "6. Информировали ли Вас работники скорой помощи о лекарственных средствах, которые применяли при "
     "оказании Вам помощи?",
     "1. Да|2. Нет|3. Затрудняюсь ответить", "3. Затрудняюсь ответить"},
    {6007, "7. Медицинские работники по отношению к Вам были тактичны и внимательны?",
     "1. Да|2. Нет|3. Затрудняюсь ответить", "3. Затрудняюсь ответить"},
    {6008,
     "8. Не приходилось ли Вам лично оплачивать медицинскую помощь, оказанную работниками бригады скорой "
     "медицинской помощи?",
     "1. Да|2. Нет|3. Затрудняюсь ответить", "3. Затрудняюсь ответить"},
};

void addEmergencyCareQuestions(const QSqlDatabase& db, Progress&)
{
    // Numb runs 10, 20, … 80 for quest_id 6001 to 6008, all of kind 6 and not deleted.
    int number = 10;
    for (const Question& question : EmergencyCareQuestions) {
        RunLoggedSql(
            db,
            QStringLiteral("insert into quest(Deleted, f_type, Numb, quest_id, Name, SubName, AllAnsw, "
                           "DefAnsw) values (:Deleted, :f_type, :Numb, :quest_id, :Name, :SubName, "
                           ":AllAnsw, :DefAnsw)"),
            {{QStringLiteral("Deleted"), 0},
             {QStringLiteral("f_type"), 6},
             {QStringLiteral("Numb"), number},
             {QStringLiteral("quest_id"), question.id},
             {QStringLiteral("Name"), QString::fromUtf8(question.name)},
             {QStringLiteral("SubName"), QStringLiteral("")},
             {QStringLiteral("AllAnsw"), QString::fromUtf8(question.answers)},
             {QStringLiteral("DefAnsw"), QString::fromUtf8(question.defaultAnswer)}});
        number += 10;
    }
}

// Step 0.46: a complaint may be left out of the reports until it is examined, and counts from the
// date it was registered.
void addReportColumns(const QSqlDatabase& db, Progress& progress)
{
    AddColumnsAfter(db, QStringLiteral("compl"), QStringLiteral("prreason"),
                    {QStringLiteral("dontrprt integer default 0")});
    // Any row still without a value is set to 0, so the not (DontRprt=1) test below is true for
    // it; with a null that test would be null and the row skipped.
    RunLoggedSql(db, QStringLiteral("update compl set DontRprt=0 where DontRprt is null"));
    progress.Step();
    // Placed after dontrprt, the column the call above has just added.
    AddColumnsAfter(db, QStringLiteral("compl"), QStringLiteral("dontrprt"),
                    {QStringLiteral("ForRprtDate datetime")});
    // Only type-0 complaints that are not left out of the reports take their registration date as
    // report date; rows that already have one keep it.
    RunLoggedSql(db,
                 QStringLiteral("update compl set ForRprtDate=in_dat where c_type=0 and ForRprtDate is null "
                                "and not (DontRprt=1)"));
}

void reloadQuestionsAndDistricts(const QSqlDatabase& db, Progress&)
{
    LoadQuestions(db);
    LoadDistricts(db);
}

// Step 0.56: municipal districts, and the respondent's degree, region, district and telephone in
// questionnaires.
void addDistricts(const QSqlDatabase& db, Progress& progress)
{
    RunLoggedSql(db, QStringLiteral("create table mareas (reg text, region text, mrayon text)"));
    // The four respondent columns go after d_finpos in the order listed.
    AddColumnsAfter(db, QStringLiteral("form"), QStringLiteral("d_finpos"),
                    {QStringLiteral("d_degree text"), QStringLiteral("d_region text"),
                     QStringLiteral("d_rayon text"), QStringLiteral("d_phone text")});
    reloadQuestionsAndDistricts(db, progress);
}

// Step 0.62: the applicant's sex.
void addApplicantSex(const QSqlDatabase& db, Progress&)
{
    AddColumnsAfter(db, QStringLiteral("compl"), QStringLiteral("d_dr"), {QStringLiteral("d_pol integer")});
}

const QString Satisfied = QStringLiteral("1. Удовлетворен(а)");
const QString RatherSatisfiedLong = QStringLiteral("2. Скорее удовлетворен(а), чем не удовлетворен(а)");
const QString RatherDissatisfiedLong = QStringLiteral("3. Скорее не удовлетворен(а), чем удовлетворен(а)");
const QString RatherSatisfied = QStringLiteral("2. Скорее удовлетворен(а)");
const QString RatherDissatisfied = QStringLiteral("3. Скорее не удовлетворен(а)");
const QString Dissatisfied = QStringLiteral("4. Не удовлетворен(а)");
const QString CannotSay = QStringLiteral("99. Затрудняюсь ответить");
const QString SatisfiedShort = QStringLiteral("1. Удовл-ен(а)");
const QString RatherSatisfiedShort = QStringLiteral("2. Скорее удовл-ен(а)");
const QString RatherDissatisfiedShort = QStringLiteral("3. Скорее не удовл-ен(а)");
const QString DissatisfiedShort = QStringLiteral("4. Не удовл-ен(а)");

QString answerList(const QStringList& answers)
{
    return answers.join(QLatin1Char('|'));
}

// Step 0.66: the scale's second and third answers shortened.
void shortenSatisfactionScale(const QSqlDatabase& db, Progress&)
{
    // The first pair list rewrites the questions' answer lists, and the second rewrites the
    // answers already stored in form_quest.
    RewriteSatisfactionScale(
        db,
        {{answerList({Satisfied, RatherSatisfiedLong, RatherDissatisfiedLong, Dissatisfied, CannotSay}),
          answerList({Satisfied, RatherSatisfied, RatherDissatisfied, Dissatisfied, CannotSay})}},
        {{RatherSatisfiedLong, RatherSatisfied}, {RatherDissatisfiedLong, RatherDissatisfied}});
}

// Step 0.69: the shortened scale abbreviated. The list's third answer has always been spelled
// "удовле-ен(а)" while the answers themselves become "удовл-ен(а)".
void abbreviateSatisfactionScale(const QSqlDatabase& db, Progress&)
{
    RewriteSatisfactionScale(
        db,
        {{answerList({Satisfied, RatherSatisfied, RatherDissatisfied, Dissatisfied, CannotSay}),
          answerList({SatisfiedShort, RatherSatisfiedShort, QStringLiteral("3. Скорее не удовле-ен(а)"),
                      DissatisfiedShort, CannotSay})}},
        {{Satisfied, SatisfiedShort},
         {RatherSatisfied, RatherSatisfiedShort},
         {RatherDissatisfied, RatherDissatisfiedShort},
         {Dissatisfied, DissatisfiedShort}});
}

// Step 0.90: the long scale abbreviated as well.
void abbreviateLongSatisfactionScale(const QSqlDatabase& db, Progress&)
{
    RewriteSatisfactionScale(
        db,
        {{answerList({Satisfied, RatherSatisfiedLong, RatherDissatisfiedLong, Dissatisfied, CannotSay}),
          answerList({SatisfiedShort, RatherSatisfiedShort, RatherDissatisfiedShort, DissatisfiedShort,
                      CannotSay})}},
        {{Satisfied, SatisfiedShort},
         {RatherSatisfiedLong, RatherSatisfiedShort},
         {RatherDissatisfiedLong, RatherDissatisfiedShort},
         {Dissatisfied, DissatisfiedShort}});
}

using StepAction = void (*)(const QSqlDatabase&, Progress&);

// The steps with work to do, by the version they start from; every other step between "0.40" and
// the program's version only moves the version on. `resetColumns`: the registers' stored column
// lists are forgotten after the step.
struct StepWork
{
    const char* from;
    StepAction action;
    bool resetColumns;
};

const StepWork StepsWithWork[] = {
    {"0.41", addEmergencyCareQuestions, false},
    {"0.46", addReportColumns, true},
    {"0.56", addDistricts, true},
    {"0.57", reloadQuestionsAndDistricts, true},
    {"0.62", addApplicantSex, true},
    {"0.66", shortenSatisfactionScale, true},
    {"0.69", abbreviateSatisfactionScale, true},
    {"0.90", abbreviateLongSatisfactionScale, true},
};

struct UpgradeStep
{
    QString from;
    QString to;
    // Null for steps that only move the version on.
    StepAction action = nullptr;
    bool resetColumns = false;
};

QString versionText(int hundredths)
{
    // Two zero-padded digits: 5 gives "0.05" and 41 gives "0.41".
    return QStringLiteral("0.%1").arg(hundredths, 2, 10, QLatin1Char('0'));
}

QList<UpgradeStep> upgradeSteps()
{
    QList<UpgradeStep> steps;
    // The hundredths after "0.". With a program at "0.98", the loop makes 58 steps, from 0.40→0.41
    // up to 0.97→0.98.
    const int last = ProgramVersion.mid(2).toInt();
    for (int version = OldestUpgradableVersion.mid(2).toInt(); version < last; ++version) {
        UpgradeStep step{versionText(version), versionText(version + 1)};
        // Every listed entry is compared, and a step gets the work whose `from` equals its own.
        for (const StepWork& work : StepsWithWork) {
            if (step.from == QLatin1String(work.from)) {
                step.action = work.action;
                step.resetColumns = work.resetColumns;
            }
        }
        steps << step;
    }
    return steps;
}

// ---- the chain ----

QString readVersion(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    // The first workplace row by SETS_ID is the same row CompleteStep writes through min(SETS_ID).
    if (!query.exec(QStringLiteral("select VER from sets order by SETS_ID limit 1")))
        throw Error(query.lastError().text());
    if (query.next())
        return query.value(0).toString().trimmed();
    // With no workplace row, the version falls back to bdinfo's Original_version. The first query
    // is finished before the query object is reused.
    query.finish();
    if (!query.exec(QStringLiteral("select ParamValue from bdinfo where ParamName='Original_version'")))
        throw Error(query.lastError().text());
    return query.next() ? query.value(0).toString().trimmed() : QString();
}

class UpgradeChain
{
public:
    UpgradeChain(const QSqlDatabase& db, UpgradePrompts& prompts, Progress& progress)
        : m_db(db), m_prompts(prompts), m_progress(progress)
    {
    }

    // Steps 1 to 4; false when the database is older than the chain reaches.
    bool RunSteps()
    {
        m_progress.Start(100, QStringLiteral("Идет обработка..."));
        ProgressGuard finish(m_progress);
        m_version = readVersion(m_db);
        if (CheckDatabaseVersion(m_version) == DatabaseVersionVerdict::TooOld) {
            m_prompts.Inform(TooOldDatabaseMessage(SupportContact()));
            return false;
        }
        // The warning comes before any step, and only when the version is below the program's;
        // equal or newer versions get none.
        if (QString::compare(m_version, ProgramVersion, Qt::CaseSensitive) < 0)
            m_prompts.Warn(UpgradeWarning());
        // Each step moves m_version to its end, which is the next step's start, so one pass runs
        // the whole chain. A version that starts no step runs nothing.
        for (const UpgradeStep& step : upgradeSteps()) {
            if (m_version == step.from)
                runStep(step);
        }
        return true;
    }

    // Step 6: the version compared with the program's once more.
    bool CheckResult()
    {
        m_version = readVersion(m_db);
        switch (CheckDatabaseVersion(m_version)) {
        case DatabaseVersionVerdict::Current:
            return true;
        case DatabaseVersionVerdict::TooOld:
        // TooOld is reported here with the not-upgraded message and the update log's path.
        case DatabaseVersionVerdict::NotUpgraded:
            m_prompts.ShowError(NotUpgradedDatabaseMessage(m_version, UpdateLogPath()));
            return false;
        case DatabaseVersionVerdict::Newer:
            m_prompts.ShowError(NewerDatabaseMessage(m_version));
            return false;
        }
        return false;
    }

    bool AtProgramVersion() const { return m_version == ProgramVersion; }

private:
    void runStep(const UpgradeStep& step)
    {
        // The transaction is taken before the version is read, so the read and the step's changes
        // happen under one write lock.
        WriteTransaction transaction(m_db);
        // Another copy of the program may have completed the step while this one waited for the
        // write lock.
        const QString version = readVersion(m_db);
        // For example, if another copy reached 0.50 while this one was about to run 0.45→0.46,
        // m_version becomes 0.50. The steps up to 0.49 then no longer match, and the chain goes on
        // from 0.50.
        if (version != step.from) {
            m_version = version;
            return;
        }
        // A step with no work only writes its new version.
        if (step.action)
            step.action(m_db, m_progress);
        CompleteStep(step.to, step.resetColumns, transaction);
    }

    // Writes the step's version into the workplace row in the step's transaction and commits it;
    // then logs the step, takes its version as the current one and, when the step asks for it,
    // resets the registers' column lists.
    void CompleteStep(const QString& version, bool resetColumns, WriteTransaction& transaction)
    {
        RunLoggedSql(m_db,
                     QStringLiteral("update sets set VER=:VER where SETS_ID=(select min(SETS_ID) from sets)"),
                     {{QStringLiteral("VER"), version}});
        // Committed before the log line and the column reset, so those follow only a stored step.
        transaction.commit();
        LogOperation(QStringLiteral("Обновление базы до версии ") + version + QStringLiteral(" завершено"));
        m_version = version;
        if (resetColumns)
            m_prompts.ResetColumns();
        m_progress.Step();
        m_progress.ProcessEvents();
    }

    QSqlDatabase m_db;
    UpgradePrompts& m_prompts;
    Progress& m_progress;
    // The version last read or written; RunSteps, runStep, CompleteStep and CheckResult set it,
    // and AtProgramVersion reads it.
    QString m_version;
};

bool runChain(const QSqlDatabase& db, UpgradePrompts& prompts, Progress& progress, bool fillDirectories)
{
    UpgradeChain chain(db, prompts, progress);
    // A too-old database stops here, after its message, without the final check.
    if (!chain.RunSteps())
        return false;
    // Step 5, for a database the program will work with: the indexes the template has, and empty
    // directory tables filled from their files.
    if (chain.AtProgramVersion()) {
        AddMissingIndexes(db, progress);
        if (fillDirectories) {
            // The directory fill gets its own progress range of 8.
            progress.Start(8, QStringLiteral("Идет обработка..."));
            ProgressGuard finish(progress);
            FillEmptyDirectories(db);
        }
    }
    // Run even when the steps stopped short, so the user sees the not-upgraded or newer error.
    return chain.CheckResult();
}

} // namespace

// Calls DeleteColumnLayouts; CompleteStep calls this after committing a step marked resetColumns.
void UpgradePrompts::ResetColumns()
{
    DeleteColumnLayouts();
}

QString UpgradeWarning()
{
    return QStringLiteral("Сейчас будет произведено обновление, которое может занять несколько минут.\r\n"
                          "Закройте все программы \"Орвела\", работающие по сети с этой базой.\r\n"
                          "Только после этого нажмите ОК, чтобы продолжить.\r\n"
                          "Ни в коем случае не прерывайте процесс.");
}

QString DatabaseVersion(const QSqlDatabase& db)
{
    return readVersion(db);
}

bool UpgradeDatabase(const QSqlDatabase& db, UpgradePrompts& prompts, Progress& progress)
{
    // The same chain without the directory fill that the local database gets.
    return runChain(db, prompts, progress, false);
}

bool UpgradeLocalDatabase(const QSqlDatabase& db, DataSet& workplaceRow, UpgradePrompts& prompts,
                          Progress& progress)
{
    // The workplace row is read again afterwards, whatever the outcome; no read of it stays
    // pending while the steps change the tables.
    workplaceRow.close();
    // Reopen's destructor runs on every way out of this function, an exception from the chain
    // included. It catches everything because destructors are noexcept by default, and a throw
    // there would end the program.
    struct Reopen
    {
        DataSet& row;
        ~Reopen()
        {
            try {
                row.close();
                row.open();
                row.first();
            } catch (...) {
                // The start-up reads the row again and reports what fails.
            }
        }
    } reopen{workplaceRow};
    return runChain(db, prompts, progress, true);
}

void RewriteSatisfactionScale(const QSqlDatabase& db, const QList<TextRewrite>& lists,
                              const QList<TextRewrite>& answers)
{
    // Pairs with an empty side are skipped; every other pair is one update matched on exact
    // equality.
    auto rewrite = [&db](const QString& sql, const QList<TextRewrite>& pairs) {
        for (const TextRewrite& pair : pairs) {
            if (pair.from.isEmpty() || pair.to.isEmpty())
                continue;
            RunLoggedSql(db, sql, {{QStringLiteral("OLD"), pair.from}, {QStringLiteral("NEW"), pair.to}});
        }
    };
    // Answer lists are rewritten only on questions of kind 10 and above.
    rewrite(QStringLiteral(" update quest set allansw=:NEW          where F_TYPE>=10 and allansw=:OLD "),
            lists);
    // Stored answers are rewritten only for questions numbered above 8000.
    rewrite(QStringLiteral("update form_quest set answ=:NEW   where quest_id>8000 and answ=:OLD"), answers);
}
