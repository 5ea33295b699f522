#include "framework/DatabaseFiles.h"

#include <QFile>
#include <QStringList>

#include <sys/stat.h>

namespace {

QStringList& openFiles()
{
    static QStringList files;
    return files;
}

bool sameFile(const struct stat& file, const QString& path)
{
    struct stat other = {};
    return ::stat(QFile::encodeName(path).constData(), &other) == 0 && other.st_dev == file.st_dev &&
           other.st_ino == file.st_ino;
}

} // namespace

void AddOpenDatabaseFile(const QString& path)
{
    openFiles().append(path);
}

void RemoveOpenDatabaseFile(const QString& path)
{
    openFiles().removeOne(path);
}

bool IsOpenDatabaseFile(const QString& path)
{
    struct stat file = {};
    if (openFiles().isEmpty() || ::stat(QFile::encodeName(path).constData(), &file) != 0)
        return false;
    for (const QString& database : openFiles()) {
        for (const char* tail : {"", "-wal", "-shm", "-journal"}) {
            if (sameFile(file, database + QLatin1String(tail)))
                return true;
        }
    }
    return false;
}
