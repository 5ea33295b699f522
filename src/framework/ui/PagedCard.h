#pragma once

#include "framework/ui/RegisterCard.h"

class QListWidget;
class QSplitter;
class QStackedWidget;
struct CardCheckFailure;

// A register's card of several pages chosen from the list at its left; Ctrl+Up and Ctrl+Down move
// to the previous and the next page from any control. It opens as a child of the main window, whose
// commands and keys save and cancel it: its own buttons are hidden. A failed check turns to the page
// of the field it names and focuses it (ShowFailure).
//
// A card of this kind gives its page layout and its checks: it builds each page as a widget, hands
// them with their names to SetPages in its constructor, and gives the steps of RegisterCard's save.
class PagedCard : public RegisterCard
{
    Q_OBJECT

public:
    PagedCard(TFormDirEh* owner, const QString& keyColumn, QWidget* parent = nullptr);
    ~PagedCard() override;

    int CurrentPage() const;
    void SetCurrentPage(int page);
    // A control of the card by its object name.
    QWidget* Control(const QString& name) const;

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

    QSplitter* Splitter = nullptr;
    QListWidget* ListPages = nullptr;
    QStackedWidget* Pages = nullptr;

protected:
    // The pages, each in a scroll area, and their names in the list; the first page is shown. The
    // list is `listWidth` wide (without one: as wide as its longest name, at least 170), the pages
    // `pagesWidth`.
    void SetPages(const QStringList& names, const QList<QWidget*>& pages, int listWidth, int pagesWidth);
    // The failure's message in an error box, then its page shown and its control focused (its list
    // dropped down when the failure says so).
    void ShowFailure(const CardCheckFailure& failure);
    // Every control on the pages marks the card changed (watchChanges) but the `except` ones; the
    // edit of an editable list box is watched through its box, the page list not at all.
    void WatchPageChanges(const QList<QWidget*>& except = {});
    // Enter and the arrows move on from every control on the pages: edits without an input mask,
    // list boxes and memos, and check boxes and tool buttons too when `buttons`.
    void SetPageKeys(bool buttons);
    // Changes of the controls while the card fills them itself (under a QuietScope over this flag)
    // do not mark it changed.
    void DoIsChange(QObject* sender = nullptr) override;
    bool m_quiet = false;
};
