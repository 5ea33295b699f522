/*
 * Implements, through SQLite's C API, the scalar functions and the one aggregate that
 * RegisterJetFunctions installs. Most scalars read their arguments as UTF-16 into a QString
 * through argText, work with Qt's string and date routines, and return text through resultText.
 * Upper case alone reads UTF-8 and tries a byte-level conversion first. The aggregate keeps a
 * RepeatedKeys object behind a pointer in SQLite's aggregate context, fills it on each step and
 * frees it when the final step writes the JSON.
 */
#include "shell/JetFunctions.h"

#include "framework/sDate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDriver>
#include <QString>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The text is fetched before its byte count so the count is that of the UTF-16 form; halving it
// gives the number of UTF-16 units.
QString argText(sqlite3_value* value)
{
    const auto* data = static_cast<const char16_t*>(sqlite3_value_text16(value));
    const int bytes = sqlite3_value_bytes16(value);
    return QString::fromUtf16(data, bytes / 2);
}

bool isNull(sqlite3_value* value)
{
    return sqlite3_value_type(value) == SQLITE_NULL;
}

bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i]))
            return true;
    }
    return false;
}

void resultText(sqlite3_context* context, const QString& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, because the QString dies when the function
    // returns; the length is in bytes, two per unit.
    sqlite3_result_text16(context, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

// An argument read as a whole number; false when it is not one.
bool argInt(sqlite3_value* value, qint64& out)
{
    // The numeric type applies numeric affinity, so a text such as '3' counts as an integer; a
    // float is truncated toward zero, so 2.9 gives 2.
    switch (sqlite3_value_numeric_type(value)) {
    case SQLITE_INTEGER:
        out = sqlite3_value_int64(value);
        return true;
    case SQLITE_FLOAT:
        out = qint64(sqlite3_value_double(value));
        return true;
    default:
        return false;
    }
}

// Upper case of UTF-8 text made of Latin letters and the Russian alphabet (U+0400 to U+045F), as
// QString::toUpper makes it, written into `out`; false for any other character, which the full
// conversion then takes. Names and searches run it for every row of a register, so the common text
// goes without a conversion to UTF-16 and back.
bool upperCyrillicUtf8(const unsigned char* text, int size, std::string& out)
{
    // Output keeps the input's byte length, since every letter changed stays two bytes within the
    // same range; the caller relies on this when it passes size as the result length.
    out.resize(size_t(size));
    for (int i = 0; i < size; ++i) {
        const unsigned char byte = text[i];
        if (byte < 0x80) {
            out[size_t(i)] = char(byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte);
            continue;
        }
        // U+0400..U+045F: D0 80..D0 BF, D1 80..D1 9F.
        if (i + 1 >= size || (byte != 0xD0 && byte != 0xD1) || (text[i + 1] & 0xC0) != 0x80)
            return false;
        // Two-byte decoding: D0 B0 gives (0x10 << 6) | 0x30 = 0x430; D1 A0 and above decode past
        // 0x45F and take the full conversion.
        const unsigned code = ((byte & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
        if (code > 0x45F)
            return false;
        // 0x430..0x44F move down 0x20 and 0x450..0x45F down 0x50, so 0x430 becomes 0x410 and is
        // written back as D0 90; 0x400..0x42F stay as they are.
        const unsigned upper = code >= 0x450 ? code - 0x50 : code >= 0x430 ? code - 0x20 : code;
        out[size_t(i)] = char(0xC0 | (upper >> 6));
        out[size_t(i) + 1] = char(0x80 | (upper & 0x3F));
        ++i;
    }
    return true;
}

void fnUpper(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    // Only a TEXT value tries the byte path; numbers and text with other characters go through
    // QString::toUpper.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        // Kept per thread so a buffer that has already grown is reused for the next row without a
        // new allocation.
        thread_local std::string upper;
        const unsigned char* text = sqlite3_value_text(argv[0]);
        const int size = sqlite3_value_bytes(argv[0]);
        if (upperCyrillicUtf8(text, size, upper))
            return sqlite3_result_text(context, upper.data(), size, SQLITE_TRANSIENT);
    }
    resultText(context, argText(argv[0]).toUpper());
}

void fnLower(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    resultText(context, argText(argv[0]).toLower());
}

void fnLen(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    sqlite3_result_int64(context, argText(argv[0]).size());
}

// mid(text, start[, length]), 1-based.
void fnMid(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // mid('abcdef', 2, 3) turns start 2 into index 1 and gives 'bcd'; without a length, -1 makes
    // QString::mid take the rest. A start below 1, a negative length or a non-numeric argument
    // gives NULL.
    qint64 start = 0;
    qint64 length = -1;
    if (anyNull(argc, argv) || !argInt(argv[1], start) || start < 1 ||
        (argc == 3 && !argInt(argv[2], length)) || (argc == 3 && length < 0))
        return sqlite3_result_null(context);
    resultText(context, argText(argv[0]).mid(start - 1, length));
}

void fnLeft(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    qint64 count = 0;
    // A negative or non-numeric count gives NULL; a count past the text's length returns the whole
    // text.
    if (anyNull(argc, argv) || !argInt(argv[1], count) || count < 0)
        return sqlite3_result_null(context);
    resultText(context, argText(argv[0]).left(count));
}

void fnRight(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    qint64 count = 0;
    if (anyNull(argc, argv) || !argInt(argv[1], count) || count < 0)
        return sqlite3_result_null(context);
    resultText(context, argText(argv[0]).right(count));
}

// instr([start,] text, searched): 1-based position, case-insensitive, 0 when absent.
void fnInstr(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    qint64 start = 1;
    // With three arguments the start comes first and the other two shift one place: instr(3,
    // 'abcabc', 'A') searches from index 2 and returns 4.
    int first = 0;
    if (argc == 3) {
        if (!argInt(argv[0], start) || start < 1)
            return sqlite3_result_null(context);
        first = 1;
    }
    const QString text = argText(argv[first]);
    const QString searched = argText(argv[first + 1]);
    const qsizetype at = text.indexOf(searched, start - 1, Qt::CaseInsensitive);
    sqlite3_result_int64(context, at < 0 ? 0 : at + 1);
}

// Case-insensitive LIKE with % and _ (and an optional escape character), over Unicode text.
bool likeMatch(QStringView pattern, QStringView text, QChar escape)
{
    // Greedy matching with a single backtrack point. 'a%c' against 'abxc': % first takes nothing,
    // 'c' fails on 'b' and then on 'x', each time % takes one more character, and 'c' finally
    // matches the last character.
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype starP = -1; // pattern position after the last %
    qsizetype starT = 0;  // text position that % has been taken up to
    while (t < text.size()) {
        if (p < pattern.size()) {
            const QChar pc = pattern[p];
            // An escape followed by a character matches that character literally, and a mismatch
            // goes to the backtrack below; an escape at the pattern's end is compared as an
            // ordinary character.
            if (!escape.isNull() && pc == escape && p + 1 < pattern.size()) {
                if (pattern[p + 1] == text[t]) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == QLatin1Char('%')) {
                starP = ++p;
                starT = t;
                continue;
            } else if (pc == QLatin1Char('_') || pc == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    // Once the text is used up, only trailing % may remain: 'ab%%' matches 'ab', but 'ab_' does
    // not.
    while (p < pattern.size() && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

void fnLike(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    QChar escape;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        // An escape of any length other than one raises an SQL error instead of a NULL result.
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.at(0).toCaseFolded();
    }
    // Folding the pattern, the text and the escape alike is what makes the match case-insensitive
    // for Cyrillic as well as Latin letters.
    const QString pattern = argText(argv[0]).toCaseFolded();
    const QString text = argText(argv[1]).toCaseFolded();
    sqlite3_result_int(context, likeMatch(pattern, text, escape) ? 1 : 0);
}

QDateTime argDateTime(sqlite3_value* value)
{
    if (isNull(value))
        return {};
    return ParseAnyDateTime(argText(value));
}

// cdate(text): the ISO date of a date text ("dd.mm.yyyy" or ISO), NULL when it is not a date.
void fnCDate(sqlite3_context* context, int, sqlite3_value** argv)
{
    const QDateTime value = argDateTime(argv[0]);
    if (!value.isValid())
        return sqlite3_result_null(context);
    resultText(context, IsoDateTime(value));
}

// cstr(value): the value as text; ISO dates in the short date format.
void fnCStr(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    const QString text = argText(argv[0]);
    // Only a TEXT value that looks like an ISO date is reformatted; a midnight time shows the date
    // alone.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && LooksLikeIsoDate(text)) {
        const QDateTime value = ParseIsoDateTime(text);
        if (value.isValid()) {
            resultText(context, value.time() == QTime(0, 0)
                                    ? DisplayDate(value.date())
                                    : value.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
            return;
        }
    }
    resultText(context, text);
}

template <int Part> void fnDatePart(sqlite3_context* context, int, sqlite3_value** argv)
{
    const QDateTime value = argDateTime(argv[0]);
    if (!value.isValid())
        return sqlite3_result_null(context);
    const QDate date = value.date();
    // Part is fixed at compile time: 0 is year, 1 is month, 2 is day, matching the three
    // registrations.
    sqlite3_result_int(context, Part == 0 ? date.year() : Part == 1 ? date.month() : date.day());
}

void fnToday(sqlite3_context* context, int, sqlite3_value**)
{
    resultText(context, IsoDate(Today()));
}

void fnNow(sqlite3_context* context, int, sqlite3_value**)
{
    resultText(context, Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// keys_of_repeated(person, counted, key): the keys of the rows whose person comes in more than one
// counted row (counted true), as a JSON array of numbers and texts in the order the rows came. One
// pass with the people in a hash, where grouping by the person would sort every row.
class RepeatedKeys
{
public:
    void add(sqlite3_value** argv)
    {
        // A row with a NULL person or key is ignored completely: it neither counts nor appears in
        // the output.
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
            return;
        const std::string_view person(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                      size_t(sqlite3_value_bytes(argv[0])));
        const quint32 number = personNumber(person);
        // Every row enters its person, but only a non-zero counted value raises the count, so an
        // uncounted row's key still appears when that person has two counted rows.
        if (sqlite3_value_int(argv[1]) != 0)
            ++m_counts[number];
        Row row{number, false, 0};
        // Integer keys are stored in place; keys of any other type are kept as text in m_texts
        // with the row holding their index, so the JSON keeps numbers as numbers.
        if (sqlite3_value_type(argv[2]) == SQLITE_INTEGER) {
            row.key = sqlite3_value_int64(argv[2]);
        } else {
            row.text = true;
            row.key = qint64(m_texts.size());
            m_texts.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])),
                                                sqlite3_value_bytes(argv[2])));
        }
        m_rows.push_back(row);
    }

    QByteArray json() const
    {
        QJsonArray keys;
        for (const Row& row : m_rows) {
            // Rows come out in arrival order: persons A, B, A with keys 10, 20, 30, all counted,
            // give [10,30].
            if (m_counts[row.person] < 2)
                continue;
            if (row.text)
                keys.append(m_texts[size_t(row.key)]);
            else
                keys.append(row.key);
        }
        return QJsonDocument(keys).toJson(QJsonDocument::Compact);
    }

private:
    struct Row
    {
        quint32 person;
        bool text;
        qint64 key; // or the number of the text
    };

    // The people in an open-addressing table of their numbers + 1 (0 for a free slot), their texts
    // side by side in one buffer: a hundred thousand people cost no allocation each.
    quint32 personNumber(std::string_view person)
    {
        // The table is kept at most half full; the first call, with no slots yet, grows it to
        // 1024.
        if (2 * (m_counts.size() + 1) > m_slots.size())
            grow();
        const size_t hash = std::hash<std::string_view>{}(person);
        const size_t mask = m_slots.size() - 1;
        size_t slot = hash & mask;
        // Linear probing; the stored hash is compared before the text, so most non-matching slots
        // cost no string comparison.
        for (; m_slots[slot] != 0; slot = (slot + 1) & mask) {
            const quint32 number = m_slots[slot] - 1;
            if (m_hashes[number] == hash && text(number) == person)
                return number;
        }
        const auto number = quint32(m_counts.size());
        m_counts.push_back(0);
        m_hashes.push_back(hash);
        m_texts8.append(person);
        // m_starts begins with 0 and gains each person's end offset, so person n's text runs from
        // m_starts[n] to m_starts[n+1].
        m_starts.push_back(m_texts8.size());
        m_slots[slot] = number + 1;
        return number;
    }

    std::string_view text(quint32 number) const
    {
        return std::string_view(m_texts8).substr(m_starts[number], m_starts[number + 1] - m_starts[number]);
    }

    void grow()
    {
        // The slot count stays a power of two, so hash & mask serves as the modulo; every person
        // is placed again because the mask has changed.
        m_slots.assign(m_slots.empty() ? 1024 : 2 * m_slots.size(), 0);
        const size_t mask = m_slots.size() - 1;
        for (quint32 number = 0; number < m_counts.size(); ++number) {
            size_t slot = m_hashes[number] & mask;
            while (m_slots[slot] != 0)
                slot = (slot + 1) & mask;
            m_slots[slot] = number + 1;
        }
    }

    std::vector<quint32> m_slots;
    std::vector<size_t> m_hashes;
    std::string m_texts8;
    std::vector<size_t> m_starts{0};
    std::vector<int> m_counts;
    std::vector<Row> m_rows;
    std::vector<QString> m_texts;
};

void stepRepeatedKeys(sqlite3_context* context, int, sqlite3_value** argv)
{
    // SQLite zero-fills the context on its first request, so a null pointer marks the group's
    // first row.
    auto** state = static_cast<RepeatedKeys**>(sqlite3_aggregate_context(context, sizeof(RepeatedKeys*)));
    if (!state)
        return sqlite3_result_error_nomem(context);
    if (!*state)
        *state = new RepeatedKeys;
    (*state)->add(argv);
}

void finishRepeatedKeys(sqlite3_context* context)
{
    auto** state = static_cast<RepeatedKeys**>(sqlite3_aggregate_context(context, 0));
    // Ownership frees the object on every path; with no rows the context was never allocated and
    // the result is '[]'.
    const std::unique_ptr<RepeatedKeys> keys(state ? *state : nullptr);
    const QByteArray json = keys ? keys->json() : QByteArrayLiteral("[]");
    sqlite3_result_text(context, json.constData(), int(json.size()), SQLITE_TRANSIENT);
}

struct FunctionEntry
{
    const char* name;
    int argc;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
    // UTF-16 by default, so SQLite hands over arguments in the form argText reads; the upper-case
    // entries take UTF-8 for the byte path.
    int encoding = SQLITE_UTF16;
};

const FunctionEntry functions[] = {
    {"ucase", 1, fnUpper, true, SQLITE_UTF8},
    {"upper", 1, fnUpper, true, SQLITE_UTF8},
    {"lcase", 1, fnLower, true},
    {"lower", 1, fnLower, true},
    {"len", 1, fnLen, true},
    {"mid", 2, fnMid, true},
    {"mid", 3, fnMid, true},
    {"left", 2, fnLeft, true},
    {"right", 2, fnRight, true},
    {"jet_left", 2, fnLeft, true},
    {"jet_right", 2, fnRight, true},
    {"instr", 2, fnInstr, true},
    {"instr", 3, fnInstr, true},
    {"like", 2, fnLike, true},
    {"like", 3, fnLike, true},
    {"cdate", 1, fnCDate, true},
    {"cstr", 1, fnCStr, true},
    {"year", 1, fnDatePart<0>, true},
    {"month", 1, fnDatePart<1>, true},
    {"day", 1, fnDatePart<2>, true},
    {"today", 0, fnToday, false},
    {"now", 0, fnNow, false},
};

} // namespace

void RegisterJetFunctions(sqlite3* handle)
{
    for (const FunctionEntry& entry : functions) {
        // today and now lack SQLITE_DETERMINISTIC, so SQLite does not treat a call as a constant.
        const int flags = entry.encoding | (entry.deterministic ? SQLITE_DETERMINISTIC : 0);
        // Each name is registered once per argument count, so mid and instr have separate two- and
        // three-argument functions sharing one body; registering like replaces the function behind
        // SQL's LIKE operator.
        sqlite3_create_function_v2(handle, entry.name, entry.argc, flags, nullptr, entry.function, nullptr,
                                   nullptr, nullptr);
    }
    sqlite3_create_function_v2(handle, "keys_of_repeated", 3, SQLITE_UTF8, nullptr, nullptr, stepRepeatedKeys,
                               finishRepeatedKeys, nullptr);
}
