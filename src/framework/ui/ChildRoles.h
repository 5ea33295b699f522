#pragma once

class DataSet;

// What the main window needs to know of its child windows to run the card commands and to decide
// which commands are available. The register window and the card window implement these.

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
};

// A card (editor) window.
class CardChild
{
public:
    virtual ~CardChild() = default;
    virtual bool IsModified() const = 0;
    virtual void SaveCard() = 0;     // "Сохранить (F9)"
    virtual void CancelCard() = 0;   // "Отмена (Esc)"
    virtual void RefreshControls() {} // dependent controls, refreshed whenever the program is idle
};
