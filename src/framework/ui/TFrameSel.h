#pragma once

#include "framework/ui/TFormDirEh.h"
#include "framework/ui/TFrameCapt.h"

class QLineEdit;
class QToolButton;

// A field that holds a code of a reference table and shows its name; the user picks another code
// in a selection window (the select button or Enter) or clears it (the clear button or Delete). The
// name field is never typed into.
//
// The code is looked up through SelectCallback when one is given (a selection window opened at the
// code and not shown), else on the shared central lookup data set (the data module's CdsFSel);
// picking goes through the callback's window, else through a central selection window over
// SelectSql.
//
// A card sets a frame up with Setup(...) and loads a code with SetValue(code); every change of the
// shown name marks the card that holds the frame changed.
class TFrameSel : public TFrameCapt
{
    Q_OBJECT

public:
    explicit TFrameSel(const QString& caption = {}, QWidget* parent = nullptr);

    // Sets the caption and the lookup, then shows the current code again. Without a statement,
    // SelectSql lists the name and the code under the aliases "Наименование" and "Код", a BLANK_
    // column and every column of the table, ordered by the name.
    void Setup(const QString& caption, const QString& tableName, bool showCode,
               const SelectWindowFactory& selectCallback, const QString& selectSql, const QString& nameField,
               const QString& keyField);

    bool ReadOnly() const { return m_readOnly; }
    // A read-only frame ignores selecting and clearing; its name field takes the button colour.
    void SetReadOnly(bool readOnly);

    // The chosen code; empty when nothing is chosen or the code is not in the table.
    QString Value() const { return m_value; }
    // Shows the code's name (with " [код ...]" when ShowCode is set). A code the table does not
    // hold empties Value but stays visible in the name field, so the user sees what was stored.
    virtual void SetValue(const QString& code);

    // Handlers of the buttons and of the name field's keys (Enter selects, Delete clears, Up and
    // Down move to the previous and next control).
    void SpeedButtonSelectClick();
    void SpeedButtonClearClick();
    void EditNameKeyDown(QWidget* sender, int& key, Qt::KeyboardModifiers shift);

    QString TableName; // the reference table, e.g. "mkb"
    QString KeyField;  // the code column, e.g. "KMKB"
    QString NameField; // the name column, e.g. "NMKB"
    QString SelectSql; // the statement of the selection window and of the lookup
    bool ShowCode = false;
    SelectWindowFactory SelectCallback; // none: the central register's data sets

    QLineEdit* EditName;
    QToolButton* SpeedButtonClear;  // "Отменить выбор"
    QToolButton* SpeedButtonSelect; // "Выбрать из справочника"

Q_SIGNALS:
    // The user chose another code in the selection window or cleared the field; not sent when a
    // card loads a code through SetValue.
    void valueChosen(const QString& value);

protected:
    // The selection through the callback's window or the central selection window.
    virtual void Select();
    virtual void Clear();

private:
    // The name of the code's row; false when the table does not hold the code.
    bool LookUp(const QString& code, QString& name);
    QString ChooseInCentralWindow();
    void ChangeByUser(const QString& code);
    void MarkOwnerCardChanged();
    // Runs a user action, showing an error in the standard error box instead of letting it escape.
    void Guarded(const std::function<void()>& action);

    bool m_readOnly = false;
    QString m_value;
};
