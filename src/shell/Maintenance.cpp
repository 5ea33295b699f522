#include "shell/Maintenance.h"

#include "framework/Error.h"
#include "framework/Progress.h"
#include "framework/sLog.h"
#include "shell/LoggedSql.h"
#include "shell/SharedDatabase.h"
#include "shell/TDM.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace {

const QString ProgressCaption = QStringLiteral("Идет обработка...");

struct RegisteredStep
{
    QString name;
    MaintenanceStage stage;
    std::function<void(const MaintenanceRun&)> run;
};

QList<RegisteredStep>& registeredSteps()
{
    static QList<RegisteredStep> steps;
    return steps;
}

QStringList& workplaceRecordTables()
{
    static QStringList tables;
    return tables;
}

void logAndShow(Progress& progress, const QString& text)
{
    LogOperation(text);
    progress.SetText(text);
}

std::function<void(const MaintenanceRun&)> purgeStep(const QString& stageText, const QString& statement,
                                                     const QString& resultText)
{
    return [stageText, statement, resultText](const MaintenanceRun& run) {
        run.progress.SetText(stageText);
        QVariantMap params;
        if (statement.contains(QLatin1String(":GUID")))
            params.insert(QStringLiteral("GUID"),
                          run.workplaceGuid.isNull() ? QStringLiteral("") : run.workplaceGuid);
        const int rows = RunLoggedSql(run.db, statement, params);
        logAndShow(run.progress, resultText + QString::number(rows));
        run.progress.Step();
    };
}

// The database file named by "Data Source=" in a connection string; empty when there is none.
QString dataSourceOf(const QString& connectionString)
{
    const QString key = QStringLiteral("DATA SOURCE=");
    const qsizetype at = connectionString.toUpper().indexOf(key);
    if (at < 0)
        return {};
    const QString rest = connectionString.mid(at + key.size());
    const qsizetype end = rest.indexOf(QLatin1Char(';'));
    return (end < 0 ? rest : rest.left(end)).trimmed();
}

QString siblingName(const QString& databaseFile, const QString& tail)
{
    const QFileInfo info(databaseFile);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.path() + QLatin1Char('/') + info.completeBaseName() + tail + suffix;
}

// A connection of its own to a database file, for the checks and the compaction.
class FileConnection
{
public:
    explicit FileConnection(const QString& path)
        : m_name(QStringLiteral("orvela_compact_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(QStringLiteral("file:") + QString::fromUtf8(QUrl::toPercentEncoding(path, "/")) +
                           QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=0"));
        if (!db.open())
            throw Error(db.lastError().text());
    }
    ~FileConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    FileConnection(const FileConnection&) = delete;
    FileConnection& operator=(const FileConnection&) = delete;

    // Runs a statement; the database's error text when it fails, empty when it succeeds.
    QString run(const QString& statement, const QVariantList& values = {})
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.prepare(statement)) {
            return query.lastError().databaseText().isEmpty() ? query.lastError().text()
                                                              : query.lastError().databaseText();
        }
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        if (!query.exec()) {
            return query.lastError().databaseText().isEmpty() ? query.lastError().text()
                                                              : query.lastError().databaseText();
        }
        return {};
    }

private:
    QString m_name;
};

const QString InUseMessage =
    QStringLiteral("Сжатие не произведено: база данных открыта на другом рабочем месте или в другой "
                   "копии программы.\r\nЗакройте программу на всех рабочих местах и повторите профилактику.");

// Why the file cannot be swapped now; empty when nothing else has it open. The caller holds the
// file exclusively through `lock` (other copies of the program); what SQLite leaves beside an open
// database, and its own lock, tell of any other connection.
QString fileInUseReason(const QString& file)
{
    for (const char* tail : {"-wal", "-journal"}) {
        if (QFileInfo::exists(file + QLatin1String(tail)))
            return InUseMessage;
    }
    FileConnection connection(file);
    if (!connection.run(QStringLiteral("begin exclusive")).isEmpty())
        return InUseMessage;
    connection.run(QStringLiteral("rollback"));
    return {};
}

