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
// shared lock on one byte of the file, past the bytes SQLite locks itself. The lock belongs to its
// own open file description, so it does not disturb SQLite's locks in the same process, and it is
// seen by copies on other machines where the share passes byte-range locks on.
class DatabaseUseLock
{
public:
    enum class Result { Locked, InUseExclusively, Unsupported };

    DatabaseUseLock() = default;
    ~DatabaseUseLock();
    DatabaseUseLock(const DatabaseUseLock&) = delete;
    DatabaseUseLock& operator=(const DatabaseUseLock&) = delete;

    // Takes the shared lock. InUseExclusively: another copy compacts the file; Unsupported: the file
    // system keeps no locks (nothing is held then).
    Result AcquireShared(const QString& path);
    // Gives the lock up. Close the database connections on the file first: closing a descriptor of
    // a file drops every lock the process holds on it through ordinary locks.
    void Release();
    bool Held() const { return m_fd >= 0; }
    QString Path() const { return m_path; }

    // Turns the shared lock into an exclusive one when no other copy holds the file; false when
    // another copy does or no lock is held.
    bool TryExclusive();
    // Back to the shared lock after TryExclusive.
    void BackToShared();

private:
    int m_fd = -1;
    QString m_path;
};
