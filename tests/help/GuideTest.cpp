// The user guide: its build from the sources, the checks of its links and pictures, its topics and
// its search; and the guide the program ships, whose every link and picture must resolve.

#include "help/Guide.h"
#include "framework/ProgramFolder.h"
#include "help/GuideBuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString page(const QString& title, const QString& body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"ru\">\n<head><title>") +
           title + QStringLiteral("</title></head>\n<body>\n") + body +
           QStringLiteral("\n</body>\n</html>\n");
}

// The sources of a small guide: a start page and two pages, a picture.
class GuideSources
{
public:
    // Writes three pages and a picture into one temporary folder; the build writes into a second
    // one. Each GuideSources object starts with both folders empty of any earlier build.
    GuideSources()
    {
        // The page order comes from this list, so the contents and the previous/next links come
        // out as index, cards, lists. The line starting with # gives no page.
        write(QStringLiteral("pages.txt"), QStringLiteral("# order\nindex.html\ncards.html\nlists.html\n"));
        write(QStringLiteral("index.html"),
              page(QStringLiteral("Руководство"),
                   QStringLiteral("<h1 id=\"top\">Руководство</h1>\n"
                                  "<p>Начните с <a href=\"cards.html#save\">сохранения</a>.</p>")));
        // The h2 names two windows, so both map to cards.html#card. The h3 is left out of the
        // contents but is still a chapter for search and the target of the link from index.html.
        write(QStringLiteral("cards.html"),
              page(QStringLiteral("Карточки"),
                   QStringLiteral(
                       "<h1 id=\"top\">Карточки</h1>\n"
                       "<h2 id=\"card\" data-windows=\"TFormEditCompl TFormEditMee\">Учетная карточка</h2>\n"
                       "<p>Жалоба регистрируется в карточке. <img src=\"images/card.png\" alt=\"\"/></p>\n"
                       "<h3 id=\"save\">Сохранение</h3>\n<p>Клавиша F9 сохраняет жалобу; "
                       "проверки идут по порядку. Ещё раз: жалобы.</p>")));
        // A data-windows on the h1 makes the topic the bare page, lists.html. The contents take
        // the h1 text, not the title. Both the external link and the own-page anchor pass the link
        // check.
        write(
            QStringLiteral("lists.html"),
            page(
                QStringLiteral("Списки"),
                QStringLiteral(
                    "<h1 id=\"top\" data-windows=\"TFormDirCompl\">Реестры</h1>\n"
                    "<h2 id=\"search\">Поиск записей</h2>\n<p>Найти жалобу по номеру полиса; "
                    "<a href=\"https://fund.example/\">сайт фонда</a>, <a href=\"#search\">здесь</a>.</p>")));
        // The picture only has to exist: the build copies it to the output and the checks look for
        // it there, whatever it holds.
        write(QStringLiteral("images/card.png"), QStringLiteral("png"));
    }

    QString path() const { return m_dir.path(); }
    QString target() const { return m_target.path(); }

