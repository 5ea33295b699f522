#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

// Helpers for the XML parts of a package. Spreadsheet programs may write the elements with a
// namespace prefix ("x:row"), so elements are matched by their local names.

// The name without its prefix.
QString LocalName(const char* name);
// The first child element with the local name; null when none.
pugi::xml_node ChildByLocalName(pugi::xml_node parent, const char* name);
// Loads a part keeping whitespace-only texts (a blank cell text is a value); false when the part is
// not well-formed XML.
bool LoadXmlPart(pugi::xml_document& document, const QByteArray& content);
// The document or node as compact XML.
QByteArray XmlBytes(const pugi::xml_document& document);
QByteArray XmlBytes(const pugi::xml_node& node);
// Escapes a text for element content or an attribute value, dropping the characters XML cannot
// hold (control characters other than tab and line feed; a carriage return is dropped too).
void AppendEscaped(QByteArray& out, const QString& text);
void AppendEscaped(QByteArray& out, const char* utf8);
