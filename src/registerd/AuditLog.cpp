/*
 * Turns each audit entry into one tab-separated UTF-8 line and appends it to the file that open
 * chose. Every field passes through clean first, and one mutex serializes the writes, so lines
 * from concurrent threads never interleave.
 */
#include "registerd/AuditLog.h"

#include <QDateTime>

#include <cstdio>

namespace {

QString clean(const QString& text)
{
    // Keeps the first 100 characters, so a 300-character user name is logged as its first 100;
    // control characters (tab and newline among them) and the Unicode line and paragraph
    // separators become spaces.
    QString out = text.left(100);
    for (QChar& c : out) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return out;
}

} // namespace

bool AuditLog::open(const QString& path, QString& error)
{
    if (path.isEmpty())
        return m_file.open(stdout, QIODevice::WriteOnly | QIODevice::Append);
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = QStringLiteral("журнал аудита %1: %2").arg(path, m_file.errorString());
        return false;
    }
    m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

void AuditLog::write(const Entry& entry)
{
    const QString line = QDateTime::currentDateTime()
                             .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                             .toString(Qt::ISODateWithMs) +
                         QLatin1Char('\t') + clean(entry.user) + QLatin1Char('\t') + clean(entry.workplace) +
                         QLatin1Char('\t') + clean(entry.client) + QLatin1Char('\t') + clean(entry.event) +
                         QLatin1Char('\t') + clean(entry.subject) + QLatin1Char('\t') + clean(entry.outcome) +
                         QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    // The line is built and encoded before the lock is taken, so the lock covers only the write
    // and the flush.
    std::lock_guard lock(m_mutex);
    m_file.write(bytes);
    m_file.flush();
}
