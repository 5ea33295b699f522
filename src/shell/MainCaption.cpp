/*
 * Builds the main window's caption strings from a shared prefix and reads the marker files that
 * change them: the first line of archbd.txt for an archive copy, and whether reindex.txt lies
 * beside the database.
 */
#include "shell/MainCaption.h"

#include "shell/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

QString CaptionPrefix()
{
    return ProgramTitle + QStringLiteral(" [версия ") + ProgramVersion + QStringLiteral("] ");
}

QString NotConnectedCaption()
{
    return CaptionPrefix() + QStringLiteral("Отсутствует подключение к базе данных");
}

QString WorkplaceCaption(bool centralConnected, const QString& client, const QString& operName,
                         const QString& operFio)
{
    QString caption = CaptionPrefix();
    if (centralConnected)
        caption += QStringLiteral("[подкл. к базе TARVIS] ");
    caption += client;
    if (!operName.isEmpty())
        caption += QStringLiteral(". ") + operName;
    if (!operFio.isEmpty())
        caption += QStringLiteral(", ") + operFio;
    return caption;
}

namespace {

// Marker files are written by hand, in UTF-8 or in the Cyrillic code page of older desktops.
QString decodeMarkerText(const QByteArray& bytes)
{
    // UTF-8 is tried first. When it reports an error, Windows-1251 is tried if Qt provides it, and
    // Latin-1, which cannot fail, comes last.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cyrillic("windows-1251");
    if (cyrillic.isValid()) {
        const QString decoded = cyrillic(bytes);
        if (!cyrillic.hasError())
            return decoded;
    }
    return QString::fromLatin1(bytes);
}

} // namespace

bool ReadArchiveCopyLine(const QString& folder, QString& line)
{
    QFile file(folder + QStringLiteral("/archbd.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = decodeMarkerText(file.readAll());
    // A leading byte-order mark is dropped so it does not reach the caption; a file that holds
    // only the mark counts as empty.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.isEmpty())
        return false;
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    line = end < 0 ? text : text.left(end);
    // Only the first line is kept, without the carriage return of a CRLF ending.
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return true;
}

QString ArchiveCopyCaption(const QString& firstLine)
{
    return CaptionPrefix() + firstLine;
}

bool ReindexMarkerPresent(const QString& expandedConnectionString)
{
    const QString marker = QStringLiteral("DATA SOURCE=");
    const qsizetype at = expandedConnectionString.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    const qsizetype start = at + marker.size();
    // With no ';' after the value, end is -1 and the path runs to the end of the string; 'Data
    // Source=C:/db/a.db' looks for C:/db/reindex.txt.
    const qsizetype end = expandedConnectionString.indexOf(QLatin1Char(';'), start);
    const QString databasePath = expandedConnectionString.mid(start, end < 0 ? -1 : end - start).trimmed();
    if (databasePath.isEmpty())
        return false;
    return QFileInfo::exists(QFileInfo(databasePath).absolutePath() + QStringLiteral("/reindex.txt"));
}
