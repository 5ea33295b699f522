#pragma once

#include "framework/sDate.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The pieces every register's search kinds are built of: periods and months, the dates typed into
// the value box, like patterns and equalities. What the user types or picks never enters the SQL
// text: every value is a parameter, and a like pattern is built as a value in which a typed "%" or
// "_" stands for itself.

// A condition with its parameters.
struct SqlCondition
{
    QString text; // terms each beginning with " and"
    QVariantMap params;
};

// What a search kind takes from the register's boxes.
struct RegisterSearchInput
{
    QString value;     // the value box's text
    QString territory; // the territory box's text (facility search)
    QVariantList keys; // the chosen workplace keys or file keys
    QDate today;
};

// What a search kind gives its register.
struct RegisterSearchResult
{
    bool ok = true;  // false: the message is shown and nothing is searched
    QString message; // shown when not empty, also when the search goes on
    SqlCondition condition;
    int year = 0;  // the year the year box takes, 0 to leave it alone
    QString value; // the value box's text after the search (numbers are normalised)
};

inline const QString BadDateMessage = BadSearchDateMessage;

// The first day of the month `months` months after (before, when negative) the month of the day.
QDate MonthStart(const QDate& day, int months = 0);

// The year box of a register over "c" whose rows are dated by c.IN_DAT: the year condition, none
// without a year (year 0: all years). Its parameters YB and YE are 1 January of the year and of the
// next one.
SqlCondition YearCondition(int year);

// The period [begin, end) on a column: " and <column>>=:DB and <column><:DE".
SqlCondition PeriodCondition(const QString& column, const QDate& begin, const QDate& end);
// The period's condition, and the year box takes the year of its beginning.
RegisterSearchResult PeriodSearch(const QString& column, const QDate& begin, const QDate& end);

// What the value box of a date search says: one date ("dd.mm.yyyy") or two separated by blanks.
struct SearchDates
{
    enum Reading {
        Nothing,   // no text: the search runs without a date condition
        OneDay,    // first alone; second is the day after it
        Period,    // from first up to second, not included
        BadFirst,  // the first date cannot be read
        BadSecond, // the first date is read; a second one cannot be, or more than two are given
    };
    Reading reading = Nothing;
    QDate first;
    QDate second;
};
SearchDates ReadSearchDates(const QString& value);

// How a date search treats a lone date and a second date that cannot be read.
enum class DateSearchRule {
    // A lone date is its whole day; any date that cannot be read stops the search.
    Strict,
    // A lone date is compared for equality; a second date that cannot be read is reported and the
    // search runs for the first date's year without a date condition.
    Lenient,
};
// A date search on a column; the year box takes the first date's year when `setYear` is set.
RegisterSearchResult DateSearch(const QString& value, const QString& column, DateSearchRule rule,
                                bool setYear);

// The pattern of a like with "\" as escape: the text with "\", "%" and "_" escaped.
QString LikeLiteral(const QString& text);
// The words of the text split at single blanks, each escaped, joined by "% " and ended by "%": a
// match of each word's beginning, the first one from the start of the column.
QString WordsPattern(const QString& text);
// " and <column> like :<param> escape '\'" with the pattern as its value.
SqlCondition LikeCondition(const QString& column, const QString& param, const QString& pattern);

// " and <column>=:<param>" with its value.
SqlCondition EqualsCondition(const QString& column, const QString& param, const QVariant& value);

// The rows registered by the chosen workplaces (c.guid_), and those brought by the chosen exchange
// files (c.file_id): one parameter per key (GUID1, ... and FILE1, ...); no key matches no row.
SqlCondition WorkplacesCondition(const QVariantList& keys);
SqlCondition FilesCondition(const QVariantList& keys);

// The captions of the kinds most registers offer (below) and of the kind that lists every row, as
// their lists show them; a caption beginning with "..." runs without a value.
inline const QString SearchAllCaption = QStringLiteral("...все");
inline const QString SearchThisMonthCaption = QStringLiteral("...все за текущий месяц");
inline const QString SearchLastMonthCaption = QStringLiteral("...все за прошлый месяц");
inline const QString SearchWorkplacesCaption = QStringLiteral("...по рабочим местам");
inline const QString SearchFilesCaption = QStringLiteral("...по принятым файлам");

// The places in a register's list of the kinds most registers offer; -1 for one it lacks.
struct CommonSearchKinds
{
    int thisMonth = -1;  // the rows dated in the current month
    int lastMonth = -1;  // the rows dated in the month before it
    int workplaces = -1; // the rows of the workplaces chosen in their list
    int files = -1;      // the rows brought by the exchange files chosen in their list
};
// The search of a kind that is one of the common ones, over the rows dated by `dateColumn`; none for
// any other kind. The workplace and file searches keep the value box's text (their choice wrote it).
std::optional<RegisterSearchResult> CommonSearch(int kind, const CommonSearchKinds& kinds,
                                                 const QString& dateColumn, const RegisterSearchInput& input);

// The ASCII digits of the value, in order; every other character dropped.
QString SearchDigits(const QString& value);
