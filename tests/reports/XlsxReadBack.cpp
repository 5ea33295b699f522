/*
 * Reads a produced .xlsx package back without the engine's own sheet code, so tests check what a
 * spreadsheet program would load. ReadXlsx unzips every part into a map from name to bytes and
 * collects the shared strings. It then resolves each sheet's relationship id through the workbook
 * relationships to a part name, and hands that part and the shared strings to readSheet. readSheet
 * turns cells, merges, column widths and custom row heights into a ReadSheet and keeps the raw
 * XML, which UnderlinedIn later searches for underlined runs. Missing parts become test failures,
 * not exceptions.
 */
#include "XlsxReadBack.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zip.h>

namespace {

// Loads every entry into memory, keyed by its name inside the package. A file that cannot be
// opened adds a test failure and yields an empty map, so the caller finds no parts and no sheets
// and the test goes on.
std::map<QString, QByteArray> unzip(const QString& path)
{
    std::map<QString, QByteArray> parts;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) {
        ADD_FAILURE() << "not a zip package: " << path.toStdString();
        return parts;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray content(qsizetype(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        parts[QString::fromUtf8(stat.name)] = content;
    }
    zip_close(archive);
    return parts;
}

// Names without namespace prefixes, so that "x:row" and "row" read alike.
QString local(const char* name)
{
    const QString text = QString::fromUtf8(name);
    return text.mid(text.lastIndexOf(u':') + 1);
}

// Joins every t element under node, at any depth and with any prefix, in document order, so a
// rich-text string made of several runs reads as one text. Text under rPh elements (phonetic runs)
// is left out.
QString allText(pugi::xml_node node)
{
    QString text;
    for (const pugi::xpath_node& t :
         node.select_nodes(".//*[local-name()='t' and not(ancestor::*[local-name()='rPh'])]"))
        text += QString::fromUtf8(t.node().text().get());
    return text;
}

pugi::xml_node child(pugi::xml_node node, const char* name)
{
    for (pugi::xml_node c : node.children())
        if (local(c.name()) == QLatin1String(name))
            return c;
    return {};
}

// Resolves a relationship target against the folder of the part that owns it. For example, "xl/"
// with "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and "../docProps/app.xml" cleans
// to "docProps/app.xml". A target starting with "/" is already package-absolute and only loses the
// slash.
QString target(const QString& base, const QString& relative)
{
    if (relative.startsWith(u'/'))
        return relative.mid(1);
    return QDir::cleanPath(base + relative);
}

ReadSheet readSheet(const QByteArray& xml, const QStringList& shared)
{
    ReadSheet sheet;
    sheet.sheetXml = QString::fromUtf8(xml);
    pugi::xml_document doc;
    // parse_ws_pcdata keeps whitespace-only text nodes, so a cell whose value is only spaces still
    // has a value instead of reading as empty.
    EXPECT_TRUE(
        doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata));
    const pugi::xml_node root = doc.document_element();
    for (pugi::xml_node row : child(root, "sheetData").children()) {
        if (row.attribute("customHeight").as_bool())
            sheet.heights[row.attribute("r").as_int()] = row.attribute("ht").as_double();
        for (pugi::xml_node c : row.children()) {
            ReadCell cell;
            cell.style = c.attribute("s").as_int();
            const QString type = QString::fromUtf8(c.attribute("t").value());
            const pugi::xml_node v = child(c, "v");
            // The branches are tried in this order, so a cell holding both a formula and a cached
            // v reads as a formula with its formula text. A shared-string index past the table
            // gives an empty text through QStringList::value.
            if (child(c, "f"))
                cell = {QStringLiteral("formula"), QString::fromUtf8(child(c, "f").text().get()), cell.style};
            else if (type == u"s")
                cell = {QStringLiteral("text"), shared.value(v.text().as_int()), cell.style};
            else if (type == u"inlineStr")
                cell = {QStringLiteral("text"), allText(child(c, "is")), cell.style};
            else if (type == u"str")
                cell = {QStringLiteral("text"), QString::fromUtf8(v.text().get()), cell.style};
            else if (v)
                cell = {QStringLiteral("number"), QString::fromUtf8(v.text().get()), cell.style};
            else
                cell.kind = QStringLiteral("empty");
            sheet.cells[QString::fromUtf8(c.attribute("r").value())] = cell;
        }
    }
    for (pugi::xml_node merge : child(root, "mergeCells").children())
        sheet.merges << QString::fromUtf8(merge.attribute("ref").value());
    for (pugi::xml_node col : child(root, "cols").children())
        for (int c = col.attribute("min").as_int(); c <= col.attribute("max").as_int(); ++c)
            sheet.widths[c] = col.attribute("width").as_double();
    return sheet;
}

} // namespace

