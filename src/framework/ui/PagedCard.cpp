/*
 * Builds a card whose controls sit on pages of a stacked widget, with a list of page names at the
 * left and a splitter between the two. SetPages must run before the page methods do anything:
 * until then Pages is null, CurrentPage answers -1, and SetCurrentPage and the Ctrl keys do
 * nothing. The list's currentRowChanged signal drives the stack, so every page change goes through
 * the list row. WatchPageChanges and SetPageKeys walk the children of PanelMain that exist when
 * they are called, so they belong after SetPages. While m_quiet is set, control changes do not
 * reach RegisterCard's change marking.
 */
#include "framework/ui/PagedCard.h"

#include "framework/CardFields.h"
#include "framework/ui/CardControls.h"
#include "framework/ui/sMsg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

PagedCard::PagedCard(TFormDirEh* owner, const QString& keyColumn, QWidget* parent)
    : RegisterCard(owner, keyColumn, parent)
{
    // Saving and cancelling go through the main window's commands and the keys.
    ButtonOk->hide();
    ButtonCancel->hide();
    resize(900, 640);
}

PagedCard::~PagedCard() = default;

void PagedCard::SetPages(const QStringList& names, const QList<QWidget*>& pages, int listWidth,
                         int pagesWidth)
{
    Splitter = new QSplitter(Qt::Horizontal, PanelMain);
    ListPages = new QListWidget(Splitter);
    ListPages->setObjectName(QStringLiteral("ListPages"));
    ListPages->addItems(names);
    Pages = new QStackedWidget(Splitter);
    Pages->setObjectName(QStringLiteral("Pages"));
    for (QWidget* page : pages)
        Pages->addWidget(Scrolled(page));
    // Only the pages' side (index 1) takes the extra room when the splitter grows.
    Splitter->setStretchFactor(1, 1);
    if (listWidth <= 0) {
        // With no width given, the list fits its widest name plus both frame borders and a small
        // margin; e.g. names 150 wide with a 1-pixel frame give 150 + 2 + 4 = 156, which the floor
        // then raises to 170.
        const int namesWidth = ListPages->sizeHintForColumn(0) + 2 * ListPages->frameWidth() + 4;
        listWidth = std::max(170, namesWidth);
    }
    Splitter->setSizes({listWidth, pagesWidth});
    auto* layout = new QVBoxLayout(PanelMain);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Splitter);
    // Connected before a row is chosen, so setting row 0 shows page 0 through this signal.
    connect(ListPages, &QListWidget::currentRowChanged, Pages, &QStackedWidget::setCurrentIndex);
    ListPages->setCurrentRow(0);
}

int PagedCard::CurrentPage() const
{
    return Pages ? Pages->currentIndex() : -1;
}

void PagedCard::SetCurrentPage(int page)
{
    // A page outside 0..count-1 is ignored; for a valid one the list's row change switches the
    // stack.
    if (Pages && page >= 0 && page < Pages->count())
        ListPages->setCurrentRow(page);
}

QWidget* PagedCard::Control(const QString& name) const
{
    return PanelMain->findChild<QWidget*>(name);
}

void PagedCard::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Only Ctrl combinations are handled, and only once pages exist; every other key passes on
    // untouched.
    if (!(shift & Qt::ControlModifier) || !Pages)
        return;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const int step = key == Qt::Key_Up ? -1 : 1;
        // qBound keeps the page in range, so Ctrl+Up on the first page stays there, and the key is
        // consumed either way.
        SetCurrentPage(qBound(0, CurrentPage() + step, Pages->count() - 1));
        key = 0;
    }
}

void PagedCard::ShowFailure(const CardCheckFailure& failure)
{
    // The page is turned and the control focused only after the error box returns.
    ErrorBox(failure.message, QMessageBox::Ok, this);
    SetCurrentPage(failure.page);
    QWidget* widget = Control(failure.control);
    // A failure that names no existing control still shows its page.
    if (!widget)
        return;
    widget->setFocus();
    // The list drops down only for a combo box, and only when the failure asks for it.
    if (auto* box = qobject_cast<QComboBox*>(widget); box && failure.dropDown)
        box->showPopup();
}

void PagedCard::WatchPageChanges(const QList<QWidget*>& except)
{
    const QList<QWidget*> watched = PanelMain->findChildren<QWidget*>();
    for (QWidget* control : watched) {
        if (qobject_cast<QLineEdit*>(control) && qobject_cast<QComboBox*>(control->parentWidget()))
            continue; // the edit of an editable combo box: the box itself is watched
        // The page list and the excepted controls never mark the card changed.
        if (control == ListPages || except.contains(control))
            continue;
        watchChanges(control);
    }
}

void PagedCard::SetPageKeys(bool buttons)
{
    for (QWidget* control : PanelMain->findChildren<QWidget*>()) {
        // Children of a combo box, such as its line edit, are skipped: the box itself gets the
        // combo handler.
        if (control->parentWidget() && qobject_cast<QComboBox*>(control->parentWidget()))
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            // An edit with an input mask gets no handler here.
            if (edit->inputMask().isEmpty())
                setKeyDown(edit, &TFormEdit::KeyDownProcess);
        } else if (qobject_cast<QComboBox*>(control)) {
            setKeyDown(control, &TFormEdit::KeyDownProcessCombo);
        } else if (qobject_cast<QPlainTextEdit*>(control)) {
            setKeyDown(control, &TFormEdit::KeyDownProcessMemo);
        } else if (buttons && (qobject_cast<QCheckBox*>(control) || qobject_cast<QToolButton*>(control))) {
            setKeyDown(control, &TFormEdit::KeyDownProcessBtn);
        }
    }
}

void PagedCard::DoIsChange(QObject* sender)
{
    // Changes made under the quiet flag stop here and never reach RegisterCard.
    if (m_quiet)
        return;
    RegisterCard::DoIsChange(sender);
}
