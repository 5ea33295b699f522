/*
 * Converts text to Windows-1251 bytes for XML files and back. The encoder keeps ASCII as is, maps
 * А..я arithmetically and the other upper-half characters through a table. It writes anything else
 * as a numeric reference and can escape markup in the same pass. Decoding is left to Qt's
 * converter.
 */
#include "exchangeformat/Cp1251.h"

#include "framework/Error.h"

#include <QStringDecoder>
#include <array>

namespace {

// The characters of the bytes 0x80..0xBF (0xC0..0xFF are А..я in order); 0 marks the unassigned
// byte 0x98.
constexpr std::array<char16_t, 64> upperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // 0xB8
};

bool allowedInXml(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

} // namespace

int Cp1251Byte(char32_t c)
{
    if (c < 0x80)
        return int(c);
    // А (U+0410) goes to 0xC0 and я (U+044F) to 0xFF: the 64 letters sit in the same order in
    // both.
    if (c >= 0x0410 && c <= 0x044F)
        return int(c - 0x0410 + 0xC0);
    // Every other character is searched for in the 64-entry table; its index is added to 0x80, so
    // entry 0 is byte 0x80.
    for (size_t i = 0; i < upperHalf.size(); ++i) {
        if (upperHalf[i] == c && c != 0)
            return int(0x80 + i);
    }
    return -1;
}

namespace {

void appendReference(QByteArray& out, char32_t c)
{
    // The code point is written in decimal: U+4E2D becomes "&#20013;".
    out.append("&#");
    out.append(QByteArray::number(quint32(c)));
    out.append(';');
}

// The markup characters as the writer escapes them; nullptr for any other character.
const char* markupEntity(char32_t c)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&apos;";
    case '\r':
        return "&#13;";
    default:
        return nullptr;
    }
}

} // namespace

void AppendCp1251Xml(QByteArray& out, QStringView text, bool escapeMarkup)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // Printable ASCII can never be a surrogate or a forbidden character, so it skips those
        // checks. Tab, line feed and CR take the slower path, where CR becomes "&#13;" only when
        // escaping.
        if (c >= 0x20 && c < 0x80) { // the common case: printable ASCII
            const char* entity = escapeMarkup ? markupEntity(c) : nullptr;
            if (entity)
                out.append(entity);
            else
                out.append(char(c));
            continue;
        }
        // A valid pair becomes one code point, so it gets one reference. A lone surrogate is left
        // as it is and dropped by allowedInXml below.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (!allowedInXml(c))
            continue;
        if (const char* entity = escapeMarkup ? markupEntity(c) : nullptr) {
            out.append(entity);
            continue;
        }
        const int byte = Cp1251Byte(c);
        if (byte >= 0)
            out.append(char(byte));
        else
            appendReference(out, c);
    }
}

QByteArray EncodeCp1251Xml(QStringView text)
{
    QByteArray out;
    // One byte per character is the usual size; references make the array grow past it.
    out.reserve(text.size());
    AppendCp1251Xml(out, text, false);
    return out;
}

QString DecodeCp1251(QByteArrayView bytes)
{
    QStringDecoder decoder("windows-1251");
    if (!decoder.isValid())
        throw Error(QStringLiteral("Кодировка Windows-1251 недоступна."));
    return decoder.decode(bytes);
}
