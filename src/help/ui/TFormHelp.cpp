/*
 * Builds the help window: a toolbar with back, forward and contents buttons, and a splitter
 * holding tabs for the contents tree and the search, next to a QTextBrowser. Tree items and search
 * results carry their guide link under HrefRole, and clicking one calls OpenTopic, which sets the
 * browser's source. The browser's sourceChanged then drives followSource, which selects the
 * matching contents item and sets the window title. ShowHelp keeps one window for the run through
 * the static QPointer in helpWindow. While a modal window is active, ShowHelp moves the help
 * window under it, and ModalOwner hands the window back when the modal hides.
 */
#include "help/ui/TFormHelp.h"

#include "framework/ProgramFolder.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Both the tree items and the list items keep their link under this role.
constexpr int HrefRole = Qt::UserRole;
const QString HelpCaption = QStringLiteral("Помощь");

QToolButton* toolButton(const char* name, const QString& text, QStyle::StandardPixmap icon,
                        const QKeySequence& shortcut, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setShortcut(shortcut);
    // The tooltip shows the text followed by the platform's spelling of the shortcut in
    // parentheses.
    button->setToolTip(text + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) +
                       QLatin1Char(')'));
    button->setAutoRaise(true);
    return button;
}

// The link of a page shown in the browser, relative to the guide's folder: "appeals.html#card".
QString hrefOf(const QUrl& source)
{
    // fileName drops the folder, so a source ending in appeals.html#card gives
    // "appeals.html#card", the form the contents items hold.
    QString href = source.fileName();
    if (source.hasFragment())
        href += QLatin1Char('#') + source.fragment();
    return href;
}

} // namespace

TFormHelp::TFormHelp(const QString& guideFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_guide(guideFolder)
{
    setObjectName(QStringLiteral("FormHelp"));
    setWindowTitle(HelpCaption);

    ButtonBack =
        toolButton("ButtonBack", QStringLiteral("Назад"), QStyle::SP_ArrowBack, QKeySequence::Back, this);
    ButtonForward = toolButton("ButtonForward", QStringLiteral("Вперед"), QStyle::SP_ArrowForward,
                               QKeySequence::Forward, this);
    ButtonContents = toolButton("ButtonContents", QStringLiteral("Содержание"), QStyle::SP_DirHomeIcon,
                                QKeySequence(Qt::ALT | Qt::Key_Home), this);
    // The buttons start disabled; the browser's backwardAvailable and forwardAvailable signals
    // enable them once there is history.
    ButtonBack->setEnabled(false);
    ButtonForward->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonBack);
    buttons->addWidget(ButtonForward);
    buttons->addWidget(ButtonContents);
    buttons->addStretch(1);

    ContentsTree = new QTreeWidget(this);
    ContentsTree->setObjectName(QStringLiteral("ContentsTree"));
    ContentsTree->setHeaderHidden(true);

    auto* searchPage = new QWidget(this);
    SearchEdit = new QLineEdit(searchPage);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setPlaceholderText(QStringLiteral("Слова для поиска"));
    SearchEdit->setClearButtonEnabled(true);
    SearchResults = new QListWidget(searchPage);
    SearchResults->setObjectName(QStringLiteral("SearchResults"));
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->setContentsMargins(4, 4, 4, 4);
    searchLayout->addWidget(SearchEdit);
    searchLayout->addWidget(SearchResults, 1);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addTab(ContentsTree, QStringLiteral("Содержание"));
    Pages->addTab(searchPage, QStringLiteral("Поиск"));

    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    // Links that leave the guide are handed to the system rather than loaded into the browser.
    Browser->setOpenExternalLinks(true);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(Pages);
    splitter->addWidget(Browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 720});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
    resize(1000, 720);

    // The tree is filled before any connection is made, so filling it emits nothing to the
    // handlers below.
    fillContents();
    connect(ButtonBack, &QToolButton::clicked, Browser, &QTextBrowser::backward);
    connect(ButtonForward, &QToolButton::clicked, Browser, &QTextBrowser::forward);
    connect(ButtonContents, &QToolButton::clicked, this, [this] { OpenTopic({}); });
    connect(Browser, &QTextBrowser::backwardAvailable, ButtonBack, &QToolButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ButtonForward, &QToolButton::setEnabled);
    connect(Browser, &QTextBrowser::sourceChanged, this, &TFormHelp::followSource);
    connect(ContentsTree, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { openItem(item); });
    // Both activation and click lead here; OpenTopic ignores the second call for a link already
    // shown.
    connect(ContentsTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { openItem(item); });
    connect(SearchEdit, &QLineEdit::textChanged, this, &TFormHelp::RunSearch);
    const auto openFound = [this](QListWidgetItem* item) { OpenTopic(item->data(HrefRole).toString()); };
    connect(SearchResults, &QListWidget::itemActivated, this, openFound);
    connect(SearchResults, &QListWidget::itemClicked, this, openFound);
}

void TFormHelp::fillContents()
{
    QTreeWidgetItem* page = nullptr;
    for (const GuideEntry& entry : m_guide.Contents()) {
        QTreeWidgetItem* item =
            entry.level <= 1 || !page ? new QTreeWidgetItem(ContentsTree) : new QTreeWidgetItem(page);
        item->setText(0, entry.title);
        item->setData(0, HrefRole, entry.href);
        if (entry.level <= 1)
            page = item;
    }
}

