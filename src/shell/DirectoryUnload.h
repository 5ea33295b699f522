#pragma once

#include <QString>

class Progress;

// The fund's workplace writes the directory files it distributes with the program (smo.dat,
// lpu.dat, terr.dat, mkb.dat) from the central database. Each file is written from one query over
// the central connection, one progress step per file; a file is put in place only when it is
// complete, so an error leaves that file as it was while the files written before it stay. An error
// of the central database raises Error with its text. Returns the number of files written.
int UnloadDirectories(const QString& centralConnection, const QString& folder, Progress& progress);

// "Выгрузить справочники из Oracle для филиалов и СМО": opens the central connection when it is
// closed, unloads into the program folder on the operations progress (the stop flag reset first)
// and returns the message to show when it has finished.
QString RunUnloadDirectories();

inline const QString DirectoriesUnloadedText = QStringLiteral("Файлы DAT выгружены в папку\r\n");
inline const QString UnloadProgressText = QStringLiteral("Идет обработка...");
