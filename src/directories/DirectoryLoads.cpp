/*
 * Loads the directory files into the directory tables of a database. Each public load fills a
 * TableLoad with its delete and insert statements and a callback that turns the current file row
 * into named parameters; runLoad reads the file, runs the optional file check, then replaces the
 * table in one write transaction and logs what failed. The commands, the start-up fill and the
 * maintenance step combine these loads, calling ForgetDirectoryFiles before loading so that the
 * in-memory lists read the new files too.
 */
#include "directories/DirectoryLoads.h"

#include "directories/Directories.h"
#include "directories/DirectoryFile.h"
#include "directories/FacilityReferences.h"
#include "exchangeformat/MemTable.h"
#include "framework/Error.h"
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "framework/WriteTransaction.h"
#include "framework/sDate.h"
#include "framework/sLog.h"
#include "framework/sSettings.h"
#include "shell/LoggedSql.h"
#include "shell/Maintenance.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

using Parameters = QList<std::pair<QString, QVariant>>;

// A null field becomes SQL NULL; an empty but non-null string stays an empty string.
QVariant textOrNull(const MemTable& rows, const QString& column)
{
    const QString value = rows.fieldValue(column);
    return value.isNull() ? QVariant() : QVariant(value);
}

// Turns the text of a parameter into a date. A date column of a directory file may hold ISO text or
// dd.MM.yyyy (as the exchange writer formats dates).
void convertDate(Parameters& params, int index)
{
    // Blank or whitespace-only text becomes NULL; anything else must parse as a date or the load
    // stops, with the field name in the message. Only the date part is kept.
    const QString text = params[index].second.toString().trimmed();
    if (text.isEmpty()) {
        params[index].second = QVariant();
        return;
    }
    const QDateTime date = ParseAnyDateTime(text);
    if (!date.isValid())
        throw Error(QStringLiteral("Неверная дата в поле %1: %2").arg(params[index].first, text));
    params[index].second = date.date();
}

void convertInteger(Parameters& params, int index)
{
    const QString text = params[index].second.toString().trimmed();
    // Empty text counts as valid and becomes 0, not NULL: "" gives 0, " 12 " gives 12, "1a" raises
    // an error.
    bool ok = text.isEmpty();
    const int number = ok ? 0 : text.toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("Неверное число в поле %1: %2").arg(params[index].first, text));
    params[index].second = number;
}

QString parameterText(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("NULL") : SqlValue(value).toString();
}

// Replaces a directory table with the rows of a file: the delete, then one insert per row, in one
// transaction, every statement logged. parameters fills the insert's parameters of the current row
// (the texts first, so that a value that cannot be converted is logged as it is); beforeRow runs
// before each insert (the diagnosis load's progress and stop test).
struct TableLoad
{
    // Runs first inside the transaction, so a failure in any insert rolls the delete back too.
    QString deleteSql;
    QString insertSql;
    std::function<void(const MemTable&, Parameters&)> parameters;
    // Runs after the file is read and before the transaction, so a rejected file deletes nothing.
    std::function<void(const MemTable&)> checkFile;
    std::function<void()> beforeRow;
};

int runLoad(const QSqlDatabase& db, const QString& path, const TableLoad& load)
{
    MemTable rows;
    Parameters current;
    bool inStatement = false;
    int loaded = 0;
    try {
        // A missing or empty file returns before the transaction: the table keeps its rows.
        if (!ReadDirectoryFile(path, rows))
            return 0;
        if (load.checkFile)
            load.checkFile(rows);
        // The transaction is rolled back before the failure is logged below: a log that cannot be
        // written must not leave it open.
        RunInWriteTransaction(db, [&] {
            // The flag tells the handler whether the failure came from a logged statement, which
            // has written its own text already.
            inStatement = true;
            RunLoggedSql(db, load.deleteSql);
            inStatement = false;
            for (rows.first(); !rows.eof(); rows.next()) {
                if (load.beforeRow)
                    load.beforeRow();
                current.clear();
                // On a conversion error current still holds the row's parameters, so the handler
                // logs them.
                load.parameters(rows, current);
                QVariantMap params;
                for (const auto& [name, value] : current)
                    params.insert(name, value);
                inStatement = true;
                RunLoggedSql(db, load.insertSql, params);
                inStatement = false;
                // Cleared after a successful insert so only the failing row's parameters are
                // logged.
                current.clear();
                ++loaded;
            }
        });
        return loaded;
    } catch (const std::exception& e) {
        try {
            // The logged execution has written the text of a failing statement already.
            if (!inStatement)
                LogOperation(errorText(e));
            // Logged after the write transaction has rolled back, so a failure here cannot leave
            // the transaction open.
            for (const auto& [name, value] : current)
                LogOperation(name + QStringLiteral(" = ") + parameterText(value));
        } catch (...) {
            // The load's own error is what the user must see.
        }
        // Rethrows the load's original exception, even if logging failed.
        throw;
    }
}

