/*
 * Keeps the check logs of appeals with blank facility fields. RestartCheckLog deletes a log,
 * writes its fixed header and remembers its path in file-level state, which LastCheckLog returns.
 * CheckAppealFields appends to whatever path it is given. A log must be restarted before entries
 * go in, because the restart deletes the file first.
 */
#include "exchange/CheckLog.h"

#include "framework/OutputFile.h"
#include "framework/ProgramFolder.h"
#include "framework/sLog.h"

#include <QFile>

namespace {

// Empty until the first restart and never cleared, so it keeps the path of the last restart for
// the rest of the run.
QString lastCheckLog;

// This is the width of the dashed rules. `padded` fills the header's text lines with spaces to the
// same width, and a longer text is left whole.
constexpr int HeaderWidth = 42;

QString padded(const QString& text)
{
    return text.leftJustified(HeaderWidth);
}

} // namespace

QString ExportCheckLogPath()
{
    return ProgramPath(QStringLiteral("expcheck.log"));
}

QString ImportCheckLogPath()
{
    return ProgramPath(QStringLiteral("impcheck.log"));
}

void RestartCheckLog(const QString& path)
{
    QFile::remove(path);
    const QString rule(HeaderWidth, QLatin1Char('-'));
    const QStringList header = {
        rule,
        QStringLiteral("      Орвела, версия 0.98"),
        rule,
        padded(QStringLiteral(" Протокол проверки незаполненных полей")),
        padded(QStringLiteral("   - служба МО;")),
        padded(QStringLiteral("   - специальность;")),
        padded(QStringLiteral("   - структурное подразделение МО.")),
        rule,
        QString(),
    };
    // Header lines go in one by one in the order listed, so the empty string at the end leaves a
    // blank line before the first entry.
    for (const QString& line : header)
        AppendLog(path, line, false);
    // The log names appeals: it is read by the office only.
    MakeFilePrivate(path);
    lastCheckLog = path;
}

QString LastCheckLog()
{
    return lastCheckLog;
}

void CheckAppealFields(const QString& path, const QString& number, const QString& date,
                       const QString& service, const QString& speciality, const QString& department)
{
    if (path.isEmpty())
        return;
    const bool noService = service.trimmed().isEmpty();
    const bool noSpeciality = speciality.trimmed().isEmpty();
    const bool noDepartment = department.trimmed().isEmpty();
    // An appeal with all three fields filled leaves no trace, so the log lists only incomplete
    // appeals.
    if (!noService && !noSpeciality && !noDepartment)
        return;
    // The appeal's line comes first, then one indented line for each blank field.
    AppendLog(path, QStringLiteral("Обращение: вх. номер ") + number + QStringLiteral(" от ") + date);
    if (noService)
        AppendLog(path, QStringLiteral("   Служба МО не заполнена"));
    if (noSpeciality)
        AppendLog(path, QStringLiteral("   Специальность не заполнена"));
    if (noDepartment)
        AppendLog(path, QStringLiteral("   Структурное подразделение МО не заполнено"));
}
