/*
 * Reads one guide page from XHTML with a streaming XML reader and fills a GuidePage. ReadGuidePage
 * passes each start tag, end tag and text run to PageReader in document order. PageReader tracks
 * how deep the open elements go, which navigation block is being passed over, and whether text
 * belongs to the title, a heading or a section body. finish tidies the collected text once the
 * whole file has parsed. SearchForm and SplitGuideLink are small helpers: one prepares text for
 * search comparison, the other splits a link into file and anchor.
 */
#include "help/GuidePage.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Only h1 to h3 start sections; the result 0 also serves as "not a heading" in the boolean tests
// below.
int headingLevel(QStringView name)
{
    if (name == u"h1")
        return 1;
    if (name == u"h2")
        return 2;
    if (name == u"h3")
        return 3;
    return 0;
}

bool isNavigation(const QXmlStreamAttributes& attributes)
{
    // The class must hold "nav" as a whole blank-separated word: "nav wide" matches, "navbar" does
    // not, and a missing class matches nothing.
    return attributes.value(QStringLiteral("class")).split(u' ').contains(u"nav");
}

// Collects a page: headings start sections, the text between them goes to the current section.
class PageReader
{
public:
    explicit PageReader(GuidePage& page) : m_page(page) {}

    void start(const QXmlStreamReader& xml)
    {
        const QStringView name = xml.name();
        const QXmlStreamAttributes attributes = xml.attributes();
        // Depth counts the open elements, so the end tag at the same depth is the one that closes
        // the navigation element that set m_skipDepth. A nav nested inside another leaves the
        // outer depth in place.
        ++m_depth;
        if (m_skipDepth == 0 && isNavigation(attributes))
            m_skipDepth = m_depth;
        const QString id = attributes.value(QStringLiteral("id")).toString();
        // Ids, links and pictures are collected inside navigation too; only sections and their
        // text skip it.
        if (!id.isEmpty())
            m_page.ids.insert(id);
        if (name == u"a") {
            if (attributes.hasAttribute(QStringLiteral("name")))
                m_page.ids.insert(attributes.value(QStringLiteral("name")).toString());
            if (attributes.hasAttribute(QStringLiteral("href")))
                m_page.links << attributes.value(QStringLiteral("href")).toString();
        } else if (name == u"img") {
            m_page.pictures << attributes.value(QStringLiteral("src")).toString();
        } else if (name == u"title") {
            m_inTitle = true;
        } else if (const int level = headingLevel(name); level && !m_skipDepth) {
            // A heading opens its section here, so the text that follows goes to the new section,
            // first as its title.
            startSection(level, id, attributes.value(QStringLiteral("data-windows")).toString());
        }
    }

    void end(const QXmlStreamReader& xml)
    {
        // This is compared before the decrement, while m_depth is still the depth of the element
        // now closing.
        if (m_skipDepth == m_depth)
            m_skipDepth = 0;
        --m_depth;
        if (xml.name() == u"title")
            m_inTitle = false;
        else if (headingLevel(xml.name()) && !m_skipDepth)
            m_inHeading = false;
    }

    void text(QStringView text)
    {
        if (m_inTitle) {
            m_page.title += text;
            return;
        }
        // Text before the first heading, or inside navigation, belongs to no section and is
        // dropped.
        if (m_skipDepth || m_page.sections.isEmpty())
            return;
        GuideSection& section = m_page.sections.last();
        (m_inHeading ? section.title : section.text) += text;
    }

    void finish()
    {
        static const QRegularExpression spaces(QStringLiteral("\\s+"));
        m_page.title = m_page.title.simplified();
        for (GuideSection& section : m_page.sections) {
            section.title = section.title.simplified();
            // Runs of whitespace, including the line breaks of the source, become one blank: "a\n
            // b" gives "a b".
            section.text = section.text.replace(spaces, QStringLiteral(" ")).trimmed();
            if (section.level > 1 && section.id.isEmpty())
                m_page.headingsWithoutId << section.title;
        }
    }

private:
    void startSection(int level, const QString& id, const QString& windows)
    {
        GuideSection section;
        section.level = level;
        section.id = id;
        m_page.sections << section;
        m_inHeading = true;
        // A class named a second time is recorded as a duplicate, and the later heading wins the
        // map entry. An h1 maps to an empty id, meaning the page itself. For example,
        // data-windows="TFormA TFormB" on an h2 with id "card" maps both classes to "card".
        for (const QString& window : windows.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (m_page.windows.contains(window))
                m_page.duplicateWindows << window;
            m_page.windows.insert(window, level == 1 ? QString() : id);
        }
    }

    GuidePage& m_page;
    int m_depth = 0;
    int m_skipDepth = 0; // the depth of the navigation element being passed over
    bool m_inTitle = false;
    bool m_inHeading = false;
};

} // namespace

bool ReadGuidePage(const QString& path, GuidePage& page, QString& error)
{
    // The page is reset first, so after a failed read it holds only what was read up to the
    // failure.
    page = GuidePage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QXmlStreamReader xml(&file);
    PageReader reader(page);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            reader.start(xml);
            break;
        case QXmlStreamReader::EndElement:
            reader.end(xml);
            break;
        case QXmlStreamReader::Characters:
            reader.text(xml.text());
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        // The message has the form "path:line:column: reason" for the first malformed place.
        error = QStringLiteral("%1:%2:%3: %4")
                    .arg(path)
                    .arg(xml.lineNumber())
                    .arg(xml.columnNumber())
                    .arg(xml.errorString());
        return false;
    }
    // Tidying runs only after a clean parse.
    reader.finish();
    return true;
}

QString SearchForm(const QString& text)
{
    // Lower case comes first, so a capital Ё has already become ё before the replacement.
    QString form = text.toLower();
    form.replace(QChar(0x0451), QChar(0x0435)); // ё -> е
    return form;
}

bool SplitGuideLink(const QString& href, QString& file, QString& anchor)
{
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*:"));
    // Any href that starts with a scheme, such as "https:" or "mailto:", is treated as pointing
    // outside the guide.
    if (scheme.match(href).hasMatch())
        return false;
    const qsizetype hash = href.indexOf(QLatin1Char('#'));
    // "appeals.html#card" gives file "appeals.html" and anchor "card"; "#card" gives an empty file
    // and anchor "card".
    file = hash < 0 ? href : href.left(hash);
    anchor = hash < 0 ? QString() : href.mid(hash + 1);
    return true;
}