    // Missing folders are made first, so names such as images/card.png work. A failed open marks
    // the test failed and skips the write.
    void write(const QString& name, const QString& text) const
    {
        const QString file = QDir(m_dir.path()).filePath(name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
    }

    // Returns the problems found; an empty list means the guide was built.
    QStringList build() const { return BuildGuide(m_dir.path(), m_target.path()); }

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_target;
};

// Returns an empty string when the file cannot be read, so the contains checks fail rather than
// crash.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(GuideBuild, MakesPagesWithNavigationContentsAndTopics)
{
    GuideSources sources;
    ASSERT_EQ(sources.build(), QStringList());

    const Guide guide(sources.target());
    ASSERT_TRUE(guide.IsPresent());
    // Each entry is flattened to "level href title". An h1 gives level 1 with the bare page, an h2
    // gives level 2 with page#id, and the h3 of cards.html does not appear.
    QStringList contents;
    for (const GuideEntry& entry : guide.Contents())
        contents << QString::number(entry.level) + QLatin1Char(' ') + entry.href + QLatin1Char(' ') +
                        entry.title;
    EXPECT_EQ(contents, (QStringList{QStringLiteral("1 index.html Руководство"),
                                     QStringLiteral("1 cards.html Карточки"),
                                     QStringLiteral("2 cards.html#card Учетная карточка"),
                                     QStringLiteral("1 lists.html Реестры"),
                                     QStringLiteral("2 lists.html#search Поиск записей")}));
    EXPECT_EQ(guide.TopicOf(QStringLiteral("TFormEditCompl")), QStringLiteral("cards.html#card"));
    EXPECT_EQ(guide.TopicOf(QStringLiteral("TFormEditMee")), QStringLiteral("cards.html#card"));
    EXPECT_EQ(guide.TopicOf(QStringLiteral("TFormDirCompl")), QStringLiteral("lists.html"));
    // A window that no data-windows names has no topic and gets an empty string.
    EXPECT_EQ(guide.TopicOf(QStringLiteral("TFormDirMee")), QString());

    const QString cards = readText(QDir(sources.target()).filePath(QStringLiteral("cards.html")));
    // cards.html lies between index.html and lists.html, so it gets a back link and a forward
    // link, each labelled with that page's h1 text.
    EXPECT_TRUE(cards.contains(QStringLiteral("<a href=\"index.html\">← Руководство</a>")))
        << cards.toStdString();
    EXPECT_TRUE(cards.contains(QStringLiteral("<a href=\"lists.html\">Реестры →</a>")));
    EXPECT_TRUE(cards.contains(QStringLiteral("charset=utf-8")));
    // The window names only feed the topic map and are stripped from the built pages.
    EXPECT_FALSE(cards.contains(QStringLiteral("data-windows")));
    const QString start = readText(QDir(sources.target()).filePath(QStringLiteral("index.html")));
    EXPECT_TRUE(start.contains(QStringLiteral("<a href=\"cards.html#card\">Учетная карточка</a>")))
        << "the start page lists the chapters";
    EXPECT_TRUE(QFileInfo::exists(QDir(sources.target()).filePath(QStringLiteral("images/card.png"))));
}

// What the build refuses, each named with its page: the guide would show a dead link, a missing
// picture, or F1 would open a topic that is not there.
TEST(GuideBuild, RefusesWhatWouldLeadNowhere)
{
    struct Case
    {
        const char* what;
        QString lists; // the body of lists.html
        QString expected;
    };
    // Each case replaces lists.html alone while the other pages stay valid, so every message is
    // expected under lists.html. The second-topic case clashes because cards.html, earlier in the
    // order, already claimed TFormEditCompl.
    const Case cases[] = {
        {"a link to a missing page",
         QStringLiteral("<h1 id=\"top\">Реестры</h1><p><a href=\"nowhere.html\">x</a></p>"),
         QStringLiteral("lists.html: the link \"nowhere.html\" leads nowhere")},
        {"a link to a missing anchor",
         QStringLiteral("<h1 id=\"top\">Реестры</h1><p><a href=\"cards.html#print\">x</a></p>"),
         QStringLiteral("lists.html: the link \"cards.html#print\" leads nowhere")},
        {"an anchor of its own page that is missing",
         QStringLiteral("<h1 id=\"top\">Реестры</h1><p><a href=\"#filter\">x</a></p>"),
         QStringLiteral("lists.html: the link \"#filter\" leads nowhere")},
        {"a missing picture",
         QStringLiteral("<h1 id=\"top\">Реестры</h1><p><img src=\"images/list.png\"/></p>"),
         QStringLiteral("lists.html: the picture \"images/list.png\" is missing")},
        {"a chapter without an id", QStringLiteral("<h1 id=\"top\">Реестры</h1><h2>Поиск</h2>"),
         QStringLiteral("lists.html: the chapter \"Поиск\" has no id")},
        {"a window given a second topic",
         QStringLiteral("<h1 id=\"top\" data-windows=\"TFormEditCompl\">Реестры</h1>"),
         QStringLiteral("lists.html: TFormEditCompl has a topic on cards.html#card already")},
        {"a page that is not well-formed", QStringLiteral("<h1 id=\"top\">Реестры<p></h1>"),
         QStringLiteral("lists.html:5:")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets fresh sources, so a broken page never carries over into the next case.
        GuideSources sources;
        sources.write(QStringLiteral("lists.html"), page(QStringLiteral("Списки"), c.lists));
        const QStringList problems = sources.build();
        ASSERT_FALSE(problems.isEmpty());
        // A page may produce more than one problem; the case passes when any problem contains the
        // expected text.
        bool named = false;
        for (const QString& problem : problems)
            named = named || problem.contains(c.expected);
        EXPECT_TRUE(named) << problems.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(GuideCheck, NamesAPictureRemovedFromABuiltGuide)
{
    GuideSources sources;
    ASSERT_EQ(sources.build(), QStringList());
    EXPECT_EQ(CheckGuide(sources.target()), QStringList());
    // The picture is removed after a clean build, so the check must be reading the built folder,
    // not the sources.
    QFile::remove(QDir(sources.target()).filePath(QStringLiteral("images/card.png")));
    EXPECT_EQ(CheckGuide(sources.target()),
              QStringList{QStringLiteral("cards.html: the picture \"images/card.png\" is missing")});
}

TEST(GuideSearch, FindsTheChaptersHoldingEveryWordBestFirst)
{
    GuideSources sources;
    ASSERT_EQ(sources.build(), QStringList());
    const Guide guide(sources.target());
    struct Case
    {
        const char* query;
        QStringList expected;
    };
    // Queries ignore case, fold ё into е, match the beginnings of words and need every word inside
    // one chapter. The hits are chapter anchors, including the h3 anchor cards.html#save.
    const Case cases[] = {
        // "жалоб" begins "жалоба" and "жалобу"; the chapter with three of them first.
        {"жалоб",
         {QStringLiteral("cards.html#save"), QStringLiteral("cards.html#card"),
          QStringLiteral("lists.html#search")}},
        {"ЖАЛОБ полиса", {QStringLiteral("lists.html#search")}},
        {"еще", {QStringLiteral("cards.html#save")}}, // "Ещё" in the text
        {"поиск", {QStringLiteral("lists.html#search")}},
        {"алоб", {}}, // only the beginning of a word matches
        {"сайт", {QStringLiteral("lists.html#search")}},
        {"Содержание", {}}, // the navigation is not searched
        {"  ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        QStringList found;
        // Only the href of each hit is compared, so the order the search returns is part of what
        // is checked.
        for (const GuideHit& hit : guide.Search(QString::fromUtf8(c.query)))
            found << hit.href;
        EXPECT_EQ(found, c.expected);
    }
}

// The guide the program ships: every link, picture, contents line and topic of it resolves.
TEST(ShippedGuide, EveryLinkAndPictureResolves)
{
    // This is the folder the program itself uses, not a built temporary one. A missing guide stops
    // the test before CheckGuide runs.
    const QString folder = GuideFolder();
    ASSERT_TRUE(Guide(folder).IsPresent()) << folder.toStdString();
    EXPECT_EQ(CheckGuide(folder), QStringList());
}
