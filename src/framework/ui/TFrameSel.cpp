/*
 * Implements a field for picking a code. The constructor appends a read-only name edit and two
 * unfocusable tool buttons to the caption row and wires them up. Setup stores the table, columns,
 * callback and statement, then shows the current code again. SetValue keeps the code and replaces
 * the shown text with the name that LookUp finds, through the callback's window or the shared
 * central lookup set. User actions (buttons, Enter, Delete) run through Guarded and end in
 * ChangeByUser, which applies the code again and emits valueChosen. Every text change of the name
 * edit marks the nearest enclosing card changed.
 */
#include "framework/ui/TFrameSel.h"

#include "framework/Error.h"
#include "framework/SharedDataSets.h"
#include "framework/sAdo.h"
#include "framework/ui/TFormDirCds.h"
#include "framework/ui/TFormEdit.h"
#include "framework/ui/sMsg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include <memory>

namespace {

QToolButton* speedButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon,
                         const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setText(text);
    // A style without this standard icon gives a null icon, and the button then shows its text
    // ("X" or "...") instead.
    const QIcon picture = button->style()->standardIcon(icon, nullptr, button);
    if (!picture.isNull())
        button->setIcon(picture);
    // Pressed, never focused: Tab and the arrow keys go from the name field to the card's next control.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The key and the name of the current row of a data set opened at a code.
bool currentRowHolds(DataSet* dataSet, const QString& keyField, const QString& nameField, const QString& code,
                     QString& name)
{
    // With no data set, a closed one or a negative record number there is no row to compare, so
    // false comes back without any field being read.
    if (!dataSet || !dataSet->isOpen() || dataSet->recNo() < 0)
        return false;
    // Codes of a CHAR column come back padded with blanks: compared without them.
    if (FieldText(keyField, dataSet) != code)
        return false;
    name = FieldText(nameField, dataSet);
    return true;
}

} // namespace

TFrameSel::TFrameSel(const QString& caption, QWidget* parent) : TFrameCapt(caption, parent)
{
    EditName = new QLineEdit(Panel1);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setReadOnly(true);
    SpeedButtonClear = speedButton(Panel1, "SpeedButtonClear", QStringLiteral("Отменить выбор"),
                                   QStyle::SP_LineEditClearButton, QStringLiteral("X"));
    SpeedButtonSelect = speedButton(Panel1, "SpeedButtonSelect", QStringLiteral("Выбрать из справочника"),
                                    QStyle::SP_FileDialogContentsView, QStringLiteral("..."));
    auto* row = static_cast<QHBoxLayout*>(Panel1->layout());
    row->addWidget(EditName, 1);
    row->addWidget(SpeedButtonClear);
    row->addWidget(SpeedButtonSelect);

    connect(SpeedButtonSelect, &QToolButton::clicked, this, &TFrameSel::SpeedButtonSelectClick);
    connect(SpeedButtonClear, &QToolButton::clicked, this, &TFrameSel::SpeedButtonClearClick);
    // setText in SetValue fires this too, so loading a code also marks the card changed, possibly
    // twice (once for the raw code, once for its name).
    connect(EditName, &QLineEdit::textChanged, this, &TFrameSel::MarkOwnerCardChanged);
    setKeyDown(EditName, &TFrameSel::EditNameKeyDown);
    // Applies the normal Base colour to the name field at construction.
    SetReadOnly(false);
}

void TFrameSel::Setup(const QString& caption, const QString& tableName, bool showCode,
                      const SelectWindowFactory& selectCallback, const QString& selectSql,
                      const QString& nameField, const QString& keyField)
{
    SetCaption(caption);
    TableName = tableName;
    ShowCode = showCode;
    SelectCallback = selectCallback;
    NameField = nameField;
    KeyField = keyField;
    SelectSql = selectSql;
    // For example, table "mkb", name "NMKB" and key "KMKB" give: select NMKB "Наименование",KMKB
    // "Код",null BLANK_, t.* from mkb t order by NMKB.
    if (SelectSql.isEmpty())
        SelectSql = QStringLiteral("select ") + nameField + QStringLiteral(" \"Наименование\",") + keyField +
                    QStringLiteral(" \"Код\",null BLANK_, t.* from ") + tableName +
                    QStringLiteral(" t order by ") + nameField;
    // The lookup fields have just changed, so a code stored before Setup gets its name now, or is
    // emptied when the new source lacks it.
    SetValue(m_value);
}

void TFrameSel::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    QPalette palette = EditName->palette();
    const QPalette standard = QApplication::palette(EditName);
    palette.setColor(QPalette::Base,
                     readOnly ? standard.color(QPalette::Button) : standard.color(QPalette::Base));
    EditName->setPalette(palette);
}

