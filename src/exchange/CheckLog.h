#pragma once

#include <QString>

// The check logs of appeals lacking the facility service, speciality or department: "expcheck.log"
// written by the export, "impcheck.log" by the import, both in the program folder.

QString ExportCheckLogPath();
QString ImportCheckLogPath();

// Deletes the log and starts it again with its header, readable by its owner and group only. It
// becomes the log last used.
void RestartCheckLog(const QString& path);

// The check log last restarted in this run; empty when none was.
QString LastCheckLog();

// When the service, the speciality or the department is blank, the log gets the appeal's line
// ("Обращение: вх. номер ... от ...") and one line for each blank one. Each line starts with the
// time. No file: nothing is written.
void CheckAppealFields(const QString& path, const QString& number, const QString& date,
                       const QString& service, const QString& speciality, const QString& department);
