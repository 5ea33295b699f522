#pragma once

#include <QColor>

class QWidget;

// Makes a control editable or read-only: buttons are enabled or disabled; edits and text boxes get
// the colour and become read-only or writable; combo boxes, lists and check boxes get the colour
// and are enabled or disabled.
void SetControlEditable(QWidget* control, bool editable, const QColor& editableColor = Qt::white,
                        const QColor& readOnlyColor = QColor(0xF0, 0xF0, 0xF0));
