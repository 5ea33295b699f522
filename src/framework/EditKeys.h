#pragma once

#include <QChar>
#include <QString>

// The text logic of the card key handlers, over plain values: the windows read an edit's text and
// caret, apply one of these steps and write the result back.

// A date edit's text normalised to the 10-character pattern "dd.mm.yyyy": padded on the right with
// "_" and cut to 10 characters, the 3rd and 6th characters forced to ".", every other character that
// is neither a digit nor "_" replaced by "_". An empty text gives "__.__.____"; a date-time text keeps
// its date part; a valid ISO date ("2024-03-12", as the database stores dates) is shown as
// "12.03.2024" first.
QString DateMaskText(const QString& text);

// An edit's text with its caret (the start of the selection, or the cursor when nothing is selected)
// and the number of selected characters from the caret.
struct EditState
{
    QString text;
    int caret = 0;
    int selection = 0;
};

// The backspace character as a typed key.
inline constexpr char16_t BackspaceKey = 8;

// One character typed into a date edit that always holds the pattern. The text is normalised first.
// A digit or a blank (which becomes "_") overwrites the character at the caret, the text is normalised
// again and the caret moves one on (two from the second digit of the day or the month, jumping over
// the dot) with one character selected; after the tenth character nothing changes. Backspace away
// from the start steps the caret back (over a dot when just after one), turns that character into "_"
// and selects it. Every other character changes nothing but the normalisation.
void DateKeyPressStep(EditState& state, QChar key);

// Key filters of number and phone edits: true when the typed character may reach the edit.
bool IsControlKey(QChar key); // below 32
bool AcceptsOnlyDigitsKey(QChar key);
// Digits, control characters and one decimal comma: `otherText` is the edit's text without the
// selection the character replaces.
bool AcceptsNumbersKey(QChar key, const QString& otherText);
bool AcceptsPhonesKey(QChar key); // up to the blank, "-", "." and digits
