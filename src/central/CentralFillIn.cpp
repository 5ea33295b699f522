/*
 * Fills the birth date and sex of each appeal in the local compl table from the register of
 * insured persons, keyed by the appeal's policy number. FillBirthDatesAndSex reads every appeal
 * and normalises its number as it reads. It looks each number up through FindInsuredByPolicy, and
 * only then writes both the normalised numbers and the found data inside one write transaction. A
 * RunLog gathers the run's lines and writes them to the operations log on a stop, on a rethrown
 * write failure and at the normal end. Once a look-up reports the register server unreachable, the
 * remaining appeals are marked as failed look-ups without asking it again.
 */
#include "central/CentralFillIn.h"

#include "framework/Error.h"
#include "framework/Progress.h"
#include "framework/WriteTransaction.h"
#include "framework/sLog.h"
#include "registerclient/PersonLookup.h"
#include "registerclient/RegisterClient.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cmath>

namespace {

const QString NothingToUpdateText = QStringLiteral("Нет данных для обновления");
const QString StoppedText = QStringLiteral("Прервано пользователем");
const QString DoneText = QStringLiteral("Заполнение в обращениях дат рождения и пола завершено");

// One appeal as read, together with the result of its look-up; stored keeps the original value so
// the correcting update can match the row exactly as it was read.
struct AppealRow
{
    qlonglong id = 0;
    QVariant stored; // d_npol as read
    QString number;  // the normalised policy number; empty = nothing to correct or look up
    // Left at its default, code NotFound, until the look-up pass fills it in.
    InsuredLookup found;
};

// The policy number as text: a number stored in numeric form becomes its plain digits.
QString normalisedNumber(const QVariant& stored)
{
    // A null value gives an empty number, which writeAppeals skips and FindInsuredByPolicy reports
    // as NoNumber when a route exists.
    if (stored.isNull())
        return {};
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Rounded to the nearest integer and printed as an integer, so a double 1234567890123456.0
        // becomes "1234567890123456" rather than exponent notation.
        return QString::number(qlonglong(std::llround(stored.toDouble())));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(stored.toLongLong());
    default:
        break;
    }
    // A number that went through a floating-point form is kept as text with a zero fraction.
    static const QRegularExpression zeroFraction(QStringLiteral("^(\\d+)\\.0*$"));
    const QString text = stored.toString().trimmed();
    const QRegularExpressionMatch match = zeroFraction.match(text);
    // For example " 123.00 " is trimmed to "123.00" and gives "123"; "123.5" or "12A" come back
    // trimmed but otherwise unchanged.
    return match.hasMatch() ? match.captured(1) : text;
}

// Reads every appeal in compl_id order, walking the result once; a failing query throws Error, so
// no partial list is returned.
QList<AppealRow> readAppeals(const QSqlDatabase& local)
{
    QSqlQuery query(local);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select compl_id, d_npol from compl order by compl_id")))
        throw Error(query.lastError().text());
    QList<AppealRow> rows;
    while (query.next())
        rows.append({query.value(0).toLongLong(), query.value(1), normalisedNumber(query.value(1)), {}});
    return rows;
}

// The lines of one run, written to the operations log together when the run ends however it ends.
class RunLog
{
public:
    void add(const QString& line) { m_lines << line; }
    // Splices another log's lines after this one's, keeping their order.
    void append(const RunLog& other) { m_lines << other.m_lines; }
    // Each line goes through LogOperation in the order it was added.
    void write() const
    {
        for (const QString& line : m_lines)
            LogOperation(line);
    }

private:
    QStringList m_lines;
};

// The reasons of the statistics, in the order they are logged.
struct Reason
{
    InsuredLookupCode code;
    const char* text;
};
// Reported before the count of failed updates; Found is absent because successful rows are
// reported through WriteCounts.filled.
const Reason FailureReasons[] = {
    {InsuredLookupCode::NotFound, "полис не найден в базе данных полисов (Kelvo)"},
    {InsuredLookupCode::BadBirthDate, "дата рождения указана с ошибкой"},
    {InsuredLookupCode::BadSex, "пол застрахованного указан с ошибкой"},
};
// Reported after the count of failed updates.
const Reason LookupFailureReasons[] = {
    {InsuredLookupCode::CentralFailed, "некорректный номер полиса"},
    {InsuredLookupCode::RemoteFailed, "ошибка запроса в базу данных полисов (Kelvo)"},
    {InsuredLookupCode::NoNumber, "не указан номер полиса"},
    {InsuredLookupCode::NoAccess, "нет доступа к базе данных полисов (Kelvo)"},
    {InsuredLookupCode::Conflicting, "полис принадлежит нескольким застрахованным"},
};

