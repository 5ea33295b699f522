// The upgrade chain: a database of an older structure brought to the program's version at start, by
// the batch program and on a connection of its own; what it refuses; what a failing step leaves.

#include "appeals/ComplSearch.h"
#include "appeals/ui/AppealCommands.h"
#include "appeals/ui/TFormDirCompl.h"
#include "directories/DirectoryFile.h"
#include "exchangeformat/MemTable.h"
#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "framework/SqliteHandle.h"
#include "framework/sSettings.h"
#include "shell/JetFunctions.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"
#include "upgrade/DatabaseVersion.h"
#include "upgrade/UpgradeChain.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

const QString Guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

// Prepares the statement, binds the values by position so that the i-th value fills the i-th '?',
// and executes it. If preparing or executing fails, the current test fails with the driver's
// message and the SQL text. A failed ASSERT returns only from this helper, so the calling test
// carries on, marked as failed.
void run(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(db);
    ASSERT_TRUE(query.prepare(sql)) << query.lastError().text().toStdString() << "\n" << sql.toStdString();
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString() << "\n" << sql.toStdString();
}

// Runs the query unprepared. A failed exec is only an EXPECT, so the caller gets an empty list and
// goes on. Each row holds every column of the record, in select order, as the driver returned it.
QList<QVariantList> rows(QSqlDatabase db, const QString& sql)
{
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString() << "\n" << sql.toStdString();
    QList<QVariantList> result;
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < query.record().count(); ++c)
            row << query.value(c);
        result << row;
    }
    return result;
}