void TFrameSel::SetValue(const QString& code)
{
    m_value = code;
    // The raw code is shown first, so when the lookup is skipped or fails the name field still
    // shows what was stored.
    EditName->setText(code);
    // Without both columns, or without a table and a statement, the code is kept as given and is
    // not checked.
    if (KeyField.isEmpty() || NameField.isEmpty())
        return;
    if ((TableName.isEmpty() && SelectSql.isEmpty()) || code.isEmpty())
        return;
    QString name;
    if (LookUp(code, name))
        EditName->setText(ShowCode ? name + QStringLiteral(" [код ") + code + QLatin1Char(']') : name);
    else
        m_value.clear();
}

bool TFrameSel::LookUp(const QString& code, QString& name)
{
    if (SelectCallback) {
        // The window is created without a parent and without sfModal, only to be positioned at the
        // code; the unique_ptr destroys it on return, and a null window counts as not found.
        std::unique_ptr<TFormDirEh> window(
            SelectCallback(nullptr, KeyField, code, QString(), sfOpenAndLocate));
        return window && currentRowHolds(window->GetDataSet(), KeyField, NameField, code, name);
    }
    // TableName is used only when SelectSql is empty; after Setup, SelectSql is empty only if a
    // caller cleared it.
    const QString source = SelectSql.isEmpty() ? TableName : SelectSql;
    DataSet* lookup = GetSharedDataSet(SharedDataSet::CentralLookup);
    // A count of zero ends the lookup; otherwise the shared set's current row must still hold the
    // code.
    if (CountByKey(lookup, source, KeyField, code) == 0)
        return false;
    return currentRowHolds(lookup, KeyField, NameField, code, name);
}

void TFrameSel::SpeedButtonSelectClick()
{
    Guarded([this] { Select(); });
}

void TFrameSel::SpeedButtonClearClick()
{
    Guarded([this] { Clear(); });
}

void TFrameSel::EditNameKeyDown(QWidget* sender, int& key, Qt::KeyboardModifiers shift)
{
    // Keys with Ctrl, Alt or Meta pass through untouched.
    if (shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The key is consumed even when the frame is read-only and Select does nothing.
        key = 0;
        Guarded([this] { Select(); });
        break;
    case Qt::Key_Delete:
        key = 0;
        Guarded([this] { Clear(); });
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Down moves forward, Up moves backward; the key is consumed in either case.
        FocusNextControl(sender, key == Qt::Key_Down);
        key = 0;
        break;
    default:
        break;
    }
}

void TFrameSel::Select()
{
    if (m_readOnly)
        return;
    QString chosen;
    if (SelectCallback) {
        // An empty result is treated as a cancel, so the callback's window cannot choose an empty
        // code; clearing goes through Clear.
        chosen = SelectValue(SelectCallback, KeyField, m_value, sfOpenAndLocate | sfModal);
        // Nothing chosen (the window was cancelled): the current code stays.
        if (chosen.isEmpty())
            chosen = m_value;
    } else {
        chosen = ChooseInCentralWindow();
    }
    // An unchanged code neither calls SetValue nor emits valueChosen.
    if (chosen != m_value)
        ChangeByUser(chosen);
}

QString TFrameSel::ChooseInCentralWindow()
{
    // The statement is built only when none is set, and it is stored, so later lookups use it too.
    if (SelectSql.isEmpty())
        SelectSql = QStringLiteral("select t.*, null BLANK_ from ") + TableName + QStringLiteral(" t");
    std::unique_ptr<TFormDirCds> window(ShowSelectCds(QStringLiteral("Выбор ") + Caption(), SelectSql,
                                                      KeyField, sfOpenAndLocate | sfModal, m_value));
    if (window->result() != QDialog::Accepted)
        return m_value;
    // The key column of the row the user accepted becomes the new code.
    return window->GetStr(KeyField);
}

void TFrameSel::Clear()
{
    if (m_readOnly)
        return;
    ChangeByUser(QString());
}

void TFrameSel::ChangeByUser(const QString& code)
{
    // SetValue empties m_value when the code is not found, so the signal then carries an empty
    // code rather than the chosen one.
    SetValue(code);
    Q_EMIT valueChosen(m_value);
}

void TFrameSel::MarkOwnerCardChanged()
{
    // Walks up the parents to the first TFormEdit; if there is none, nothing is marked.
    for (QWidget* owner = parentWidget(); owner; owner = owner->parentWidget()) {
        if (auto* card = qobject_cast<TFormEdit*>(owner)) {
            card->DoIsChange(this);
            return;
        }
    }
}

void TFrameSel::Guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        ErrorBox(errorText(e), QMessageBox::Ok, this);
    }
}
