#pragma once

#include <QString>
#include <functional>

// Several copies of the program may work with one database file, also from several machines over a
// network share. SQLite's WAL journal needs shared memory that only one machine can see, so it is
// used on a local file system only; on a network file system the rollback journal is used, with a
// busy timeout, so that the copies wait for each other's writes.

// The type of the file system that holds the folder ("ext4", "nfs4", "cifs", ...).
QString FileSystemType(const QString& folder);
// Tests give the type of the database's folder instead of the real one; an empty function restores it.
void SetFileSystemTypeProbe(std::function<QString(const QString& folder)> probe);

// True for the file systems of network shares.
bool IsNetworkFileSystem(const QString& type);

// The journal mode for a database file: "wal" in a folder on a local file system, "delete" on a
// network share.
QString JournalModeFor(const QString& databasePath);

// The lock by which each running copy of the program says that it works with a database file: a
// shared lock on the lock file "<database>-lock" beside it (made on first use with the database's
// permissions and never removed). Nothing but SQLite ever opens the database file or its "-wal" and
// "-shm" in this process: SQLite's locks are POSIX locks, which belong to the process, so closing any
// other descriptor of those files would drop every lock SQLite holds on them. The lock is an
// open-file-description lock, which only its own descriptor can release, so it does not disturb
// SQLite's locks and nothing else in the process releases it. It is seen by copies on other machines
// where the share passes byte-range locks on.
QString DatabaseLockFile(const QString& databasePath);

class DatabaseUseLock
{
public:
    enum class Result { Locked, InUseExclusively, Unsupported };

    DatabaseUseLock() = default;
    ~DatabaseUseLock();
    DatabaseUseLock(const DatabaseUseLock&) = delete;
    DatabaseUseLock& operator=(const DatabaseUseLock&) = delete;

    // Takes the shared lock for the database file. InUseExclusively: another copy compacts the file;
    // Unsupported: the database file is missing, the lock file cannot be made or opened, or the file
    // system keeps no locks (nothing is held then).
    Result AcquireShared(const QString& databasePath);
    void Release();
    bool Held() const { return m_fd >= 0; }
    QString Path() const { return m_path; }

    // Turns the shared lock into an exclusive one when no other copy holds the file; false when
    // another copy does, no lock is held or the lock file could be opened for reading only.
    bool TryExclusive();
    // Back to the shared lock after TryExclusive.
    void BackToShared();

private:
    int m_fd = -1;
    QString m_path;
};