void TFormHelp::openItem(QTreeWidgetItem* item)
{
    if (item)
        OpenTopic(item->data(0, HrefRole).toString());
}

void TFormHelp::OpenTopic(const QString& href)
{
    const QUrl url = m_guide.Url(href.isEmpty() ? m_guide.StartPage() : href);
    // Setting the same source again would reload the page and push a duplicate entry into the back
    // history.
    if (Browser->source() == url)
        return;
    Browser->setSource(url);
}

void TFormHelp::RunSearch(const QString& query)
{
    SearchResults->clear();
    for (const GuideHit& hit : m_guide.Search(query)) {
        // When the hit is the page's own heading, only one title is shown; otherwise it is
        // "chapter — page".
        const QString text =
            hit.title == hit.pageTitle ? hit.title : hit.title + QStringLiteral(" — ") + hit.pageTitle;
        auto* item = new QListWidgetItem(text, SearchResults);
        item->setData(HrefRole, hit.href);
    }
    // A blank query gets no "nothing found" line. That line has no item flags, so it cannot be
    // selected.
    if (!query.trimmed().isEmpty() && SearchResults->count() == 0) {
        auto* item = new QListWidgetItem(QStringLiteral("Ничего не найдено"), SearchResults);
        item->setFlags(Qt::NoItemFlags);
    }
    // Typing a query switches to the search tab, index 1.
    if (Pages->currentIndex() != 1)
        Pages->setCurrentIndex(1);
}

// The contents follow the page read: its chapter, else its page, is the current item.
void TFormHelp::followSource(const QUrl& source)
{
    const QString href = hrefOf(source);
    const QString page = href.section(QLatin1Char('#'), 0, 0);
    QTreeWidgetItem* found = nullptr;
    // An exact match on page and anchor ends the search. Otherwise the first item for the page
    // alone is kept: "appeals.html#x" with no item of its own selects "appeals.html".
    for (QTreeWidgetItemIterator it(ContentsTree); *it; ++it) {
        const QString itemHref = (*it)->data(0, HrefRole).toString();
        if (itemHref == href) {
            found = *it;
            break;
        }
        if (!found && itemHref == page)
            found = *it;
    }
    if (found) {
        // Blocking keeps the tree's selection signals quiet while it only follows the browser.
        const QSignalBlocker blocker(ContentsTree);
        for (QTreeWidgetItem* parent = found->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        ContentsTree->setCurrentItem(found);
        ContentsTree->scrollToItem(found);
    }
    const QString title = Browser->documentTitle();
    setWindowTitle(title.isEmpty() ? HelpCaption : HelpCaption + QStringLiteral(" — ") + title);
}

namespace {

QPointer<TFormHelp>& helpWindow()
{
    // The QPointer becomes null when the window is destroyed, for example together with its owner,
    // so the next ShowHelp builds a new one.
    static QPointer<TFormHelp> window;
    return window;
}

// Moves the help window under a new owner, keeping its place on the screen; a window that changes
// its parent is hidden until shown again.
void reparent(TFormHelp* window, QWidget* owner)
{
    if (window->parentWidget() == owner)
        return;
    // Position and visibility are saved first because setParent hides the widget and may move it.
    const QRect geometry = window->geometry();
    const bool visible = window->isVisible();
    window->setParent(owner, Qt::Window);
    window->setGeometry(geometry);
    if (visible)
        window->show();
}

// While a modal window is open every other window is blocked, its children excepted: the help
// window opened from it is its child for that time and goes back to the main window's when it
// closes.
class ModalOwner : public QObject
{
public:
    // The filter object is a child of the modal window and is deleted with it.
    ModalOwner(QWidget* modal, QWidget* owner) : QObject(modal), m_owner(owner)
    {
        modal->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            if (TFormHelp* window = helpWindow())
                reparent(window, m_owner);
            // Once the modal has hidden, the filter has done its work and removes itself. A null
            // m_owner leaves the help window without a parent.
            deleteLater();
        }
        // The event is never consumed, so the modal still hides.
        return false;
    }

private:
    QPointer<QWidget> m_owner;
};

} // namespace

TFormHelp* ShowHelp(const QString& href, QWidget* owner)
{
    QPointer<TFormHelp>& help = helpWindow();
    if (!help) {
        // A Guide is built here only to test that the guide is installed; no window is made
        // without one.
        const Guide guide(GuideFolder());
        if (!guide.IsPresent())
            return nullptr;
        help = new TFormHelp(GuideFolder(), owner);
    }
    QWidget* modal = QApplication::activeModalWidget();
    // A modal that is the help window itself, or a dialog opened from it, leaves the parent as it
    // is. Another modal becomes the parent, because modality blocks every other window but its
    // children.
    if (modal && modal != help && modal->parentWidget() != help) {
        // A ModalOwner is added only when the parent actually changes, so repeated F1 presses in
        // one dialog install one filter.
        if (help->parentWidget() != modal) {
            reparent(help, modal);
            new ModalOwner(modal, owner);
        }
    } else if (!modal) {
        reparent(help, owner);
    }
    help->OpenTopic(href);
    help->show();
    help->raise();
    help->activateWindow();
    return help;
}

TFormHelp* HelpWindow()
{
    // Returns null before the first ShowHelp and after the window has been destroyed.
    return helpWindow();
}
