#pragma once

#include <QString>
#include <QStringList>

// Builds the user guide that the program shows from its sources (docs/help/):
//
//   pages.txt     the pages in reading order, one file name a line; the first is the start page
//   NAME.html     a page: well-formed XHTML with a <title>, one <h1> and chapters under <h2>/<h3>,
//                 each with an id; a heading's attribute data-windows="TFormEditCompl ..." makes it
//                 the topic that F1 opens in those windows
//   images/       the pictures the pages show (taken from the program by scripts/help-screenshots.sh)
//
// Into `target` go the pages with the guide's look, a navigation line (contents, previous, next)
// at their top and bottom and, on the start page, the table of contents; the pictures; and
// "contents.tsv" and "topics.tsv" (see Guide). The problems found (a page that is not well-formed, a
// chapter without an id, a window given two topics, a link or picture that leads nowhere) are
// returned, one line each; the build stops on any.
QStringList BuildGuide(const QString& sourceFolder, const QString& target);
