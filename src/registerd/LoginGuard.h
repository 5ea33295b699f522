#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <mutex>

// Counts the failed logins of each user name: after `failures` failures in a row the name is locked
// out for `lockout` seconds, whatever password comes meanwhile. A good login clears the count. The
// counts live in this server's memory: behind a load balancer each server counts its own.
class LoginGuard
{
public:
    LoginGuard(int failures, int lockoutSeconds) : m_failures(failures), m_lockoutSeconds(lockoutSeconds) {}

    // Whether the name is locked out now.
    bool lockedOut(const QString& user, const QDateTime& now);
    // A failed login; true when it locked the name out.
    bool failed(const QString& user, const QDateTime& now);
    void succeeded(const QString& user);

private:
    struct Record
    {
        int failures = 0;
        QDateTime lockedUntil;
        QDateTime lastFailure;
    };
    // Forgets the names whose last failure is older than the lockout, so that guessed names cannot
    // fill the memory.
    void forgetOld(const QDateTime& now);

    const int m_failures;
    const int m_lockoutSeconds;
    std::mutex m_mutex;
    QHash<QString, Record> m_records;
};
