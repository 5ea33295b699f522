#include "shell/JetFunctions.h"

#include "framework/sDate.h"

#include <QSqlDriver>
#include <QString>
#include <sqlite3.h>

namespace {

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
    sqlite3_result_text16(context, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

// An argument read as a whole number; false when it is not one.
bool argInt(sqlite3_value* value, qint64& out)
{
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

void fnUpper(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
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
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype starP = -1; // pattern position after the last %
    qsizetype starT = 0;  // text position that % has been taken up to
    while (t < text.size()) {
        if (p < pattern.size()) {
            const QChar pc = pattern[p];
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
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.at(0).toCaseFolded();
    }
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

struct FunctionEntry
{
    const char* name;
    int argc;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

const FunctionEntry functions[] = {
    {"ucase", 1, fnUpper, true},       {"upper", 1, fnUpper, true},     {"lcase", 1, fnLower, true},
    {"lower", 1, fnLower, true},       {"len", 1, fnLen, true},         {"mid", 2, fnMid, true},
    {"mid", 3, fnMid, true},           {"left", 2, fnLeft, true},       {"right", 2, fnRight, true},
    {"jet_left", 2, fnLeft, true},     {"jet_right", 2, fnRight, true}, {"instr", 2, fnInstr, true},
    {"instr", 3, fnInstr, true},       {"like", 2, fnLike, true},       {"like", 3, fnLike, true},
    {"cdate", 1, fnCDate, true},       {"cstr", 1, fnCStr, true},       {"year", 1, fnDatePart<0>, true},
    {"month", 1, fnDatePart<1>, true}, {"day", 1, fnDatePart<2>, true}, {"today", 0, fnToday, false},
    {"now", 0, fnNow, false},
};

} // namespace

void RegisterJetFunctions(sqlite3* handle)
{
    for (const FunctionEntry& entry : functions) {
        const int flags = SQLITE_UTF16 | (entry.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(handle, entry.name, entry.argc, flags, nullptr, entry.function, nullptr,
                                   nullptr, nullptr);
    }
}
