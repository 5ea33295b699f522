#pragma once

#include "framework/ui/TFormEdit.h"

#include <QPointer>
#include <QVariant>

#include <exception>

class DataSet;
class TFormDirEh;

// A card that saves one record of its register. The register opens it and waits for it
// (TFormDirEh::ShowCard); every such card saves by one sequence (Save):
//   1. CheckValues: the card's values checked by core; a failed check is shown and turned to, and
//      nothing is written;
//   2. PostValues: the record written through core in one WriteTransaction, giving the saved key;
//   3. the register reopened on the saved record (TFormDirEh::ShowSavedRecord on KeyColumn);
//   4. ShowSaved: the card shows what was saved, unchanged; then AfterSave.
// A write that fails keeps every value in the card and says why: SaveErrorText and the database's
// text, or that the database is busy. Save (F9) closes the card after a successful save; a changed
// card asks its close question first on Esc, on the main window's commands and on the close button:
// Yes saves and closes only when the save succeeded, No drops the changes, Cancel keeps it open.
class RegisterCard : public TFormEdit
{
    Q_OBJECT

public:
    // `keyColumn` is the saved key's column in the register's statement ("c.compl_id").
    RegisterCard(TFormDirEh* owner, const QString& keyColumn, QWidget* parent = nullptr);
    ~RegisterCard() override;

    TFormDirEh* Register() const;

    // Runs the save sequence; false when a check or the write failed (the card then stays open with
    // every value).
    bool Save();
    void ActionOkExecute() override;

    // What the save wrote: the record's key and how many rows its register holds with it.
    struct SavedRecord
    {
        QVariant key;
        int rowsHeld = 0;
    };

    static inline const QString SaveErrorText = QStringLiteral("Ошибка сохранения данных");
    // The question asked before a changed card closes, unless the card gives its own.
    static inline const QString CloseQuestion =
        QStringLiteral("Изменения в карточке не были сохранены. Продолжить?\r\nДа - сохранить и закрыть.\r\n"
                       "Нет - закрыть без сохранения.\r\nОтмена - не закрывать.");

protected:
    // The steps of Save a card gives. CheckValues shows its own failure and returns false.
    virtual bool CheckValues() = 0;
    virtual SavedRecord PostValues() = 0;
    virtual void ShowSaved() {}
    virtual void AfterSave() {}
    // The text shown when the write failed with `error` (a busy database is said by Save).
    virtual QString SaveFailureMessage(const std::exception& error) const;

    // A changed card asks the close question (SetCloseQuestion): Yes saves, No drops, Cancel stays.
    bool MayClose() override;
    void SetCloseQuestion(const QString& question, QMessageBox::Icon icon);

    // For a card of a row of its register's data set: the rows, whether they are open to save into,
    // the row put in edit state for the write, and the saved row as Save needs it.
    DataSet* RegisterRows() const;
    bool RegisterRowsOpen() const;
    DataSet& RowToPost();
    SavedRecord SavedRow();

private:
    QPointer<TFormDirEh> m_register;
    QString m_keyColumn;
    QString m_closeQuestion = CloseQuestion;
    QMessageBox::Icon m_closeIcon = QMessageBox::Information;
};
