/*
 * Tests the shell's maintenance routine against a temporary database. The routine purges orphan
 * rows, sets null sums to zero, repairs answer dates of oral appeals, turns facility display texts
 * into facility numbers, reloads directories and can compact the file. Other tests cover the
 * journal mode, the use lock and the lock file of the shared database. The Maintenance fixture
 * gives each test a TestDatabase with the local workplace first in sets and two more workplaces
 * after it. RecordingProgress and Answers capture what the routine reports through its progress
 * and hooks, so each test checks both the tables and the update log.
 */
#include "shell/Maintenance.h"
#include "appeals/ComplMaintenance.h"
#include "directories/DirectoryFile.h"
#include "directories/DirectoryLoads.h"
#include "directories/FacilityReferences.h"
#include "framework/Error.h"
#include "framework/Progress.h"
#include "framework/sLog.h"
#include "shell/SharedDatabase.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Fixed workplace keys: SetUp puts OtherWorkplace and IdleWorkplace into sets, while
// UnknownWorkplace never gets a sets row, so any row carrying it counts as an orphan.
const QString OtherWorkplace = QStringLiteral("{22222222-0000-4000-8000-000000000002}");
const QString IdleWorkplace = QStringLiteral("{33333333-0000-4000-8000-000000000003}");
const QString UnknownWorkplace = QStringLiteral("{99999999-0000-4000-8000-000000000009}");

// A progress that remembers what it was told.
class RecordingProgress : public NullProgress
{
public:
    // Keeps every (count, text) pair, so a test can check the first start, for example 10 steps
    // for full maintenance or 6 for the facility pass alone.
    void Start(int count, const QString& text) override { starts << std::make_pair(count, text); }
    void SetText(const QString& text) override { texts << text; }
    // Counts Finish calls, so tests can check that the progress is closed even when an error
    // escapes.
    void Finish() override { ++finished; }

    QList<std::pair<int, QString>> starts;
    QStringList texts;
    int finished = 0;
};

// What maintenance asked and said.
struct Answers
{
    // The answer every confirm question gets; the default false declines compaction.
    bool compact = false;
    QStringList asked;
    QStringList informed;
    QStringList warned;
    // Counts identifyWorkplace calls; that hook always reports success.
    int identified = 0;

    // Each hook captures this, so the Answers object must outlive the call that receives the
    // hooks.
    MaintenanceHooks hooks()
    {
        MaintenanceHooks h;
        h.confirm = [this](const QString& question) {
            asked << question;
            return compact;
        };
        h.inform = [this](const QString& text) { informed << text; };
        h.warn = [this](const QString& text) { warned << text; };
        h.identifyWorkplace = [this] {
            ++identified;
            return true;
        };
        return h;
    }
};

