/*
 * Keeps a process-wide list of database paths exactly as they were given and answers whether
 * another path names one of them or an SQLite companion of one. Names are matched by device and
 * inode from stat rather than by text. Removal needs the same string that was added.
 */
#include "framework/DatabaseFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace {

QStringList& openFiles()
{
    // A function-local static, created on its first use.
    static QStringList files;
    return files;
}

bool sameFile(const struct stat& file, const QString& path)
{
    struct stat other = {};
    // When stat fails, the files count as different.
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
    // With no database open, nothing is looked up on disk.
    if (openFiles().isEmpty())
        return false;
    struct stat file = {};
    const bool exists = ::stat(QFile::encodeName(path).constData(), &file) == 0;
    // A companion that SQLite has not made yet (or has just removed) is known by its folder and name:
    // a file put there under that name would be taken for a journal.
    const QFileInfo info(path);
    struct stat folder = {};
    const bool folderExists = ::stat(QFile::encodeName(info.absolutePath()).constData(), &folder) == 0;
    for (const QString& database : openFiles()) {
        // The empty tail stands for the database file itself.
        for (const char* tail : {"", "-wal", "-shm", "-journal"}) {
            const QString companion = database + QLatin1String(tail);
            if (exists && sameFile(file, companion))
                return true;
            const QFileInfo companionInfo(companion);
            // File names are compared as text, and folders by device and inode.
            if (folderExists && companionInfo.fileName() == info.fileName() &&
                sameFile(folder, companionInfo.absolutePath()))
                return true;
        }
    }
    return false;
}

QString DatabaseFileAsResultText(const QString& path)
{
    return QStringLiteral("Файл %1 является файлом базы данных программы: записать в него результат "
                          "нельзя. Укажите другое имя файла")
        .arg(path);
}
