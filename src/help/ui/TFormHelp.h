#pragma once

#include "help/Guide.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;

// The help window: the user guide in a browser, with its contents, a search over its chapters and
// the back and forward of the pages read. One window serves the whole run (ShowHelp).
class TFormHelp : public QWidget
{
    Q_OBJECT

public:
    explicit TFormHelp(const QString& guideFolder, QWidget* parent = nullptr);

    // Shows the chapter of the link ("appeals.html#card"); the start page when it is empty.
    void OpenTopic(const QString& href);
    // The chapters found for the query, listed on the page "Поиск".
    void RunSearch(const QString& query);

    const Guide& GuideRead() const { return m_guide; }

    // The controls, for tests.
    QTextBrowser* Browser;
    QTabWidget* Pages;
    QTreeWidget* ContentsTree;
    QLineEdit* SearchEdit;
    QListWidget* SearchResults;
    QToolButton* ButtonBack;
    QToolButton* ButtonForward;
    QToolButton* ButtonContents;

private:
    void fillContents();
    void followSource(const QUrl& source);
    void openItem(QTreeWidgetItem* item);

    Guide m_guide;
};

// Shows the help window at the topic of a window class (the start page when the guide has none),
// raised over the windows of the program. The window stays for the run; `owner` is the window it
// must not be blocked by when that is modal. Returns the window, null when no guide is installed.
TFormHelp* ShowHelp(const QString& href, QWidget* owner = nullptr);

// The help window of the run, null before the first ShowHelp.
TFormHelp* HelpWindow();