// The rows of a query, one text a row: the values joined by "|", NULL written as such.
std::string rowTexts(QSqlDatabase db, const QString& sql)
{
    QStringList lines;
    for (const QVariantList& row : rows(db, sql)) {
        QStringList values;
        for (const QVariant& value : row)
            values << (value.isNull() ? QStringLiteral("NULL") : value.toString());
        lines << values.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Takes the first column of the first row. With no rows it returns a null QVariant, so toInt()
// gives 0 and toString() gives an empty text.
QVariant scalar(QSqlDatabase db, const QString& sql)
{
    const QList<QVariantList> found = rows(db, sql);
    return found.isEmpty() ? QVariant() : found.first().value(0);
}

// The structure of a database as SQLite describes it: every table and view with its columns in
// order (name, declared type, not null, default, key), every index with its table, uniqueness and
// columns (expressions included).
std::string schemaOf(QSqlDatabase db)
{
    QStringList lines;
    // The filter leaves out SQLite's own objects, such as autoindexes and sqlite_sequence.
    // Ordering by type, then by lower-cased name, makes two databases whose names differ only in
    // case produce the same text.
    for (const QVariantList& object :
         rows(db,
              QStringLiteral("select type, name, tbl_name from sqlite_master where name not like 'sqlite_%' "
                             "order by type, lower(name)"))) {
        const QString type = object.value(0).toString();
        // Names are lower-cased because the upgrade steps and the template may spell the same
        // table or index with different case.
        const QString name = object.value(1).toString().toLower();
        if (type == QLatin1String("index")) {
            lines << QStringLiteral("index %1 on %2").arg(name, object.value(2).toString().toLower());
            for (const QVariantList& list :
                 rows(db, QStringLiteral("select name, \"unique\", origin, partial from "
                                         "pragma_index_list('%1')")
                              .arg(object.value(2).toString()))) {
                if (list.value(0).toString().toLower() == name)
                    lines << QStringLiteral("  unique %1").arg(list.value(1).toInt());
            }
            for (const QVariantList& column :
                 rows(db,
                      QStringLiteral("select seqno, cid, name, desc, coll, key from pragma_index_xinfo('%1')")
                          .arg(name)))
                lines << QStringLiteral("  %1 %2 %3 %4 %5 %6")
                             .arg(column.value(0).toString(), column.value(1).toString(),
                                  column.value(2).toString().toLower(), column.value(3).toString(),
                                  column.value(4).toString(), column.value(5).toString());
            // An index has no table_info, so it skips the column listing below.
            continue;
        }
        lines << type + QLatin1Char(' ') + name;
        // For a view, this lists the view's result columns. A missing default is written as
        // "null", so every line keeps six fields.
        for (const QVariantList& column :
             rows(db, QStringLiteral(
                          "select cid, name, type, \"notnull\", dflt_value, pk from pragma_table_info('%1')")
                          .arg(name)))
            lines << QStringLiteral("  %1 %2 %3 %4 %5 %6")
                         .arg(column.value(0).toString(), column.value(1).toString(),
                              column.value(2).toString().toLower(), column.value(3).toString(),
                              column.value(4).isNull() ? QStringLiteral("null") : column.value(4).toString(),
                              column.value(5).toString());
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Turns a database made from the template into one of the structure of 0.40: what the steps after
// 0.40 add is taken away (the indexes over those columns with them), and the workplace row says 0.40.
void makeVersion040(QSqlDatabase db)
{
    // The indexes are dropped first because SQLite refuses to drop a column that an index still
    // uses. The final update changes every row of sets, so the workplace row must already exist,
    // or the database keeps no version text at all.
    for (const char* statement : {
             "drop index compl_report_date",
             "drop index compl_report_date_forms",
             "drop index compl_overview",
             "drop index compl_overview_justified",
             "alter table compl drop column dontrprt",
             "alter table compl drop column ForRprtDate",
             "alter table compl drop column d_pol",
             "alter table form drop column d_degree",
             "alter table form drop column d_region",
             "alter table form drop column d_rayon",
             "alter table form drop column d_phone",
             "drop table mareas",
             "update sets set VER='0.40'",
         })
        run(db, QString::fromUtf8(statement));
}

// Inserts a single workplace row under Guid. The default version is the one the program reports in
// its window title, so a database made from the template plus this row needs no upgrade.
void addLocalWorkplace(QSqlDatabase db, const QString& version = QStringLiteral("0.98"))
{
    run(db,
        QStringLiteral(
            "insert into sets (GUID_, CLIENT, VER, SMO, SMONAME) values (?, 'Приемная', ?, 2, 'СК')"),
        {Guid, version});
}

// A database of the structure of 0.40, made from the template, whose structure it remembers.
struct Database040 : TestDatabase
{
    // The member initializer runs before the constructor body, so templateSchema captures the
    // untouched template, before the workplace row and the downgrade. The base TestDatabase is
    // constructed first, which is why db() is already usable here.
    Database040() : templateSchema(schemaOf(db()))
    {
        addLocalWorkplace(db());
        makeVersion040(db());
    }
    const std::string templateSchema;
};

// What the chain showed and asked.
class RecordingPrompts : public UpgradePrompts
{
public:
    void Warn(const QString& text) override { warnings << text; }
    void Inform(const QString& text) override { informed << text; }
    void ShowError(const QString& text) override { errors << text; }
    void ResetColumns() override
    {
        ++resets;
        UpgradePrompts::ResetColumns();
    }

    QStringList warnings;
    QStringList informed;
    QStringList errors;
    int resets = 0;
};

// Reads the update log from the test's program folder. A missing log gives a null text, which
// compares equal to QString(), so a run that logged nothing can be checked this way.
QString logText(const TestProgramFolder& folder)
{
    QFile log(folder.file(QStringLiteral("Orvela_upd.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll());
}

// The lines of the log that say a step completed, without their time stamps; each must carry one.
QStringList completedSteps(const QString& log)
{
    // Group 1 is the optional time stamp, "dd.dd.dddd, dd:dd:dd. ". It is optional so that an
    // unstamped completion line is still found and then reported by the EXPECT below. The
    // multiline option anchors ^ and $ at each line. The regex is static, so it is compiled once.
    static const QRegularExpression line(
        QStringLiteral(
            "^(\\d\\d\\.\\d\\d\\.\\d{4}, \\d\\d:\\d\\d:\\d\\d\\. )?(Обновление базы до версии .*)$"),
        QRegularExpression::MultilineOption);
    QStringList steps;
    for (auto match = line.globalMatch(log); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        EXPECT_FALSE(found.captured(1).isEmpty()) << found.captured(0).toStdString();
        // trimmed() drops a trailing carriage return that $ leaves inside the capture when the log
        // uses CRLF line ends.
        steps << found.captured(2).trimmed();
    }
    return steps;
}

TEST(UpgradeChain, ADatabaseAt040EndsWithTheTemplateStructureAndItsRowsKept)
{
    Database040 database;
    QSqlDatabase db = database.db();
    // Rows of 0.40: a complaint, a statement, a questionnaire; the appeal counter stands at 10.
    run(db,
        QStringLiteral(
            "insert into compl (compl_id, guid_, in_dat, in_numb, c_type, d_name, d_dr, d_addr, "
            "prreason) values (7, ?, '2013-05-06', 1, 0, 'Иванова А.И.', '1950-01-02', 'ул. Мира, 1', "
            "'продлено')"),
        {Guid});
    run(db,
        QStringLiteral("insert into compl (compl_id, guid_, in_dat, in_numb, c_type, d_name) values "
                       "(8, ?, '2013-05-07', 2, 1, 'Петров')"),
        {Guid});
    // Appeal 10 is inserted and deleted again, so the highest remaining id is 8 while the counter
    // stands at 10.
    run(db, QStringLiteral("insert into compl (compl_id, guid_, in_dat) values (10, ?, '2013-05-08')"),
        {Guid});
    run(db, QStringLiteral("delete from compl where compl_id=10"));
    run(db,
        QStringLiteral("insert into form (form_id, guid_, f_type, in_dat, d_finpos, Terr, OperFIO) values "
                       "(3, ?, 6, '2013-06-01', 'рабочий', 'Город', 'Петрова')"),
        {Guid});
    RecordingPrompts prompts;
    NullProgress progress;

    // ADOQuerySets is passed to the local upgrade; the side-database test below calls
    // UpgradeDatabase without it.
    EXPECT_TRUE(UpgradeLocalDatabase(database.db(), *database.dm().ADOQuerySets, prompts, progress));

    EXPECT_EQ(schemaOf(db), database.templateSchema);
    EXPECT_EQ(database.scalar(QStringLiteral("select VER from sets")).toString(), QStringLiteral("0.98"));
    // Exactly one warning, UpgradeWarning, is expected: it is shown once before the first step,
    // not once per step.
    EXPECT_EQ(prompts.warnings, QStringList{UpgradeWarning()});
    EXPECT_EQ(prompts.informed, QStringList());
    EXPECT_EQ(prompts.errors, QStringList());

    // The complaint counts from its registration, the statement has no reporting date; nobody's
    // sex is known.
    EXPECT_EQ(
        rowTexts(db, QStringLiteral("select compl_id, d_name, d_dr, d_addr, prreason, dontrprt, ForRprtDate, "
                                    "d_pol from compl order by compl_id")),
        "7|Иванова А.И.|1950-01-02|ул. Мира, 1|продлено|0|2013-05-06|NULL\n"
        "8|Петров|NULL|NULL|NULL|0|NULL|NULL");
    // If the counter had been lost when the table was rebuilt, this insert would get id 9 (max 8
    // plus 1). Getting 11 proves the counter of 10 survived the steps.
    run(db, QStringLiteral("insert into compl (guid_, in_dat) values (?, '2013-05-09')"), {Guid});
    EXPECT_EQ(database.scalar(QStringLiteral("select max(compl_id) from compl")).toInt(), 11)
        << "a number once given is not given again";
    EXPECT_EQ(
        rowTexts(db, QStringLiteral("select form_id, f_type, d_finpos, d_degree, d_region, d_rayon, d_phone, "
                                    "Terr, OperFIO from form")),
        "3|6|рабочий|NULL|NULL|NULL|NULL|Город|Петрова");

    // Versions 41 through 98 give 98 - 41 + 1 = 58 completion lines, expected in ascending order
    // and each exactly once.
    QStringList expectedSteps;
    for (int version = 41; version <= 98; ++version)
        expectedSteps << QStringLiteral("Обновление базы до версии 0.%1 завершено").arg(version);
    EXPECT_EQ(completedSteps(logText(database)), expectedSteps);
}

TEST(UpgradeChain, Step041AddsTheEmergencyCareQuestionsOfTheDirectory)
{
    Database040 database;
    RecordingPrompts prompts;
    NullProgress progress;
    // No directory files lie in the program folder: the reloads of later steps leave the questions.
    ASSERT_TRUE(UpgradeLocalDatabase(database.db(), *database.dm().ADOQuerySets, prompts, progress));

    MemTable directory;
    ASSERT_TRUE(ReadDirectoryFile(AssetsFolder() + QStringLiteral("/quests.dat"), directory));
    QList<QVariantList> expected;
    // Each expected row is built from the directory file the way the step is expected to store it:
    // the file's id, number, name and answers, with kind 6, DELETED 0 and an empty SUBNAME.
    for (directory.first(); !directory.eof(); directory.next()) {
        if (directory.fieldValue(QStringLiteral("F_TYPE")) != QLatin1String("6"))
            continue;
        expected << QVariantList{directory.fieldValue(QStringLiteral("QUEST_ID")).toInt(),
                                 6,
                                 directory.fieldValue(QStringLiteral("NUMB")).toInt(),
                                 0,
                                 QStringLiteral(""),
                                 directory.fieldValue(QStringLiteral("NAME")),
                                 directory.fieldValue(QStringLiteral("ALLANSW")),
                                 directory.fieldValue(QStringLiteral("DEFANSW"))};
    }
    // The step's expectation is eight questions; this guards against a changed asset silently
    // emptying the comparison below.
    ASSERT_EQ(expected.size(), 8);
    EXPECT_EQ(
        rows(database.db(), QStringLiteral("select QUEST_ID, F_TYPE, NUMB, DELETED, SUBNAME, NAME, ALLANSW, "
                                           "DEFANSW from quest order by QUEST_ID")),
        expected);
}

TEST(UpgradeChain, ColumnListsAreForgottenByTheStepsThatAskForIt)
{
    struct Case
    {
        QString version;
        bool forgotten;
    };
    // Starting at 0.40, the chain passes every step that resets the column lists. Starting at
    // 0.91, it passes none of them. The 0.91 case keeps the template structure and changes only
    // the version text.
    for (const Case& c : {Case{QStringLiteral("0.40"), true}, Case{QStringLiteral("0.91"), false}}) {
        SCOPED_TRACE(c.version.toStdString());
        TestDatabase database;
        addLocalWorkplace(database.db());
        if (c.version == QLatin1String("0.40"))
            makeVersion040(database.db());
        else
            database.exec(QStringLiteral("update sets set VER=?"), {c.version});
        // The column list is written before the upgrade, so its absence afterwards shows that a
        // reset dropped it. The Year value shows that the rest of the form's settings survive.
        RegWriteString(QStringLiteral("TFormDirCompl"), QStringLiteral("AllField"),
                       QStringLiteral("d_name`in_dat"));
        RegWriteString(QStringLiteral("TFormDirCompl"), QStringLiteral("Year"), QStringLiteral("2013"));
        RecordingPrompts prompts;
        NullProgress progress;
        ASSERT_TRUE(UpgradeLocalDatabase(database.db(), *database.dm().ADOQuerySets, prompts, progress));
        EXPECT_EQ(RegValueExists(QStringLiteral("TFormDirCompl"), QStringLiteral("AllField")), !c.forgotten);
        EXPECT_EQ(RegReadString(QStringLiteral("TFormDirCompl"), QStringLiteral("Year")),
                  QStringLiteral("2013"));
        // 0.46, 0.56, 0.57, 0.62, 0.66, 0.69 and 0.90 change what the registers show.
        EXPECT_EQ(prompts.resets, c.forgotten ? 7 : 0);
    }
}

TEST(UpgradeChain, SatisfactionAnswersAreRewrittenByTheStepsAfterTheirVersion)
{
    const QString longList =
        QStringLiteral("1. Удовлетворен(а)|2. Скорее удовлетворен(а), чем не удовлетворен(а)|"
                       "3. Скорее не удовлетворен(а), чем удовлетворен(а)|4. Не удовлетворен(а)|"
                       "99. Затрудняюсь ответить");
    const QString shortList = QStringLiteral("1. Удовлетворен(а)|2. Скорее удовлетворен(а)|"
                                             "3. Скорее не удовлетворен(а)|4. Не удовлетворен(а)|"
                                             "99. Затрудняюсь ответить");
    const QString list069 = QStringLiteral("1. Удовл-ен(а)|2. Скорее удовл-ен(а)|3. Скорее не удовле-ен(а)|"
                                           "4. Не удовл-ен(а)|99. Затрудняюсь ответить");
    const QString list090 = QStringLiteral("1. Удовл-ен(а)|2. Скорее удовл-ен(а)|3. Скорее не удовл-ен(а)|"
                                           "4. Не удовл-ен(а)|99. Затрудняюсь ответить");
    const QString longAnswer = QStringLiteral("2. Скорее удовлетворен(а), чем не удовлетворен(а)");
    const QString satisfied = QStringLiteral("1. Удовлетворен(а)");
    const QString rather = QStringLiteral("2. Скорее удовлетворен(а)");
    const QString ratherShort = QStringLiteral("2. Скорее удовл-ен(а)");
    const QString satisfiedShort = QStringLiteral("1. Удовл-ен(а)");

    struct Case
    {
        QString version;
        QString list10;  // question 8001 (kind 10), the long list before
        QString list11;  // question 8201 (kind 11), the short list before
        QString answer1; // question 8001's answer, the long second answer before
        QString answer2; // question 8002's answer, "1. Удовлетворен(а)" before
        QString answer3; // question 8003's answer, "2. Скорее удовлетворен(а)" before
    };
    // Each row gives the state expected after upgrading from that version. Starting at 0.91,
    // nothing changes. Starting at 0.70, question 8001's list and the answers to 8001 and 8002 are
    // shortened, while the kind-11 list and 8003's answer stay. Starting at 0.67, the kind-11 list
    // and 8003's answer change as well.
    const Case cases[] = {
        {QStringLiteral("0.66"), list069, list069, ratherShort, satisfiedShort, ratherShort},
        {QStringLiteral("0.67"), list090, list069, ratherShort, satisfiedShort, ratherShort},
        {QStringLiteral("0.70"), list090, shortList, ratherShort, satisfiedShort, rather},
        {QStringLiteral("0.91"), longList, shortList, longAnswer, satisfied, rather},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        TestDatabase database;
        addLocalWorkplace(database.db(), c.version);
        // Question 7101 is of kind 7 and serves as the control: its list and answers must not be
        // rewritten. Questions 8002 and 8003 have answers but no quest row.
        database.exec(QStringLiteral("insert into quest (QUEST_ID, F_TYPE, NUMB, ALLANSW) values "
                                     "(8001, 10, 10, ?), (8201, 11, 10, ?), (7101, 7, 10, ?)"),
                      {longList, shortList, longList});
        database.exec(QStringLiteral("insert into form_quest (FORM_ID, QUEST_ID, ANSW) values (1, 8001, ?), "
                                     "(1, 8002, ?), (1, 8003, ?), (1, 7101, ?), (2, 7101, ?)"),
                      {longAnswer, satisfied, rather, longAnswer, satisfied});
        RecordingPrompts prompts;
        NullProgress progress;
        ASSERT_TRUE(UpgradeLocalDatabase(database.db(), *database.dm().ADOQuerySets, prompts, progress));
        // Ordered by QUEST_ID, the rows come as 7101, 8001, 8201, so the first value must stay
        // longList whatever the case.
        EXPECT_EQ(database.column(QStringLiteral("select ALLANSW from quest order by QUEST_ID")),
                  (QStringList{longList, c.list10, c.list11}))
            << "the questions of the kinds before 10 keep their lists";
        // Ordered by form and question, the rows are (1,7101), (1,8001), (1,8002), (1,8003),
        // (2,7101). The three middle answers are rewritten by question id even though 8002 and
        // 8003 have no quest row.
        EXPECT_EQ(database.column(QStringLiteral("select ANSW from form_quest order by FORM_ID, QUEST_ID")),
                  (QStringList{longAnswer, c.answer1, c.answer2, c.answer3, satisfied}))
            << "the answers of the questions up to 8000 stay";
    }
}

TEST(UpgradeChain, ARewriteWithAnEmptyTextIsLeftOut)
{
    TestDatabase database;
    database.exec(QStringLiteral("insert into quest (QUEST_ID, F_TYPE, ALLANSW) values (8001, 10, ''), "
                                 "(8002, 10, '1. Да|2. Нет')"));
    database.exec(QStringLiteral("insert into form_quest (FORM_ID, QUEST_ID, ANSW) values (1, 8001, ''), "
                                 "(1, 8002, '1. Да')"));
    // Every pair here has one empty side. The expected result is that no text is replaced: the
    // empty texts stay empty, and "1. Да|2. Нет" and "1. Да" stay as they are.
    RewriteSatisfactionScale(
        database.db(), {{QString(), QStringLiteral("1. Да")}, {QStringLiteral("1. Да|2. Нет"), QString()}},
        {{QString(), QStringLiteral("1. Да")}, {QStringLiteral("1. Да"), QString()}});
    EXPECT_EQ(database.column(QStringLiteral("select ALLANSW from quest order by QUEST_ID")),
              (QStringList{QString(), QStringLiteral("1. Да|2. Нет")}));
    EXPECT_EQ(database.column(QStringLiteral("select ANSW from form_quest order by QUEST_ID")),
              (QStringList{QString(), QStringLiteral("1. Да")}));
    // No line marked "SQL:" appears in the log, so nothing was executed for the left-out pairs.
    EXPECT_FALSE(logText(database).contains(QStringLiteral("SQL:")));
}

TEST(UpgradeChain, ADatabaseAtTheProgramVersionRunsNoStatement)
{
    TestDatabase database;
    addLocalWorkplace(database.db());
    // The directory tables hold rows: nothing is loaded either.
    database.exec(QStringLiteral("insert into lpu (Npp, TerrName, Name) values (1, 'Город', 'ГБ')"));
    database.exec(QStringLiteral("insert into mkb (KMKB, NMKB) values ('A00', 'Холера')"));
    database.exec(QStringLiteral("insert into quest (QUEST_ID, F_TYPE) values (1, 1)"));
    database.exec(QStringLiteral("insert into mareas (reg, region, mrayon) values ('1', 'Край', 'Район')"));
    // The change stamp is taken before the run; an unchanged stamp afterwards shows that nothing
    // was written.
    const QString before = SqliteChangeStamp(database.db());
    RecordingPrompts prompts;
    NullProgress progress;

    EXPECT_TRUE(UpgradeLocalDatabase(database.db(), *database.dm().ADOQuerySets, prompts, progress));

    EXPECT_EQ(SqliteChangeStamp(database.db()), before);
    // Not even a log file is written when there is nothing to do.
    EXPECT_EQ(logText(database), QString());
    EXPECT_TRUE(prompts.warnings.isEmpty() && prompts.informed.isEmpty() && prompts.errors.isEmpty());
    EXPECT_EQ(prompts.resets, 0);
}

TEST(UpgradeChain, ADatabaseItCannotBringUpIsRefusedAndLeftAsItWas)
{
    struct Case
    {
        QString version;
        QStringList warnings;
        QStringList informed;
        QStringList errors;
    };
    // For 0.39, the information text is built from this support contact. It is written again
    // inside the loop, after each case's database exists, before the run that reads it.
    RegWriteString({}, QStringLiteral("SupportContact"), QStringLiteral("Фонд, тел. 8 (000) 111-22-33"));
    // 0.39 lies below the oldest version the chain starts from and is only reported. 0.99 is newer
    // than the program and is refused with an error. 0.975 passes the version check, so the
    // warning is shown, but no step leads on from it, so the chain ends with an error and writes
    // nothing.
    const Case cases[] = {
        {QStringLiteral("0.39"),
         {},
         {TooOldDatabaseMessage(QStringLiteral("Фонд, тел. 8 (000) 111-22-33"))},
         {}},
        {QStringLiteral("0.99"),
         {},
         {},
         {QStringLiteral("Запущено приложение версии 0.98\r\nВерcия базы данных 0.99\r\n"
                         "Обновите программу")}},
        // No step starts from a version of this form.
        {QStringLiteral("0.975"),
         {UpgradeWarning()},
         {},
         {NotUpgradedDatabaseMessage(QStringLiteral("0.975"), {})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        TestDatabase database;
        RegWriteString({}, QStringLiteral("SupportContact"), QStringLiteral("Фонд, тел. 8 (000) 111-22-33"));
        addLocalWorkplace(database.db(), c.version);
        const std::string schema = schemaOf(database.db());
        const QString before = SqliteChangeStamp(database.db());
        RecordingPrompts prompts;
        NullProgress progress;

        EXPECT_FALSE(UpgradeLocalDatabase(database.db(), *database.dm().ADOQuerySets, prompts, progress));

        EXPECT_EQ(prompts.warnings, c.warnings);
        EXPECT_EQ(prompts.informed, c.informed);
        QStringList errors = c.errors;
        // An expected error that ends with the log reference gets this database's own log path
        // appended, because the folder differs for each test database.
        if (!errors.isEmpty() && errors.first().endsWith(QStringLiteral("См. лог ")))
            errors.first() += database.file(QStringLiteral("Orvela_upd.log"));
        EXPECT_EQ(prompts.errors, errors);
        // All three refusals leave the version text, the change stamp and the structure exactly as
        // they were before the call.
        EXPECT_EQ(database.scalar(QStringLiteral("select VER from sets")).toString(), c.version);
        EXPECT_EQ(SqliteChangeStamp(database.db()), before) << "nothing written";
        EXPECT_EQ(schemaOf(database.db()), schema);
    }
}

TEST(UpgradeChain, AFailingStepLeavesNothingOfItselfAndTheNextRunResumes)
{
    Database040 database;
    QSqlDatabase db = database.db();
    // A column of step 0.56 is there already: the step fails after it has made the districts table.
    database.exec(QStringLiteral("alter table form add column d_phone text"));
    const QString formColumns = QStringLiteral("select name from pragma_table_info('form') order by cid");
    const QStringList formBefore = database.column(formColumns);
    RecordingPrompts prompts;
    NullProgress progress;

    try {
        UpgradeLocalDatabase(database.db(), *database.dm().ADOQuerySets, prompts, progress);
        // Reached only if the call returns normally, which this test counts as a failure: the
        // SQLite error must leave as an Error exception.
        ADD_FAILURE() << "the failing statement ends the chain with its error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("duplicate column name: d_phone"))) << e.what();
        EXPECT_TRUE(logText(database).contains(e.text())) << "the error is logged";
    }
    // The version is left at the last step that completed, so the next run starts again with the
    // failed step.
    EXPECT_EQ(database.scalar(QStringLiteral("select VER from sets")).toString(), QStringLiteral("0.56"));
    EXPECT_EQ(
        database.scalar(QStringLiteral("select count(*) from sqlite_master where name='mareas'")).toInt(), 0)
        << "the failed step's table is taken back with it";
    EXPECT_EQ(database.column(formColumns), formBefore);
    EXPECT_EQ(completedSteps(logText(database)).last(),
              QStringLiteral("Обновление базы до версии 0.56 завершено"));

    // Dropping the blocking column lets the second run succeed from 0.56 onward without any repair
    // of the version text.
    database.exec(QStringLiteral("alter table form drop column d_phone"));
    RecordingPrompts again;
    EXPECT_TRUE(UpgradeLocalDatabase(database.db(), *database.dm().ADOQuerySets, again, progress));
    EXPECT_EQ(database.scalar(QStringLiteral("select VER from sets")).toString(), QStringLiteral("0.98"));
    EXPECT_EQ(schemaOf(db), database.templateSchema);
    // The log keeps the first run's 16 lines (0.41 to 0.56), so index 16 is the first line of the
    // second run, and it must be 0.57.
    EXPECT_EQ(completedSteps(logText(database)).mid(16, 1),
              QStringList{QStringLiteral("Обновление базы до версии 0.57 завершено")})
        << "resumed from the step that failed";
}

TEST(UpgradeChain, ADatabaseBesideTheLocalOneIsUpgradedOnItsOwnConnection)
{
    TestDatabase database;
    const std::string templateSchema = schemaOf(database.db());
    // The question and district files lie in the program folder, for the reloads of 0.56 and 0.57.
    for (const char* name : {"quests.dat", "mareas.dat"})
        ASSERT_TRUE(QFile::copy(AssetsFolder() + QLatin1Char('/') + QString::fromLatin1(name),
                                database.file(QString::fromLatin1(name))));
    const QString path = database.file(QStringLiteral("moved.db"));
    // The side database starts as a copy of the template file, so it has the same structure as the
    // local database before either is changed.
    ASSERT_TRUE(QFile::copy(database.file(QStringLiteral("Orvela.md_")), path));
    const QString name = QStringLiteral("upgrade_moved");
    {
        QSqlDatabase moved = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        moved.setDatabaseName(path);
        ASSERT_TRUE(moved.open());
        // The Jet functions are registered on this connection's own handle before any step runs on
        // it.
        RegisterJetFunctions(SqliteHandle(moved));
        addLocalWorkplace(moved);
        makeVersion040(moved);
        RecordingPrompts prompts;
        NullProgress progress;

        EXPECT_TRUE(UpgradeDatabase(moved, prompts, progress));

        EXPECT_EQ(scalar(moved, QStringLiteral("select VER from sets")).toString(), QStringLiteral("0.98"));
        EXPECT_EQ(schemaOf(moved), templateSchema);
        // The reloads filled 450 questions and more than ten districts, while the local database
        // keeps no questions and no workplace row.
        EXPECT_EQ(scalar(moved, QStringLiteral("select count(*) from quest")).toInt(), 450) << "reloaded";
        EXPECT_GT(scalar(moved, QStringLiteral("select count(*) from mareas")).toInt(), 10);
        EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from quest")).toInt(), 0)
            << "the local database is not touched";
        EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from sets")).toInt(), 0);
        moved.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// ---- at the program's start ----

TEST(UpgradeAtStart, TheProgramOnA040DatabaseWarnsUpgradesAndOpens)
{
    ProgramRun program;
    // The preparation callback turns the insurer's database into 0.40 and adds one complaint, so
    // the register after the upgrade has exactly one row to show.
    program.prepareInsurer(Guid, [](QSqlDatabase db) {
        makeVersion040(db);
        run(db,
            QStringLiteral("insert into compl (guid_, in_dat, in_numb, c_type, d_name) values "
                           "(?, '2025-03-03', 1, 0, 'Сидорова')"),
            {Guid});
    });
    // The stored column list is removed during start, which shows that the column-resetting steps
    // ran there too.
    RegWriteString(QStringLiteral("TFormDirCompl"), QStringLiteral("AllField"),
                   QStringLiteral("d_name`in_dat"));

    ASSERT_TRUE(program.start([](TFormMain& window) { InstallAppealCommands(window); }));

    // Exactly one message appears: the warning, with only an OK button. The steps themselves show
    // nothing when they succeed.
    ASSERT_EQ(program.messages().shown().size(), 1);
    const MessageRecord& warning = program.messages().shown().first();
    EXPECT_EQ(warning.caption, QStringLiteral("Внимание"));
    EXPECT_EQ(warning.icon, QMessageBox::Warning);
    EXPECT_EQ(warning.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(warning.text, UpgradeWarning());
    EXPECT_EQ(program.scalar(QStringLiteral("select VER from sets")).toString(), QStringLiteral("0.98"));
    EXPECT_EQ(program.window()->windowTitle(), QStringLiteral("Орвела [версия 0.98] Приемная"));
    EXPECT_EQ(program.window()->WorkplaceGuid, Guid);
    EXPECT_FALSE(RegValueExists(QStringLiteral("TFormDirCompl"), QStringLiteral("AllField")));

    // The appeals register lists the appeal of 0.40 with its reporting date.
    auto* appeals = qobject_cast<TFormDirCompl*>(program.showAndRun(QStringLiteral("ActionDirCompl")));
    ASSERT_NE(appeals, nullptr);
    appeals->ComboBoxFind->setCurrentIndex(skAll);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // signal is emitted by hand to make the register load all appeals.
    Q_EMIT appeals->ComboBoxFind->activated(skAll);
    ASSERT_EQ(appeals->GetDataSet()->recordCount(), 1);
    EXPECT_EQ(appeals->GetDataSet()->fieldValue(QStringLiteral("d_name")).toString(),
              QStringLiteral("Сидорова"));
    // For a complaint, the reporting date is filled from its registration date.
    EXPECT_EQ(appeals->GetDataSet()->fieldValue(QStringLiteral("ForRprtDate")).toString(),
              QStringLiteral("2025-03-03"));
}

TEST(UpgradeAtStart, AFailingStepIsShownAndTheNextStartResumes)
{
    ProgramRun program;
    program.prepareInsurer(Guid, [](QSqlDatabase db) {
        makeVersion040(db);
        // A one-column mareas table makes step 0.56 fail when it creates the table. The upgrade
        // then stops at 0.56 during start.
        run(db, QStringLiteral("create table mareas (reg text)"));
    });

    ASSERT_TRUE(program.start()) << "the program stays open without a workplace";
    ASSERT_EQ(program.messages().shown().size(), 2);
    EXPECT_EQ(program.messages().texts().first(), UpgradeWarning());
    // The second message is the error, captioned "Ошибка", carrying SQLite's text.
    const MessageRecord& error = program.messages().shown().last();
    EXPECT_EQ(error.caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(error.text.contains(QStringLiteral("table mareas already exists")))
        << error.text.toStdString();
    // Without an upgraded workplace, the title has no workplace name after the version, and the
    // reindex action stays disabled.
    EXPECT_EQ(program.window()->windowTitle(), QStringLiteral("Орвела [версия 0.98] "));
    EXPECT_FALSE(program.window()->Action(QStringLiteral("ActionReindex"))->isEnabled());
    EXPECT_EQ(program.scalar(QStringLiteral("select VER from sets")).toString(), QStringLiteral("0.56"));

    program.restart();
    program.messages().clear();
    // The blocking table is dropped between the two starts, so the second start resumes at 0.56
    // and shows only the warning.
    program.prepareDatabase([](QSqlDatabase db) { run(db, QStringLiteral("drop table mareas")); });
    ASSERT_TRUE(program.start());
    EXPECT_EQ(program.messages().texts(), QStringList{UpgradeWarning()});
    EXPECT_EQ(program.scalar(QStringLiteral("select VER from sets")).toString(), QStringLiteral("0.98"));
    EXPECT_EQ(program.window()->windowTitle(), QStringLiteral("Орвела [версия 0.98] Приемная"));
}

// ---- orvela-batch ----

TEST(UpgradeBatch, UpgradesWithoutWindowsAndTheOtherCommandsWaitForIt)
{
    ProgramRun program;
    program.prepareInsurer(Guid, [](QSqlDatabase db) { makeVersion040(db); });
    const QStringList exportArgs{QStringLiteral("export"), QStringLiteral("compl"),
                                 QStringLiteral("--from"), QStringLiteral("01.01.2025"),
                                 QStringLiteral("--to"),   QStringLiteral("01.02.2025"),
                                 QStringLiteral("--out"),  program.file(QStringLiteral("out.xml"))};

    // Exit code 2 means the export is refused because the database is out of date. Its error text
    // names the upgrade command, and the version is still 0.40.
    const BatchRun refused = RunBatch(QStringLiteral(ORVELA_BATCH_PROGRAM), program.path(), exportArgs);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.errors.contains(QStringLiteral("orvela-batch upgrade")))
        << refused.errors.toStdString();
    EXPECT_EQ(program.scalar(QStringLiteral("select VER from sets")).toString(), QStringLiteral("0.40"));

    const BatchRun upgraded =
        RunBatch(QStringLiteral(ORVELA_BATCH_PROGRAM), program.path(), {QStringLiteral("upgrade")});
    EXPECT_EQ(upgraded.exitCode, 0) << upgraded.errors.toStdString();
    // The warning goes to standard output because the batch program opens no windows.
    EXPECT_TRUE(upgraded.output.contains(UpgradeWarning())) << upgraded.output.toStdString();
    EXPECT_EQ(program.scalar(QStringLiteral("select VER from sets")).toString(), QStringLiteral("0.98"));

    // The export runs now; the period has no appeals, which it says with its own exit code.
    const BatchRun exported = RunBatch(QStringLiteral(ORVELA_BATCH_PROGRAM), program.path(), exportArgs);
    // Exit code 1 here reports an empty period, not a failure: the export now reaches the data.
    EXPECT_EQ(exported.exitCode, 1) << exported.errors.toStdString();
    EXPECT_TRUE(exported.errors.contains(QStringLiteral("За указанный период нет данных")))
        << exported.errors.toStdString();

    const BatchRun again =
        RunBatch(QStringLiteral(ORVELA_BATCH_PROGRAM), program.path(), {QStringLiteral("upgrade")});
    EXPECT_EQ(again.exitCode, 0);
    // Running the upgrade on a current database succeeds silently.
    EXPECT_FALSE(again.output.contains(UpgradeWarning())) << "nothing to upgrade, nothing to warn about";
}

TEST(UpgradeBatch, ANewerDatabaseIsRefused)
{
    ProgramRun program;
    program.prepareInsurer(Guid,
                           [](QSqlDatabase db) { run(db, QStringLiteral("update sets set VER='0.99'")); });
    const BatchRun refused =
        RunBatch(QStringLiteral(ORVELA_BATCH_PROGRAM), program.path(), {QStringLiteral("upgrade")});
    // A database newer than the program is refused with exit code 1 and its version is left as it
    // was.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errors.contains(QStringLiteral("Обновите программу")))
        << refused.errors.toStdString();
    EXPECT_EQ(program.scalar(QStringLiteral("select VER from sets")).toString(), QStringLiteral("0.99"));
}

TEST(UpgradeBatch, TwoCopiesUpgradingAtOnceRunEveryStepOnce)
{
    ProgramRun program;
    std::string templateSchema;
    program.prepareInsurer(Guid, [&templateSchema](QSqlDatabase db) {
        templateSchema = schemaOf(db);
        makeVersion040(db);
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The environment variable is removed so that each process finds the folder only through
    // --home. The two calls place --home before and after the command, so both forms are covered.
    environment.remove(QStringLiteral("ORVELA_HOME"));
    QProcess first;
    QProcess second;
    first.setProcessEnvironment(environment);
    second.setProcessEnvironment(environment);
    // The folder named before the command and after it.
    first.start(QStringLiteral(ORVELA_BATCH_PROGRAM),
                {QStringLiteral("--home"), program.path(), QStringLiteral("upgrade")});
    second.start(QStringLiteral(ORVELA_BATCH_PROGRAM),
                 {QStringLiteral("upgrade"), QStringLiteral("--home"), program.path()});
    // Each process gets two minutes. Both must finish and exit with 0, and neither may report a
    // failed step.
    ASSERT_TRUE(first.waitForFinished(120000));
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    // The database is read through the program's own preparation hook, after both processes have
    // ended.
    program.prepareDatabase([&templateSchema](QSqlDatabase db) {
        EXPECT_EQ(scalar(db, QStringLiteral("select VER from sets")).toString(), QStringLiteral("0.98"));
        EXPECT_EQ(schemaOf(db), templateSchema);
    });
    QStringList steps = completedSteps(QString::fromUtf8([&] {
        QFile log(program.file(QStringLiteral("Orvela_upd.log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }()));
    // The log must hold 58 completion lines, and still 58 after duplicates are removed. Together
    // these show every step completed exactly once between the two copies, none repeated and none
    // missing.
    EXPECT_EQ(steps.size(), 58) << "each step completed by one of the two";
    steps.removeDuplicates();
    EXPECT_EQ(steps.size(), 58);
}

} // namespace
