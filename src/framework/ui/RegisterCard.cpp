/*
 * Runs a register card's save sequence and gives cards access to their register's data set. Save
 * calls CheckValues, PostValues, ShowSaved and AfterSave in that order. Any std::exception from
 * the checks, the write, the register's reopening or ShowSaved ends in an error box and a false
 * result. m_register is a QPointer, so once the register is destroyed the card still saves but
 * reopens nothing, and RegisterRows answers null.
 */
#include "framework/ui/RegisterCard.h"

#include "framework/DataSet.h"
#include "framework/DatabaseError.h"
#include "framework/Error.h"
#include "framework/ui/TFormDirEh.h"
#include "framework/ui/sMsg.h"

RegisterCard::RegisterCard(TFormDirEh* owner, const QString& keyColumn, QWidget* parent)
    : TFormEdit(parent), m_register(owner), m_keyColumn(keyColumn)
{
}

RegisterCard::~RegisterCard() = default;

TFormDirEh* RegisterCard::Register() const
{
    return m_register;
}

bool RegisterCard::Save()
{
    try {
        if (!CheckValues())
            return false;
        const SavedRecord saved = PostValues();
        if (m_register)
            m_register->ShowSavedRecord(saved.key, saved.rowsHeld, m_keyColumn);
        ShowSaved();
        // The card is marked unchanged only after the write and the reopening succeeded, so a
        // failed save leaves it marked changed.
        SetModified(false);
    } catch (const std::exception& e) {
        ErrorBox(SaveFailureText(e, SaveFailureMessage(e)), QMessageBox::Ok, this);
        return false;
    }
    // AfterSave runs outside the try block: an exception from it is not shown as a save failure
    // and goes on to the caller.
    AfterSave();
    return true;
}

QString RegisterCard::SaveFailureMessage(const std::exception& error) const
{
    return SaveErrorText + QStringLiteral(": ") + errorText(error);
}

void RegisterCard::ActionOkExecute()
{
    if (!Save())
        return;
    TFormEdit::ActionOkExecute();
}

bool RegisterCard::MayClose()
{
    // Choosing Yes runs Save, and its result decides whether the close goes ahead.
    return AskToSaveBeforeClose(
        m_closeQuestion, [this] { return Save(); }, m_closeIcon);
}

void RegisterCard::SetCloseQuestion(const QString& question, QMessageBox::Icon icon)
{
    m_closeQuestion = question;
    m_closeIcon = icon;
}

DataSet* RegisterCard::RegisterRows() const
{
    return m_register ? m_register->GetDataSet() : nullptr;
}

bool RegisterCard::RegisterRowsOpen() const
{
    DataSet* rows = RegisterRows();
    return rows && rows->isOpen();
}

DataSet& RegisterCard::RowToPost()
{
    DataSet* rows = RegisterRows();
    if (!rows)
        throw Error(QStringLiteral("Реестр карточки закрыт"));
    // A row already being inserted or edited is kept in that state; any other row is put into edit
    // state first.
    if (rows->state() != DataSet::dsInsert && rows->state() != DataSet::dsEdit)
        rows->edit();
    return *rows;
}

RegisterCard::SavedRecord RegisterCard::SavedRow()
{
    DataSet* rows = RegisterRows();
    // With no rows or no key fields the saved record is empty: a null key and 0 rows held.
    if (!rows || m_register->KeyFields.isEmpty())
        return {};
    // The key is the current row's value of the first key field; rowsHeld is the data set's record
    // count.
    return {rows->fieldValue(m_register->KeyFields.first()), rows->recordCount()};
}
