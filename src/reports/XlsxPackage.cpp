/*
 * Holds every zip entry of an .xlsx workbook in memory, in archive order, and finds the workbook,
 * its sheets and its shared strings by following the package's relationship parts. load reads all
 * entries through libzip and then calls findParts, so the part accessors mean something only after
 * a load. Parts are changed by name through setPart, setPartFile and removePart: m_index maps a
 * name to its position in m_entries, and m_files marks the parts whose bytes live in a file. save
 * writes the entries back in their order and streams the file-backed parts; ActivateSheet chains
 * load, edits and save on one path.
 */
#include "reports/XlsxPackage.h"

#include "framework/DatabaseFiles.h"
#include "framework/Error.h"
#include "reports/XmlParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <memory>

namespace {

// Turns a libzip error into text in the local 8-bit encoding, for the messages thrown below.
QString zipErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// The relationships of a part sit in a _rels folder beside it: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels". The empty name (the package root) has no slash, so slash is -1 and
// the result is "_rels/.rels".
QString relsPartOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Deleter for unique_ptr: zip_discard frees the archive without writing it, so an archive dropped
// by an exception writes nothing.
struct ZipCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

} // namespace

// A target with a leading slash is taken from the package root. Otherwise it is joined to the
// folder of fromPart and cleaned: "worksheets/sheet1.xml" from "xl/workbook.xml" gives
// "xl/worksheets/sheet1.xml", and "../media/a.png" from "xl/drawings/d.xml" gives
// "xl/media/a.png". An empty fromPart has no folder, so the target is used as it is.
QString ResolvePartName(const QString& fromPart, const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    const qsizetype slash = fromPart.lastIndexOf(u'/');
    const QString joined = fromPart.left(slash + 1) + target;
    return QDir::cleanPath(joined);
}

void XlsxPackage::load(const QString& path)
{
    // All three maps are cleared first, so the same object can be loaded again; a load that throws
    // leaves it empty or partly filled.
    m_entries.clear();
    m_index.clear();
    m_files.clear();
    // Reading it would drop the locks SQLite holds on it.
    if (IsOpenDatabaseFile(path))
        throw Error(
            QStringLiteral("Файл %1 является файлом базы данных программы, а не книгой .xlsx").arg(path));
    // zip_open reports a failure only as a code, which has to be wrapped in a zip_error_t to get
    // its text.
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        throw Error(QStringLiteral("Файл %1 не является книгой .xlsx: %2").arg(path, text));
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0)
            throw Error(QStringLiteral("Файл %1 поврежден").arg(path));
        const QString name = QString::fromUtf8(stat.name);
        // Directory entries (names ending in "/") carry no content; they are not kept, so save
        // does not write them back.
        if (name.endsWith(u'/'))
            continue;
        // Each entry is read whole into a buffer of its stated size. A short read, or an entry
        // that cannot be opened (read stays -1), counts as a damaged file.
        QByteArray content(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        const zip_int64_t read = file ? zip_fread(file, content.data(), stat.size) : -1;
        if (file)
            zip_fclose(file);
        if (read != zip_int64_t(stat.size))
            throw Error(QStringLiteral("Файл %1 поврежден: %2").arg(path, name));
        // setPart appends new names, so m_entries keeps the archive's order; a name that appears
        // twice keeps its first position and takes the later content.
        setPart(name, std::move(content));
    }
    // findParts can still throw after every entry has been read, when no workbook or no sheet can
    // be found.
    findParts();
}

