/*
 * Registers the appeals' maintenance steps: two purges of compl rows and a repair step. The repair
 * step first writes 0 into the listed result sums where they are NULL. It then cleans the answer
 * dates of rows with c_mode=0, reading them all before any update and writing each change through
 * one prepared statement.
 */
#include "appeals/ComplMaintenance.h"

#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "framework/sLog.h"
#include "shell/LoggedSql.h"
#include "shell/Maintenance.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The result sums an older program left empty.
const char* const ZeroedColumns[] = {"cres_1_1",    "cres_1_1s",   "cres_2_2_1",  "cres_2_2_2",
                                     "cres_2_2_1s", "cres_2_2_2s", "cres_2_2_1f", "cres_2_2_2f"};

void repairValues(const MaintenanceRun& run)
{
    run.progress.SetText(QStringLiteral("Корректировка ошибочных значений"));
    // Each column gets its own update, and only its NULL cells change, so the sums already filled
    // keep their values.
    for (const char* column : ZeroedColumns) {
        const QString name = QString::fromLatin1(column);
        RunLoggedSql(run.db, QStringLiteral("update compl set %1=0 where %1 is null").arg(name));
    }
    // The whole loop of updates counts as a single progress step.
    run.progress.Step();
    RepairAnswerDates(run.db, run.progress);
}

} // namespace

void AddAppealMaintenance()
{
    AddWorkplaceRecordTable(QStringLiteral("compl"));
    AddMaintenancePurge(QStringLiteral("compl deleted"), MaintenanceStage::PurgeRecords,
                        QStringLiteral("Удаление старых строк compl"),
                        QStringLiteral("delete from compl where DELETED=1"),
                        QStringLiteral("Удалено старых строк compl: "));
    AddMaintenancePurge(
        QStringLiteral("compl orphans"), MaintenanceStage::PurgeRecords,
        QStringLiteral("Удаление некорректных строк compl"),
        QStringLiteral("delete from compl where not exists(select * from sets where GUID_=compl.GUID_)"),
        QStringLiteral("Удалено некорректных строк compl: "));
    AddMaintenanceStep(QStringLiteral("compl values"), MaintenanceStage::Repair, repairValues);
}

int RepairAnswerDates(const QSqlDatabase& db, Progress& progress)
{
    // Only rows with c_mode=0 and a non-empty aw_5 are read.
    DataSet query(db.connectionName());
    RunLoggedSql(
        query,
        QStringLiteral("select compl_id, aw_5 from compl where c_mode=0 and aw_5 is not null and aw_5<>''"));
    QList<std::pair<QVariant, QString>> rows;
    for (query.first(); !query.eof(); query.next())
        rows.append({query.fieldValue(QStringLiteral("compl_id")),
                     query.fieldValue(QStringLiteral("aw_5")).toString()});
    // All rows are collected and the read is closed before any update, so the updates never run
    // while it is still open.
    query.close();

    QSqlQuery save(db);
    if (!save.prepare(QStringLiteral("update compl set aw_5=? where compl_id=?")))
        throw Error(save.lastError().text());
    // Binds the value first and the id second, matching the order of the two placeholders. On
    // failure it raises the database's own message when there is one.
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
        // Events are processed every 50 rows (rows 0, 50, 100, …), which keeps the interface
        // responsive without processing events on every row.
        if (i % 50 == 0)
            progress.ProcessEvents();
        QString text = rows[i].second;
        if (text.contains(QLatin1Char('_'))) {
            text.remove(QLatin1Char('_'));
            store(rows[i].first, text);
            ++changes;
        }
        // A text that held underscores and still does not parse is written twice, once cleaned and
        // then as NULL, so it adds 2 to `changes`.
        if (!ParseAnyDateTime(text).isValid()) {
            store(rows[i].first, QVariant());
            ++changes;
        }
    }
    LogOperation(QStringLiteral("Изменено строк compl: ") + QString::number(changes));
    return changes;
}
