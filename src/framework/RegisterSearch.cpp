/*
 * Turns what a register's search boxes hold into SQL conditions with named parameters, and tells
 * the register which year to show. Dates typed into the value box are read once into a
 * SearchDates, and DateSearch then picks the condition for each reading. The same module builds
 * like patterns, equalities and key-list conditions. CommonSearch maps the shared kinds (this
 * month, last month, workplaces, files) onto these builders.
 */
#include "framework/RegisterSearch.h"

#include "framework/RegisterSql.h"

QDate MonthStart(const QDate& day, int months)
{
    // Going to day 1 first keeps addMonths from clamping: 31 January plus one month is 1 February,
    // not 29 February.
    return QDate(day.year(), day.month(), 1).addMonths(months);
}

SqlCondition YearCondition(int year)
{
    // A year of 0 or below adds no term, so every year is searched.
    if (year <= 0)
        return {};
    // The year is half-open: 2024 gives YB 1.1.2024 and YE 1.1.2025, so any time on 31 December
    // still matches.
    return {QStringLiteral(" and c.IN_DAT>=:YB and c.IN_DAT<:YE"),
            {{QStringLiteral("YB"), QDate(year, 1, 1)}, {QStringLiteral("YE"), QDate(year + 1, 1, 1)}}};
}

SqlCondition PeriodCondition(const QString& column, const QDate& begin, const QDate& end)
{
    // Only the column name enters the text; the dates go in as DB and DE, so two period terms in
    // one statement would clash.
    return {QStringLiteral(" and ") + column + QStringLiteral(">=:DB and ") + column + QStringLiteral("<:DE"),
            {{QStringLiteral("DB"), begin}, {QStringLiteral("DE"), end}}};
}

RegisterSearchResult PeriodSearch(const QString& column, const QDate& begin, const QDate& end)
{
    RegisterSearchResult result;
    result.condition = PeriodCondition(column, begin, end);
    // The year box follows the period's start, so last month seen in January shows the previous
    // year.
    result.year = begin.year();
    return result;
}

SearchDates ReadSearchDates(const QString& value)
{
    SearchDates dates;
    // simplified collapses runs of blanks, so "01.02.2024   05.02.2024" splits into exactly two
    // parts.
    const QString text = value.toUpper().simplified();
    if (text.isEmpty())
        return dates;
    const QStringList parts = text.split(QLatin1Char(' '));
    dates.first = ParseDisplayDate(parts[0]);
    if (!dates.first.isValid()) {
        dates.reading = SearchDates::BadFirst;
        return dates;
    }
    if (parts.size() == 1) {
        dates.reading = SearchDates::OneDay;
        // A lone date becomes the half-open day, for example 05.02 up to 06.02.
        dates.second = dates.first.addDays(1);
        return dates;
    }
    dates.second = ParseDisplayDate(parts[1]);
    // A third part counts as a bad second date even when the second one reads well.
    dates.reading =
        parts.size() > 2 || !dates.second.isValid() ? SearchDates::BadSecond : SearchDates::Period;
    return dates;
}

RegisterSearchResult DateSearch(const QString& value, const QString& column, DateSearchRule rule,
                                bool setYear)
{
    RegisterSearchResult result;
    const SearchDates dates = ReadSearchDates(value);
    const bool strict = rule == DateSearchRule::Strict;
    switch (dates.reading) {
    case SearchDates::Nothing:
        return result;
    case SearchDates::BadFirst:
        result.ok = false;
        result.message = BadDateMessage;
        return result;
    // When lenient, the message is shown but ok stays true; no condition is added and the year is
    // still set from the first date.
    case SearchDates::BadSecond:
        result.message = BadDateMessage;
        if (strict) {
            result.ok = false;
            return result;
        }
        break;
    case SearchDates::OneDay:
        // Strict covers any time within the day; lenient matches the exact value through parameter
        // DB.
        result.condition = strict ? PeriodCondition(column, dates.first, dates.second)
                                  : EqualsCondition(column, QStringLiteral("DB"), dates.first);
        break;
    case SearchDates::Period:
        result.condition = PeriodCondition(column, dates.first, dates.second);
        break;
    }
    if (setYear)
        result.year = dates.first.year();
    return result;
}

QString LikeLiteral(const QString& text)
{
    QString escaped;
    // "50%_a" becomes "50\%\_a", so the typed characters match themselves under escape '\'.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

QString WordsPattern(const QString& text)
{
    QStringList words;
    for (const QString& word : text.split(QLatin1Char(' ')))
        words << LikeLiteral(word);
    // "ab cd" gives "ab% cd%"; a double blank yields an empty word, so "a  b" gives "a% % b%".
    return words.join(QStringLiteral("% ")) + QLatin1Char('%');
}

SqlCondition LikeCondition(const QString& column, const QString& param, const QString& pattern)
{
    return {QStringLiteral(" and ") + column + QStringLiteral(" like :") + param +
                QStringLiteral(" escape '\\'"),
            {{param, pattern}}};
}

SqlCondition EqualsCondition(const QString& column, const QString& param, const QVariant& value)
{
    return {QStringLiteral(" and ") + column + QStringLiteral("=:") + param, {{param, value}}};
}

SqlCondition WorkplacesCondition(const QVariantList& keys)
{
    SqlCondition condition;
    // InListCondition gives " and 1=0" for an empty key list.
    condition.text =
        InListCondition(QStringLiteral("c.guid_"), keys, QStringLiteral("GUID"), condition.params);
    return condition;
}

SqlCondition FilesCondition(const QVariantList& keys)
{
    SqlCondition condition;
    condition.text =
        InListCondition(QStringLiteral("c.file_id"), keys, QStringLiteral("FILE"), condition.params);
    return condition;
}

std::optional<RegisterSearchResult> CommonSearch(int kind, const CommonSearchKinds& kinds,
                                                 const QString& dateColumn, const RegisterSearchInput& input)
{
    // A negative kind gives no result, and the same goes for a kind that matches none of the known
    // places.
    if (kind < 0)
        return std::nullopt;
    const QDate& today = input.today;
    // With today 15.03, this month is [1.03, 1.04) and last month is [1.02, 1.03).
    if (kind == kinds.thisMonth)
        return PeriodSearch(dateColumn, MonthStart(today), MonthStart(today, 1));
    if (kind == kinds.lastMonth)
        return PeriodSearch(dateColumn, MonthStart(today, -1), MonthStart(today));
    RegisterSearchResult result;
    result.value = input.value;
    if (kind == kinds.workplaces)
        result.condition = WorkplacesCondition(input.keys);
    else if (kind == kinds.files)
        result.condition = FilesCondition(input.keys);
    else
        return std::nullopt;
    return result;
}

QString SearchDigits(const QString& value)
{
    QString digits;
    for (const QChar c : value) {
        // isDigit also accepts digits of other scripts; the check under 128 keeps only 0 to 9.
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
    }
    return digits;
}
