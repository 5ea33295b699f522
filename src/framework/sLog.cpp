/*
 * Appends lines to log files. A name is resolved against the program folder, missing folders are
 * created, and a file the call itself creates is passed to MakeFilePrivate. AppendLog puts a stamp
 * in the caller's format before the text, while AppendLog2 uses its own stamp and default name.
 * Failed writes raise Error.
 */
#include "framework/sLog.h"

#include "framework/Error.h"
#include "framework/OutputFile.h"
#include "framework/ProgramFolder.h"
#include "framework/sDate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString resolveLogFile(const QString& file, const QString& defaultSuffix)
{
    // An empty name gives the program's base name plus the suffix. A relative name, even one with
    // folders, is placed under the program folder.
    if (file.isEmpty())
        return ProgramPath(ProgramBaseName() + defaultSuffix);
    if (QFileInfo(file).isAbsolute())
        return file;
    return ProgramPath(file);
}

// A log the program starts is readable by the owner and the group only: the logs name the appeals
// and files of the office.
void appendLine(const QString& path, const QString& line)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    // Checked before open, because open creates the file; this way only a new file is made
    // private.
    const bool created = !out.exists();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        throw Error(QStringLiteral("Ошибка записи в файл %1: %2").arg(path, out.errorString()));
    if (created)
        MakeFilePrivate(path);
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    // A short write raises Error too, not only a failed open.
    if (out.write(bytes) != bytes.size())
        throw Error(QStringLiteral("Ошибка записи в файл %1: %2").arg(path, out.errorString()));
}

} // namespace

QString UpdateLogPath()
{
    return ProgramPath(ProgramBaseName() + QStringLiteral("_upd.log"));
}

QString GeneralLogPath()
{
    return ProgramPath(ProgramBaseName() + QStringLiteral("_log.txt"));
}

QString ArchiverLogPath()
{
    return ProgramPath(QStringLiteral("log_sArc.txt"));
}

void AppendLog(const QString& file, const QString& text, bool withTime, const QString& timeFormat)
{
    // The stamp is joined to the text as it is, so the format must carry its own separator, as the
    // default's ". " does.
    const QString stamp = withTime ? Now().toString(timeFormat) : QString();
    appendLine(resolveLogFile(file, QStringLiteral(".log")), stamp + text);
}

void AppendLog2(const QString& file, const QString& text, bool withTime)
{
    QString line = text;
    if (withTime)
        line = Now().toString(QStringLiteral("dd.MM.yyyy, hh:mm:ss")).rightJustified(18) +
               QStringLiteral(". ") + text;
    appendLine(resolveLogFile(file, QStringLiteral("_log.txt")), line);
}