class Maintenance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The local row is inserted before the two extra workplaces, so it stays the first row of
        // sets unless a test reorders them.
        local = database.addWorkplace();
        database.exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER) values (?, 'Другое', '0.98')"),
                      {OtherWorkplace});
        database.exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER) values (?, 'Без строк', '0.98')"),
                      {IdleWorkplace});
    }

    // Returns the first column of every result row as text, with NULL written as the word NULL so
    // it cannot be confused with empty text; a failing query counts as a non-fatal failure and
    // gives an empty list.
    QStringList column(const QString& sql)
    {
        QStringList values;
        QSqlQuery query(database.db());
        EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        while (query.next())
            values << (query.value(0).isNull() ? QStringLiteral("NULL") : query.value(0).toString());
        return values;
    }

    // A missing or unreadable log gives an empty string, so a later contains check fails instead
    // of crashing.
    QString log() const
    {
        QFile file(UpdateLogPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Writes the source with its header line first, then converts it to lpu.dat, the file
    // maintenance reloads the facility directory from.
    void writeFacilities(const QStringList& lines)
    {
        const QString source = database.file(QStringLiteral("lpu.tsv"));
        database.writeFile(
            QStringLiteral("lpu.tsv"),
            (QStringList{QStringLiteral("name\tnpp\tTerrFullName")} + lines).join('\n').toUtf8());
        ConvertDirectorySource(source, database.file(QStringLiteral("lpu.dat")));
    }

    // Adds one placeholder per value after the key, e.g. columns "c_mode, aw_5" with two values
    // give "insert into compl (GUID_, c_mode, aw_5) values (?, ?, ?)"; columns and values must
    // match in count.
    void addAppeal(const QString& guid, const QString& columns = {}, const QVariantList& values = {})
    {
        database.exec(QStringLiteral("insert into compl (GUID_") +
                          (columns.isEmpty() ? QString() : ", " + columns) + QStringLiteral(") values (?") +
                          QString(", ?").repeated(int(values.size())) + QStringLiteral(")"),
                      QVariantList{guid} + values);
    }

    TestDatabase database;
    QString local;
};

TEST_F(Maintenance, PurgesEveryKindOfOrphanAndKeepsTheRest)
{
    // The first appeal is deleted, so it is removed as old; the second is kept and points to file
    // 1. The third belongs to a workplace with no sets row, so it is removed as incorrect; the
    // fourth is foreign but known, so it stays.
    addAppeal(local, QStringLiteral("DELETED, d_name"), {1, QStringLiteral("удалено")});
    addAppeal(local, QStringLiteral("DELETED, d_name, file_id"), {0, QStringLiteral("своя"), 1});
    addAppeal(UnknownWorkplace, QStringLiteral("d_name"), {QStringLiteral("без рабочего места")});
    addAppeal(OtherWorkplace, QStringLiteral("d_name"), {QStringLiteral("чужая")});
    // Form 2 has a null F_TYPE and form 3 belongs to the unknown workplace, which makes the two
    // incorrect form rows the log reports.
    database.exec(QStringLiteral("insert into form (form_id, GUID_, F_TYPE) values (1, ?, 7)"), {local});
    database.exec(QStringLiteral("insert into form (form_id, GUID_, F_TYPE) values (2, ?, null)"), {local});
    database.exec(QStringLiteral("insert into form (form_id, GUID_, F_TYPE) values (3, ?, 7)"),
                  {UnknownWorkplace});
    // Three rows go: the null answer of form 1, the answer of form 3 (that form is removed) and
    // the answer of form 42, which never existed. Only quest 10 of form 1 is left.
    database.exec(QStringLiteral("insert into form_quest (FORM_ID, QUEST_ID, ANSW) values "
                                 "(1, 10, 'да'), (1, 11, null), (3, 10, 'да'), (42, 10, 'да')"));
    database.exec(QStringLiteral("insert into mee (GUID_, d_name) values (?, 'свой'), (?, 'чужой')"),
                  {local, UnknownWorkplace});
    // File 1 is referenced by the kept appeal's file_id; file 2 is referenced by nothing and is
    // purged.
    database.exec(QStringLiteral("insert into files (file_id, name) values (1, 'нужный'), (2, 'лишний')"));

    RecordingProgress progress;
    Answers answers;
    // Even a workplace key that matches nothing keeps the local row: it is the first row of sets.
    RunMaintenance(QString(), progress, answers.hooks());

    EXPECT_EQ(column(QStringLiteral("select d_name from compl order by compl_id")),
              QStringList({QStringLiteral("своя"), QStringLiteral("чужая")}));
    EXPECT_EQ(column(QStringLiteral("select form_id from form")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(column(QStringLiteral("select QUEST_ID from form_quest")), QStringList{QStringLiteral("10")});
    EXPECT_EQ(column(QStringLiteral("select d_name from mee")), QStringList{QStringLiteral("свой")});
    EXPECT_EQ(column(QStringLiteral("select GUID_ from sets order by SETS_ID")),
              QStringList({local, OtherWorkplace}))
        << "the workplace without records goes, the local one never does";
    EXPECT_EQ(column(QStringLiteral("select name from files")), QStringList{QStringLiteral("нужный")});

    const QString text = log();
    for (const char* line :
         {"Начало профилактики...", "Удалено старых строк compl: 1", "Удалено некорректных строк compl: 1",
          "Удалено некорректных строк form: 2", "Удалено некорректных строк form_quest: 3",
          "Удалено некорректных строк mee: 1", "Удалено старых строк sets: 1",
          "Удалено старых строк files: 1", "SQL: update compl set cres_2_2_2f=0 where cres_2_2_2f is null",
          "Профилактика завершена"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    // Full maintenance announces 10 steps in its first start.
    EXPECT_EQ(progress.starts.first(), std::make_pair(10, QStringLiteral("Идет обработка...")));
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("Удаление некорректных строк form_quest")));
    EXPECT_GT(progress.finished, 0);
    EXPECT_EQ(answers.informed, QStringList{QStringLiteral("Профилактика завершена")});
    // The workplace is identified exactly once per run.
    EXPECT_EQ(answers.identified, 1);
}

TEST_F(Maintenance, TheLocalRowIsKeptByItsKeyToo)
{
    // The local row is not the first one here: its key, bound as a value, keeps it.
    database.exec(QStringLiteral("delete from sets where GUID_=?"), {local});
    database.exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER) values (?, 'Свое', '0.98')"),
                  {local});
    // Giving OtherWorkplace an appeal keeps its sets row; IdleWorkplace has no rows and is
    // dropped.
    addAppeal(OtherWorkplace);
    RecordingProgress progress;
    Answers answers;
    RunMaintenance(local, progress, answers.hooks());
    EXPECT_EQ(column(QStringLiteral("select GUID_ from sets order by SETS_ID")),
              QStringList({OtherWorkplace, local}));
}

TEST_F(Maintenance, NullResultSumsBecomeZero)
{
    // Two of the sums are null and one has a value, so the test shows that only nulls are
    // replaced.
    addAppeal(local, QStringLiteral("cres_1_1, cres_2_2_2f, cres_2_2_1s"), {QVariant(), QVariant(), 250.5});
    RecordingProgress progress;
    Answers answers;
    RunMaintenance(local, progress, answers.hooks());
    // The stored zeros come back as 0.0 in the concatenation; a null left in any column would make
    // the whole string null.
    EXPECT_EQ(
        column(QStringLiteral("select cres_1_1 || '|' || cres_2_2_2f || '|' || cres_2_2_1s from compl")),
        QStringList{QStringLiteral("0.0|0.0|250.5")});
}

TEST_F(Maintenance, AnswerDatesOfOralAppeals)
{
    struct Case
    {
        int mode;
        QString stored;
        QString after;
    };
    // Only rows with c_mode 0 are repaired. Trailing underscores of the input mask are stripped,
    // while a full empty mask, an impossible date like 31 February and plain text become NULL.
    // Complete dates in either format stay, and the mode 1 row keeps its mask.
    const Case cases[] = {
        {0, QStringLiteral("01.02.2020"), QStringLiteral("01.02.2020")},
        {0, QStringLiteral("2020-02-01"), QStringLiteral("2020-02-01")},
        {0, QStringLiteral("01.02.2020_"), QStringLiteral("01.02.2020")},
        {0, QStringLiteral("1_.02.2020"), QStringLiteral("1.02.2020")},
        {0, QStringLiteral("__.__.____"), QStringLiteral("NULL")},
        {0, QStringLiteral("31.02.2020"), QStringLiteral("NULL")},
        {0, QStringLiteral("вчера"), QStringLiteral("NULL")},
        {1, QStringLiteral("__.__.____"), QStringLiteral("__.__.____")},
    };
    for (const Case& c : cases)
        addAppeal(local, QStringLiteral("c_mode, aw_5"), {c.mode, c.stored});
    RecordingProgress progress;
    // Five of the seven mode 0 rows change, yet 6 saves are counted: the all-mask row is saved
    // once for stripping and again for clearing.
    EXPECT_EQ(RepairAnswerDates(database.db(), progress), 6) << "the empty mask is saved twice";
    const QStringList after = column(QStringLiteral("select aw_5 from compl order by compl_id"));
    // value(i) gives an empty string past the end, so a missing row fails the comparison instead
    // of reading out of range.
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(after.value(i), cases[i].after) << cases[i].stored.toStdString();
    // The progress counts only the seven mode 0 rows, which shows the mode 1 row is not examined.
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("Корректировка ошибочных дат 7/7")));
    EXPECT_TRUE(log().contains(QStringLiteral("Изменено строк compl: 6")));
}

