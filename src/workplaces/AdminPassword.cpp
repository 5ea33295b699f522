/*
 * Checks and sets the administrator password while keeping only a salted SHA-256 hash in the
 * settings. A check reads the salt and hash from the settings group and falls back to the built-in
 * pair when the stored hash is blank. It then hashes the entered text under that salt and compares
 * the hex texts in full. Setting a password draws a new random salt, writes the salt and then the
 * hash, and syncs the settings, so the next check reads the new pair.
 */
#include "workplaces/AdminPassword.h"

#include "framework/sSettings.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

const QString Group = QStringLiteral("Administration");
const QString SaltName = QStringLiteral("PasswordSalt");
const QString HashName = QStringLiteral("PasswordHash");

// The hash of the password delivered with the program, under its own salt.
const QString DefaultSalt = QStringLiteral("2feb2019ae10080e6427f2831f469270");
const QString DefaultHash =
    QStringLiteral("dfb690b79f12188b7ac943060bcfd580beb4b796409874216ed11e233038207f");

// Compares every character, so that the time taken tells nothing about where the texts differ.
bool sameText(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    int difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= a[i].unicode() ^ b[i].unicode();
    return difference == 0;
}

} // namespace

QString AdministratorPasswordHash(const QString& salt, const QString& password)
{
    // The salt and password are hashed as one UTF-8 text: salt "ab" with password "x" hashes the
    // bytes of "abx".
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool AdministratorPasswordMatches(const QString& entered)
{
    QString salt = RegReadString(Group, SaltName);
    // toHex gives lowercase hex, so the stored hash is trimmed and lowered; an uppercase or padded
    // stored value still matches.
    QString hash = RegReadString(Group, HashName).trimmed().toLower();
    // Only an empty hash selects the default pair; a stored salt without a hash is replaced by the
    // default salt as well.
    if (hash.isEmpty()) {
        salt = DefaultSalt;
        hash = DefaultHash;
    }
    return sameText(AdministratorPasswordHash(salt, entered), hash);
}

void SetAdministratorPassword(const QString& password)
{
    quint32 words[4];
    // Four 32-bit words give 16 random bytes, so the salt is 32 hex characters.
    QRandomGenerator::system()->fillRange(words);
    const QString salt =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());
    RegWriteString(Group, SaltName, salt);
    RegWriteString(Group, HashName, AdministratorPasswordHash(salt, password));
    RegSync();
}
