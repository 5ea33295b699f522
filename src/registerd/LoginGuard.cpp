/*
 * Counts failed logins per user name under one mutex: lockedOut compares the stored deadline with
 * now, failed counts failures and sets the deadline, and succeeded drops the record.
 */
#include "registerd/LoginGuard.h"

bool LoginGuard::lockedOut(const QString& user, const QDateTime& now)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_records.constFind(user);
    return it != m_records.cend() && it->lockedUntil.isValid() && now < it->lockedUntil;
}

bool LoginGuard::failed(const QString& user, const QDateTime& now)
{
    std::lock_guard lock(m_mutex);
    if (m_records.size() > 10000)
        forgetOld(now);
    Record& record = m_records[user];
    // An expired lockout is cleared here, so the first failure after it starts a fresh count.
    if (record.lockedUntil.isValid() && now >= record.lockedUntil) {
        record.failures = 0;
        record.lockedUntil = {};
    }
    record.lastFailure = now;
    // With m_failures 5, the fifth failure in a row resets the count, sets the deadline and
    // returns true.
    if (++record.failures < m_failures)
        return false;
    record.failures = 0;
    record.lockedUntil = now.addSecs(m_lockoutSeconds);
    return true;
}

void LoginGuard::succeeded(const QString& user)
{
    std::lock_guard lock(m_mutex);
    m_records.remove(user);
}

void LoginGuard::forgetOld(const QDateTime& now)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it->lastFailure.addSecs(m_lockoutSeconds) < now)
            it = m_records.erase(it);
        else
            ++it;
    }
}
