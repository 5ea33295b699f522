/*
 * Writes an XML file in CP1251. Bytes collect in m_buffer and go to the file once the buffer
 * reaches BufferSize, with a last write on Close or in the destructor. Lines break with CR LF and
 * are indented two spaces per open level. OpenTag raises the level and CloseTag lowers it, so the
 * two calls must pair. Only Close reports errors from the final write.
 */
#include "exchange/TSXmlWriter.h"

#include "exchange/Cp1251.h"
#include "framework/Error.h"

#include <QDir>
#include <QFileInfo>

TSXmlWriter::TSXmlWriter(const QString& fileName) : m_file(fileName)
{
    // The folder is created first so that a path into a new folder can be opened; Truncate empties
    // an existing file.
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Не удалось создать папку ") + folder);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Не удалось создать файл %1: %2").arg(fileName, m_file.errorString()));
}

TSXmlWriter::~TSXmlWriter()
{
    // What was written so far stays in the file (a cancelled writer leaves it unfinished).
    if (m_file.isOpen() && !m_buffer.isEmpty())
        m_file.write(m_buffer);
    m_file.close();
}

void TSXmlWriter::flushBuffer()
{
    if (m_buffer.isEmpty())
        return;
    // On a short write the buffer is kept and the error is thrown, so the destructor writes it
    // again.
    if (m_file.write(m_buffer) != m_buffer.size())
        throw Error(
            QStringLiteral("Ошибка записи в файл %1: %2").arg(m_file.fileName(), m_file.errorString()));
    m_buffer.clear();
}

void TSXmlWriter::written()
{
    // The check comes after the append, so one large write can leave the buffer above BufferSize
    // until it is flushed.
    if (m_buffer.size() >= BufferSize)
        flushBuffer();
}

void TSXmlWriter::writeBytes(const QByteArray& bytes)
{
    m_buffer.append(bytes);
    written();
}

void TSXmlWriter::Write(QStringView text)
{
    // Write passes false and WriteText passes true to AppendCp1251Xml; markup built by the writer
    // goes through Write.
    AppendCp1251Xml(m_buffer, text, false);
    written();
}

// Example: a<b & 'c' becomes a&lt;b &amp; &apos;c&apos;. Any other character, CR aside, is copied
// unchanged.
QString TSXmlWriter::Escape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        case '\r':
            // A reader turns a raw CR (and CR LF) into LF; the reference keeps it.
            out += QLatin1String("&#13;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

void TSXmlWriter::WriteText(QStringView text)
{
    AppendCp1251Xml(m_buffer, text, true);
    written();
}

void TSXmlWriter::newLine()
{
    m_buffer.append("\r\n");
    // At level 2 each new line starts with four spaces.
    m_buffer.append(2 * m_level, ' ');
}

void TSXmlWriter::OpenTag(const QString& name, bool onNewLine)
{
    if (onNewLine)
        newLine();
    Write(QString(QLatin1Char('<') + name + QLatin1Char('>')));
    ++m_level;
}

void TSXmlWriter::CloseTag(const QString& name, bool onNewLine)
{
    // The level drops before the line break, so a closing tag lines up with its opening tag.
    --m_level;
    if (onNewLine)
        newLine();
    Write(QString(QStringLiteral("</") + name + QLatin1Char('>')));
}

void TSXmlWriter::WriteElement(const QString& name, const QString& value, bool openOnNewLine,
                               bool closeOnNewLine, bool writeWhenEmpty)
{
    // An empty value writes nothing, unless writeWhenEmpty is set, in which case it writes
    // <name></name>.
    if (value.isEmpty() && !writeWhenEmpty)
        return;
    OpenTag(name, openOnNewLine);
    WriteText(value);
    CloseTag(name, closeOnNewLine);
}

void TSXmlWriter::Close()
{
    // A second Close, or a Close after a failed open, does nothing.
    if (!m_file.isOpen())
        return;
    flushBuffer();
    const bool flushed = m_file.flush();
    // The error text is read before close, so the message keeps the text of the failed flush.
    const QString error = m_file.errorString();
    m_file.close();
    if (!flushed || m_file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Ошибка записи в файл %1: %2").arg(m_file.fileName(), error));
}
