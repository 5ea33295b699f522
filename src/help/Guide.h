#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The user guide as the build delivers it (GuideFolder()): its pages, "contents.tsv" (one line per
// page and chapter: level, link, title) and "topics.tsv" (one line per window class: class, link).
// Links are relative to the folder: "appeals.html#card".

struct GuideEntry
{
    int level = 1; // 1 a page, 2 a chapter of it
    QString href;
    QString title;
};

struct GuideHit
{
    QString href;
    QString title;     // the chapter's heading
    QString pageTitle; // the page's heading
    int score = 0;
};

class Guide
{
public:
    explicit Guide(const QString& folder);

    // False when the folder holds no guide (no start page).
    bool IsPresent() const;
    QString Folder() const { return m_folder; }
    QUrl Url(const QString& href) const;
    QString StartPage() const;

    const QList<GuideEntry>& Contents() const { return m_contents; }
    // The link of the topic of a window class; empty when the guide has none.
    QString TopicOf(const QString& windowClass) const;
    const QHash<QString, QString>& Topics() const { return m_topics; }

    // The chapters that hold every word of the query (any case, "ё" as "е", a word matches the
    // beginning of a longer one, so "жалоб" finds "жалобы"), the best first: words in the heading
    // count more than words in the text.
    QList<GuideHit> Search(const QString& query) const;

private:
    void loadSections() const;

    QString m_folder;
    QList<GuideEntry> m_contents;
    QHash<QString, QString> m_topics;
    struct SearchSection
    {
        QString href, title, pageTitle, titleForm, textForm;
    };
    mutable QList<SearchSection> m_sections;
    mutable bool m_sectionsLoaded = false;
};

// The links and pictures of a built guide that lead nowhere: a page, anchor or picture that does
// not exist, a contents or topic line whose link does not resolve, a page that cannot be read. Each
// problem is one line naming the page.
QStringList CheckGuide(const QString& folder);
