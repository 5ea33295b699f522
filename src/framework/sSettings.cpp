/*
 * Reads and writes string settings in one QSettings store and in ini files. A section becomes a
 * group path with backslashes turned into slashes, then is joined with the name into one key. Each
 * call works on a fresh Store, and the ini calls open their file per call as well.
 */
#include "framework/sSettings.h"

#include "framework/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

QString groupPath(const QString& section)
{
    QString path = section;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "\\Archiver\\Paths" becomes "Archiver/Paths". Leading separators are stripped, so the key
    // never starts with an empty group.
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

QString settingKey(const QString& section, const QString& name)
{
    const QString group = groupPath(section);
    // An empty section puts the name at the top level.
    return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

// A new object per call: QSettings shares one cache per file within the process, and tests point
// the store at a folder of their own before each case.
class Store : public QSettings
{
public:
    Store() : QSettings(QStringLiteral("Tarvis"), QStringLiteral("Orvela")) {}
};

Store store()
{
    // The Store is built in place, since QSettings cannot be copied.
    return {};
}

QString iniPath(const QString& file)
{
    if (file.isEmpty())
        return ProgramPath(ProgramBaseName() + QStringLiteral(".ini"));
    return QFileInfo(file).isAbsolute() ? file : ProgramPath(file);
}

} // namespace

void RegKeepPrivate()
{
    QFile file(store().fileName());
    if (file.exists())
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString RegReadString(const QString& section, const QString& name, const QString& defaultValue)
{
    return store().value(settingKey(section, name), defaultValue).toString();
}

void RegWriteString(const QString& section, const QString& name, const QString& value)
{
    store().setValue(settingKey(section, name), value);
}

bool RegValueExists(const QString& section, const QString& name)
{
    return store().contains(settingKey(section, name));
}

void RegDeleteValue(const QString& section, const QString& name)
{
    store().remove(settingKey(section, name));
}

bool RegKeyExists(const QString& section)
{
    Store s;
    s.beginGroup(groupPath(section));
    // allKeys includes the keys of nested groups, so a section holding only subsections counts as
    // present. A section with no keys at all counts as missing.
    const bool exists = !s.allKeys().isEmpty();
    s.endGroup();
    return exists;
}

void RegDeleteKey(const QString& section)
{
    // QSettings::remove with an empty key removes every key, so an empty section must never reach
    // it.
    if (!groupPath(section).isEmpty())
        store().remove(groupPath(section));
}

void RegSync()
{
    store().sync();
}

QString IniReadString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& file)
{
    QSettings ini(iniPath(file), QSettings::IniFormat);
    return ini.value(settingKey(section, key), defaultValue).toString();
}

void IniWriteString(const QString& section, const QString& key, const QString& value, const QString& file)
{
    QSettings ini(iniPath(file), QSettings::IniFormat);
    // The QSettings destructor writes the change when ini goes out of scope.
    ini.setValue(settingKey(section, key), value);
}
