/*
 * Provides the base of the record cards: a dialog with a main panel for a subclass's controls, an
 * OK/Cancel row driven by actions on F9 and Esc, a status bar whose first panel marks changes, and
 * a calendar that floats over date edits. Change tracking runs through SetModified, which
 * watchChanges hooks to a control's change signals. Closing takes one of two paths. The actions
 * call closeCard, which runs finishClosing and then closes the sub-window or ends the dialog while
 * m_closing lets closeEvent through. The close button instead reaches closeEvent, which asks about
 * unsaved changes first. Keys are previewed for the whole card before its controls see them.
 */
#include "framework/ui/TFormEdit.h"

#include "framework/sDate.h"
#include "framework/ui/EditRules.h"
#include "framework/ui/WindowPlacement.h"
#include "framework/ui/sMsg.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString ModifiedMark = QStringLiteral("ИЗМ");

// The picture of the calendar button of a date edit: three dots.
QIcon ellipsisIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QApplication::palette().color(QPalette::WindowText));
    painter.setPen(Qt::NoPen);
    // Three dots of radius 1.3 sit on one line at y 11, at x 3, 8 and 13, drawn in the palette's
    // text colour on a transparent 16 by 16 pixmap.
    for (int x : {3, 8, 13})
        painter.drawEllipse(QPointF(x, 11), 1.3, 1.3);
    return QIcon(pixmap);
}

void bindButton(QPushButton* button, QAction* action)
{
    button->setText(action->text());
    button->setEnabled(action->isEnabled());
    // Auto-default is switched off so that no button becomes the default one; Enter is handled by
    // keyPressEvent instead.
    button->setAutoDefault(false);
    // The button keeps following the action's text and enabled state for as long as both exist.
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    });
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
}

QAction* cardAction(QWidget* owner, const QString& name, const QString& text, const QKeySequence& shortcut)
{
    auto* action = new QAction(text, owner);
    action->setObjectName(name);
    // An action without a shortcut, such as the date action, is not added to the owner and has no
    // key.
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // The card's own keys: several cards may be open as sub-windows of one main window.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        owner->addAction(action);
    }
    return action;
}

} // namespace

TFormEdit::TFormEdit(QWidget* parent) : QDialog(parent), m_keys(new KeyHandlerFilter(this))
{
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setMinimumSize(350, 120);
    resize(630, 351);

    ActionOk = cardAction(this, QStringLiteral("ActionOk"), QStringLiteral("Сохранить (F9)"), Qt::Key_F9);
    ActionCancel =
        cardAction(this, QStringLiteral("ActionCancel"), QStringLiteral("Отмена (Esc)"), Qt::Key_Escape);
    ActionSelectDate = cardAction(this, QStringLiteral("ActionSelectDate"), QStringLiteral("..."), {});
    connect(ActionOk, &QAction::triggered, this, [this] { ActionOkExecute(); });
    connect(ActionCancel, &QAction::triggered, this, [this] { ActionCancelExecute(); });

    PanelMain = new QWidget(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));

    PanelButtons = new QWidget(this);
    PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
    ButtonOk = new QPushButton(PanelButtons);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    bindButton(ButtonOk, ActionOk);
    ButtonCancel = new QPushButton(PanelButtons);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    bindButton(ButtonCancel, ActionCancel);
    auto* buttons = new QHBoxLayout(PanelButtons);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBarPanel0 = new QLabel(StatusBar1);
    StatusBarPanel0->setFixedWidth(50);
    StatusBarPanel1 = new QLabel(StatusBar1);
    StatusBarPanel1->setFixedWidth(250);
    StatusBarPanel2 = new QLabel(QStringLiteral(" "), StatusBar1);
    StatusBar1->addWidget(StatusBarPanel0);
    StatusBar1->addWidget(StatusBarPanel1);
    StatusBar1->addWidget(StatusBarPanel2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelMain, 1);
    layout->addWidget(PanelButtons);
    layout->addWidget(StatusBar1);

    // The calendar floats over the card's controls, outside the layout.
    PanelCalendar = new QFrame(this);
    PanelCalendar->setObjectName(QStringLiteral("PanelCalendar"));
    PanelCalendar->setFrameShape(QFrame::Box);
    MonthCalendar1 = new QCalendarWidget(PanelCalendar);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setGridVisible(true);
    auto* calendarLayout = new QVBoxLayout(PanelCalendar);
    calendarLayout->setContentsMargins(1, 1, 1, 1);
    calendarLayout->addWidget(MonthCalendar1);
    PanelCalendar->resize(PanelCalendar->sizeHint().expandedTo(QSize(195, 158)));
    PanelCalendar->hide();
    connect(MonthCalendar1, &QCalendarWidget::activated, this, [this] { MonthCalendar1DblClick(); });
    // A focus change anywhere in the application may close the calendar; see onFocusChanged.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { onFocusChanged(now); });

    // The card sees the keys of its controls before they do.
    new WindowKeyPreview(this, [this](QWidget* control, QKeyEvent* key) { return previewKey(control, key); });

    // Puts the empty mark into the status bar's first panel.
    SetModified(false);
}

