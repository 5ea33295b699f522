#pragma once

#include <QString>

// The administrator password that guards the deletion of a year's data. Only a salted hash is kept:
// the settings group "Administration" holds "PasswordSalt" and "PasswordHash" (hex SHA-256 of the
// salt text followed by the password, both UTF-8). Without them the built-in default applies.

// Whether the entered text is the administrator password.
bool AdministratorPasswordMatches(const QString& entered);

// Stores a new password under a fresh random salt.
void SetAdministratorPassword(const QString& password);

// The hex SHA-256 of salt + password.
QString AdministratorPasswordHash(const QString& salt, const QString& password);
