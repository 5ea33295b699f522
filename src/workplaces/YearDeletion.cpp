/*
 * Counts and deletes one calendar year of appeals, MEE acts and questionnaires in the local
 * database, over the half-open period from 1 January of the year to 1 January of the next, bound
 * as :DB and :DE. DeleteYearData runs the Stages table in order inside RunInWriteTransaction. For
 * each stage it sets the progress text, runs the statement, logs the row count and steps the
 * progress once. CountYearData gives the figures shown in the confirmation question that comes
 * before it.
 */
#include "workplaces/YearDeletion.h"

#include "framework/DatabaseError.h"
#include "framework/Error.h"
#include "framework/Progress.h"
#include "framework/WriteTransaction.h"
#include "framework/sDate.h"
#include "framework/sLog.h"
#include "shell/LoggedSql.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// One delete step: the progress caption, the log prefix that the affected row count is appended
// to, and the statement with its :DB and :DE parameters.
struct DeleteStage
{
    const char* stage;  // shown on the progress
    const char* result; // logged with the row count
    const char* sql;
};

// Stages run in this order, and the table's length is the progress step count. form_quest comes
// before form because its rows are found by FORM_ID through form rows of the period, which the
// next stage removes.
const DeleteStage Stages[] = {
    {"Удаление строк compl",
     "Удалено старых строк compl: ", "delete from compl where IN_DAT>=:DB and IN_DAT<:DE"},
    {"Удаление строк mee", "Удалено старых строк mee: ", "delete from mee where IN_DAT>=:DB and IN_DAT<:DE"},
    {"Удаление строк form", "Удалено старых строк form_quest: ",
     "delete from form_quest where FORM_ID in (select FORM_ID from form where IN_DAT>=:DB and IN_DAT<:DE)"},
    {"Удаление строк form",
     "Удалено старых строк form: ", "delete from form where IN_DAT>=:DB and IN_DAT<:DE"},
};

// Runs inside the write transaction only. period carries DB and DE as QDate values, shared by
// every stage.
void runStages(const QSqlDatabase& local, const QVariantMap& period, Progress& progress)
{
    for (const DeleteStage& stage : Stages) {
        progress.SetText(QString::fromUtf8(stage.stage));
        const int rows = RunLoggedSql(local, QString::fromUtf8(stage.sql), period);
        LogOperation(QString::fromUtf8(stage.result) + QString::number(rows));
        progress.Step();
    }
}

} // namespace

// Consecutive years in ascending order, from FirstRecordYear through the current year. For
// example, first year 2019 and today in 2022 give 2019, 2020, 2021, 2022. The list is empty when
// FirstRecordYear is later than the current year.
QList<int> DeletableYears()
{
    QList<int> years;
    for (int year = FirstRecordYear; year <= Today().year(); ++year)
        years << year;
    return years;
}

YearDataCounts CountYearData(const QSqlDatabase& local, int year)
{
    QSqlQuery query(local);
    // One row of three counts in the order compl, form, mee. They map to appeals, questionnaires
    // and acts in the return below.
    if (!query.prepare(QStringLiteral("select (select count(*) from compl where IN_DAT>=:DB and IN_DAT<:DE), "
                                      "(select count(*) from form where IN_DAT>=:DB and IN_DAT<:DE), "
                                      "(select count(*) from mee where IN_DAT>=:DB and IN_DAT<:DE)")))
        RaiseDatabaseError(query.lastError());
    // The dates are bound through IsoDate here, while DeleteYearData passes QDate values. For 2023
    // the period is [2023-01-01, 2024-01-01), so a record of 31 December 2023 counts and one of 1
    // January 2024 does not.
    query.bindValue(QStringLiteral(":DB"), IsoDate(QDate(year, 1, 1)));
    query.bindValue(QStringLiteral(":DE"), IsoDate(QDate(year + 1, 1, 1)));
    if (!query.exec() || !query.next())
        RaiseDatabaseError(query.lastError());
    return {query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt()};
}

QString YearDeletionQuestion(int year, const YearDataCounts& counts)
{
    // Each .arg fills the lowest remaining marker, so %2..%4 take appeals, questionnaires and acts
    // in that order.
    return QStringLiteral(
               "Будут удалены данные всех рабочих мест за %1 год: обращений %2, анкет %3, актов МЭЭ "
               "%4. Продолжить?")
        .arg(year)
        .arg(counts.appeals)
        .arg(counts.questionnaires)
        .arg(counts.acts);
}

void DeleteYearData(const QSqlDatabase& local, int year, Progress& progress)
{
    // Per the header, the guard closes the progress on every exit, including an error raised out
    // of the transaction.
    ProgressGuard finish(progress);
    const QVariantMap period{{QStringLiteral("DB"), QDate(year, 1, 1)},
                             {QStringLiteral("DE"), QDate(year + 1, 1, 1)}};
    LogOperation(QStringLiteral("Удаление данных за ") + QString::number(year) + QStringLiteral(" год"));
    // Four steps, one per stage. The first stage's caption is already shown before the transaction
    // starts.
    progress.Start(int(std::size(Stages)), QString::fromUtf8(Stages[0].stage));

    // The first callable runs all stages. The second only logs that the deletion was cancelled and
    // nothing was deleted.
    RunInWriteTransaction(
        local, [&] { runStages(local, period, progress); },
        [&] {
            LogOperation(QStringLiteral("Удаление данных за ") + QString::number(year) +
                         QStringLiteral(" год отменено, ни одна строка не удалена"));
        });
    // Reached only when RunInWriteTransaction returns normally.
    LogOperation(QStringLiteral("Удаление старых данных завершено"));
}