TFormEdit::~TFormEdit()
{
    // The focus leaves the controls while the dialog part is being destroyed, when this card's part
    // is gone already.
    disconnect(qApp, nullptr, this, nullptr);
}

bool TFormEdit::AskToSaveBeforeClose(const QString& question, const std::function<bool()>& save,
                                     QMessageBox::Icon icon)
{
    // An unchanged card closes without a question.
    if (!Modified())
        return true;
    const QString caption =
        icon == QMessageBox::Information ? QStringLiteral("Информация") : QStringLiteral("Внимание");
    // Yes returns what save returns, so a failed save keeps the card open. No drops the mark and
    // lets the card close. Cancel, or closing the box, keeps the card open.
    switch (ShowMessageBox(icon, caption, question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                           this)) {
    case QMessageBox::Yes:
        return save();
    case QMessageBox::No:
        SetModified(false);
        return true;
    default:
        return false;
    }
}

void TFormEdit::SetModified(bool modified)
{
    // The signal fires only on a real transition: true to true emits nothing. The status text is
    // rewritten every time.
    const bool change = modified != m_modified;
    m_modified = modified;
    StatusBarPanel0->setText(modified ? ModifiedMark : QString());
    if (change)
        Q_EMIT Changes()->changed();
}

void TFormEdit::DoIsChange(QObject*)
{
    SetModified(true);
}

void TFormEdit::setKeyDown(QWidget* control, KeyDownHandler handler)
{
    m_keys->setKeyDown(control, std::move(handler));
}

void TFormEdit::watchChanges(QWidget* control)
{
    // SetModified emits only on a transition. The extra emit lets listeners hear every edit, not
    // just the first one.
    auto changed = [this, control] {
        DoIsChange(control);
        RefreshControls();
        Q_EMIT Changes()->changed();
    };
    // A control of any other type gets no connection and never marks the card.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textChanged, this, changed);
    else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
        // The edit text signal catches typing in an editable combo, which does not change the
        // current index.
        connect(combo, &QComboBox::editTextChanged, this, changed);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::toggled, this, changed);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        connect(plain, &QPlainTextEdit::textChanged, this, changed);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        connect(rich, &QTextEdit::textChanged, this, changed);
    else if (auto* spin = qobject_cast<QSpinBox*>(control))
        connect(spin, &QSpinBox::valueChanged, this, changed);
    else if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(control))
        connect(doubleSpin, &QDoubleSpinBox::valueChanged, this, changed);
    else if (auto* dateTime = qobject_cast<QDateTimeEdit*>(control))
        connect(dateTime, &QDateTimeEdit::dateTimeChanged, this, changed);
}

void TFormEdit::setupDateEdit(QLineEdit* edit)
{
    // A date edit gets the date input rule, the mask key handler and a trailing three-dot button
    // that opens the calendar beside it.
    SetEditRule(edit, EditRule::Date);
    setKeyDown(edit, &TFormEdit::KeyDownProcessMask);
    QAction* button = edit->addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
    button->setText(ActionSelectDate->text());
    button->setToolTip(QStringLiteral("Календарь"));
    connect(button, &QAction::triggered, this, [this, edit] { ActionSelectDateExecute(edit); });
}

void TFormEdit::ActionOkExecute()
{
    // OK closes at once with Accepted; it never asks the MayClose question.
    closeCard(QDialog::Accepted);
}

