#pragma once

#include <QString>

// The database files this process works with through SQLite. SQLite's locks on them are POSIX locks,
// which belong to the process: when any other code of the process opens and closes the database file
// or its "-wal", "-shm" or "-journal", every lock SQLite holds on that file is gone, and another copy
// of the program may then checkpoint and delete the WAL under this one. Code that opens a file the
// user names asks here first.

// The data module names its database file when it has opened it, and again when it closes it.
void AddOpenDatabaseFile(const QString& path);
void RemoveOpenDatabaseFile(const QString& path);

// True when the file is an open database file or one SQLite keeps beside it, under whatever name it
// is given (a link, a relative path): compared by device and inode, without opening anything. A
// companion that does not exist at the moment is recognised by its folder and name.
bool IsOpenDatabaseFile(const QString& path);

// The refusal of a result that would be written over an open database file or a companion of it.
QString DatabaseFileAsResultText(const QString& path);