void XlsxPackage::save(const QString& path, const QString& shownPath) const
{
    const QString shown = shownPath.isEmpty() ? path : shownPath;
    int code = 0;
    // ZIP_TRUNCATE replaces any existing file; libzip writes the file only at zip_close.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        throw Error(QStringLiteral("Не удалось записать файл %1").arg(shown));
    // The guard discards the archive on every throw below. It is released only after zip_close
    // succeeds, because that call frees the archive only on success.
    std::unique_ptr<zip_t, ZipCloser> guard(archive);
    for (const auto& [name, content] : m_entries) {
        const auto file = m_files.find(name);
        // A file-backed part is given to libzip by its file name and read only at zip_close, so
        // the file's content must already be flushed. Other parts are read at zip_close from the
        // buffers in m_entries, which this const method leaves untouched until then.
        zip_source_t* source =
            file != m_files.end()
                ? zip_source_file(archive, QFile::encodeName(file->second->fileName()).constData(), 0, 0)
                : zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        // zip_file_add takes over the source only when it succeeds, so the source is freed here
        // when the add fails.
        if (index < 0) {
            if (source)
                zip_source_free(source);
            throw Error(QStringLiteral("Не удалось записать файл %1: %2")
                            .arg(shown, zipErrorText(zip_get_error(archive))));
        }
        // Level 1, the fastest deflate level.
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    // A failed close can leave a partial file, so the file is removed and no broken workbook stays
    // at path; the guard then discards the archive.
    if (zip_close(archive) != 0) {
        const QString text = zipErrorText(zip_get_error(archive));
        QFile::remove(path);
        throw Error(QStringLiteral("Не удалось записать файл %1: %2").arg(shown, text));
    }
    guard.release();
}

const QByteArray& XlsxPackage::part(const QString& name) const
{
    // An unknown name yields a reference to one static empty array rather than an error.
    static const QByteArray none;
    const auto it = m_index.find(name);
    if (it == m_index.end())
        return none;
    const auto file = m_files.find(name);
    if (file == m_files.end())
        return m_entries[it->second].second;
    // A file-backed part is read whole, from its start, into m_fileContent. The returned reference
    // is overwritten by the next part() call on any file-backed part, and a failed seek returns it
    // empty.
    m_fileContent.clear();
    if (file->second->seek(0))
        m_fileContent = file->second->readAll();
    return m_fileContent;
}

void XlsxPackage::setPartFile(const QString& name, std::shared_ptr<QFile> file)
{
    // setPart registers the name (keeping its position or giving it the last one) and drops any
    // earlier file binding, so the file has to be bound after that call.
    setPart(name, QByteArray());
    m_files[name] = std::move(file);
}

void XlsxPackage::setPart(const QString& name, QByteArray content)
{
    // Any file binding is dropped, so the bytes given here replace a file set earlier. An existing
    // name keeps its place in the order; a new one goes last.
    m_files.erase(name);
    const auto it = m_index.find(name);
    if (it != m_index.end()) {
        m_entries[it->second].second = std::move(content);
        return;
    }
    m_index[name] = m_entries.size();
    m_entries.emplace_back(name, std::move(content));
}

void XlsxPackage::removePart(const QString& name)
{
    const auto it = m_index.find(name);
    if (it == m_index.end())
        return;
    m_files.erase(name);
    // Erasing shifts every later entry down by one, so the whole index is rebuilt from the vector
    // rather than patched.
    m_entries.erase(m_entries.begin() + qsizetype(it->second));
    m_index.clear();
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index[m_entries[i].first] = i;
}

QStringList XlsxPackage::partNames() const
{
    QStringList names;
    for (const auto& entry : m_entries)
        names << entry.first;
    return names;
}

std::map<QString, QString> XlsxPackage::relationships(const QString& ofPart, const QString& typeSuffix) const
{
    // The map is keyed by relationship id, so begin() in the callers picks the smallest id when
    // several relationships match.
    std::map<QString, QString> targets; // id -> part
    pugi::xml_document rels;
    // A part with no relationships part, or one that does not load, has no relationships.
    if (!LoadXmlPart(rels, part(relsPartOf(ofPart))))
        return targets;
    for (pugi::xml_node rel : rels.document_element().children()) {
        const QString type = QString::fromUtf8(rel.attribute("Type").value());
        // Types are matched by their suffix, so one call matches "/worksheet" whatever URI
        // precedes it. External targets are not parts of the package and are skipped.
        if (!type.endsWith(typeSuffix) ||
            QString::fromUtf8(rel.attribute("TargetMode").value()) == u"External")
            continue;
        targets[QString::fromUtf8(rel.attribute("Id").value())] =
            ResolvePartName(ofPart, QString::fromUtf8(rel.attribute("Target").value()));
    }
    return targets;
}

void XlsxPackage::findParts()
{
    // The empty part name reads the root "_rels/.rels"; without an officeDocument relationship,
    // "xl/workbook.xml" is assumed.
    const auto office = relationships(QString(), QStringLiteral("/officeDocument"));
    m_workbook = office.empty() ? QStringLiteral("xl/workbook.xml") : office.begin()->second;
    pugi::xml_document workbook;
    if (!contains(m_workbook) || !LoadXmlPart(workbook, part(m_workbook)))
        throw Error(QStringLiteral("В книге нет описания листов (%1)").arg(m_workbook));

    const auto sheets = relationships(m_workbook, QStringLiteral("/worksheet"));
    const pugi::xml_node sheetList = ChildByLocalName(workbook.document_element(), "sheets");
    m_sheets.clear();
    // A sheet's relationship attribute is found by the local name "id", whatever namespace prefix
    // the file uses. Sheets whose relationship or part is missing are left out, and the rest keep
    // the workbook's order.
    for (pugi::xml_node sheet = sheetList.first_child(); sheet; sheet = sheet.next_sibling()) {
        for (pugi::xml_attribute attribute : sheet.attributes()) {
            if (LocalName(attribute.name()) != u"id")
                continue;
            const auto it = sheets.find(QString::fromUtf8(attribute.value()));
            if (it != sheets.end() && contains(it->second))
                m_sheets.emplace_back(QString::fromUtf8(sheet.attribute("name").value()), it->second);
        }
    }
    if (m_sheets.empty())
        throw Error(QStringLiteral("В книге нет листов"));

    // Shared strings are optional; the name stays empty when the workbook has no such
    // relationship.
    const auto strings = relationships(m_workbook, QStringLiteral("/sharedStrings"));
    m_sharedStrings = strings.empty() ? QString() : strings.begin()->second;
}

void XlsxPackage::dropCalcChain()
{
    const auto chains = relationships(m_workbook, QStringLiteral("/calcChain"));
    if (chains.empty())
        return;
    // The chain parts are removed first, then their relationships and their content-type
    // overrides, so no entry is left pointing at a missing part.
    for (const auto& [id, name] : chains)
        removePart(name);

    const QString relsName = relsPartOf(m_workbook);
    pugi::xml_document rels;
    if (LoadXmlPart(rels, part(relsName))) {
        // The next sibling is taken before the node may be removed, because a removed node can no
        // longer lead to it.
        for (pugi::xml_node rel = rels.document_element().first_child(); rel;) {
            const pugi::xml_node next = rel.next_sibling();
            if (QString::fromUtf8(rel.attribute("Type").value()).endsWith(u"/calcChain"))
                rels.document_element().remove_child(rel);
            rel = next;
        }
        setPart(relsName, XmlBytes(rels));
    }
    pugi::xml_document types;
    // Overrides in [Content_Types].xml name parts with a leading slash, hence the comparison with
    // '/' + name.
    if (LoadXmlPart(types, part(QStringLiteral("[Content_Types].xml")))) {
        for (pugi::xml_node type = types.document_element().first_child(); type;) {
            const pugi::xml_node next = type.next_sibling();
            const QString partName = QString::fromUtf8(type.attribute("PartName").value());
            for (const auto& [id, name] : chains)
                if (partName == u'/' + name)
                    types.document_element().remove_child(type);
            type = next;
        }
        setPart(QStringLiteral("[Content_Types].xml"), XmlBytes(types));
    }
}

// The whole package is loaded, the workbook and every sheet are rewritten in memory, and the
// package is saved over the same path; this works because load keeps every entry in memory.
void ActivateSheet(const QString& path, const QString& sheetName)
{
    XlsxPackage package;
    package.load(path);
    const auto& sheets = package.sheets();
    const auto found = std::find_if(sheets.begin(), sheets.end(), [&](const auto& sheet) {
        return sheet.first.compare(sheetName, Qt::CaseInsensitive) == 0;
    });
    if (found == sheets.end())
        return;
    // The index is the sheet's position in the workbook's order, which is what activeTab counts.
    const qsizetype index = found - sheets.begin();

    pugi::xml_document workbook;
    LoadXmlPart(workbook, package.part(package.workbookPart()));
    // Each workbook view gets the index as activeTab. firstSheet, the first tab shown in the tab
    // bar, is dropped so that its default applies.
    const pugi::xml_node views = ChildByLocalName(workbook.document_element(), "bookViews");
    for (pugi::xml_node view = views.first_child(); view; view = view.next_sibling()) {
        if (view.type() != pugi::node_element)
            continue;
        pugi::xml_attribute active = view.attribute("activeTab");
        (active ? active : view.append_attribute("activeTab")).set_value(qlonglong(index));
        view.remove_attribute("firstSheet");
    }
    package.setPart(package.workbookPart(), XmlBytes(workbook));

    // tabSelected is removed from every sheet view and set again only on the chosen sheet, so the
    // book does not open with several sheets selected together.
    for (qsizetype i = 0; i < qsizetype(sheets.size()); ++i) {
        pugi::xml_document sheet;
        if (!LoadXmlPart(sheet, package.part(sheets[size_t(i)].second)))
            continue;
        const pugi::xml_node sheetViews = ChildByLocalName(sheet.document_element(), "sheetViews");
        for (pugi::xml_node view = sheetViews.first_child(); view; view = view.next_sibling()) {
            if (view.type() != pugi::node_element)
                continue;
            view.remove_attribute("tabSelected");
            if (i == index)
                view.append_attribute("tabSelected").set_value("1");
        }
        package.setPart(sheets[size_t(i)].second, XmlBytes(sheet));
    }
    package.save(path);
}
