/*
 * Builds the guide in stages. It reads "pages.txt", parses every listed page while gathering
 * window topics and structural problems, and stops before touching the target when any problem was
 * found. It then removes the old HTML pages from the target and rewrites each page through an XML
 * reader and writer, adding the style, navigation and, on the start page, the contents. Finally it
 * copies the pictures afresh, writes "contents.tsv" and "topics.tsv", and runs CheckGuide on the
 * result only when every earlier step succeeded. The order of "pages.txt" drives the navigation
 * links, the contents and "contents.tsv".
 */
#include "help/GuideBuild.h"

#include "help/Guide.h"
#include "help/GuidePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Written as a <style> element at the end of every page's <head>.
const QString Style = QStringLiteral("body { font-size: 11pt; }\n"
                                     "h1 { color: #1f5fa8; font-size: 18pt; }\n"
                                     "h2 { color: #1f5fa8; font-size: 14pt; margin-top: 18px; }\n"
                                     "h3 { font-size: 12pt; margin-top: 12px; }\n"
                                     "p.nav { font-size: 9pt; color: #555555; }\n"
                                     "p.note { background-color: #fff6d5; }\n"
                                     "code, kbd { font-family: monospace; }\n"
                                     "th { background-color: #d9e6f5; }\n");

struct SourcePage
{
    QString file;
    GuidePage page;
    // Prefers the heading of the first section and falls back to the page's own title when there
    // are no sections.
    QString title() const { return page.sections.isEmpty() ? page.title : page.sections.first().title; }
};

bool isVoidElement(QStringView name)
{
    // Elements written without an end tag; writePage gives every other element an explicit one.
    return name == u"br" || name == u"img" || name == u"hr" || name == u"meta" || name == u"link";
}

QStringList readPageList(const QString& path, QStringList& problems)
{
    QStringList names;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        problems << path + QStringLiteral(": cannot read the list of pages");
        return names;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        // Lines are trimmed; blank lines and lines starting with '#' are skipped. A missing file
        // and an empty list are both problems, so either stops the build.
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            names << line;
    }
    if (names.isEmpty())
        problems << path + QStringLiteral(": no pages");
    return names;
}

// Reads every page of the list and gathers the topics of the windows.
QList<SourcePage> readSources(const QString& folder, const QStringList& names, QMap<QString, QString>& topics,
                              QStringList& problems)
{
    QList<SourcePage> pages;
    for (const QString& name : names) {
        SourcePage source{name, {}};
        QString error;
        // The page's read error is reported as given, and the page is left out of the build.
        if (!ReadGuidePage(QDir(folder).filePath(name), source.page, error)) {
            problems << error;
            continue;
        }
        if (source.page.sections.isEmpty() || source.page.sections.first().level != 1)
            problems << name + QStringLiteral(": the page does not begin with its <h1>");
        for (const QString& heading : source.page.headingsWithoutId)
            problems << name + QStringLiteral(": the chapter \"") + heading + QStringLiteral("\" has no id");
        for (const QString& window : source.page.duplicateWindows)
            problems << name + QStringLiteral(": ") + window + QStringLiteral(" is given two topics");
        for (auto it = source.page.windows.cbegin(); it != source.page.windows.cend(); ++it) {
            // The windows map a class to an anchor; an empty anchor makes the page itself the
            // topic.
            const QString href = it.value().isEmpty() ? name : name + QLatin1Char('#') + it.value();
            // The same link from two pages is accepted. A different one is reported, and the later
            // page's link replaces the earlier one, though the build then stops anyway.
            if (topics.contains(it.key()) && topics[it.key()] != href)
                problems << name + QStringLiteral(": ") + it.key() + QStringLiteral(" has a topic on ") +
                                topics[it.key()] + QStringLiteral(" already");
            topics.insert(it.key(), href);
        }
        pages << source;
    }
    return pages;
}

void writeLink(QXmlStreamWriter& out, const QString& href, const QString& text)
{
    out.writeStartElement(QStringLiteral("a"));
    out.writeAttribute(QStringLiteral("href"), href);
    out.writeCharacters(text);
    out.writeEndElement();
}

