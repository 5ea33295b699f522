#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The Windows-1251 code page of the exchange files and directory files.

// The byte of a character in Windows-1251, or -1 when the code page has no such character.
int Cp1251Byte(char32_t character);

// Encodes text for an XML document in Windows-1251. A character the code page lacks is written as a
// numeric character reference ("&#321;"), which every XML reader turns back into the character.
// Characters that XML 1.0 forbids anywhere in a document (the control characters other than tab,
// line feed and carriage return, unpaired surrogates, U+FFFE and U+FFFF) are dropped: written even
// as references they would make the whole file unreadable.
QByteArray EncodeCp1251Xml(QStringView text);

// Appends the encoded text; with escapeMarkup, & < > " ' and CR are written as the writer escapes
// them (TSXmlWriter::Escape), in the same pass.
void AppendCp1251Xml(QByteArray& out, QStringView text, bool escapeMarkup);

// Decodes Windows-1251 bytes (the one unassigned byte 0x98 becomes the control character U+0098).
// Raises Error when the platform's converters lack the code page.
QString DecodeCp1251(QByteArrayView bytes);
