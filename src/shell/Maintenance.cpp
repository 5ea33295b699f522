#include "shell/Maintenance.h"

#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "framework/sLog.h"
#include "shell/Directories.h"
#include "shell/DirectoryLoads.h"
#include "shell/FacilityReferences.h"
#include "shell/LoggedSql.h"
#include "shell/SharedDatabase.h"
#include "shell/TDM.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <cstdio>

namespace {

const int MaintenanceSteps = 10;

struct Purge
{
    QString stage;
    QString statement;
    QString result;
};

// The purges of maintenance. The local workplace's row of sets is kept by its GUID (bound) and by
// being the first row, whatever its GUID holds.
const QList<Purge>& purges()
{
    static const QList<Purge> list{
        {QStringLiteral("Удаление старых строк compl"), QStringLiteral("delete from compl where DELETED=1"),
         QStringLiteral("Удалено старых строк compl: ")},
        {QStringLiteral("Удаление некорректных строк compl"),
         QStringLiteral("delete from compl where not exists(select * from sets where GUID_=compl.GUID_)"),
         QStringLiteral("Удалено некорректных строк compl: ")},
        {QStringLiteral("Удаление некорректных строк form"),
         QStringLiteral("delete from form where not exists(select * from sets where GUID_=form.GUID_) "
                        "or F_TYPE is null"),
         QStringLiteral("Удалено некорректных строк form: ")},
        {QStringLiteral("Удаление некорректных строк form_quest"),
         QStringLiteral("delete from form_quest where ANSW is null "
                        "or not exists(select * from form where FORM_ID=form_quest.FORM_ID)"),
         QStringLiteral("Удалено некорректных строк form_quest: ")},
        {QStringLiteral("Удаление некорректных строк mee"),
         QStringLiteral("delete from mee where not exists(select * from sets where GUID_=mee.GUID_)"),
         QStringLiteral("Удалено некорректных строк mee: ")},
        {QStringLiteral("Удаление старых строк sets"),
         QStringLiteral("delete from sets where GUID_<>:GUID "
                        "and SETS_ID <> (select min(SETS_ID) from sets)"
                        " and not exists(select * from compl where GUID_=sets.GUID_)"
                        " and not exists(select * from form where GUID_=sets.GUID_)"
                        " and not exists(select * from mee where GUID_=sets.GUID_)"),
         QStringLiteral("Удалено старых строк sets: ")},
        {QStringLiteral("Удаление старых строк files"),
         QStringLiteral("delete from files where 1=1"
                        " and not exists(select * from compl where FILE_ID=files.FILE_ID)"
                        " and not exists(select * from form where FILE_ID=files.FILE_ID)"
                        " and not exists(select * from mee where FILE_ID=files.FILE_ID)"),
         QStringLiteral("Удалено старых строк files: ")},
    };
    return list;
}

const char* const ZeroedColumns[] = {"cres_1_1",    "cres_1_1s",   "cres_2_2_1",  "cres_2_2_2",
                                     "cres_2_2_1s", "cres_2_2_2s", "cres_2_2_1f", "cres_2_2_2f"};

void logAndShow(Progress& progress, const QString& text)
{
    LogOperation(text);
    progress.SetText(text);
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

int RepairAnswerDates(Progress& progress)
{
    RunLoggedSql(
        QStringLiteral("select compl_id, aw_5 from compl where c_mode=0 and aw_5 is not null and aw_5<>''"));
    QList<std::pair<QVariant, QString>> rows;
    DataSet* query = DM->ADOQueryUpd;
    for (query->first(); !query->eof(); query->next())
        rows.append({query->fieldValue(QStringLiteral("compl_id")),
                     query->fieldValue(QStringLiteral("aw_5")).toString()});
    query->close();

    QSqlQuery save(DM->Local());
    if (!save.prepare(QStringLiteral("update compl set aw_5=? where compl_id=?")))
        throw Error(save.lastError().text());
    auto store = [&save](const QVariant& id, const QVariant& value) {
        save.bindValue(0, value);
        save.bindValue(1, id);
        if (!save.exec())
            throw Error(save.lastError().databaseText().isEmpty() ? save.lastError().text()
                                                                  : save.lastError().databaseText());
    };
    int changes = 0;
    const int count = int(rows.size());
    for (int i = 0; i < count; ++i) {
        progress.SetText(QStringLiteral("Корректировка ошибочных дат %1/%2").arg(i + 1).arg(count));
        if (i % 50 == 0)
            progress.ProcessEvents();
        QString text = rows[i].second;
        if (text.contains(QLatin1Char('_'))) {
            text.remove(QLatin1Char('_'));
            store(rows[i].first, text);
            ++changes;
        }
        if (!ParseAnyDateTime(text).isValid()) {
            store(rows[i].first, QVariant());
            ++changes;
        }
    }
    LogOperation(QStringLiteral("Изменено строк compl: ") + QString::number(changes));
    return changes;
}

void RunMaintenance(const QString& workplaceGuid, Progress& progress, const MaintenanceHooks& hooks)
{
    struct Finish
    {
        Progress& progress;
        ~Finish() { progress.Finish(); }
    } finish{progress};
    ReopenLocal reopen;

    progress.Start(MaintenanceSteps, QStringLiteral("Идет обработка..."));
    LogOperation(QStringLiteral("Начало профилактики..."));

    for (const Purge& purge : purges()) {
        progress.SetText(purge.stage);
        QVariantMap params;
        if (purge.statement.contains(QLatin1String(":GUID")))
            params.insert(QStringLiteral("GUID"),
                          workplaceGuid.isNull() ? QStringLiteral("") : workplaceGuid);
        const int rows = RunLoggedSql(purge.statement, params);
        logAndShow(progress, purge.result + QString::number(rows));
        progress.Step();
    }

    progress.SetText(QStringLiteral("Корректировка ошибочных значений"));
    for (const char* column : ZeroedColumns) {
        const QString name = QString::fromLatin1(column);
        RunLoggedSql(QStringLiteral("update compl set %1=0 where %1 is null").arg(name));
    }
    progress.Step();

    RepairAnswerDates(progress);

    progress.SetText(QStringLiteral("Загрузка справочника ЛПУ"));
    ForgetDirectoryFiles(); // the lists read the new file too
    LogOperation(QStringLiteral("Загружено строк lpu: ") + QString::number(LoadFacilities()));
    FixFacilityReferences(progress);
    progress.Start(MaintenanceSteps, QStringLiteral("Идет обработка..."));
    progress.SetPosition(MaintenanceSteps - 1);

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