// Results of the two update passes: corrected and correctionErrors for the number rewrite, filled
// and fillErrors for birth date and sex.
struct WriteCounts
{
    int corrected = 0;
    int correctionErrors = 0;
    int filled = 0;
    int fillErrors = 0;
};

// Runs one update of one appeal; false when it failed or found the appeal no longer as it was read
// (another workplace changed its policy number meanwhile). With a log, a failure is logged with the
// error and every parameter.
bool updateAppeal(const QSqlDatabase& local, const QString& sql,
                  const QList<QPair<QString, QVariant>>& params, RunLog* log)
{
    QSqlQuery query(local);
    query.prepare(sql);
    for (const auto& [name, value] : params)
        query.bindValue(QLatin1Char(':') + name, value);
    const bool ran = query.exec();
    // Qt reports -1 affected rows when the driver cannot tell, and that is treated as a failure
    // too.
    if (ran && query.numRowsAffected() > 0)
        return true;
    if (log) {
        // Tells a statement that ran but matched nothing apart from one that failed, whose driver
        // error text is logged instead.
        log->add(ran ? QStringLiteral("Обращение изменено другим пользователем") : query.lastError().text());
        for (const auto& [name, value] : params)
            log->add(name + QStringLiteral(" = ") + value.toString());
    }
    return false;
}

// Both updates hold the appeal to the policy number the look-up was made with.
WriteCounts writeAppeals(const QSqlDatabase& local, const QList<AppealRow>& rows, RunLog& log)
{
    WriteCounts counts;
    RunInWriteTransaction(local, [&] {
        // The first pass rewrites d_npol to its normalised text, matched on the stored value; its
        // failures are not logged, only counted. Rows with an empty number are skipped and counted
        // in neither field.
        for (const AppealRow& row : rows) {
            if (row.number.isEmpty())
                continue;
            if (updateAppeal(
                    local,
                    QStringLiteral("update compl set d_npol=:d_npol where compl_id=:cid and d_npol=:old"),
                    {{QStringLiteral("d_npol"), row.number},
                     {QStringLiteral("cid"), row.id},
                     {QStringLiteral("old"), row.stored}},
                    nullptr))
                ++counts.corrected;
            else
                ++counts.correctionErrors;
        }
        // This pass must follow the first: it matches d_npol against the normalised number, so a
        // row whose first update failed matches only if its d_npol already equals that text.
        for (const AppealRow& row : rows) {
            if (row.found.code != InsuredLookupCode::Found)
                continue;
            if (updateAppeal(
                    local,
                    QStringLiteral(
                        "update compl set d_dr=:dr, d_pol=:pol where compl_id=:cid and d_npol=:npol"),
                    {{QStringLiteral("dr"), row.found.birthDate.toString(Qt::ISODate)},
                     {QStringLiteral("pol"), row.found.sex},
                     {QStringLiteral("cid"), row.id},
                     {QStringLiteral("npol"), row.number}},
                    &log))
                ++counts.filled;
            else
                ++counts.fillErrors;
        }
    });
    return counts;
}

void logStatistics(const QList<AppealRow>& rows, const WriteCounts& counts, RunLog& log)
{
    // Counts rows per look-up code; Found, in neither reason array, is never printed from this
    // map.
    QMap<InsuredLookupCode, int> byCode;
    for (const AppealRow& row : rows)
        ++byCode[row.found.code];
    const auto line = [&log](int count, const char* reason) {
        log.add(QStringLiteral("   %1 записей - %2").arg(count).arg(QString::fromUtf8(reason)));
    };
    log.add(QStringLiteral("Статистика обновления полей пола и даты рождения в обращениях:"));
    log.add(QStringLiteral("   %1 записей - обновлено успешно.").arg(counts.filled));
    log.add(QStringLiteral("Ошибки обновления:"));
    // QMap::value gives 0 for a code no row had, so every reason line is printed, zero counts
    // included.
    for (const Reason& reason : FailureReasons)
        line(byCode.value(reason.code), reason.text);
    line(counts.fillErrors, "ошибка обновления записи обращения");
    for (const Reason& reason : LookupFailureReasons)
        line(byCode.value(reason.code), reason.text);
    log.add(QStringLiteral("Обновление завершено"));
}

// Logs the stop line, writes the log and returns; both callers leave before writeAppeals, so no
// appeal is updated.
FillInOutcome stopped(RunLog& log)
{
    log.add(StoppedText);
    log.write();
    return {FillInOutcome::Stopped, StoppedText};
}

} // namespace

