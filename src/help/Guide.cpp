/*
 * Reads a built guide folder. The constructor loads "contents.tsv" and "topics.tsv" into memory,
 * and Url turns guide-relative links into local file URLs. Search scores the chapters of the
 * level-1 pages by the words that start words of their heading and text. Those chapters are read
 * on the first Search and cached in mutable members, so a const Guide can search; the cache is not
 * refreshed afterwards. CheckGuide reads every page of a folder and reports links, anchors and
 * pictures that do not resolve, and contents or topic lines that do not.
 */
#include "help/Guide.h"

#include "help/GuidePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>

namespace {

// Also the page a link with an empty file part opens in Url.
const QString StartPageName = QStringLiteral("index.html");

// The tab-separated lines of a file of the guide; none when it is missing.
QList<QStringList> readTable(const QString& path)
{
    // Empty lines are skipped, but a short row stays short; each caller checks the number of
    // fields.
    QList<QStringList> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty())
            rows << line.split(QLatin1Char('\t'));
    }
    return rows;
}

QStringList searchWords(const QString& query)
{
    // Any run of characters that are not letters, digits or underscores, in any script, separates
    // words, and empty pieces are dropped. A blank query therefore gives no words.
    static const QRegularExpression separators(QStringLiteral("[^\\w]+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    // The query passes through SearchForm just like the indexed headings and texts, so both sides
    // compare in the same form.
    return SearchForm(query).split(separators, Qt::SkipEmptyParts);
}

// How often a word starts a word of the text; -1 when never.
int wordStarts(const QString& text, const QString& word)
{
    int count = 0;
    // The next search starts after the whole match, so matches never overlap. Only matches at a
    // word start count: "ab" in "ab cab" counts once, because the second match follows 'c'.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size())) {
        if (at == 0 || !text.at(at - 1).isLetterOrNumber())
            ++count;
    }
    // Never returns 0, so a caller can tell "absent" (negative) from "present".
    return count ? count : -1;
}

QHash<QString, GuidePage> readPages(const QString& folder, QStringList& problems)
{
    QHash<QString, GuidePage> pages;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    // A page that fails to read becomes a problem and stays out of the map, so links to it are
    // reported as well.
    for (const QString& name : files) {
        GuidePage page;
        QString error;
        if (ReadGuidePage(QDir(folder).filePath(name), page, error))
            pages.insert(name, page);
        else
            problems << name + QStringLiteral(": ") + error;
    }
    return pages;
}

// Whether a link of the guide leads to a page of it and, when it names one, to an anchor there;
// links outside the guide always do.
bool linkResolves(const QString& href, const QHash<QString, GuidePage>& pages)
{
    QString file;
    QString anchor;
    // SplitGuideLink returning false marks a link outside the guide.
    if (!SplitGuideLink(href, file, anchor))
        return true;
    // An empty file part fails here. CheckGuide prefixes a page's own name to its bare anchors
    // before calling.
    if (file.isEmpty() || !pages.contains(file))
        return false;
    return anchor.isEmpty() || pages[file].ids.contains(anchor);
}

} // namespace

Guide::Guide(const QString& folder) : m_folder(folder)
{
    // Rows with fewer than three fields are dropped; a level that is not a number becomes 0
    // through toInt.
    for (const QStringList& row : readTable(QDir(folder).filePath(QStringLiteral("contents.tsv")))) {
        if (row.size() >= 3)
            m_contents << GuideEntry{row[0].toInt(), row[1], row[2]};
    }
    // A window class listed twice keeps its later link, because insert replaces.
    for (const QStringList& row : readTable(QDir(folder).filePath(QStringLiteral("topics.tsv")))) {
        if (row.size() >= 2)
            m_topics.insert(row[0], row[1]);
    }
}

bool Guide::IsPresent() const
{
    // Only the start page is checked for.
    return QFileInfo::exists(QDir(m_folder).filePath(StartPageName));
}

