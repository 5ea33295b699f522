/*
 * Gathers Windows-1251 output in one memory buffer and writes it to the output file once the
 * buffer reaches BufferSize bytes. Write, WriteText and newLine all append to that buffer, and
 * OpenTag and CloseTag keep m_level, which sets the indentation of each new line. Close flushes
 * the rest; without it, the destructor writes the rest and ignores an Error.
 */
#include "exchangeformat/TSXmlWriter.h"

#include "exchangeformat/Cp1251.h"
#include "framework/Error.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Runs inside the member initializer before m_file is built, so the folder exists when the file is
// created; it returns the name it was given.
const QString& madeFolder(const QString& fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Не удалось создать папку ") + folder);
    return fileName;
}

} // namespace

TSXmlWriter::TSXmlWriter(const QString& fileName) : m_file(madeFolder(fileName)) {}

TSXmlWriter::~TSXmlWriter()
{
    // What was written so far stays in the file (a cancelled writer leaves it unfinished).
    if (m_file.isOpen() && !m_buffer.isEmpty()) {
        try {
            m_file.write(m_buffer.constData(), m_buffer.size());
        } catch (const Error&) {
            // The file is unfinished either way.
        }
    }
}

void TSXmlWriter::flushBuffer()
{
    if (m_buffer.isEmpty())
        return;
    m_file.write(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
}

void TSXmlWriter::written()
{
    // With 1 << 18, the file is written about every 256 KiB rather than on each small write.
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
    AppendCp1251Xml(m_buffer, text, false);
    written();
}

QString TSXmlWriter::Escape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // Each character is replaced on its own, so text that already holds &amp; becomes &amp;amp;.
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
    // Decrementing before the new line lines the closing tag up with its opening tag: at level 2
    // OpenTag indents four blanks and moves to 3, and CloseTag returns to 2 and indents four
    // again.
    --m_level;
    if (onNewLine)
        newLine();
    Write(QString(QStringLiteral("</") + name + QLatin1Char('>')));
}

void TSXmlWriter::WriteElement(const QString& name, const QString& value, bool openOnNewLine,
                               bool closeOnNewLine, bool writeWhenEmpty)
{
    // With the default arguments, an empty value still gives an element written on one line,
    // <NAME></NAME>.
    if (value.isEmpty() && !writeWhenEmpty)
        return;
    OpenTag(name, openOnNewLine);
    WriteText(value);
    CloseTag(name, closeOnNewLine);
}

void TSXmlWriter::Close()
{
    // A second Close returns here without writing anything.
    if (!m_file.isOpen())
        return;
    flushBuffer();
    m_file.close();
}