class FacilityFixUps : public Maintenance
{
protected:
    // Facility rows go straight into lpu, so the territory and name of numbers 2701 and 2702 are
    // known without loading the directory file.
    void SetUp() override
    {
        Maintenance::SetUp();
        database.exec(
            QStringLiteral("insert into lpu (Npp, TerrName, Name) values "
                           "(2701, 'Велмарск', 'ГБУЗ Городская больница'), (2702, 'Заречье', 'ЦРБ')"));
    }
};

TEST_F(FacilityFixUps, DisplayTextsBecomeFacilityNumbers)
{
    // A form's Lpu text in "territory. name" form is split into LpuNpp, Terr and Lpu as well.
    database.exec(
        QStringLiteral(
            "insert into form (GUID_, F_TYPE, Lpu) values (?, 7, 'Велмарск. ГБУЗ Городская больница')"),
        {local});
    const QString columns = QStringLiteral("Lpu, LpuDept, Terr, aw_2_4");
    // Row 1 matches 2702 exactly and its lower-case aw_2_4 still matches 2701, so matching ignores
    // case. Row 2 matches 2701 in upper case. Row 3 has a known territory but an unknown facility,
    // so the rest moves to LpuDept. Row 4 has no territory, so its whole text moves to LpuDept and
    // the number in aw_2_4 stays. Row 5 already has its department text and is left alone.
    addAppeal(local, columns,
              {QStringLiteral("Заречье. ЦРБ"), QVariant(), QVariant(),
               QStringLiteral("велмарск. гбуз городская больница")});
    addAppeal(local, columns,
              {QStringLiteral("ВЕЛМАРСК. ГБУЗ ГОРОДСКАЯ БОЛЬНИЦА"), QVariant(), QVariant(), QVariant()});
    addAppeal(local, columns,
              {QStringLiteral("Заречье. Поликлиника №2. Хирургия"), QVariant(), QVariant(), QVariant()});
    addAppeal(local, columns,
              {QStringLiteral("Частный кабинет"), QVariant(), QVariant(), QStringLiteral("2702")});
    addAppeal(local, columns,
              {QVariant(), QStringLiteral("ул. Ленина, 5"), QStringLiteral("Заречье"), QVariant()});

    RecordingProgress progress;
    FixFacilityReferences(database.db(), progress);
    // Each column is wrapped in coalesce, so a null shows as '-' instead of making the whole
    // concatenation null.
    const QString all = QStringLiteral("select coalesce(LpuNpp, '-') || '|' || coalesce(Terr, '-') || '|' || "
                                       "coalesce(Lpu, '-') || '|' || coalesce(LpuDept, '-') || '|' || "
                                       "coalesce(aw_2_4, '-') from compl order by compl_id");
    const QStringList expected{
        QStringLiteral("2702|Заречье|ЦРБ|-|2701"),
        QStringLiteral("2701|Велмарск|ГБУЗ Городская больница|-|-"),
        QStringLiteral("-|Заречье|-|Поликлиника №2. Хирургия|-"),
        QStringLiteral("-|-|-|Частный кабинет|2702"),
        QStringLiteral("-|Заречье|-|ул. Ленина, 5|-"),
    };
    EXPECT_EQ(column(all), expected);
    EXPECT_EQ(column(QStringLiteral("select LpuNpp || '|' || Terr || '|' || Lpu from form")),
              QStringList{QStringLiteral("2701|Велмарск|ГБУЗ Городская больница")});
    // Run on its own, the facility pass announces 6 steps.
    EXPECT_EQ(progress.starts, (QList<std::pair<int, QString>>{{6, QStringLiteral("Идет обработка...")}}));
    // Each statement is written to the log with an SQL: prefix, the last one included.
    EXPECT_TRUE(log().contains(QStringLiteral("SQL: ") + FacilityReferenceStatements().last()));

    // A second run finds nothing more to do: the department texts keep what is left of them.
    FixFacilityReferences(database.db(), progress);
    EXPECT_EQ(column(all), expected);
}