InsuredLookup FindInsuredByPolicy(const QSqlDatabase& central, RegisterClient* registerServer,
                                  const QString& policy)
{
    InsuredLookup result;
    // An invalid or closed central connection falls back to the register server; with neither, the
    // result is NoAccess before the number is checked.
    const bool centralOpen = central.isValid() && central.isOpen();
    if (!centralOpen && !registerServer) {
        result.code = InsuredLookupCode::NoAccess;
        return result;
    }
    if (policy.trimmed().isEmpty()) {
        result.code = InsuredLookupCode::NoNumber;
        return result;
    }
    // The central connection takes precedence whenever it is open; the register server is asked
    // only without it.
    const PersonLookupResult person =
        centralOpen ? LookUpPerson(central, policy)
                    : registerServer->LookUpPerson(policy, PersonLookupKind::AppealCard);
    if (person.status == PersonLookupStatus::Failed) {
        // The failure code names the route taken; unreachable is copied only here, and
        // FillBirthDatesAndSex uses it to stop asking the server.
        result.code = centralOpen ? InsuredLookupCode::CentralFailed : InsuredLookupCode::RemoteFailed;
        result.unreachable = person.unreachable;
        return result;
    }
    if (person.status == PersonLookupStatus::NotFound) {
        result.code = InsuredLookupCode::NotFound;
        return result;
    }
    // Checked after the status, so a found but conflicting person gives Conflicting with no birth
    // date or sex.
    if (person.conflicting) {
        result.code = InsuredLookupCode::Conflicting;
        return result;
    }
    // The values are copied before they are checked, so BadBirthDate and BadSex results still
    // carry what was read; an invalid date wins over a negative sex.
    result.birthDate = person.person.birthDate;
    result.sex = person.person.sex;
    if (!result.birthDate.isValid())
        result.code = InsuredLookupCode::BadBirthDate;
    else if (result.sex < 0)
        result.code = InsuredLookupCode::BadSex;
    else
        result.code = InsuredLookupCode::Found;
    return result;
}

FillInOutcome FillBirthDatesAndSex(const QSqlDatabase& local, const QSqlDatabase& central,
                                   RegisterClient* registerServer, Progress& progress)
{
    RunLog log;
    log.add(QString());
    log.add(QStringLiteral("Запущено обновление полей пола и даты рождения в обращениях..."));
    log.add(QStringLiteral("Корректировка номеров полисов"));
    QList<AppealRow> rows = readAppeals(local);
    const int count = int(rows.size());
    // With no appeals only the opening lines are logged and nothing is written.
    if (rows.isEmpty()) {
        log.write();
        return {FillInOutcome::NothingToUpdate, NothingToUpdateText};
    }
    // The numbers were normalised as they were read; they are written with the birth dates below.
    progress.Start(count, QStringLiteral("Корректировка номеров полисов"));
    // Advances the progress and honours a stop request; no row changes in this loop.
    for (int i = 0; i < count; ++i) {
        progress.Step();
        progress.ProcessEvents();
        if (StopRequested())
            return stopped(log);
    }

    progress.Start(count, QStringLiteral("Заполнение ДР и пола из базы полисов"));
    bool serverDown = false;
    for (AppealRow& row : rows) {
        // After a look-up reports unreachable, later rows get RemoteFailed without a call: with
        // rows A, B, C and B unreachable, only A and B are looked up.
        if (serverDown)
            row.found.code = InsuredLookupCode::RemoteFailed;
        else
            row.found = FindInsuredByPolicy(central, registerServer, row.number);
        serverDown = serverDown || row.found.unreachable;
        progress.Step();
        progress.ProcessEvents();
        if (StopRequested())
            return stopped(log);
    }

    // Update-error lines are gathered apart so they land after the correction counts, which are
    // known only once the write has finished.
    RunLog updateErrors;
    WriteCounts counts;
    try {
        counts = writeAppeals(local, rows, updateErrors);
    } catch (...) {
        log.write();
        throw;
    }
    // Counted against all rows read, including those skipped for an empty number.
    log.add(QStringLiteral("Откорректировано %1 из %2 записей").arg(counts.corrected).arg(count));
    log.add(QStringLiteral("Ошибок корректировки %1 из %2 записей").arg(counts.correctionErrors).arg(count));
    log.add(QStringLiteral("Заполнение ДР и пола из базы полисов"));
    log.append(updateErrors);
    logStatistics(rows, counts, log);
    log.write();
    return {FillInOutcome::Done, DoneText};
}