ReadBook ReadXlsx(const QString& path)
{
    ReadBook book;
    const auto parts = unzip(path);
    for (const auto& [name, content] : parts)
        book.parts << name;
    const QString workbookName = QStringLiteral("xl/workbook.xml");
    book.workbookXml = QString::fromUtf8(parts.count(workbookName) ? parts.at(workbookName) : QByteArray());

    if (parts.count(QStringLiteral("xl/styles.xml")))
        book.stylesXml = QString::fromUtf8(parts.at(QStringLiteral("xl/styles.xml")));

    QStringList shared;
    if (parts.count(QStringLiteral("xl/sharedStrings.xml"))) {
        pugi::xml_document doc;
        const QByteArray& xml = parts.at(QStringLiteral("xl/sharedStrings.xml"));
        doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata);
        for (pugi::xml_node si : doc.document_element().children())
            shared << allText(si);
    }

    std::map<QString, QString> targets;
    pugi::xml_document rels;
    const QByteArray relsXml = parts.count(QStringLiteral("xl/_rels/workbook.xml.rels"))
                                   ? parts.at(QStringLiteral("xl/_rels/workbook.xml.rels"))
                                   : QByteArray();
    rels.load_buffer(relsXml.constData(), size_t(relsXml.size()));
    for (pugi::xml_node rel : rels.document_element().children())
        targets[QString::fromUtf8(rel.attribute("Id").value())] =
            target(QStringLiteral("xl/"), QString::fromUtf8(rel.attribute("Target").value()));

    pugi::xml_document workbook;
    const QByteArray workbookXml = book.workbookXml.toUtf8();
    workbook.load_buffer(workbookXml.constData(), size_t(workbookXml.size()));
    for (pugi::xml_node sheet : child(workbook.document_element(), "sheets").children()) {
        book.sheetNames << QString::fromUtf8(sheet.attribute("name").value());
        const QString id = QString::fromUtf8(sheet.attribute("r:id").value());
        // For an unknown id, targets[id] inserts an empty name that matches no part. The sheet is
        // then reported missing, and an empty ReadSheet keeps sheets aligned by index with
        // sheetNames.
        const auto part = parts.find(targets[id]);
        EXPECT_TRUE(part != parts.end()) << "sheet part missing: " << targets[id].toStdString();
        book.sheets << (part == parts.end() ? ReadSheet() : readSheet(part->second, shared));
    }
    return book;
}

// Searches the raw sheet XML, because ReadCell keeps only the joined text and not the run
// formatting. The first pattern takes what lies between the cell's start tag and its first closing
// c tag, and an absent cell yields an empty list. Each run whose rPr holds an empty u element adds
// its t text, so plain "a" followed by underlined "b" gives {"b"}.
QStringList UnderlinedIn(const ReadSheet& sheet, const QString& cell)
{
    const QRegularExpression cellXml(QStringLiteral("<c r=\"") + cell + QStringLiteral("\"[^>]*>(.*?)</c>"));
    const QString content = cellXml.match(sheet.sheetXml).captured(1);
    QStringList texts;
    static const QRegularExpression run(QStringLiteral("<r><rPr>(.*?)</rPr><t[^>]*>(.*?)</t></r>"));
    for (const QRegularExpressionMatch& m : run.globalMatch(content)) {
        if (m.captured(1).contains(QStringLiteral("<u/>")))
            texts << m.captured(2);
    }
    return texts;
}