TEST_F(FacilityFixUps, AFailureRollsBackEveryStatementAndClosesTheProgress)
{
    // Both columns hold a matching text, so the statements that fill LpuNpp and split Lpu would
    // change this row if they were not rolled back.
    addAppeal(local, QStringLiteral("Lpu, aw_2_4"),
              {QStringLiteral("Заречье. ЦРБ"), QStringLiteral("Заречье. ЦРБ")});
    // The last statement fails.
    database.exec(QStringLiteral("create trigger refuse before update of aw_2_4 on compl "
                                 "begin select raise(abort, 'отказано'); end"));
    RecordingProgress progress;
    try {
        // The trigger's abort message has to reach the caller inside the Error text.
        FixFacilityReferences(database.db(), progress);
        FAIL() << "the error must pass on";
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("отказано"))) << e.text().toStdString();
    }
    // The progress is closed exactly once, even though the error escapes.
    EXPECT_EQ(progress.finished, 1);
    // LpuNpp is still null and Lpu is whole, so the statements that ran before the failing one
    // were undone too.
    EXPECT_EQ(column(QStringLiteral("select coalesce(LpuNpp, '-') || '|' || Lpu from compl")),
              QStringList{QStringLiteral("-|Заречье. ЦРБ")});
    QSqlQuery begin(database.db());
    // SQLite refuses begin inside an open transaction, so success here shows the failed pass
    // rolled back and ended its transaction.
    EXPECT_TRUE(begin.exec(QStringLiteral("begin"))) << "no transaction is left open";
    begin.exec(QStringLiteral("rollback"));
}

