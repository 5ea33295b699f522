#pragma once

#include <QString>

// Log files live in the program folder and are named after the program.
QString UpdateLogPath();   // the operations log: "<program>_upd.log"
QString GeneralLogPath();  // "<program>_log.txt"
QString ArchiverLogPath(); // "log_sArc.txt"

// The time stamp of the operations log.
inline const QString OperationsLogTimeFormat = QStringLiteral("dd.MM.yyyy, hh:mm:ss. ");

// Appends one line. No file: "<program>.log"; a file name without a folder lies in the program
// folder. With time, the line starts with the current date-time in the given format.
// A failing write raises an Error.
void AppendLog(const QString& file, const QString& text, bool withTime = true,
               const QString& timeFormat = OperationsLogTimeFormat);

// Appends one line. No file: "<program>_log.txt". With time, the line starts with the date-time as
// "dd.mm.yyyy, hh:nn:ss" right-aligned to at least 18 characters, then ". ".
void AppendLog2(const QString& file, const QString& text, bool withTime = true);

// The operations log, the one the upgrade chain, maintenance, directory loads and deletions write.
inline void LogOperation(const QString& text)
{
    AppendLog(UpdateLogPath(), text, true, OperationsLogTimeFormat);
}
