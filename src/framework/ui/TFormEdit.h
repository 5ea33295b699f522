#pragma once

#include "framework/ui/ChildRoles.h"
#include "framework/ui/EditRules.h"
#include "framework/ui/KeyHandlers.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <type_traits>

class QAction;
class QCalendarWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;
class QStatusBar;

// The card (editor) window every card of the program stands on: Save (F9) and Cancel (Esc), the
// changed mark "ИЗМ" in the first status panel, a pop-up calendar for date edits and the key handlers
// that move between fields on Enter and the arrow keys.
//
// A card puts its controls on PanelMain and, in its constructor, wires them:
//   setKeyDown(EditName, &TFormEdit::KeyDownProcess);      // Enter/Down next field, Up previous
//   SetEditRule(EditCount, EditRule::Digits);               // what may be typed or pasted
//   setupDateEdit(EditDate);                                // date mask, calendar button
//   watchChanges(EditName);                                 // any change marks the card changed
// It loads its record into the controls and calls SetModified(false), and overrides ActionOkExecute
// to check and save before calling TFormEdit::ActionOkExecute(), which closes the card with OK.
// The window's position and size are kept in the settings group named after the card's class.
class TFormEdit : public QDialog, public CardChild
{
    Q_OBJECT

public:
    explicit TFormEdit(QWidget* parent = nullptr);
    ~TFormEdit() override;

    bool Modified() const { return m_modified; }
    // Sets the changed mark and shows "ИЗМ" (or nothing) in StatusBarPanel0.
    void SetModified(bool modified);
    // Before a changed card closes: asks `question` with Yes/No/Cancel. Yes closes only when `save`
    // succeeds, No drops the changes, Cancel keeps the card open. An unchanged card closes at once.
    // The information box has the caption "Информация"; any other icon the caption "Внимание".
    bool AskToSaveBeforeClose(const QString& question, const std::function<bool()>& save,
                              QMessageBox::Icon icon = QMessageBox::Information);

    bool IsModified() const override { return m_modified; }
    void SaveCard() override { ActionOkExecute(); }
    void CancelCard() override { ActionCancelExecute(); }

    // Wires a key handler to a control. Member handlers of this class or of a card class derived
    // from it can be given directly and are called virtually.
    void setKeyDown(QWidget* control, KeyDownHandler handler);
    template <class Card>
    void setKeyDown(QWidget* control, void (Card::*handler)(QWidget*, int&, Qt::KeyboardModifiers))
    {
        static_assert(std::is_base_of_v<TFormEdit, Card>);
        Card* card = static_cast<Card*>(this);
        setKeyDown(control, [card, handler](QWidget* s, int& k, Qt::KeyboardModifiers m) {
            (card->*handler)(s, k, m);
        });
    }
    // Marks the card changed on every change of the control (edits, combo boxes, check boxes, memos,
    // spin and date boxes) and refreshes the dependent controls.
    void watchChanges(QWidget* control);
    // A date edit: the date input mask ("__.__.____" when empty), KeyDownProcessMask and a "..."
    // button that opens the calendar. Read it with DateEditText.
    void setupDateEdit(QLineEdit* edit);

    // The date edit whose calendar is open; none when the calendar is closed.
    QLineEdit* CalendarEdit() const;

    // Operations a card may override.
    virtual void DoIsChange(QObject* sender = nullptr);
    virtual void ActionOkExecute();
    virtual void ActionCancelExecute();
    virtual void FormKeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void KeyDownProcess(QWidget* sender, int& key, Qt::KeyboardModifiers shift);
    virtual void KeyDownProcessMask(QWidget* sender, int& key, Qt::KeyboardModifiers shift);
    virtual void KeyDownProcessBtn(QWidget* sender, int& key, Qt::KeyboardModifiers shift);
    virtual void KeyDownProcessCombo(QWidget* sender, int& key, Qt::KeyboardModifiers shift);
    virtual void KeyDownProcessMemo(QWidget* sender, int& key, Qt::KeyboardModifiers shift);
    virtual void KeyDownProcessListBox(QWidget* sender, int& key, Qt::KeyboardModifiers shift);
    // Opens the calendar beside the date edit whose button was pressed.
    virtual void ActionSelectDateExecute(QLineEdit* edit);
    void MonthCalendar1DblClick();
    void MonthCalendar1Exit();

    QWidget* PanelMain;    // the card's own controls go here
    QWidget* PanelButtons; // the row of ButtonOk and ButtonCancel below PanelMain
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QStatusBar* StatusBar1;
    QLabel* StatusBarPanel0; // "ИЗМ"
    QLabel* StatusBarPanel1; // the card's own status texts
    QLabel* StatusBarPanel2;
    QFrame* PanelCalendar;
    QCalendarWidget* MonthCalendar1;
    QAction* ActionOk;         // "Сохранить (F9)"
    QAction* ActionCancel;     // "Отмена (Esc)"
    QAction* ActionSelectDate; // "..."

    // The question of Cancel on a changed card.
    static inline const QString DiscardQuestion = QStringLiteral("Изменения будут потеряны. Продолжить?");

public Q_SLOTS:
    void reject() override; // Esc and the window's close button go through Cancel

Q_SIGNALS:
    // The card is closing (after FormClose, before it is hidden): whoever waits for it takes over.
    void cardClosed();

protected:
    virtual void FormShow();  // every time the window is shown; the first time clears the changed mark
    virtual void FormClose(); // when the card closes, before it is hidden
    // Closes the card with the given result (QDialog::Accepted or Rejected); an MDI child closes its
    // sub-window.
    void closeCard(int result);
    // The card is closing after Save or Cancel decided so: its close event asks nothing more.
    bool IsClosing() const { return m_closing; }
    // Whether the card may close: asked by Cancel (Esc) and by the window's close button, but not
    // when the card closes itself. A changed card asks DiscardQuestion here; a card that can save on
    // closing asks its own question instead (AskToSaveBeforeClose).
    virtual bool MayClose();
    // The settings group of the window layout: the class name.
    QString settingsGroup() const;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QMdiSubWindow* mdiSubWindow() const;
    QWidget* layoutWindow();
    void finishClosing();
    void putButtonsLastInTabOrder();
    bool previewKey(QWidget* control, QKeyEvent* event);
    void onFocusChanged(QWidget* now);

    bool m_modified = false;
    bool m_closing = false;
    bool m_shownOnce = false;
    bool m_clearedAtShow = false;
    KeyHandlerFilter* m_keys;
    QPointer<QLineEdit> m_calendarEdit;
};