// The compacted file takes the database's name; the previous file stays as the copy. When the second
// rename fails, the database gets its name back.
void swapFiles(const QString& file, const QString& temp, const QString& copy)
{
    QFile::setPermissions(temp, QFile::permissions(file));
    if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(copy).constData()) != 0)
        throw Error(QStringLiteral("Не удалось переименовать ") + file + QStringLiteral(" в ") + copy);
    LogOperation(QStringLiteral("Копия сохранена в: ") + copy);
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData()) != 0) {
        std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData());
        throw Error(QStringLiteral("Не удалось переименовать ") + temp + QStringLiteral(" в ") + file);
    }
}

// Reopens the local database when it is closed, whatever happened.
struct ReopenLocal
{
    ~ReopenLocal()
    {
        if (DM && !DM->LocalConnected())
            DM->OpenLocalDatabase();
    }
};

bool compactClosedDatabase(const QString& file, const MaintenanceHooks& hooks)
{
    const QString temp = CompactionTempName(file);
    const QString copy = CompactionCopyName(file);
    // Other copies of the program may start while the files are swapped: the file is held.
    DatabaseUseLock lock;
    if (lock.AcquireShared(file) != DatabaseUseLock::Result::Locked || !lock.TryExclusive()) {
        LogOperation(InUseMessage);
        hooks.warn(InUseMessage);
        return false;
    }
    const QString busy = fileInUseReason(file);
    if (!busy.isEmpty()) {
        LogOperation(busy);
        hooks.warn(busy);
        return false;
    }
    QFile::remove(temp);
    QFile::remove(copy);
    try {
        CompactDatabase(file, temp);
    } catch (const std::exception& e) {
        LogOperation(errorText(e));
        hooks.warn(errorText(e));
    }
    if (!QFileInfo::exists(temp)) {
        LogOperation(QStringLiteral("Сжатие не произведено, т.к. не найдена сжатая база: ") + temp);
        return false;
    }
    swapFiles(file, temp, copy);
    return true;
}

} // namespace

QString CompactionTempName(const QString& databaseFile)
{
    return siblingName(databaseFile, QStringLiteral("_tmp"));
}

QString CompactionCopyName(const QString& databaseFile)
{
    return siblingName(databaseFile, QStringLiteral("_copy"));
}

void CompactDatabase(const QString& source, const QString& target)
{
    // Without a target: a temporary name beginning with "mdb" in the source's folder.
    const QString output = target.isEmpty() ? QFileInfo(source).path() + QStringLiteral("/mdb") +
                                                  QUuid::createUuid().toString(QUuid::Id128).left(12) +
                                                  QStringLiteral(".tmp")
                                            : target;
    QFile::remove(output);
    QString error;
    {
        FileConnection connection(source);
        error = connection.run(QStringLiteral("vacuum into ?"), {output});
    }
    if (!error.isEmpty()) {
        QFile::remove(output);
        throw Error(error);
    }
    if (target.isEmpty()) {
        QFile::setPermissions(output, QFile::permissions(source));
        if (std::rename(QFile::encodeName(output).constData(), QFile::encodeName(source).constData()) != 0) {
            QFile::remove(output);
            throw Error(QStringLiteral("Не удалось заменить ") + source);
        }
    }
}

bool CompactLocalDatabase(const MaintenanceHooks& hooks)
{
    ReopenLocal reopen;
    const QString connection = DM->ExpandedConnectionString();
    const QString file = dataSourceOf(connection);
    if (file.isEmpty()) {
        LogOperation(QStringLiteral("Не найден параметр Data Source в строке подключения: ") + connection);
        return false;
    }
    LogOperation(QStringLiteral("Файл базы данных: ") + file);
    LogOperation(QStringLiteral("Временный файл: ") + CompactionTempName(file));
    // Every running copy holds the file shared: when this copy cannot hold it alone, another one
    // works with it.
    if (!DM->LocalUseLock().TryExclusive()) {
        LogOperation(InUseMessage);
        hooks.warn(InUseMessage);
        return false;
    }
    DM->LocalUseLock().BackToShared();
    DM->CloseLocalDatabase();
    return compactClosedDatabase(file, hooks);
}

