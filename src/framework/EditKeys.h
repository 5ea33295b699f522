#pragma once

#include <QString>

// The text of date edits, over plain values.

// A date edit's text normalised to the 10-character pattern "dd.mm.yyyy": padded on the right with
// "_" and cut to 10 characters, the 3rd and 6th characters forced to ".", every other character that
// is neither a digit nor "_" replaced by "_". An empty text gives "__.__.____"; a date-time text keeps
// its date part; a valid ISO date ("2024-03-12", as the database stores dates) is shown as
// "12.03.2024" first.
QString DateMaskText(const QString& text);