TEST_F(Maintenance, TheFacilityDirectoryIsReloadedAndTheReferencesFixed)
{
    // The source line holds name, number and full territory name; maintenance reloads lpu from it
    // and then matches the appeal's Lpu text against the loaded row.
    writeFacilities({QStringLiteral("Велмарск. ГБУЗ\t2701\tгород Велмарск")});
    addAppeal(local, QStringLiteral("Lpu"), {QStringLiteral("Велмарск. ГБУЗ")});
    RecordingProgress progress;
    Answers answers;
    RunMaintenance(local, progress, answers.hooks());
    EXPECT_EQ(column(QStringLiteral("select LpuNpp from compl")), QStringList{QStringLiteral("2701")});
    EXPECT_TRUE(log().contains(QStringLiteral("Загружено строк lpu: 1")));
}

TEST_F(Maintenance, AFailingStatementEndsMaintenanceWithTheConnectionOpen)
{
    // The unknown-workplace mee row must be deleted as an orphan, and the trigger aborts that
    // delete, so maintenance throws part way through.
    database.exec(QStringLiteral(
        "create trigger refuse before delete on mee begin select raise(abort, 'нельзя'); end"));
    database.exec(QStringLiteral("insert into mee (GUID_) values (?)"), {UnknownWorkplace});
    RecordingProgress progress;
    Answers answers;
    EXPECT_THROW(RunMaintenance(local, progress, answers.hooks()), Error);
    // After the throw, the progress is closed, the local connection is still open, no completion
    // message is shown and the trigger's text is in the log.
    EXPECT_GT(progress.finished, 0);
    EXPECT_TRUE(database.dm().LocalConnected());
    EXPECT_TRUE(answers.informed.isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("нельзя")));
}

// ---- compaction ----

class Compaction : public Maintenance
{
protected:
    // Path of the local database file inside the test folder.
    QString databaseFile() const { return database.file(QStringLiteral("Orvela.db")); }
    QStringList folderFiles() const
    {
        QStringList files =
            QDir(database.path()).entryList({QStringLiteral("Orvela*")}, QDir::Files, QDir::Name);
        return files;
    }
};