void MaintenanceRun::ResumeProgress() const
{
    progress.Start(stepCount, ProgressCaption);
    progress.SetPosition(stepsTaken + 1);
}

void AddMaintenanceStep(const QString& name, MaintenanceStage stage,
                        std::function<void(const MaintenanceRun&)> step)
{
    for (RegisteredStep& known : registeredSteps()) {
        if (known.name == name) {
            known.stage = stage;
            known.run = std::move(step);
            return;
        }
    }
    registeredSteps().append({name, stage, std::move(step)});
}

void AddMaintenancePurge(const QString& name, MaintenanceStage stage, const QString& stageText,
                         const QString& statement, const QString& resultText)
{
    AddMaintenanceStep(name, stage, purgeStep(stageText, statement, resultText));
}

void AddWorkplaceRecordTable(const QString& table)
{
    if (!workplaceRecordTables().contains(table))
        workplaceRecordTables().append(table);
}

namespace {

// The workplace rows and the files that no record of the tables the subsystems named refers to. The
// local workplace's row of sets is kept by its GUID (bound) and by being the first row, whatever its
// GUID holds. Without any such table nothing is known to refer to them: they are all kept.
QList<RegisteredStep> workplacePurges()
{
    const QStringList& tables = workplaceRecordTables();
    if (tables.isEmpty())
        return {};
    QString setsStatement = QStringLiteral("delete from sets where GUID_<>:GUID "
                                           "and SETS_ID <> (select min(SETS_ID) from sets)");
    QString filesStatement = QStringLiteral("delete from files where 1=1");
    for (const QString& table : tables) {
        setsStatement +=
            QStringLiteral(" and not exists(select * from %1 where GUID_=sets.GUID_)").arg(table);
        filesStatement +=
            QStringLiteral(" and not exists(select * from %1 where FILE_ID=files.FILE_ID)").arg(table);
    }
    const auto purge = [](const QString& table, const QString& statement) {
        return RegisteredStep{
            table, MaintenanceStage::PurgeWorkplaces,
            purgeStep(QStringLiteral("Удаление старых строк ") + table, statement,
                      QStringLiteral("Удалено старых строк ") + table + QStringLiteral(": "))};
    };
    const QList<RegisteredStep> purges{purge(QStringLiteral("sets"), setsStatement),
                                       purge(QStringLiteral("files"), filesStatement)};
    return purges;
}

// The steps of a run in their order.
QList<RegisteredStep> stepsInOrder()
{
    QList<RegisteredStep> steps = registeredSteps() + workplacePurges();
    std::stable_sort(steps.begin(), steps.end(),
                     [](const RegisteredStep& a, const RegisteredStep& b) { return a.stage < b.stage; });
    return steps;
}

} // namespace

void RunMaintenance(const QString& workplaceGuid, Progress& progress, const MaintenanceHooks& hooks)
{
    ProgressGuard finish(progress);
    ReopenLocal reopen;

    const QList<RegisteredStep> steps = stepsInOrder();
    const int stepCount = int(steps.size()) + 1; // the compaction is the last
    progress.Start(stepCount, ProgressCaption);
    LogOperation(QStringLiteral("Начало профилактики..."));

    for (int taken = 0; taken < steps.size(); ++taken)
        steps[taken].run(MaintenanceRun{workplaceGuid, DM->Local(), progress, stepCount, taken});

    const QString question =
        QStringLiteral("Выполнить сжатие базы данных? Для этого все пользователи должны быть отключены.");
    if (hooks.confirm(question)) {
        logAndShow(progress, QStringLiteral("Сжатие данных..."));
        CompactLocalDatabase(hooks);
    }

    progress.Step();
    if (!hooks.identifyWorkplace())
        return;
    LogOperation(QStringLiteral("Профилактика завершена"));
    progress.SetText(QStringLiteral("Профилактика завершена"));
    hooks.inform(QStringLiteral("Профилактика завершена"));
}
