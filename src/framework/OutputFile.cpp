/*
 * Creates and writes files through POSIX calls, turning errno values into Russian reasons inside
 * Error. OutputFile creates or empties a file, writes every byte and syncs the data when it
 * closes. ResultFile reserves an empty, uniquely named temporary file beside the target when it is
 * constructed. The caller writes to that path by name, and commit syncs the file and renames it
 * over the target. The destructor unlinks a temporary file that was never committed.
 */
#include "framework/OutputFile.h"

#include "framework/DatabaseFiles.h"
#include "framework/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// PrivateMode is 0640. OrdinaryMode requests 0666 and leaves it to the umask to remove bits.
constexpr mode_t PrivateMode = S_IRUSR | S_IWUSR | S_IRGRP;
constexpr mode_t OrdinaryMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

QString problem(const QString& action, const QString& path, int errorNumber)
{
    // The action text holds a %1 placeholder for the path; the reason follows after a colon.
    return action.arg(path) + QStringLiteral(": ") + FileErrorText(errorNumber);
}

QString randomPart()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    for (int i = 0; i < 6; ++i)
        part += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))]);
    return part;
}

// The longest name of a file in the folder, in bytes.
qsizetype longestName(const QString& folder)
{
    const long limit = pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    // pathconf returns -1 when the limit is unknown or the call fails; NAME_MAX is used instead.
    return limit > 0 ? qsizetype(limit) : qsizetype(NAME_MAX);
}

} // namespace

bool MakeFilePrivate(const QString& path)
{
    return chmod(QFile::encodeName(path).constData(), PrivateMode) == 0;
}

QString FileErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("на диске нет свободного места");
    case EDQUOT:
        return QStringLiteral("превышена дисковая квота пользователя");
    case EFBIG:
        return QStringLiteral("файл больше допустимого размера");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case ENOENT:
        return QStringLiteral("папка не найдена");
    case ENOTDIR:
        return QStringLiteral("часть пути не является папкой");
    case EISDIR:
        return QStringLiteral("по этому пути находится папка");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    default:
        return QStringLiteral("системная ошибка %1 (%2)")
            .arg(errorNumber)
            .arg(QString::fromLocal8Bit(std::strerror(errorNumber)));
    }
}

OutputFile::OutputFile(const QString& path) : m_path(path)
{
    m_fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, OrdinaryMode);
    if (m_fd < 0)
        throw Error(problem(QStringLiteral("Не удалось создать файл %1"), path, errno));
}

OutputFile::~OutputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void OutputFile::write(const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(size));
        // A write interrupted by a signal is repeated. A partial write moves data and size
        // forward, and the loop writes the rest.
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes with no error is reported as a full disk, so the loop cannot
        // repeat without progress.
        if (written <= 0)
            throw Error(
                problem(QStringLiteral("Ошибка записи в файл %1"), m_path, written < 0 ? errno : ENOSPC));
        data += written;
        size -= written;
    }
}

void OutputFile::close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // The descriptor is marked closed before anything can throw, so the destructor never closes it
    // a second time.
    m_fd = -1;
    // A file system may report a full disk only when the data reach it.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        // errno is saved before close, which may change it.
        const int error = errno;
        ::close(fd);
        throw Error(problem(QStringLiteral("Ошибка записи в файл %1"), m_path, error));
    }
    if (::close(fd) != 0 && errno != EINTR)
        throw Error(problem(QStringLiteral("Ошибка записи в файл %1"), m_path, errno));
}

ResultFile::ResultFile(const QString& target, FileAccess access) : m_target(target), m_access(access)
{
    // Renamed over the database or its journal, the result would destroy the data.
    if (IsOpenDatabaseFile(target))
        throw Error(DatabaseFileAsResultText(target));
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Не удалось создать папку ") + folder);
    const qsizetype limit = longestName(folder);
    // The temporary name is TemporaryEndingLength bytes longer than the file name. With a 255-byte
    // limit, for example, a name over 243 bytes is refused here instead of failing at open.
    if (QFile::encodeName(info.fileName()).size() + TemporaryEndingLength > limit)
        throw Error(
            QStringLiteral("Не удалось записать файл %1: имя файла слишком длинное. Файл записывается "
                           "под временным именем на %2 символов длиннее, а имя файла в этой папке "
                           "не может быть длиннее %3 байт; сократите имя")
                .arg(target)
                .arg(TemporaryEndingLength)
                .arg(limit));
    const mode_t mode = access == FileAccess::Private ? PrivateMode : OrdinaryMode;
    // O_EXCL fails when the name already exists, so a clash with another run or a leftover file
    // just tries a new random name, up to 100 times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = target + QLatin1Char('.') + randomPart() + QStringLiteral(".part");
        const int fd =
            ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            throw Error(problem(QStringLiteral("Не удалось создать файл %1"), candidate, errno));
        // The umask takes bits away from a new file; a private file gets exactly its own.
        if (access == FileAccess::Private)
            ::fchmod(fd, PrivateMode);
        ::close(fd);
        m_temporary = candidate;
        return;
    }
    throw Error(QStringLiteral("Не удалось создать временный файл для ") + target);
}

ResultFile::~ResultFile()
{
    if (!m_committed && !m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
}

void ResultFile::commit()
{
    const QByteArray temporary = QFile::encodeName(m_temporary);
    // A library that wrote the file under a name of its own and renamed it over the temporary file
    // left its own permissions.
    if (m_access == FileAccess::Private)
        MakeFilePrivate(m_temporary);
    // The file is reopened only to fsync it. When it cannot be opened, no sync is done and the
    // rename alone decides the outcome.
    if (const int fd = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        // EINVAL and EROFS mean this file cannot be synced, and are not treated as failures.
        const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
        const int error = errno;
        ::close(fd);
        if (!synced)
            throw Error(problem(QStringLiteral("Ошибка записи в файл %1"), m_target, error));
    }
    if (::rename(temporary.constData(), QFile::encodeName(m_target).constData()) != 0)
        throw Error(QStringLiteral("Не удалось переименовать файл %1 в %2: %3")
                        .arg(m_temporary, m_target, FileErrorText(errno)));
    // The flag is set only after a successful rename, so any earlier throw leaves the destructor
    // to unlink the temporary file.
    m_committed = true;
}