TEST_F(Compaction, LeavesTheCompactedDatabaseAndTheCopyOfThePreviousFile)
{
    // Two hundred deleted rows of long text are purged first, which leaves free pages for
    // compaction to reclaim, so the file must shrink.
    for (int i = 0; i < 200; ++i)
        addAppeal(local, QStringLiteral("d_name, DELETED"),
                  {QStringLiteral("строка %1").arg(i).repeated(20), 1});
    addAppeal(local, QStringLiteral("d_name"), {QStringLiteral("остается")});
    // Group read without group write is set here, so the test can check that the rebuilt file
    // takes over these bits.
    QFile::setPermissions(databaseFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const qint64 before = QFileInfo(databaseFile()).size();

    RecordingProgress progress;
    Answers answers;
    answers.compact = true;
    RunMaintenance(local, progress, answers.hooks());

    EXPECT_EQ(answers.asked,
              QStringList{QStringLiteral(
                  "Выполнить сжатие базы данных? Для этого все пользователи должны быть отключены.")});
    EXPECT_TRUE(answers.warned.isEmpty()) << answers.warned.join('\n').toStdString();
    // The previous file is kept as the copy, and the temporary file compaction wrote is gone once
    // it replaced the database.
    EXPECT_TRUE(QFileInfo::exists(database.file(QStringLiteral("Orvela_copy.db"))));
    EXPECT_FALSE(QFileInfo::exists(database.file(QStringLiteral("Orvela_tmp.db"))));
    EXPECT_LT(QFileInfo(databaseFile()).size(), before);
    EXPECT_EQ(QFile::permissions(databaseFile()) & (QFile::ReadGroup | QFile::WriteGroup), QFile::ReadGroup)
        << "the file keeps its permissions";
    // Compaction reopens the local connection, which the select below depends on.
    ASSERT_TRUE(database.dm().LocalConnected());
    EXPECT_EQ(column(QStringLiteral("select d_name from compl")), QStringList{QStringLiteral("остается")});
    const QString text = log();
    for (const QString& line : QStringList{
             QStringLiteral("Сжатие данных..."), QStringLiteral("Файл базы данных: ") + databaseFile(),
             QStringLiteral("Временный файл: ") + database.file(QStringLiteral("Orvela_tmp.db")),
             QStringLiteral("Копия сохранена в: ") + database.file(QStringLiteral("Orvela_copy.db"))})
        EXPECT_TRUE(text.contains(line)) << line.toStdString();
    EXPECT_EQ(answers.informed, QStringList{QStringLiteral("Профилактика завершена")});
}

TEST_F(Compaction, AnsweringNoStillEndsMaintenance)
{
    RecordingProgress progress;
    Answers answers;
    // With compact left false, the question is still asked once, maintenance still reports
    // completion and no copy is made.
    RunMaintenance(local, progress, answers.hooks());
    EXPECT_EQ(answers.asked.size(), 1);
    EXPECT_EQ(answers.informed, QStringList{QStringLiteral("Профилактика завершена")});
    EXPECT_FALSE(QFileInfo::exists(database.file(QStringLiteral("Orvela_copy.db"))));
}

TEST_F(Compaction, RefusedWhileAnotherCopyOfTheProgramHoldsTheFile)
{
    addAppeal(local, QStringLiteral("d_name"), {QStringLiteral("остается")});
    // Another copy of the program, as it holds the file while it runs.
    DatabaseUseLock otherCopy;
    // A second lock holder in this process takes a shared lock, as a running copy of the program
    // does.
    ASSERT_EQ(otherCopy.AcquireShared(databaseFile()), DatabaseUseLock::Result::Locked);
    Answers answers;
    // Compaction needs the file to itself, so it refuses with one warning, makes no copy and
    // leaves the data and connection as they were.
    EXPECT_FALSE(CompactLocalDatabase(answers.hooks()));
    ASSERT_EQ(answers.warned.size(), 1);
    EXPECT_TRUE(answers.warned.first().startsWith(QStringLiteral("Сжатие не произведено")));
    EXPECT_FALSE(QFileInfo::exists(database.file(QStringLiteral("Orvela_copy.db"))));
    EXPECT_TRUE(database.dm().LocalConnected());
    EXPECT_EQ(column(QStringLiteral("select d_name from compl")), QStringList{QStringLiteral("остается")});

    // The other copy has gone: now it is done.
    otherCopy.Release();
    answers.warned.clear();
    // Once the shared lock is released, the same call compacts and leaves the copy.
    EXPECT_TRUE(CompactLocalDatabase(answers.hooks()));
    EXPECT_TRUE(answers.warned.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(database.file(QStringLiteral("Orvela_copy.db"))));
}

TEST_F(Compaction, RefusedWhileAnotherConnectionHasTheFileOpen)
{
    const QString name = QStringLiteral("another_connection");
    {
        // A second SQLite connection that has run a read keeps the file open, which is also enough
        // to refuse compaction.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(databaseFile());
        ASSERT_TRUE(other.open());
        QSqlQuery read(other);
        ASSERT_TRUE(read.exec(QStringLiteral("select count(*) from sets")));
        Answers answers;
        EXPECT_FALSE(CompactLocalDatabase(answers.hooks()));
        EXPECT_EQ(answers.warned.size(), 1);
        EXPECT_FALSE(QFileInfo::exists(database.file(QStringLiteral("Orvela_copy.db"))));
        EXPECT_TRUE(database.dm().LocalConnected());
        // The connection is closed and its QSqlDatabase handles leave scope before removeDatabase,
        // which Qt expects of a connection being removed.
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
}

TEST_F(Compaction, AFailedCompactionLeavesNoTemporaryFile)
{
    const QString target = database.file(QStringLiteral("missing folder/out.db"));
    // The target's folder does not exist, so compaction throws and leaves nothing at the target.
    EXPECT_THROW(CompactDatabase(databaseFile(), target), Error);
    EXPECT_FALSE(QFileInfo::exists(target));
    // The suffix goes before the last extension only: "/data/base.v2.db" becomes
    // "/data/base.v2_tmp.db".
    EXPECT_EQ(CompactionTempName(QStringLiteral("/data/base.v2.db")), QStringLiteral("/data/base.v2_tmp.db"));
    EXPECT_EQ(CompactionCopyName(QStringLiteral("/data/base.db")), QStringLiteral("/data/base_copy.db"));
}

// ---- the journal of a shared database ----

TEST(SharedDatabase, NetworkFileSystemsAreKnownByTheirType)
{
    for (const char* type : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "ceph"})
        EXPECT_TRUE(IsNetworkFileSystem(QString::fromLatin1(type))) << type;
    // Local types are rejected, and so is an empty type.
    for (const char* type : {"ext4", "xfs", "btrfs", "tmpfs", "overlay", "zfs", "vfat", ""})
        EXPECT_FALSE(IsNetworkFileSystem(QString::fromLatin1(type))) << type;
}

TEST(SharedDatabase, WalOnALocalFolderAndTheRollbackJournalOnANetworkShare)
{
    struct Case
    {
        const char* type;
        const char* mode;
    };
    for (const Case& c : {Case{"ext4", "wal"}, Case{"cifs", "delete"}, Case{"nfs4", "delete"}}) {
        SCOPED_TRACE(c.type);
        const QString type = QString::fromLatin1(c.type);
        // The probe is global: every file reports the forced type until it is reset after each
        // case, so the later tests see the real file system.
        SetFileSystemTypeProbe([type](const QString&) { return type; });
        {
            // The inner scope closes this database before the probe is reset.
            TestDatabase database;
            EXPECT_EQ(database.dm().LocalJournalMode(), QString::fromLatin1(c.mode));
            EXPECT_EQ(database.scalar(QStringLiteral("pragma journal_mode")).toString(),
                      QString::fromLatin1(c.mode));
        }
        SetFileSystemTypeProbe({});
    }
    // With no probe set, the journal mode follows the real type of the test folder.
    TestDatabase real;
    EXPECT_EQ(real.dm().LocalJournalMode(), JournalModeFor(real.file(QStringLiteral("Orvela.db"))))
        << "the real type of the test folder decides";
}

TEST(SharedDatabase, ACopyThatCompactsKeepsOthersFromOpeningTheFile)
{
    TestDatabase database;
    const QString file = database.file(QStringLiteral("Orvela.db"));
    DatabaseUseLock compacting;
    // The shared lock can become exclusive only after the test database closes, since its own
    // shared lock would block the upgrade.
    ASSERT_EQ(compacting.AcquireShared(file), DatabaseUseLock::Result::Locked);
    database.dm().CloseLocalDatabase();
    ASSERT_TRUE(compacting.TryExclusive());
    // While the exclusive lock is held, opening fails with a message saying the file is being
    // compacted; after release, opening succeeds.
    EXPECT_FALSE(database.dm().OpenLocalDatabase());
    EXPECT_TRUE(database.dm().LocalConnectError.contains(QStringLiteral("сжимается")));
    compacting.Release();
    EXPECT_TRUE(database.dm().OpenLocalDatabase());
}

// The descriptors of this process open on a file.
int descriptorsOpenOn(const QString& path)
{
    // Counts the entries in /proc/self/fd that link to the canonical path; this relies on the
    // Linux proc file system.
    int count = 0;
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const QFileInfo& fd :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        if (fd.symLinkTarget() == target)
            ++count;
    }
    return count;
}

