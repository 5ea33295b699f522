#pragma once

#include <QObject>
#include <QStringList>

class DataSet;
class QMdiSubWindow;
class QWidget;

// What the main window needs to know of its child windows to run the card commands, to decide which
// commands are available and whether the program may close. The register window and the card window
// implement these; the main window knows no window by its class, only by these roles.

// Tells the main window that what its commands depend on may have changed (a register's data set
// was opened, moved or changed; a card's values changed), so that it updates them then and only then.
class ChildChanges : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void changed();
};

// A register (directory) window.
class RegisterChild
{
public:
    virtual ~RegisterChild() = default;
    virtual DataSet* RegisterDataSet() const = 0;
    virtual bool CanInsert() const = 0; // the register's add command is visible and enabled
    virtual void InsertRecord() = 0;    // "Добавить"
    virtual void EditRecord() = 0;      // "Изменить"
    virtual void DeleteRecords() = 0;   // "Удалить"
    virtual void FocusSearch() = 0;     // moves the focus from the grid to the search value
    // The main window's commands that act on this register's current record (its printouts): each is
    // available while an open register that offers it has a current row.
    virtual QStringList RecordCommands() const { return {}; }
    // Takes no input while a card is active (its card works on its rows beside it), until no card is
    // open.
    virtual bool HeldWhileACardIsActive() const { return false; }
    // The workplace (GUID_) of the current record, for the commands that start on it; empty when
    // there is none or the register's records have none.
    virtual QString CurrentRecordWorkplace() const { return {}; }
    ChildChanges* Changes() { return &m_changes; }

private:
    ChildChanges m_changes;
};

// A card (editor) window.
class CardChild
{
public:
    virtual ~CardChild() = default;
    virtual bool IsModified() const = 0;
    virtual void SaveCard() = 0;   // "Сохранить (F9)"
    virtual void CancelCard() = 0; // "Отмена (Esc)"
    // The dependent controls: the card refreshes them on its own changes, the main window when the
    // card becomes the active child.
    virtual void RefreshControls() {}
    ChildChanges* Changes() { return &m_changes; }

private:
    ChildChanges m_changes;
};

// The window the registers and cards open in as children (the main window): a register shows its
// card there, and a register is shown there once (ShowRegister, TFormDirEh.h).
class ChildHost
{
public:
    virtual ~ChildHost() = default;
    virtual QMdiSubWindow* AddChild(QWidget* child) = 0; // shown as a child, deleted when closed
    virtual QList<QWidget*> ChildWindows() const = 0;    // the children shown
};
