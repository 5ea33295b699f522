#pragma once

#include <QStringList>

class QComboBox;

// Changing an editable search box's list or text from code, without its signals: a register that
// refills its value box must not run the reactions meant for the user's typing.

// Replaces the list; the typed text stays and no entry is chosen.
void SetComboItems(QComboBox* box, const QStringList& items);
void SetComboText(QComboBox* box, const QString& text);
