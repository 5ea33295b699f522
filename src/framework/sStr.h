#pragma once

#include <QString>
#include <QStringList>

// String functions shared by every unit. Positions are 1-based, as the callers count them.

enum ReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2, rfRepeat = 4 };

// Replaces `from` by `to`. With rfRepeat the replacement is applied until no occurrence remains;
// a replacement that contains the searched text would never end and raises an Error instead.
QString ReplaceEx(const QString& text, const QString& from, const QString& to, int flags);

// Collapses doubled separators into one (ignoring case), then drops one separator at each end.
QString CollapseRepeats(const QString& text, const QString& separator);

// Position of the n-th occurrence of sub, searching forward from `from` (0 counts as 1) or backward
// from the end when `from` is negative; 0 when not found.
int FindNth(const QString& sub, const QString& text, int from, bool ignoreCase, int n);

// Number of non-overlapping occurrences of sub from position `from`.
int CountOf(const QString& sub, const QString& text, int from = 1);

// Token number `index` (0-based) between separators; with toEnd everything after the index-th
// separator. Empty when there are fewer tokens.
QString Token(const QString& text, int index, const QString& separator, bool toEnd = false);

// The tokens in order; an empty token inside keeps its slot, empty tokens at the end are dropped.
QStringList SplitToArray(const QString& text, const QString& separator);
QString JoinArray(const QStringList& items, const QString& separator);

// Each character of fromChars becomes the character at the same position of toChars, or is deleted
// when toChars is shorter.
QString TranslateChars(const QString& text, const QString& fromChars, const QString& toChars);

// Keeps only the characters in the set, or with drop only those not in it.
QString FilterChars(const QString& text, const QString& characterSet, bool drop = false);

QString Capitalize(const QString& text, bool eachWord, bool lowerRest);

// Exactly `width` characters: PadLeft keeps the last width characters, PadRight the first.
QString PadLeft(const QString& text, int width, QChar fill = QLatin1Char(' '));
QString PadRight(const QString& text, int width, QChar fill = QLatin1Char(' '));

inline QString IfThenStr(bool condition, const QString& a, const QString& b)
{
    return condition ? a : b;
}

inline QString DefaultIfEqual(const QString& a, const QString& b, const QString& c)
{
    return a == c ? b : a;
}

QString RemoveCR(const QString& text);

// A new GUID in its 38-character registry form: upper case, with braces and hyphens.
QString NewGuidText();

// The list separator of registers' column lists (the backquote).
inline constexpr QChar ListSeparator = QLatin1Char('`');
