/*
 * Decides the journal mode of a database from the type of file system under its folder, and keeps
 * the lock each running copy holds beside the database file. FileSystemType reads the type from
 * the test probe when one is set, else from QStorageInfo; IsNetworkFileSystem and JournalModeFor
 * build on it. DatabaseUseLock opens "<database>-lock" through openLockFile and holds a one-byte
 * open-file-description lock on it through setLock. The lock is shared while the database is in
 * use, exclusive only between TryExclusive and BackToShared, and dropped when Release closes the
 * descriptor.
 */
#include "shell/SharedDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<QString(const QString&)>& fileSystemProbe()
{
    // Empty until SetFileSystemTypeProbe gives a function. As a function-local static, it exists
    // before its first use.
    static std::function<QString(const QString&)> probe;
    return probe;
}

bool setLock(int fd, short type)
{
    // Every lock on this file covers byte 0 only, so the shared and exclusive locks of all copies
    // meet on that one byte. F_OFD_SETLK does not wait: a conflicting lock makes it fail at once.
    // For an open-file-description lock, l_pid must be zero.
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    lock.l_pid = 0;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Opens the lock file of a database, making it when missing with the database's permissions (read
// and write for whoever may write the database), whatever the umask. A lock file that this user may
// only read is opened for reading: a shared lock needs no more.
int openLockFile(const QString& databasePath)
{
    struct stat database = {};
    // A missing database, or one that is not a regular file, gets no lock file, and AcquireShared
    // then reports Unsupported.
    if (::stat(QFile::encodeName(databasePath).constData(), &database) != 0 || !S_ISREG(database.st_mode))
        return -1;
    const QByteArray lockFile = QFile::encodeName(DatabaseLockFile(databasePath));
    const mode_t mode = database.st_mode & 0666;
    // O_EXCL tells a file made now from one that already exists. Only a new file gets fchmod,
    // which restores any mode bits the umask removed. A symbolic link at the lock path is not
    // followed, and the open fails.
    int fd = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
        ::fchmod(fd, mode);
        return fd;
    }
    if (errno != EEXIST)
        return -1;
    fd = ::open(lockFile.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    // A read-only descriptor can still take F_RDLCK, but F_WRLCK on it fails, so TryExclusive
    // returns false for this copy.
    if (fd < 0 && errno == EACCES)
        fd = ::open(lockFile.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    return fd;
}

} // namespace

QString FileSystemType(const QString& folder)
{
    if (fileSystemProbe())
        return fileSystemProbe()(folder);
    return QString::fromLatin1(QStorageInfo(folder).fileSystemType());
}

void SetFileSystemTypeProbe(std::function<QString(const QString&)> probe)
{
    fileSystemProbe() = std::move(probe);
}

bool IsNetworkFileSystem(const QString& type)
{
    static const QStringList exact{QStringLiteral("cifs"),
                                   QStringLiteral("smb"),
                                   QStringLiteral("smbfs"),
                                   QStringLiteral("smb2"),
                                   QStringLiteral("smb3"),
                                   QStringLiteral("ncpfs"),
                                   QStringLiteral("coda"),
                                   QStringLiteral("afs"),
                                   QStringLiteral("9p"),
                                   QStringLiteral("ceph"),
                                   QStringLiteral("glusterfs"),
                                   QStringLiteral("lustre"),
                                   QStringLiteral("gfs2"),
                                   QStringLiteral("ocfs2"),
                                   QStringLiteral("davfs"),
                                   QStringLiteral("fuse.sshfs"),
                                   QStringLiteral("fuse.glusterfs"),
                                   QStringLiteral("fuse.ceph"),
                                   QStringLiteral("fuse.davfs2"),
                                   QStringLiteral("fuse.rclone"),
                                   QStringLiteral("fuse.s3fs")};
    const QString lower = type.trimmed().toLower();
    // The type is trimmed and lowered first. " NFS4 " becomes "nfs4" and matches by the "nfs"
    // prefix; "fuse.sshfs" matches only because it is listed, and plain "fuse" counts as local.
    return lower.startsWith(QLatin1String("nfs")) || exact.contains(lower);
}

QString JournalModeFor(const QString& databasePath)
{
    const QString folder = QFileInfo(databasePath).absolutePath();
    // For example, a database in a folder on "cifs" gets "delete", and one on "ext4" gets "wal".
    return IsNetworkFileSystem(FileSystemType(folder)) ? QStringLiteral("delete") : QStringLiteral("wal");
}

QString DatabaseLockFile(const QString& databasePath)
{
    return databasePath + QStringLiteral("-lock");
}

DatabaseUseLock::~DatabaseUseLock()
{
    Release();
}

DatabaseUseLock::Result DatabaseUseLock::AcquireShared(const QString& databasePath)
{
    // A second call first drops the lock held before, even when the path is the same.
    Release();
    const int fd = openLockFile(databasePath);
    if (fd < 0)
        return Result::Unsupported;
    if (!setLock(fd, F_RDLCK)) {
        const int error = errno;
        ::close(fd);
        // EAGAIN or EACCES means another description holds a conflicting lock on byte 0. Any other
        // error, such as a file system that keeps no locks, is Unsupported. The descriptor is
        // closed in both cases, so nothing stays held.
        return error == EAGAIN || error == EACCES ? Result::InUseExclusively : Result::Unsupported;
    }
    m_fd = fd;
    m_path = databasePath;
    return Result::Locked;
}

void DatabaseUseLock::Release()
{
    // Closing the one descriptor of the description releases its lock.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

bool DatabaseUseLock::TryExclusive()
{
    // Converts the held lock in place on the same descriptor. It fails while any other copy holds
    // its shared lock on the byte.
    return m_fd >= 0 && setLock(m_fd, F_WRLCK);
}

void DatabaseUseLock::BackToShared()
{
    // The result is not checked, and Held() stays true either way because the descriptor is kept.
    if (m_fd >= 0)
        setLock(m_fd, F_RDLCK);
}
