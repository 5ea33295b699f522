#include "shell/SharedDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::function<QString(const QString&)>& fileSystemProbe()
{
    static std::function<QString(const QString&)> probe;
    return probe;
}

// One byte above the range SQLite locks (1 GiB up to 1 GiB + 514 bytes).
constexpr off_t UseLockOffset = 0x40000000 + 1024;

bool setLock(int fd, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = UseLockOffset;
    lock.l_len = 1;
    lock.l_pid = 0;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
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
    return lower.startsWith(QLatin1String("nfs")) || exact.contains(lower);
}

QString JournalModeFor(const QString& databasePath)
{
    const QString folder = QFileInfo(databasePath).absolutePath();
    return IsNetworkFileSystem(FileSystemType(folder)) ? QStringLiteral("delete") : QStringLiteral("wal");
}

DatabaseUseLock::~DatabaseUseLock()
{
    Release();
}

DatabaseUseLock::Result DatabaseUseLock::AcquireShared(const QString& path)
{
    Release();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Result::Unsupported;
    if (!setLock(fd, F_RDLCK)) {
        const int error = errno;
        ::close(fd);
        return error == EAGAIN || error == EACCES ? Result::InUseExclusively : Result::Unsupported;
    }
    m_fd = fd;
    m_path = path;
    return Result::Locked;
}

void DatabaseUseLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

bool DatabaseUseLock::TryExclusive()
{
    return m_fd >= 0 && setLock(m_fd, F_WRLCK);
}

void DatabaseUseLock::BackToShared()
{
    if (m_fd >= 0)
        setLock(m_fd, F_RDLCK);
}
