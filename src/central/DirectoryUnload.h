#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class Progress;

// What the unload did: the files written, and the message for each dBASE table that could not be
// unloaded ("Ошибка обработки справочника mareas.dbf" and the reason).
struct DirectoryUnloadOutcome
{
    int written = 0;
    QStringList problems;
    QString message; // what to show when the unload has finished
};

// The fund's workplace writes the directory files it distributes with the program, six progress
// steps: smo.dat, lpu.dat, terr.dat and mkb.dat from the central database, one query over the central
// connection each; then mareas.dat and quests.dat from the dBASE tables "mareas.dbf" and "quests.dbf"
// of the folder, with all their columns. A file is put in place only when it is complete, so an error
// leaves that file as it was while the files written before it stay. An error of the central database
// raises Error with its text; a dBASE table that is missing or cannot be read stops its own step only,
// with a problem naming the file, and the other file is still written.
DirectoryUnloadOutcome UnloadDirectories(const QSqlDatabase& central, const QString& folder,
                                         Progress& progress);

// Writes a directory file from a dBASE table (see ReadDbaseTable); the number of rows written. Raises
// Error when the table cannot be read.
int UnloadDbaseDirectory(const QString& dbfPath, const QString& datPath);

// "Выгрузить справочники из Oracle для филиалов и СМО": unloads from the central connection (Error
// when it is not open) into the program folder on the operations progress (the stop flag reset
// first) and returns what it did with the message to show, which names the problems of the dBASE
// tables.
DirectoryUnloadOutcome RunUnloadDirectories(const QSqlDatabase& central);

inline const QString DirectoriesUnloadedText = QStringLiteral("Файлы DAT выгружены в папку\r\n");
inline const QString UnloadProgressText = QStringLiteral("Идет обработка...");