QString directoryPath(const QString& fileName, const QString& defaultName)
{
    return fileName.isEmpty() ? ProgramPath(defaultName) : fileName;
}

QString databaseVersion(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("select VER from sets order by SETS_ID limit 1")) && query.next())
        return query.value(0).toString().trimmed();
    return {};
}

int tableRows(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery query(db);
    // The table name is put straight into the statement; a failing count raises an error.
    if (!query.exec(QStringLiteral("select count(*) as c from ") + table) || !query.next())
        throw Error(query.lastError().text());
    return query.value(0).toInt();
}

} // namespace

FacilityName SplitFacilityName(const QString& text)
{
    // Only the first point splits: "North. Clinic 2.1" gives territory "North" and name "Clinic
    // 2.1"; a single leading space of the name is removed.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return {QString(), text};
    QString name = text.mid(point + 1);
    if (name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    return {text.left(point), name};
}

QString FundWebSite()
{
    return RegReadString({}, QStringLiteral("FundWebSite"),
                         QStringLiteral("https://www.tarvis-velmar.example/orvela/"));
}

int LoadFacilities(const QSqlDatabase& db, const QString& fileName)
{
    TableLoad load;
    load.deleteSql = QStringLiteral("delete from Lpu");
    load.insertSql = QStringLiteral("insert into Lpu (Npp, TerrName, TerrFullName, Name)  values "
                                    "(:Npp,:TerrName,:TerrFullName,:Name)");
    load.checkFile = [](const MemTable& rows) {
        // An older facility file without TerrFullName is refused before anything is deleted.
        if (!rows.hasField(QStringLiteral("TerrFullName")))
            throw Error(QStringLiteral("У вас устаревший справочник ЛПУ. \r\n") +
                        QStringLiteral("Скачайте последнюю версию программы с сайта фонда ") + FundWebSite() +
                        QStringLiteral(" и установите ее в ту же папку, где установлена программа."));
    };
    load.parameters = [](const MemTable& rows, Parameters& params) {
        const FacilityName split = SplitFacilityName(rows.fieldValue(QStringLiteral("Name")));
        params = {{QStringLiteral("Npp"), textOrNull(rows, QStringLiteral("Npp"))},
                  {QStringLiteral("TerrName"), split.territory},
                  {QStringLiteral("TerrFullName"), textOrNull(rows, QStringLiteral("TerrFullName"))},
                  {QStringLiteral("Name"), split.name}};
        // Index 0 is Npp, so an empty Npp is stored as 0.
        convertInteger(params, 0);
    };
    return runLoad(db, directoryPath(fileName, QStringLiteral("lpu.dat")), load);
}

int LoadDiagnoses(const QSqlDatabase& db, const QString& fileName, Progress* progress)
{
    // The given progress, or the general operation progress when none is given.
    Progress& shown = progress ? *progress : OperationProgress();
    // Clears any earlier stop request so it does not stop this load at its first row.
    SetStopFlag(false);
    // The progress is closed once the file was found good and the progress shown.
    ProgressGuard finish(shown, false);
    TableLoad load;
    load.deleteSql = QStringLiteral("delete from mkb");
    load.insertSql = QStringLiteral("insert into mkb (KMKB, NMKB)  values (:KMKB,:NMKB)");
    load.checkFile = [&](const MemTable& rows) {
        shown.Start(rows.recordCount(), QStringLiteral("Загрузка справочника МКБ"));
        // From here the guard closes the progress when the load ends, whether it succeeded or
        // failed.
        finish.setShown(true);
    };
    load.beforeRow = [&shown] {
        shown.Step();
        // The error thrown here rolls the transaction back, so a stopped load keeps the old
        // diagnoses.
        if (StopRequested())
            throw Error(QStringLiteral("Прервано пользователем"));
    };
    load.parameters = [](const MemTable& rows, Parameters& params) {
        params = {{QStringLiteral("KMKB"), textOrNull(rows, QStringLiteral("KMKB"))},
                  {QStringLiteral("NMKB"), textOrNull(rows, QStringLiteral("NMKB"))}};
    };
    return runLoad(db, directoryPath(fileName, QStringLiteral("mkb.dat")), load);
}

int LoadQuestions(const QSqlDatabase& db, const QString& fileName)
{
    TableLoad load;
    load.deleteSql = QStringLiteral("delete from quest");
    load.insertSql = QStringLiteral(
        "insert into quest (QUEST_ID, F_TYPE, NUMB, NAME, SUBNAME, ALLANSW,                    DEFANSW, "
        "DELETED, DB, DE, ENABLED)               values (:QUEST_ID, :F_TYPE, :NUMB, :NAME, :SUBNAME, "
        ":ALLANSW,              :DEFANSW, :DELETED, :DB, :DE, :ENABLED)                   ");
    load.parameters = [](const MemTable& rows, Parameters& params) {
        for (const char* column : {"QUEST_ID", "F_TYPE", "NUMB", "NAME", "SUBNAME", "ALLANSW", "DEFANSW",
                                   "DELETED", "DB", "DE", "ENABLED"})
            params.append({QString::fromLatin1(column), textOrNull(rows, QString::fromLatin1(column))});
        // Indexes 8 and 9 are DB and DE in the column order above.
        convertDate(params, 8);
        convertDate(params, 9);
    };
    return runLoad(db, directoryPath(fileName, QStringLiteral("quests.dat")), load);
}

int LoadDistricts(const QSqlDatabase& db, const QString& fileName)
{
    TableLoad load;
    load.deleteSql = QStringLiteral("delete from mareas");
    load.insertSql = QStringLiteral(" insert into mareas (REG, REGION, MRAYON)  values (:REG, :REGION, "
                                    ":MRAYON)          ");
    load.parameters = [](const MemTable& rows, Parameters& params) {
        params = {{QStringLiteral("REG"), textOrNull(rows, QStringLiteral("REG"))},
                  {QStringLiteral("REGION"), textOrNull(rows, QStringLiteral("REGION"))},
                  {QStringLiteral("MRAYON"), textOrNull(rows, QStringLiteral("MRAYON"))}};
    };
    return runLoad(db, directoryPath(fileName, QStringLiteral("mareas.dat")), load);
}

QString RunLpuMkbImport(const QSqlDatabase& db)
{
    // Done first so the lists read the replaced files on their next call.
    ForgetDirectoryFiles();
    LoadFacilities(db);
    FixFacilityReferences(db, OperationProgress());
    // A text comparison: "0.23" passes, an empty version (no sets row) does not.
    if (databaseVersion(db) >= QLatin1String("0.22"))
        LoadDiagnoses(db);
    return QStringLiteral("Обновление справочников ЛПУ, МКБ завершено");
}

QString RunQuestDirImport(const QSqlDatabase& db)
{
    ForgetDirectoryFiles();
    LoadQuestions(db);
    return QStringLiteral("Обновление справочника вопросов анкет завершено");
}

QString RunMAreasImport(const QSqlDatabase& db)
{
    ForgetDirectoryFiles();
    LoadDistricts(db);
    return QStringLiteral("Обновление справочника муниципальных районов завершено");
}

void FillEmptyDirectories(const QSqlDatabase& db)
{
    // The fix-ups run only when more than 500 facilities were loaded; a missing file loads 0 and
    // skips them.
    if (tableRows(db, QStringLiteral("lpu")) == 0 && LoadFacilities(db) > 500)
        FixFacilityReferences(db, OperationProgress());
    if (tableRows(db, QStringLiteral("mkb")) == 0)
        LoadDiagnoses(db);
    // A new workplace's questionnaire cards need the questions, its appeal cards the districts.
    if (tableRows(db, QStringLiteral("quest")) == 0)
        LoadQuestions(db);
    if (tableRows(db, QStringLiteral("mareas")) == 0)
        LoadDistricts(db);
}

void AddDirectoryMaintenance()
{
    // Registered for the directories stage of maintenance; the load and the fix-ups both report
    // through the run's progress.
    AddMaintenanceStep(QStringLiteral("lpu"), MaintenanceStage::Directories, [](const MaintenanceRun& run) {
        run.progress.SetText(QStringLiteral("Загрузка справочника ЛПУ"));
        ForgetDirectoryFiles(); // the lists read the new file too
        LogOperation(QStringLiteral("Загружено строк lpu: ") + QString::number(LoadFacilities(run.db)));
        FixFacilityReferences(run.db, run.progress);
        run.ResumeProgress();
    });
}