TEST(SharedDatabase, NothingButSQLiteOpensTheDatabaseFile)
{
    // Closing any other descriptor of the file would drop every lock SQLite holds on it.
    TestDatabase database;
    const QString file = database.file(QStringLiteral("Orvela.db"));
    ASSERT_TRUE(database.dm().LocalUseLock().Held());
    // SQLite's descriptor is the only one on the database file, and the use lock is kept on a
    // separate lock file next to it.
    EXPECT_EQ(descriptorsOpenOn(file), 1);
    EXPECT_TRUE(QFileInfo::exists(DatabaseLockFile(file)));
}

TEST(SharedDatabase, TheUseLockOutlivesAnyOtherDescriptorOfItsFileClosed)
{
    TestDatabase database;
    const QString file = database.file(QStringLiteral("Orvela.db"));
    {
        // Opening and closing another descriptor on the lock file must leave the running copy's
        // lock in place.
        QFile lockFile(DatabaseLockFile(file));
        ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    }
    DatabaseUseLock another;
    ASSERT_EQ(another.AcquireShared(file), DatabaseUseLock::Result::Locked);
    // While the test database is open, its shared lock blocks the upgrade; once it closes, the
    // exclusive lock is granted.
    EXPECT_FALSE(another.TryExclusive()) << "the running copy still holds the file";
    database.dm().CloseLocalDatabase();
    EXPECT_TRUE(another.TryExclusive());
}

