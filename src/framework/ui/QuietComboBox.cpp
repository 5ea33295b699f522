/*
 * Both functions block the box's signals for their scope, so list and text changes made from code
 * emit nothing.
 */
#include "framework/ui/QuietComboBox.h"

#include <QComboBox>
#include <QSignalBlocker>

void SetComboItems(QComboBox* box, const QStringList& items)
{
    const QSignalBlocker quiet(box);
    // The text is read before clear() empties it, then put back once the list is refilled with no
    // entry chosen.
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

void SetComboText(QComboBox* box, const QString& text)
{
    const QSignalBlocker quiet(box);
    box->setEditText(text);
}
