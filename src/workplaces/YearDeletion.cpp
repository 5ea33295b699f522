#include "workplaces/YearDeletion.h"

#include "framework/DatabaseError.h"
#include "framework/Error.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "framework/sLog.h"
#include "shell/LoggedSql.h"
#include "shell/TDM.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace {

struct DeleteStage
{
    const char* stage;  // shown on the progress
    const char* result; // logged with the row count
    const char* sql;
};

const DeleteStage Stages[] = {
    {"Удаление строк compl",
     "Удалено старых строк compl: ", "delete from compl where IN_DAT>=:DB and IN_DAT<:DE"},
    {"Удаление строк mee", "Удалено старых строк mee: ", "delete from mee where IN_DAT>=:DB and IN_DAT<:DE"},
    {"Удаление строк form", "Удалено старых строк form_quest: ",
     "delete from form_quest where FORM_ID in (select FORM_ID from form where IN_DAT>=:DB and IN_DAT<:DE)"},
    {"Удаление строк form",
     "Удалено старых строк form: ", "delete from form where IN_DAT>=:DB and IN_DAT<:DE"},
};

// Closes the progress and opens a closed local connection again, on every way out.
class DeletionEnd
{
public:
    explicit DeletionEnd(Progress& progress) : m_progress(progress) {}
    ~DeletionEnd()
    {
        m_progress.Finish();
        if (DM && !DM->LocalConnected())
            DM->OpenLocalDatabase();
    }
    DeletionEnd(const DeletionEnd&) = delete;
    DeletionEnd& operator=(const DeletionEnd&) = delete;

private:
    Progress& m_progress;
};

void runStages(const QVariantMap& period, Progress& progress)
{
    for (const DeleteStage& stage : Stages) {
        progress.SetText(QString::fromUtf8(stage.stage));
        const int rows = RunLoggedSql(QString::fromUtf8(stage.sql), period);
        LogOperation(QString::fromUtf8(stage.result) + QString::number(rows));
        progress.Step();
    }
}

} // namespace

QList<int> DeletableYears()
{
    QList<int> years;
    for (int year = FirstRecordYear; year <= Today().year(); ++year)
        years << year;
    return years;
}

YearDataCounts CountYearData(int year)
{
    if (!DM->LocalConnected() && !DM->OpenLocalDatabase())
        throw Error(DM->LocalConnectError);
    QSqlQuery query(DM->Local());
    if (!query.prepare(QStringLiteral("select (select count(*) from compl where IN_DAT>=:DB and IN_DAT<:DE), "
                                      "(select count(*) from form where IN_DAT>=:DB and IN_DAT<:DE), "
                                      "(select count(*) from mee where IN_DAT>=:DB and IN_DAT<:DE)")))
        RaiseDatabaseError(query.lastError());
    query.bindValue(QStringLiteral(":DB"), IsoDate(QDate(year, 1, 1)));
    query.bindValue(QStringLiteral(":DE"), IsoDate(QDate(year + 1, 1, 1)));
    if (!query.exec() || !query.next())
        RaiseDatabaseError(query.lastError());
    return {query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt()};
}

QString YearDeletionQuestion(int year, const YearDataCounts& counts)
{
    return QStringLiteral(
               "Будут удалены данные всех рабочих мест за %1 год: обращений %2, анкет %3, актов МЭЭ "
               "%4. Продолжить?")
        .arg(year)
        .arg(counts.appeals)
        .arg(counts.questionnaires)
        .arg(counts.acts);
}

void DeleteYearData(int year, Progress& progress)
{
    DeletionEnd end(progress);
    if (!DM->LocalConnected() && !DM->OpenLocalDatabase())
        throw Error(DM->LocalConnectError);

    const QVariantMap period{{QStringLiteral("DB"), QDate(year, 1, 1)},
                             {QStringLiteral("DE"), QDate(year + 1, 1, 1)}};
    LogOperation(QStringLiteral("Удаление данных за ") + QString::number(year) + QStringLiteral(" год"));
    progress.Start(int(std::size(Stages)), QString::fromUtf8(Stages[0].stage));

    QSqlDatabase local = DM->Local();
    if (!local.transaction())
        throw Error(local.lastError().text());
    try {
        runStages(period, progress);
        if (!local.commit())
            throw Error(local.lastError().text());
    } catch (...) {
        local.rollback();
        LogOperation(QStringLiteral("Удаление данных за ") + QString::number(year) +
                     QStringLiteral(" год отменено, ни одна строка не удалена"));
        throw;
    }
    LogOperation(QStringLiteral("Удаление старых данных завершено"));
}