TEST(SharedDatabase, TheLockFileTakesTheDatabasesPermissionsWhateverTheUmask)
{
    // The operators of one office share the database through its group: each must be able to lock
    // it, whoever made the lock file first.
    TestDatabase database;
    const QString file = database.file(QStringLiteral("Orvela.db"));
    database.dm().CloseLocalDatabase();
    // The lock file is removed, so opening has to create it again under the umask set below.
    QFile::remove(DatabaseLockFile(file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                QFile::WriteGroup | QFile::ReadUser | QFile::WriteUser));
    // The umask 027 would clear group write on a new file; it is restored before the assertions,
    // so a failure cannot leak it into later tests.
    const mode_t before = ::umask(027);
    const bool opened = database.dm().OpenLocalDatabase();
    ::umask(before);
    ASSERT_TRUE(opened);
    // The lock file gets group read and write like the database, and no access for others.
    EXPECT_EQ(QFile::permissions(DatabaseLockFile(file)) &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::ReadGroup | QFile::WriteGroup);
}

// ---- directory loads ----

TEST_F(Maintenance, ALoadWhoseLogCannotBeWrittenLeavesNoTransactionOpen)
{
    // The existing row shows whether the failed load changed the table.
    database.exec(QStringLiteral("insert into mkb (KMKB, NMKB) values ('A00', 'Холера')"));
    const QString source = database.file(QStringLiteral("mkb.tsv"));
    database.writeFile(QStringLiteral("mkb.tsv"), "KMKB\tNMKB\nB00\tОдин\n");
    ConvertDirectorySource(source, database.file(QStringLiteral("mkb.dat")));
    // The log is a folder: every write to it fails.
    QFile::remove(UpdateLogPath());
    // A folder at the log path makes every log write fail, so the load throws.
    ASSERT_TRUE(QDir().mkpath(UpdateLogPath()));
    NullProgress progress;
    EXPECT_THROW(LoadDiagnoses(database.db(), {}, &progress), Error);
    // The folder is removed before the checks, so log() and later tests find the log path usable
    // again.
    QDir(UpdateLogPath()).removeRecursively();
    EXPECT_EQ(column(QStringLiteral("select KMKB from mkb")), QStringList{QStringLiteral("A00")});
    QSqlQuery begin(database.db());
    // begin immediate needs the write lock, so success shows the failed load left no transaction
    // or lock behind.
    EXPECT_TRUE(begin.exec(QStringLiteral("begin immediate"))) << begin.lastError().text().toStdString();
    begin.exec(QStringLiteral("rollback"));
}

} // namespace
