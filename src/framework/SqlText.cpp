/*
 * Scans SQL text while skipping string literals, quoted names and comments, and tracks how deep
 * each character sits in parentheses; one walker does this and every public function here is built
 * on it. Named ":name" parameters become "?", and their upper-cased names are kept in order;
 * ParameterNames draws the distinct names from that list. The top-level keyword search feeds
 * SplitOrderBy and FirstTableName, and the top-level comma split feeds ReverseOrderTerms.
 * RewriteJetCalls uses the same walker, so text inside quotes or comments is never rewritten.
 */
#include "framework/SqlText.h"

#include <QRegularExpression>

namespace {

// Walks a statement and calls `visit(position, depth)` for every character that is SQL code (not
// inside a string, a quoted name or a comment). Returning false from visit stops the walk.
template <typename Visit> void walkCode(const QString& sql, Visit visit)
{
    // Each parenthesis is visited with the depth after it has changed, so at the outer level "("
    // is reported at depth 1 and ")" at depth 0.
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
            c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            for (++i; i < n; ++i) {
                if (sql.at(i) == close) {
                    // A doubled closing quote, as in 'it''s', is an escaped quote and stays inside
                    // the literal; brackets have no such escape, so a name in brackets ends at the
                    // first "]". An unclosed quote runs to the end of the text.
                    if (close != QLatin1Char(']') && i + 1 < n && sql.at(i + 1) == close) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            // The loop stops on the closing character, and the ++i of the outer loop steps past
            // it, so no quoted character reaches visit.
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // Stops on the newline, which the outer ++i then skips, so no part of a line comment
            // is visited.
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (!visit(i, depth))
            return;
    }
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Matches the words at `at` in any case, with one or more whitespace characters between them and
// no name character just before or after. For words {"order","by"}, "ORDER\n  BY x" matches, while
// "orderby" and "reorder by" do not.
bool wordAt(const QString& sql, qsizetype at, const QStringList& words)
{
    if (at > 0 && isNameChar(sql.at(at - 1)))
        return false;
    qsizetype pos = at;
    for (qsizetype w = 0; w < words.size(); ++w) {
        if (w > 0) {
            if (pos >= sql.size() || !sql.at(pos).isSpace())
                return false;
            while (pos < sql.size() && sql.at(pos).isSpace())
                ++pos;
        }
        if (sql.mid(pos, words[w].size()).compare(words[w], Qt::CaseInsensitive) != 0)
            return false;
        pos += words[w].size();
    }
    return pos >= sql.size() || !isNameChar(sql.at(pos));
}

} // namespace

PositionalSql ToPositionalSql(const QString& sql)
{
    PositionalSql result;
    result.text.reserve(sql.size());
    qsizetype copied = 0;
    qsizetype skipUntil = -1;
    walkCode(sql, [&](qsizetype i, int) {
        if (i < skipUntil || sql.at(i) != QLatin1Char(':'))
            return true;
        // The second colon of "::" (as in x::int) is not a parameter start, and the first one
        // fails because a colon follows it; the name must begin with a letter or "_", so ":1" and
        // ": x" stay as they are.
        const bool afterColon = i > 0 && sql.at(i - 1) == QLatin1Char(':');
        if (afterColon || i + 1 >= sql.size() ||
            !(sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_')))
            return true;
        qsizetype end = i + 1;
        while (end < sql.size() && isNameChar(sql.at(end)))
            ++end;
        // Copies the text since the last parameter up to the colon, then "?". Example: "id=:Id or
        // p=:id" gives "id=? or p=?" with occurrences ["ID", "ID"], and ParameterNames then gives
        // ["Id"].
        result.text += QStringView(sql).mid(copied, i - copied);
        result.text += QLatin1Char('?');
        result.occurrences << sql.mid(i + 1, end - i - 1).toUpper();
        copied = end;
        skipUntil = end;
        return true;
    });
    result.text += QStringView(sql).mid(copied);
    return result;
}

QStringList ParameterNames(const QString& sql)
{
    QStringList names;
    QStringList upper;
    const PositionalSql positional = ToPositionalSql(sql);
    // Recover the original spelling from the text for each distinct name.
    for (const QString& name : positional.occurrences) {
        if (upper.contains(name))
            continue;
        upper << name;
        const qsizetype at = sql.indexOf(QLatin1Char(':') + name, 0, Qt::CaseInsensitive);
        names << (at >= 0 ? sql.mid(at + 1, name.size()) : name);
    }
    return names;
}

qsizetype FindTopLevelKeyword(const QString& sql, const QString& keyword, bool last)
{
    // simplified() reduces every run of blanks to one, so "order   by" looks for the same two
    // words as "order by".
    const QStringList words = keyword.simplified().split(QLatin1Char(' '));
    qsizetype found = -1;
    walkCode(sql, [&](qsizetype i, int depth) {
        if (depth == 0 && wordAt(sql, i, words)) {
            found = i;
            // Returning false stops at the first match; with `last` the walk goes on, so `found`
            // is left at the final top-level match.
            return last;
        }
        return true;
    });
    return found;
}

bool IsSelectStatement(const QString& sql)
{
    // Seven characters are enough for "select" and the character after it: "select*" and "with("
    // count, "selected" does not.
    const QString start = sql.trimmed().left(7).toLower();
    auto keyword = [&](const QString& word) {
        return start.startsWith(word) && (start.size() == word.size() || !isNameChar(start.at(word.size())));
    };
    return keyword(QStringLiteral("select")) || keyword(QStringLiteral("with"));
}

OrderClause SplitOrderBy(const QString& sql)
{
    const qsizetype at = FindTopLevelKeyword(sql, QStringLiteral("order by"), true);
    if (at < 0)
        return {sql, {}};
    // The search already proved that whitespace and then "by" follow "order", so these steps land
    // just after "by".
    qsizetype termsStart = at + 5; // past "order"
    while (termsStart < sql.size() && sql.at(termsStart).isSpace())
        ++termsStart;
    termsStart += 2; // "by"
    return {sql.left(at), sql.mid(termsStart).trimmed()};
}

QStringList SplitTopLevel(const QString& text, QChar separator)
{
    QStringList parts;
    qsizetype start = 0;
    walkCode(text, [&](qsizetype i, int depth) {
        // Commas inside parentheses or quotes do not split: "a, f(b, c)" gives ["a", "f(b, c)"].
        // Empty text gives one empty part.
        if (depth == 0 && text.at(i) == separator) {
            parts << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
        return true;
    });
    parts << text.mid(start).trimmed();
    return parts;
}

QString ReverseOrderTerms(const QString& terms)
{
    static const QRegularExpression direction(QStringLiteral("\\s+(asc|desc)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nulls(QStringLiteral("\\bnulls\\s+(first|last)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList reversed;
    for (QString term : SplitTopLevel(terms)) {
        // An empty term, or one that says where NULLs go, makes the whole result empty, meaning
        // the terms cannot be reversed.
        if (term.isEmpty() || nulls.match(term).hasMatch())
            return {};
        const auto match = direction.match(term);
        bool descending = false;
        // A term with no direction counts as ascending and becomes DESC: "a, b desc" gives "a
        // DESC, b ASC".
        if (match.hasMatch()) {
            descending = match.captured(1).compare(QStringLiteral("desc"), Qt::CaseInsensitive) == 0;
            term.chop(match.capturedLength());
        }
        reversed << term + (descending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    return reversed.join(QStringLiteral(", "));
}

QString FirstTableName(const QString& sql)
{
    const qsizetype from = FindTopLevelKeyword(sql, QStringLiteral("from"));
    if (from < 0)
        return {};
    qsizetype i = from + 4;
    // Skips the blanks and opening parentheses after "from", so "from ((t" reaches t.
    while (i < sql.size() && (sql.at(i).isSpace() || sql.at(i) == QLatin1Char('(')))
        ++i;
    if (i >= sql.size())
        return {};
    const QChar open = sql.at(i);
    if (open == QLatin1Char('"') || open == QLatin1Char('[') || open == QLatin1Char('`')) {
        const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
        const qsizetype end = sql.indexOf(close, i + 1);
        return end < 0 ? QString() : sql.mid(i + 1, end - i - 1);
    }
    qsizetype end = i;
    while (end < sql.size() && (isNameChar(sql.at(end)) || sql.at(end) == QLatin1Char('.')))
        ++end;
    const QString name = sql.mid(i, end - i);
    // Names may hold dots ("main.t" is returned whole); "from (select" names a subquery, not a
    // table, so it gives an empty result.
    return name.compare(QStringLiteral("select"), Qt::CaseInsensitive) == 0 ? QString() : name;
}

QString QuoteIdentifier(const QString& name)
{
    QString escaped = name;
    // Inner quotes are doubled: a"b becomes "a""b".
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString RewriteJetCalls(const QString& sql)
{
    QString result;
    qsizetype copied = 0;
    walkCode(sql, [&](qsizetype i, int) {
        for (const QString& name : {QStringLiteral("left"), QStringLiteral("right")}) {
            if (!wordAt(sql, i, {name}))
                continue;
            qsizetype after = i + name.size();
            while (after < sql.size() && sql.at(after).isSpace())
                ++after;
            // Only a name followed by "(" is a call, so "left join" stays; "jet_" is inserted and
            // `copied` stays at i, so the name keeps its own spelling: "LEFT (x,2)" gives
            // "jet_LEFT (x,2)".
            if (after < sql.size() && sql.at(after) == QLatin1Char('(')) {
                result += QStringView(sql).mid(copied, i - copied);
                result += QStringLiteral("jet_");
                copied = i;
            }
        }
        return true;
    });
    return result + QStringView(sql).mid(copied);
}