void writeNavigation(QXmlStreamWriter& out, const QList<SourcePage>& pages, qsizetype index)
{
    out.writeStartElement(QStringLiteral("p"));
    out.writeAttribute(QStringLiteral("class"), QStringLiteral("nav"));
    // The first link always leads to the start page, even on the start page itself. For pages
    // [index, a, b] at index 1 the line reads "Содержание | ← (index's title) | (b's title) →".
    writeLink(out, pages.first().file, QStringLiteral("Содержание"));
    if (index > 0) {
        out.writeCharacters(QStringLiteral(" | "));
        writeLink(out, pages[index - 1].file, QStringLiteral("← ") + pages[index - 1].title());
    }
    if (index + 1 < pages.size()) {
        out.writeCharacters(QStringLiteral(" | "));
        writeLink(out, pages[index + 1].file, pages[index + 1].title() + QStringLiteral(" →"));
    }
    out.writeEndElement();
}

// The table of contents of the start page: every other page with its chapters.
void writeContents(QXmlStreamWriter& out, const QList<SourcePage>& pages)
{
    // Navigation: checked for its links, left out of the search.
    out.writeStartElement(QStringLiteral("div"));
    out.writeAttribute(QStringLiteral("class"), QStringLiteral("nav"));
    out.writeStartElement(QStringLiteral("h2"));
    out.writeAttribute(QStringLiteral("id"), QStringLiteral("contents"));
    out.writeCharacters(QStringLiteral("Содержание"));
    out.writeEndElement();
    out.writeStartElement(QStringLiteral("ul"));
    // Starting at 1 leaves out the start page itself. Only level-2 sections are listed under each
    // page; level-3 ones are not.
    for (qsizetype i = 1; i < pages.size(); ++i) {
        out.writeStartElement(QStringLiteral("li"));
        writeLink(out, pages[i].file, pages[i].title());
        QList<GuideSection> chapters;
        for (const GuideSection& section : pages[i].page.sections)
            if (section.level == 2)
                chapters << section;
        if (!chapters.isEmpty()) {
            out.writeStartElement(QStringLiteral("ul"));
            for (const GuideSection& chapter : chapters) {
                out.writeStartElement(QStringLiteral("li"));
                writeLink(out, pages[i].file + QLatin1Char('#') + chapter.id, chapter.title);
                out.writeEndElement();
            }
            out.writeEndElement();
        }
        out.writeEndElement();
    }
    out.writeEndElement();
    out.writeEndElement();
}

// Copies a page element by element, adding the look, the navigation and (on the start page) the
// contents. Every element that is not empty by nature is written with an end tag, as HTML wants.
bool writePage(const QString& sourcePath, const QString& targetPath, const QList<SourcePage>& pages,
               qsizetype index, QStringList& problems)
{
    QFile source(sourcePath);
    QSaveFile target(targetPath);
    // Either file failing to open is reported against the target.
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) {
        problems << targetPath + QStringLiteral(": cannot write");
        return false;
    }
    QXmlStreamReader in(&source);
    QXmlStreamWriter out(&target);
    out.writeDTD(QStringLiteral("<!DOCTYPE html>"));
    while (!in.atEnd()) {
        const QXmlStreamReader::TokenType token = in.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = in.name().toString();
            out.writeStartElement(name);
            for (const QXmlStreamAttribute& attribute : in.attributes()) {
                // data-windows only feeds "topics.tsv" and is left out of the built page.
                if (attribute.name() != u"data-windows")
                    out.writeAttribute(attribute.name().toString(), attribute.value().toString());
            }
            if (!isVoidElement(name))
                out.writeCharacters(QString());
            if (name == u"body")
                writeNavigation(out, pages, index);
        } else if (token == QXmlStreamReader::EndElement) {
            if (in.name() == u"head") {
                // Written before the end tag that follows, so the meta and style end up inside
                // <head>.
                out.writeEmptyElement(QStringLiteral("meta"));
                out.writeAttribute(QStringLiteral("http-equiv"), QStringLiteral("Content-Type"));
                out.writeAttribute(QStringLiteral("content"), QStringLiteral("text/html; charset=utf-8"));
                out.writeTextElement(QStringLiteral("style"), Style);
            } else if (in.name() == u"body") {
                // Only the start page gets the contents, above its bottom navigation line.
                if (index == 0)
                    writeContents(out, pages);
                writeNavigation(out, pages, index);
            }
            out.writeEndElement();
        } else if (token == QXmlStreamReader::Characters) {
            // Only start tags, end tags and text are copied; comments, processing instructions and
            // the source's own DTD are dropped.
            out.writeCharacters(in.text().toString());
        }
    }
    if (in.hasError()) {
        problems << sourcePath + QStringLiteral(": ") + in.errorString();
        // Returning before commit makes QSaveFile discard what it wrote, so no partial page is
        // left; the old page was already removed by BuildGuide.
        return false;
    }
    return target.commit();
}

