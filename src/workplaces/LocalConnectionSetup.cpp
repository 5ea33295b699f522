/*
 * Points the local connection file at a chosen SQLite database. The connection string is first
 * normalised to one that names a connection file, with "FILE NAME=Orvela.udl" as the default when
 * it names none. The database file is then read from that connection file. Writing checks the
 * database name, chooses a bare or absolute Data Source, replaces the file only after a complete
 * write and returns the normalised string.
 */
#include "workplaces/LocalConnectionSetup.h"

#include "framework/Error.h"
#include "shell/ConnectionFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString FileNamePrefix = QStringLiteral("FILE NAME=");
const QString DefaultConnectionString = QStringLiteral("FILE NAME=Orvela.udl");

// The connection string that names the connection file, as the program keeps it.
QString namingString(const QString& connectionString)
{
    // A string that names no file, such as an empty one, falls back to the default; any other
    // string is kept, trimmed.
    return ConnectionFileName(connectionString).isEmpty() ? DefaultConnectionString
                                                          : connectionString.trimmed();
}

} // namespace

QString LocalConnectionFile(const QString& connectionString)
{
    return ConnectionFileName(namingString(connectionString));
}

QString LocalDatabaseFile(const QString& connectionString)
{
    return SqliteDataSource(LocalConnectionFile(connectionString));
}

QString WriteLocalConnection(const QString& connectionString, const QString& databaseFile)
{
    const QString connectionFile = LocalConnectionFile(connectionString);
    const QFileInfo database(databaseFile);
    // The connection string separates its values with ";": a name holding one cannot be kept there.
    if (databaseFile.contains(QLatin1Char(';')) || databaseFile.contains(QLatin1Char('\n')))
        throw Error(
            QStringLiteral("Имя файла базы данных не должно содержать символы \";\" и перевода строки: ") +
            databaseFile);
    // A database in the connection file's own folder is written by name alone, for example
    // "data.db" beside the .udl file; elsewhere the cleaned absolute path is written.
    const QString source = database.absoluteDir() == QFileInfo(connectionFile).absoluteDir()
                               ? database.fileName()
                               : QDir::cleanPath(database.absoluteFilePath());

    // QSaveFile writes to a temporary file and replaces the connection file only on commit, so a
    // failed write leaves the old file in place.
    QSaveFile file(connectionFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw Error(QStringLiteral("Невозможно записать файл подключения ") + connectionFile);
    file.write("[Orvela]\n");
    file.write((QStringLiteral("Provider=SQLite;Data Source=") + source + QLatin1Char('\n')).toUtf8());
    if (!file.commit())
        throw Error(QStringLiteral("Невозможно записать файл подключения ") + connectionFile);
    // The normalised string is returned, so a caller whose string named no file receives the
    // default one.
    return namingString(connectionString);
}
