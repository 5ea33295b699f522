/*
 * Issues and checks the bearer tokens of the register server's sessions. A token is the base64url
 * form of a compact JSON payload (user, workplace, expiry in milliseconds and a random nonce),
 * then a dot, then the base64url HMAC-SHA-256 of that encoded payload under the server key.
 * loadKey() must run before issue() or check(), and check() refuses every token while no key is
 * loaded.
 */
#include "registerd/SessionTokens.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

namespace {

constexpr auto Base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// The MAC covers the base64url text rather than the JSON, so check() verifies exactly the bytes it
// received.
QByteArray signature(const QByteArray& key, const QByteArray& payload)
{
    QByteArray mac(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256(reinterpret_cast<unsigned char*>(mac.data()),
                           reinterpret_cast<const unsigned char*>(payload.constData()),
                           static_cast<unsigned long long>(payload.size()),
                           reinterpret_cast<const unsigned char*>(key.constData()));
    return mac;
}

} // namespace

bool SessionTokens::loadKey(const QString& keyFile, QString& error)
{
    // With no key file, the key is random for this process only, so every token lapses when the
    // process restarts.
    if (keyFile.isEmpty()) {
        m_key = QByteArray(crypto_auth_hmacsha256_KEYBYTES, Qt::Uninitialized);
        randombytes_buf(m_key.data(), size_t(m_key.size()));
        return true;
    }
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("ключ сеансов %1: %2").arg(keyFile, file.errorString());
        return false;
    }
    const QByteArray text = file.readAll().trimmed();
    // The trimmed file text must be at least 32 bytes; hashing it with SHA-256 yields exactly the
    // 32-byte key that HMAC-SHA-256 takes.
    if (text.size() < 32) {
        error = QStringLiteral("ключ сеансов %1 короче 32 байт").arg(keyFile);
        return false;
    }
    m_key = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
    return true;
}

QByteArray SessionTokens::issue(const Session& session) const
{
    // The 16 random bytes make two tokens for the same user and expiry differ.
    QByteArray nonce(16, Qt::Uninitialized);
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    const QJsonObject fields{{QStringLiteral("u"), session.user},
                             {QStringLiteral("w"), session.workplace},
                             {QStringLiteral("e"), session.expires.toMSecsSinceEpoch()},
                             {QStringLiteral("n"), QString::fromLatin1(nonce.toBase64(Base64Url))}};
    const QByteArray payload = QJsonDocument(fields).toJson(QJsonDocument::Compact).toBase64(Base64Url);
    return payload + '.' + signature(m_key, payload).toBase64(Base64Url);
}

SessionTokens::Check SessionTokens::check(const QByteArray& token, const QDateTime& now,
                                          Session& session) const
{
    const qsizetype dot = token.indexOf('.');
    // A token without a dot, or one that starts with a dot, is invalid before any decoding.
    if (dot <= 0 || m_key.isEmpty())
        return Check::Invalid;
    const QByteArray payload = token.left(dot);
    const auto decoded = QByteArray::fromBase64Encoding(token.mid(dot + 1), Base64Url);
    const QByteArray mac = decoded ? *decoded : QByteArray();
    // The length test comes first because the verify call reads exactly
    // crypto_auth_hmacsha256_BYTES bytes of mac.
    if (mac.size() != crypto_auth_hmacsha256_BYTES ||
        crypto_auth_hmacsha256_verify(reinterpret_cast<const unsigned char*>(mac.constData()),
                                      reinterpret_cast<const unsigned char*>(payload.constData()),
                                      static_cast<unsigned long long>(payload.size()),
                                      reinterpret_cast<const unsigned char*>(m_key.constData())) != 0)
        return Check::Invalid;
    const QJsonObject fields =
        QJsonDocument::fromJson(QByteArray::fromBase64(payload, QByteArray::Base64UrlEncoding)).object();
    session.user = fields.value(QStringLiteral("u")).toString();
    session.workplace = fields.value(QStringLiteral("w")).toString();
    session.expires = QDateTime::fromMSecsSinceEpoch(fields.value(QStringLiteral("e")).toInteger(), Qt::UTC);
    // A correctly signed payload that lacks a user still counts as invalid.
    if (session.user.isEmpty())
        return Check::Invalid;
    // A token whose expiry equals now already counts as expired.
    return now < session.expires ? Check::Valid : Check::Expired;
}