bool writeTable(const QString& path, const QStringList& lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Lines are joined by '\n' with a final newline, in UTF-8.
    file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    return file.commit();
}

QStringList contentsLines(const QList<SourcePage>& pages)
{
    QStringList lines;
    for (const SourcePage& source : pages) {
        // Unlike writeContents, this includes the start page: "1\tappeals.html\tTitle", then
        // "2\tappeals.html#card\tCard" for each of its level-2 chapters.
        lines << QStringLiteral("1\t") + source.file + QLatin1Char('\t') + source.title();
        for (const GuideSection& section : source.page.sections) {
            if (section.level == 2)
                lines << QStringLiteral("2\t") + source.file + QLatin1Char('#') + section.id +
                             QLatin1Char('\t') + section.title;
        }
    }
    return lines;
}

// The pictures, afresh: a picture no longer in the sources does not stay in the guide.
void copyPictures(const QString& sourceFolder, const QString& target, QStringList& problems)
{
    // The target's pictures are removed first, which also lets QFile::copy, which does not
    // overwrite, succeed for every file.
    QDir(QDir(target).filePath(QStringLiteral("images"))).removeRecursively();
    const QDir images(QDir(sourceFolder).filePath(QStringLiteral("images")));
    if (!images.exists())
        return;
    QDir().mkpath(QDir(target).filePath(QStringLiteral("images")));
    for (const QString& name : images.entryList(QDir::Files)) {
        const QString to = QDir(target).filePath(QStringLiteral("images/") + name);
        if (!QFile::copy(images.filePath(name), to))
            problems << to + QStringLiteral(": cannot write");
    }
}

} // namespace

QStringList BuildGuide(const QString& sourceFolder, const QString& target)
{
    QStringList problems;
    const QStringList names =
        readPageList(QDir(sourceFolder).filePath(QStringLiteral("pages.txt")), problems);
    QMap<QString, QString> topics;
    const QList<SourcePage> pages = readSources(sourceFolder, names, topics, problems);
    // Nothing in the target is touched when a source is at fault.
    if (!problems.isEmpty())
        return problems;

    QDir().mkpath(target);
    // Removing the old pages keeps a page dropped from "pages.txt" out of the guide and out of
    // CheckGuide.
    for (const QString& stale : QDir(target).entryList({QStringLiteral("*.html")}, QDir::Files))
        QFile::remove(QDir(target).filePath(stale));
    for (qsizetype i = 0; i < pages.size(); ++i)
        writePage(QDir(sourceFolder).filePath(pages[i].file), QDir(target).filePath(pages[i].file), pages, i,
                  problems);
    copyPictures(sourceFolder, target, problems);

    QStringList topicLines;
    // QMap iterates by key, so "topics.tsv" is sorted by window class.
    for (auto it = topics.cbegin(); it != topics.cend(); ++it)
        topicLines << it.key() + QLatin1Char('\t') + it.value();
    if (!writeTable(QDir(target).filePath(QStringLiteral("contents.tsv")), contentsLines(pages)) ||
        !writeTable(QDir(target).filePath(QStringLiteral("topics.tsv")), topicLines))
        problems << target + QStringLiteral(": cannot write the contents");
    // The built guide is checked only when every earlier step succeeded.
    if (problems.isEmpty())
        problems << CheckGuide(target);
    return problems;
}
