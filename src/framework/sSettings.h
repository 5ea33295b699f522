#pragma once

#include <QString>
#include <QStringList>

// The settings store: what the desktop keeps under "Software\Tarvis\Orvela" lives in QSettings
// ("Tarvis", "Orvela"); a registry subkey is a settings group (nested with "\" or "/").

QString RegReadString(const QString& section, const QString& name, const QString& defaultValue = {});
void RegWriteString(const QString& section, const QString& name, const QString& value);
bool RegValueExists(const QString& section, const QString& name);
void RegDeleteValue(const QString& section, const QString& name);
bool RegKeyExists(const QString& section);
void RegDeleteKey(const QString& section); // the subkey with everything under it
void RegSync();
// Makes the store readable and writable by its owner only (it holds a password).
void RegKeepPrivate();

// The program's ini file ("<program>.ini" in the program folder unless a file is given; a file name
// without a folder lies in the program folder).
QString IniReadString(const QString& section, const QString& key, const QString& defaultValue = {},
                      const QString& file = {});
void IniWriteString(const QString& section, const QString& key, const QString& value,
                    const QString& file = {});
