#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Session tokens that carry themselves: the user, the workplace the user logged in from and the end
// of the session, signed with the server's key (HMAC-SHA-256). The server keeps no session table, so
// that several servers given the same key file serve one fund behind a load balancer, and a session
// survives a restart of the server. A token ends with its time; the key's change ends them all.
struct Session
{
    QString user;
    QString workplace;
    QDateTime expires; // UTC
};

class SessionTokens
{
public:
    // A key read from a file (any text of at least 32 bytes; its hash is the key); an empty path or a
    // missing file gives a random key of this run. False with the reason when the file is unusable.
    bool loadKey(const QString& keyFile, QString& error);

    QByteArray issue(const Session& session) const;

    enum class Check { Valid, Expired, Invalid };
    // The token's session when it is this server's and signed with its key.
    Check check(const QByteArray& token, const QDateTime& now, Session& session) const;

private:
    QByteArray m_key;
};
