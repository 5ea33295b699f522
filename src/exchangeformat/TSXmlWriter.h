#pragma once

#include "framework/OutputFile.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

// Writes an XML document in Windows-1251 element by element: every opening tag of a structural
// element on a new line (CR LF and two blanks per level), a value element on one line.
//
// Characters that Windows-1251 lacks are written as numeric character references and characters that
// XML forbids are dropped (see EncodeCp1251Xml), so any text gives a readable file. Values are
// written whole, whatever their length.
class TSXmlWriter
{
public:
    // Creates the file (and its folder when missing); an existing file is overwritten. Raises Error
    // naming the file and the reason when it cannot be created or written (a full disk among them).
    explicit TSXmlWriter(const QString& fileName);
    virtual ~TSXmlWriter();
    TSXmlWriter(const TSXmlWriter&) = delete;
    TSXmlWriter& operator=(const TSXmlWriter&) = delete;

    QString FileName() const { return m_file.path(); }
    int Level() const { return m_level; }

    // Writes the text as it is (markup).
    void Write(QStringView text);
    // Escapes the text, then writes it.
    void WriteText(QStringView text);
    void OpenTag(const QString& name, bool onNewLine = true);
    void CloseTag(const QString& name, bool onNewLine = true);
    // When the value is not empty or writeWhenEmpty is set: the opening tag, the value, the closing
    // tag.
    void WriteElement(const QString& name, const QString& value, bool openOnNewLine = true,
                      bool closeOnNewLine = false, bool writeWhenEmpty = true);
    // Flushes and closes the file; raises Error when it could not be written completely.
    void Close();

    // & < > " ' as &amp; &lt; &gt; &quot; &apos;, the ampersand first; a carriage return as &#13;,
    // so that it reads back as itself.
    static QString Escape(QStringView text);

private:
    void writeBytes(const QByteArray& bytes);
    void newLine();
    // Output is gathered and written to the file in large pieces.
    void written();
    void flushBuffer();
    static constexpr qsizetype BufferSize = 1 << 18;

    OutputFile m_file;
    QByteArray m_buffer;
    int m_level = 0;
};
