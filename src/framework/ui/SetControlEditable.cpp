/*
 * Sets one control editable or read-only by its kind, tried in order from line edits to plain
 * buttons. Text controls stay enabled and only toggle their read-only flag, while combo boxes,
 * item views and check boxes are disabled instead.
 */
#include "framework/ui/SetControlEditable.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Only the Base role changes, the background of text and item areas; the other palette colours
// stay.
void paintBase(QWidget* control, const QColor& color)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, color);
    control->setPalette(palette);
}

} // namespace

void SetControlEditable(QWidget* control, bool editable, const QColor& editableColor,
                        const QColor& readOnlyColor)
{
    // A null control is ignored.
    if (!control)
        return;
    const QColor color = editable ? editableColor : readOnlyColor;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setReadOnly(!editable);
        paintBase(edit, color);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        memo->setReadOnly(!editable);
        paintBase(memo, color);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        rich->setReadOnly(!editable);
        paintBase(rich, color);
    } else if (qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractItemView*>(control) ||
               qobject_cast<QCheckBox*>(control)) {
        paintBase(control, color);
        control->setEnabled(editable);
    } else if (qobject_cast<QAbstractButton*>(control)) {
        // Other buttons only change their enabled state and keep their palette; a widget of any
        // other kind is left as it is.
        control->setEnabled(editable);
    }
}
