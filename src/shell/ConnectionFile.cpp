/*
 * Turns connection-file text into a ConnectionString and resolves the file paths it names.
 * ReadConnectionFile passes the file's UTF-8 text to ParseConnectionString. SqliteDataSource takes
 * one value from that result and resolves it against the connection file's own folder, while
 * ConnectionFileName resolves a "FILE NAME=" string against the program folder.
 */
#include "shell/ConnectionFile.h"

#include "framework/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ConnectionString ParseConnectionString(const QString& text)
{
    ConnectionString result;
    QStringList lines;
    // Section headers, comment lines and blank lines are dropped, and each remaining line becomes
    // one ';'-joined segment, so pairs may be split over lines or packed on one.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('[')) || trimmed.startsWith(QLatin1Char(';')))
            continue;
        lines << trimmed;
    }
    result.text = lines.join(QLatin1Char(';'));
    for (const QString& pair : result.text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // A segment without '=' or starting with it, such as "=x", is skipped; a repeated name
        // keeps its last value.
        if (eq <= 0)
            continue;
        result.values.insert(pair.left(eq).trimmed().toUpper(), pair.mid(eq + 1).trimmed());
    }
    return result;
}

ConnectionString ReadConnectionFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return ParseConnectionString(QString::fromUtf8(file.readAll()));
}

QString ConnectionFileName(const QString& connectionString)
{
    static const QString prefix = QStringLiteral("FILE NAME=");
    // The prefix is compared against the upper-cased string, so "file name=a.udl" matches too.
    if (!connectionString.toUpper().startsWith(prefix))
        return {};
    const QString name = connectionString.mid(prefix.size()).trimmed();
    return QFileInfo(name).isAbsolute() ? name : ProgramPath(name);
}

QString SqliteDataSource(const QString& connectionFile)
{
    const QString source = ReadConnectionFile(connectionFile).value(QStringLiteral("Data Source"));
    if (source.isEmpty())
        return {};
    if (QFileInfo(source).isAbsolute())
        return QDir::cleanPath(source);
    return QDir::cleanPath(QFileInfo(connectionFile).absoluteDir().filePath(source));
}

QString DefaultLocalConnectionText()
{
    return QStringLiteral("[Orvela]\nProvider=SQLite;Data Source=Orvela.db\n");
}