QUrl Guide::Url(const QString& href) const
{
    QString file;
    QString anchor;
    if (!SplitGuideLink(href, file, anchor))
        return QUrl(href);
    // A link with only an anchor opens the start page at that anchor.
    QUrl url = QUrl::fromLocalFile(QDir(m_folder).filePath(file.isEmpty() ? StartPageName : file));
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

QString Guide::StartPage() const
{
    return StartPageName;
}

QString Guide::TopicOf(const QString& windowClass) const
{
    return m_topics.value(windowClass);
}

void Guide::loadSections() const
{
    if (m_sectionsLoaded)
        return;
    // Set before reading, so a page that fails to read is skipped now and never retried.
    m_sectionsLoaded = true;
    QStringList seenPages;
    for (const GuideEntry& entry : m_contents) {
        const QString file = entry.href.section(QLatin1Char('#'), 0, 0);
        // Only page entries (level 1) are indexed, by the file part before '#'. seenPages stops a
        // page listed twice from being indexed twice.
        if (entry.level != 1 || seenPages.contains(file))
            continue;
        seenPages << file;
        GuidePage page;
        QString error;
        if (!ReadGuidePage(QDir(m_folder).filePath(file), page, error))
            continue;
        for (const GuideSection& section : page.sections) {
            // A chapter without an id links to the page itself.
            const QString href = section.id.isEmpty() ? file : file + QLatin1Char('#') + section.id;
            // The loop only runs when sections exist, so first() has an element.
            const QString pageTitle = page.sections.first().title;
            m_sections << SearchSection{href, section.title, pageTitle, SearchForm(section.title),
                                        SearchForm(section.text)};
        }
    }
}

QList<GuideHit> Guide::Search(const QString& query) const
{
    const QStringList words = searchWords(query);
    QList<GuideHit> hits;
    if (words.isEmpty())
        return hits;
    loadSections();
    for (const SearchSection& section : m_sections) {
        int score = 0;
        // Every word must start a word of the heading or text. Each count in the heading weighs
        // 10, each in the text 1: one in the heading and two in the text give 12.
        for (const QString& word : words) {
            const int inTitle = wordStarts(section.titleForm, word);
            const int inText = wordStarts(section.textForm, word);
            // A missing word drops the whole chapter, whatever the other words scored.
            if (inTitle < 0 && inText < 0) {
                score = 0;
                break;
            }
            score += std::max(inTitle, 0) * 10 + std::max(inText, 0);
        }
        if (score > 0)
            hits << GuideHit{section.href, section.title, section.pageTitle, score};
    }
    // The stable sort keeps the contents order among chapters of equal score.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const GuideHit& a, const GuideHit& b) { return a.score > b.score; });
    return hits;
}

QStringList CheckGuide(const QString& folder)
{
    QStringList problems;
    // Without the start page nothing else is checked.
    if (!QFileInfo::exists(QDir(folder).filePath(StartPageName)))
        return {StartPageName + QStringLiteral(": the start page is missing in ") + folder};
    const QHash<QString, GuidePage> pages = readPages(folder, problems);
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        for (const QString& link : it->links) {
            // A link to an anchor of its own page names no file.
            const QString target = link.startsWith(QLatin1Char('#')) ? it.key() + link : link;
            if (!linkResolves(target, pages))
                problems << it.key() + QStringLiteral(": the link \"") + link +
                                QStringLiteral("\" leads nowhere");
        }
        for (const QString& picture : it->pictures) {
            // Picture paths are relative to the guide folder.
            if (!QFileInfo(QDir(folder).filePath(picture)).isFile())
                problems << it.key() + QStringLiteral(": the picture \"") + picture +
                                QStringLiteral("\" is missing");
        }
    }
    // The tables are read through a Guide, so the same rules apply as when the program reads them,
    // short rows being dropped included.
    const Guide guide(folder);
    for (const GuideEntry& entry : guide.Contents()) {
        if (!linkResolves(entry.href, pages))
            problems << QStringLiteral("contents.tsv: \"") + entry.href + QStringLiteral("\" leads nowhere");
    }
    for (auto it = guide.Topics().cbegin(); it != guide.Topics().cend(); ++it) {
        if (!linkResolves(it.value(), pages))
            problems << QStringLiteral("topics.tsv: the topic of ") + it.key() + QStringLiteral(", \"") +
                            it.value() + QStringLiteral("\", leads nowhere");
    }
    return problems;
}