void TFormEdit::ActionCancelExecute()
{
    // Cancel asks only when the card is changed, and the card stays open if the answer is no.
    if (!MayClose())
        return;
    closeCard(QDialog::Rejected);
}

void TFormEdit::reject()
{
    // Every reject of the dialog goes through the same question as the Cancel action.
    ActionCancelExecute();
}

bool TFormEdit::MayClose()
{
    return !m_modified || AskYesNo(DiscardQuestion, QMessageBox::Warning, this);
}

void TFormEdit::closeCard(int result)
{
    // finishClosing runs first, while the card is still intact. m_closing then makes closeEvent
    // accept without asking again and without finishing a second time.
    finishClosing();
    m_closing = true;
    if (QMdiSubWindow* sub = mdiSubWindow()) {
        // The result is set before the sub-window closes, because a sub-window has no done() to
        // carry it.
        setResult(result);
        sub->close();
    } else {
        done(result);
    }
    m_closing = false;
}

void TFormEdit::finishClosing()
{
    PanelCalendar->hide();
    m_calendarEdit = nullptr;
    // A card that was never shown stores no placement.
    if (m_shownOnce)
        StoreWindowPlacement(layoutWindow(), settingsGroup());
    FormClose();
    Q_EMIT cardClosed();
}

void TFormEdit::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // The window's close button, or the main window closing its children: a changed card asks first.
    if (!MayClose()) {
        event->ignore();
        return;
    }
    // The close button counts as Cancel.
    setResult(QDialog::Rejected);
    finishClosing();
    event->accept();
}

QMdiSubWindow* TFormEdit::mdiSubWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

QWidget* TFormEdit::layoutWindow()
{
    // An MDI card stores and restores its placement on the sub-window frame, not on itself.
    if (QMdiSubWindow* sub = mdiSubWindow())
        return sub;
    return this;
}

QString TFormEdit::settingsGroup() const
{
    // The most derived class's name keys the placement group, so each kind of card keeps its own
    // placement.
    return QString::fromLatin1(metaObject()->className());
}

void TFormEdit::FormShow()
{
    // Only the first show starts the card unchanged: a card restored from minimized, or shown again
    // in any other way, keeps its changes and still asks before losing them.
    if (m_clearedAtShow)
        return;
    m_clearedAtShow = true;
    SetModified(false);
}

void TFormEdit::FormClose() {}

void TFormEdit::showEvent(QShowEvent* event)
{
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Without a placement of its own, a dialog opens over its owner.
        // Every card shows its controls wholly within the screen or the main window's area; the
        // size is settled before a dialog is centred.
        if (!RestoreWindowPlacement(layoutWindow(), settingsGroup()) && !mdiSubWindow()) {
            FitWithinArea(this);
            CentreOnOwner(this);
        }
        FitWithinArea(layoutWindow());
        putButtonsLastInTabOrder();
    }
    QDialog::showEvent(event);
    FormShow();
}

void TFormEdit::putButtonsLastInTabOrder()
{
    // The buttons are made before the card's own controls; Tab and the key handlers reach them last.
    auto isButtonRow = [this](QWidget* w) { return w == PanelButtons || PanelButtons->isAncestorOf(w); };
    // The walk goes backwards from the end of the dialog's focus chain, skipping controls without
    // focus and the button row, to find the last focusable control of the card's own.
    QWidget* last = previousInFocusChain();
    while (last != this && (last->focusPolicy() == Qt::NoFocus || isButtonRow(last)))
        last = last->previousInFocusChain();
    // A card with no focusable control of its own keeps its tab order.
    if (last == this)
        return;
    QWidget::setTabOrder(last, ButtonOk);
    QWidget::setTabOrder(ButtonOk, ButtonCancel);
}

void TFormEdit::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // A card in a window of its own takes the whole program down when minimized.
    if (event->type() == QEvent::WindowStateChange && isWindow() && isMinimized() && parentWidget())
        parentWidget()->window()->showMinimized();
}

void TFormEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the focused button and nothing else: no default button saves the card.
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget()))
            button->click();
        // The key is accepted in every case, so QDialog's default-button handling never runs.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TFormEdit::previewKey(QWidget* control, QKeyEvent* event)
{
    // Both the press and the release of Esc are swallowed, so Esc inside the calendar never
    // reaches the Cancel action.
    if (event->key() == Qt::Key_Escape && PanelCalendar->isAncestorOf(control)) {
        // Esc closes the calendar, not the card.
        if (event->type() == QEvent::KeyPress) {
            // The edit is saved first because MonthCalendar1Exit clears m_calendarEdit.
            QLineEdit* edit = m_calendarEdit;
            MonthCalendar1Exit();
            if (edit)
                edit->setFocus();
        }
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // FormKeyDown consumes a key by setting it to 0; a zeroed key is reported as handled, so the
    // control never receives it.
    int key = event->key();
    FormKeyDown(key, event->modifiers());
    return key == 0;
}

void TFormEdit::FormKeyDown(int&, Qt::KeyboardModifiers) {}

void TFormEdit::KeyDownProcess(QWidget* sender, int& key, Qt::KeyboardModifiers shift)
{
    // Each of these helpers follows the same convention: a key its handler took becomes 0, the
    // signal previewKey reads.
    if (HandleKeyDownProcess(sender, key, shift))
        key = 0;
}

void TFormEdit::KeyDownProcessMask(QWidget* sender, int& key, Qt::KeyboardModifiers shift)
{
    if (HandleKeyDownMask(sender, key, shift, KeyHandlerVariant::Card, this))
        key = 0;
}

void TFormEdit::KeyDownProcessBtn(QWidget* sender, int& key, Qt::KeyboardModifiers shift)
{
    if (HandleKeyDownBtn(sender, key, shift))
        key = 0;
}

void TFormEdit::KeyDownProcessCombo(QWidget* sender, int& key, Qt::KeyboardModifiers shift)
{
    if (HandleKeyDownCombo(sender, key, shift, KeyHandlerVariant::Card))
        key = 0;
}

void TFormEdit::KeyDownProcessMemo(QWidget* sender, int& key, Qt::KeyboardModifiers shift)
{
    if (HandleKeyDownMemo(sender, key, shift))
        key = 0;
}

void TFormEdit::KeyDownProcessListBox(QWidget* sender, int& key, Qt::KeyboardModifiers shift)
{
    if (HandleKeyDownListBox(sender, key, shift))
        key = 0;
}

void TFormEdit::ActionSelectDateExecute(QLineEdit* edit)
{
    if (!edit)
        return;
    const QPoint at = edit->mapTo(this, QPoint(0, 0));
    // The calendar sits 4 pixels to the right of the edit, with its bottom level with the edit's
    // bottom. If that puts its top above 8 pixels, its top is aligned with the edit's top instead.
    // For example, an edit at y 20 and 21 high with a calendar 158 high gives -117, so the top
    // becomes 20.
    int top = at.y() + edit->height() - PanelCalendar->height();
    if (top < 8)
        top = at.y();
    PanelCalendar->move(at.x() + edit->width() + 4, top);
    m_calendarEdit = edit;
    const QDate date = ParseDisplayDate(DateEditText(edit));
    // Text that does not parse as a date opens the calendar on today.
    MonthCalendar1->setSelectedDate(date.isValid() ? date : Today());
    PanelCalendar->show();
    PanelCalendar->raise();
    MonthCalendar1->setFocus();
}

void TFormEdit::MonthCalendar1DblClick()
{
    QLineEdit* edit = m_calendarEdit;
    if (!edit)
        return;
    // The date is written as display text. For a watched edit, this fires textChanged and marks
    // the card changed.
    edit->setText(DisplayDate(MonthCalendar1->selectedDate()));
    edit->setFocus();
    MonthCalendar1Exit();
}

void TFormEdit::MonthCalendar1Exit()
{
    m_calendarEdit = nullptr;
    PanelCalendar->hide();
}

void TFormEdit::onFocusChanged(QWidget* now)
{
    // A focus moving anywhere outside the calendar closes it. A null focus, as when the
    // application loses activation, leaves it open.
    if (PanelCalendar->isVisible() && now && now != PanelCalendar && !PanelCalendar->isAncestorOf(now))
        MonthCalendar1Exit();
}

QLineEdit* TFormEdit::CalendarEdit() const
{
    return m_calendarEdit;
}
