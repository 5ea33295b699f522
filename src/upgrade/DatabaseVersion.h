#pragma once

#include <QString>

// The structure version of the local database is VER of the workplace row, a text such as "0.98".
// Versions are compared as texts (ordinal character comparison), which orders them correctly
// because all have the form zero, point, two digits.

enum class DatabaseVersionVerdict {
    Current,     // equal to the program's version
    TooOld,      // older than "0.40": it needs an intermediate program first
    Newer,       // newer than the program
    NotUpgraded, // between "0.40" and the program's version, not brought up to date
};

// The oldest version the upgrade chain starts from.
inline const QString OldestUpgradableVersion = QStringLiteral("0.40");

DatabaseVersionVerdict CheckDatabaseVersion(const QString& version);

// The fund's name and the support telephone, the last line of the "too old" message (setting
// "SupportContact").
QString SupportContact();

// The plain message for a database older than "0.40".
QString TooOldDatabaseMessage(const QString& supportContact);
// The error for a database newer than the program.
QString NewerDatabaseMessage(const QString& version);
// The error for a database the upgrade did not bring to the program's version.
QString NotUpgradedDatabaseMessage(const QString& version, const QString& logFile);
