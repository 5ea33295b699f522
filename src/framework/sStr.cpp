/*
 * Free-standing QString helpers for replacing text, collapsing separators, finding and counting
 * substrings, taking tokens, mapping and filtering characters, changing case and padding. None of
 * them keeps state. CollapseRepeats is the only one built on another: it calls ReplaceEx with all
 * three flags. FindNth returns a 1-based position, with 0 when nothing is found, while Token
 * counts its index from 0.
 */
#include "framework/sStr.h"

#include "framework/Error.h"

#include <QUuid>

namespace {

Qt::CaseSensitivity caseOf(bool ignoreCase)
{
    return ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

} // namespace

QString ReplaceEx(const QString& text, const QString& from, const QString& to, int flags)
{
    // An empty `from` would match at every position, so the text comes back unchanged instead.
    if (text.isEmpty() || from.isEmpty())
        return text;
    const Qt::CaseSensitivity cs = caseOf(flags & rfIgnoreCase);
    // The check uses the same case rule as the replacement. With rfIgnoreCase, replacing "A" by
    // "aa" is refused just as "a" by "aa" is, because every pass would create a new occurrence.
    if ((flags & rfRepeat) && to.contains(from, cs))
        throw Error(
            QStringLiteral("Невозможно сделать замену всех вхождений \"%1\" на \"%2\"").arg(from, to));

    auto replaceOnce = [&](const QString& source) {
        QString result = source;
        // Without rfReplaceAll each pass changes only the first occurrence; together with rfRepeat
        // the passes still go on until none is left.
        if (flags & rfReplaceAll)
            return result.replace(from, to, cs);
        const qsizetype at = result.indexOf(from, 0, cs);
        if (at >= 0)
            result.replace(at, from.size(), to);
        return result;
    };

    QString result = replaceOnce(text);
    if (flags & rfRepeat) {
        // Further passes catch occurrences that a replacement creates by joining its neighbours.
        // For example, ("aaaa", "aa", "a", rfReplaceAll | rfRepeat) gives "aa" after the first
        // pass and "a" after the second.
        while (result.contains(from, cs))
            result = replaceOnce(result);
    }
    return result;
}

QString CollapseRepeats(const QString& text, const QString& separator)
{
    if (separator.isEmpty())
        return text;
    // Doubling the separator and repeating the replacement shrinks a run of any length to a single
    // separator. For example, ",,,," becomes ",," and then ",".
    QString result =
        ReplaceEx(text, separator + separator, separator, rfReplaceAll | rfIgnoreCase | rfRepeat);
    // After collapsing, a run at either end is a single separator, so removing one leaves none
    // there. For example, ",,a,,b," becomes ",a,b," and then "a,b".
    if (result.startsWith(separator, Qt::CaseInsensitive))
        result.remove(0, separator.size());
    if (result.endsWith(separator, Qt::CaseInsensitive))
        result.chop(separator.size());
    return result;
}

int FindNth(const QString& sub, const QString& text, int from, bool ignoreCase, int n)
{
    if (sub.isEmpty() || text.isEmpty() || n < 1)
        return 0;
    const Qt::CaseSensitivity cs = caseOf(ignoreCase);
    // A `from` of 0 or 1 both start the search at index 0.
    if (from >= 0) {
        qsizetype at = std::max(from, 1) - 1;
        // After a hit the search resumes one character later, so overlapping occurrences count.
        // For example, FindNth("aa", "aaa", 1, false, 2) finds index 0, then index 1, and returns
        // 2.
        for (int found = 0; at <= text.size(); ++at) {
            at = text.indexOf(sub, at, cs);
            if (at < 0)
                return 0;
            if (++found == n)
                return int(at) + 1;
        }
        return 0;
    }
    // A negative `from` counts back from the end. lastIndexOf then finds a match that starts at or
    // before that index.
    qsizetype at = text.size() + from; // -1 starts at the last character
    for (int found = 0; at >= 0; --at) {
        at = text.lastIndexOf(sub, at, cs);
        if (at < 0)
            return 0;
        if (++found == n)
            return int(at) + 1;
    }
    return 0;
}

int CountOf(const QString& sub, const QString& text, int from)
{
    if (sub.isEmpty())
        return 0;
    int count = 0;
    // The next search starts after the whole match, so occurrences never overlap: CountOf("aa",
    // "aaaa") is 2. The search is always case-sensitive.
    for (qsizetype at = text.indexOf(sub, std::max(from, 1) - 1); at >= 0;
         at = text.indexOf(sub, at + sub.size()))
        ++count;
    return count;
}

QString Token(const QString& text, int index, const QString& separator, bool toEnd)
{
    if (index < 0)
        return {};
    qsizetype start = 0;
    // Each pass skips one separator. For example, Token("a;b;c", 1, ";") starts at index 2 and
    // ends before the ";" at index 3, giving "b".
    for (int i = 0; i < index; ++i) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0)
            return {};
        start = at + separator.size();
    }
    if (toEnd)
        return text.mid(start);
    const qsizetype end = text.indexOf(separator, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

QStringList SplitToArray(const QString& text, const QString& separator)
{
    QStringList items = text.split(separator);
    // For example, "a;;b;;" splits into "a", "", "b", "", "", and the two trailing empties are
    // dropped. An empty text yields an empty list.
    while (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

QString JoinArray(const QStringList& items, const QString& separator)
{
    return items.join(separator);
}

QString TranslateChars(const QString& text, const QString& fromChars, const QString& toChars)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        // When a character occurs twice in fromChars, only its first position counts.
        const qsizetype at = fromChars.indexOf(c);
        if (at < 0)
            result += c;
        else if (at < toChars.size())
            result += toChars.at(at);
    }
    return result;
}

QString FilterChars(const QString& text, const QString& characterSet, bool drop)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        // The comparison with `drop` flips the test, so one loop serves both keeping and dropping.
        if (characterSet.contains(c) != drop)
            result += c;
    }
    return result;
}

QString Capitalize(const QString& text, bool eachWord, bool lowerRest)
{
    QString result = lowerRest ? text.toLower() : text;
    bool wordStart = true;
    bool first = true;
    // Only a space starts a new word; tabs and punctuation do not. Without eachWord only the first
    // word is capitalised: ("ab cd", false, false) gives "Ab cd".
    for (QChar& c : result) {
        if (c == QLatin1Char(' ')) {
            wordStart = true;
            continue;
        }
        if (wordStart && (first || eachWord))
            c = c.toUpper();
        wordStart = false;
        first = false;
    }
    return result;
}

QString PadLeft(const QString& text, int width, QChar fill)
{
    if (width <= 0)
        return {};
    // A text that is too long is cut from the left: PadLeft("12345", 3) gives "345".
    if (text.size() >= width)
        return text.right(width);
    return QString(width - text.size(), fill) + text;
}

QString PadRight(const QString& text, int width, QChar fill)
{
    if (width <= 0)
        return {};
    if (text.size() >= width)
        return text.left(width);
    return text + QString(width - text.size(), fill);
}

QString RemoveCR(const QString& text)
{
    QString result = text;
    return result.remove(QLatin1Char('\r'));
}

QString NewGuidText()
{
    // toUpper changes only the hexadecimal letters; the braces and hyphens stay as they are.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}
