#pragma once

#include <QByteArray>
#include <QString>

// Passwords of the server's users are kept as Argon2id hashes (libsodium's string form, which
// carries its salt and cost). Checking one costs tens of milliseconds and some megabytes: only a
// few checks run at once, the others wait their turn.

// False when libsodium cannot start.
bool InitPasswordHashing();

// The hash of a password for the configuration file.
QString HashPassword(const QByteArray& password);

// Whether the password is the one of the hash. An empty or malformed hash matches nothing, after the
// same work as a real check, so that an unknown user takes as long as a wrong password.
bool VerifyPassword(const QString& hash, const QByteArray& password);
