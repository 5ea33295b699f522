#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// One page of the user guide as read from its XHTML: the pages are well-formed XML, so that the
// build can check them and the program can search them without a browser engine.

// A part of a page that starts at a heading (h1, h2 or h3) and runs to the next one.
struct GuideSection
{
    int level = 1;
    QString id; // the heading's id; empty for a page's h1 without one
    QString title;
    QString text; // the words of the section, navigation left out
};

struct GuidePage
{
    QString title; // the <title> of the head
    QList<GuideSection> sections;
    QSet<QString> ids;             // every id on the page
    QStringList links;             // the href of every link, as written
    QStringList pictures;          // the src of every picture, as written
    QStringList headingsWithoutId; // h2 and h3 that no link can reach
    // The windows whose topic a heading is: its attribute data-windows names their classes.
    QHash<QString, QString> windows; // class name -> heading id (empty: the page itself, its h1)
    QStringList duplicateWindows;    // a class named by two headings
};

// Reads a page; false with the reason (line and column of a malformed place) in `error`.
bool ReadGuidePage(const QString& path, GuidePage& page, QString& error);

// The text as the search compares it: lower case, "ё" as "е".
QString SearchForm(const QString& text);

// The link target within the guide: the page's file name and the anchor; false for an address
// outside the guide (http, https, mailto).
bool SplitGuideLink(const QString& href, QString& file, QString& anchor);
