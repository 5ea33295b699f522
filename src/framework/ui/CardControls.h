#pragma once

#include <QStringList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The small pieces the cards build their pages from and fill their boxes with.

// The list with an empty entry before its first.
QStringList EmptyFirst(QStringList items);

// The value becomes the first entry of the box's list and is chosen (a remembered name goes to the
// top of its list); an empty value leaves nothing chosen and empties the box's text.
void PutFirst(QComboBox* box, const QString& value);

// Chooses the entry of exactly that text; an editable box shows the text whether or not its list
// holds it.
void SetBoxText(QComboBox* box, const QString& text);

// A list box named `name` with `items`; an editable one takes typed text without adding it to the
// list. At most 20 entries drop down at a time.
QComboBox* ListBox(QWidget* parent, const char* name, const QStringList& items, bool editable = false);
QLineEdit* LineEdit(QWidget* parent, const char* name);
// A memo of a few lines, left with Tab.
QPlainTextEdit* Memo(QWidget* parent, const char* name);

// Keeps an edit's text in one letter case as the user types.
void KeepCase(QLineEdit* edit, bool upper);

// A page in a scroll area of its own: a page taller or wider than the card scrolls.
QWidget* Scrolled(QWidget* page);

// While it lives, the flag says that the card itself is changing its controls (loading, refreshing):
// the changes are not the user's. The flag's earlier value comes back at the end of the scope.
class QuietScope
{
public:
    explicit QuietScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~QuietScope() { m_flag = m_old; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    bool& m_flag;
    bool m_old;
};
