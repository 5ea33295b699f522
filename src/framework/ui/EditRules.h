#pragma once

#include <QString>

class QLineEdit;
class QObject;
class QValidator;
class QWidget;

// The kinds of restricted edit fields. Each kind has one rule that works on the text itself (a
// validator, or an input mask for dates), so that typed, pasted and dropped text obey it alike.
enum class EditRule {
    Digits,  // the digits 0-9
    Number,  // digits with at most one decimal comma
    Amount,  // a sum of money: digits with one decimal comma and at most two decimals; a point
             // typed or pasted becomes the comma
    Phone,   // digits, blanks, "-" and "."
    Letters, // Latin letters with the six characters between "Z" and "a", Cyrillic А to я (not Ё, ё)
    Date,    // the pattern "dd.mm.yyyy": digits typed over "_", the caret jumping over the dots
};

// Applies the rule to a line edit or to the edit of an editable combo box; other controls are left
// as they are.
void SetEditRule(QWidget* control, EditRule rule);

// The validator of a text rule (every rule but Date), owned by `parent`.
QValidator* NewEditValidator(EditRule rule, QObject* parent);

// The input mask of date edits: "__.__.____" when empty.
inline const QString DateInputMask = QStringLiteral("99.99.9999;_");

// A date edit's text as shown, "__.__.____" when empty (QLineEdit::text() drops the mask's blanks).
QString DateEditText(const QLineEdit* edit);
