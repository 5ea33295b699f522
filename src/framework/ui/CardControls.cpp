/*
 * Factory functions that create named input widgets, and helpers that keep combo box contents in
 * order. PutFirst and SetBoxText both look entries up by exact, case-sensitive text. KeepCase
 * installs a connection that lasts as long as the edit. QuietScope lets card code mark its own
 * changes to controls.
 */
#include "framework/ui/CardControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>

QStringList EmptyFirst(QStringList items)
{
    items.prepend(QString());
    return items;
}

void PutFirst(QComboBox* box, const QString& value)
{
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->setEditText(QString());
        return;
    }
    // Removing the existing entry keeps the value in the list only once. For example, the list
    // "b", "a" with value "a" becomes "a", "b".
    const int at = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at >= 0)
        box->removeItem(at);
    box->insertItem(0, text);
    box->setCurrentIndex(0);
}

void SetBoxText(QComboBox* box, const QString& text)
{
    const int at = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // An absent text gives index -1, which leaves nothing chosen. The edit text is set after the
    // index change so that the index change cannot overwrite it.
    box->setCurrentIndex(at);
    if (box->isEditable())
        box->setEditText(text);
}

QComboBox* ListBox(QWidget* parent, const char* name, const QStringList& items, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setMaxVisibleItems(20);
    return box;
}

QLineEdit* LineEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QPlainTextEdit* Memo(QWidget* parent, const char* name)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setTabChangesFocus(true);
    edit->setMaximumHeight(60);
    return edit;
}

void KeepCase(QLineEdit* edit, bool upper)
{
    // textEdited fires only for the user's typing and not for setText, so the setText below does
    // not trigger this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, upper](const QString& text) {
        const QString cased = upper ? text.toUpper() : text.toLower();
        if (cased == text)
            return;
        // setText moves the cursor to the end, so the position is saved first and restored
        // afterwards.
        const int cursor = edit->cursorPosition();
        edit->setText(cased);
        edit->setCursorPosition(cursor);
    });
}

QWidget* Scrolled(QWidget* page)
{
    // The area has no parent; it is owned by whatever layout or widget the caller puts it into.
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(page);
    return area;
}
