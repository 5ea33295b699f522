/*
 * Helpers for the package's XML parts: finding elements by local name, loading that keeps
 * whitespace texts and the declaration, compact printing, and escaping text into UTF-8 bytes.
 */
#include "reports/XmlParts.h"

#include <cstring>
#include <sstream>

QString LocalName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return QString::fromUtf8(colon ? colon + 1 : name);
}

pugi::xml_node ChildByLocalName(pugi::xml_node parent, const char* name)
{
    const size_t length = std::strlen(name);
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* own = child.name();
        const char* colon = std::strrchr(own, ':');
        const char* local = colon ? colon + 1 : own;
        // The lengths must be equal first, so "row" never matches "rows"; the whitespace text
        // nodes kept at load are skipped above.
        if (std::strlen(local) == length && std::memcmp(local, name, length) == 0)
            return child;
    }
    return {};
}

bool LoadXmlPart(pugi::xml_document& document, const QByteArray& content)
{
    // parse_declaration keeps the part's own XML declaration as a node, so saving writes it back
    // instead of a default one.
    return bool(document.load_buffer(content.constData(), size_t(content.size()),
                                     pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration));
}

QByteArray XmlBytes(const pugi::xml_document& document)
{
    std::ostringstream out;
    document.save(out, "", pugi::format_raw);
    return QByteArray::fromStdString(out.str());
}

QByteArray XmlBytes(const pugi::xml_node& node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return QByteArray::fromStdString(out.str());
}

namespace {

void appendEscapedByte(QByteArray& out, char c)
{
    switch (c) {
    case '&':
        out += "&amp;";
        break;
    case '<':
        out += "&lt;";
        break;
    case '>':
        out += "&gt;";
        break;
    case '"':
        out += "&quot;";
        break;
    default:
        // The unsigned cast keeps UTF-8 bytes of 0x80 and above; carriage return and the other
        // bytes below 0x20 are dropped. Apostrophes stay unescaped, so attribute values must be
        // written in double quotes.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n')
            out += c;
    }
}

} // namespace

void AppendEscaped(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    for (char c : utf8)
        appendEscapedByte(out, c);
}

void AppendEscaped(QByteArray& out, const char* utf8)
{
    for (; *utf8; ++utf8)
        appendEscapedByte(out, *utf8);
}
