#pragma once

#include <QString>
#include <QStringList>

// Reading SQL text the way the data sets need it: named parameters written ":NAME" (matched without
// regard to case), and the clauses at the top level of a select (outside parentheses, strings,
// quoted names and comments).

struct PositionalSql
{
    QString text;            // the statement with every parameter replaced by "?"
    QStringList occurrences; // the parameter name of each "?", in order, upper-cased
};

// Replaces the named parameters by positional ones.
PositionalSql ToPositionalSql(const QString& sql);

// The distinct parameter names in order of first appearance, spelled as in the text.
QStringList ParameterNames(const QString& sql);

// Position of the keyword (a whole word, any case, several words separated by blanks) at the top
// level of the statement: the first occurrence, or the last when `last` is set; -1 when absent.
qsizetype FindTopLevelKeyword(const QString& sql, const QString& keyword, bool last = false);

// True when the statement returns rows: it begins, lower-cased and without leading blanks, with
// "select " or "with ".
bool IsSelectStatement(const QString& sql);

struct OrderClause
{
    QString head;  // everything before the top-level "order by"
    QString terms; // the terms after it; empty when there is no such clause
};

// Splits the last top-level order-by clause off a statement.
OrderClause SplitOrderBy(const QString& sql);

// The terms with every direction turned round ("a, b desc" gives "a DESC, b ASC"); empty when a
// term cannot be reversed exactly (it names where NULLs go).
QString ReverseOrderTerms(const QString& terms);

// Splits at the commas of the top level.
QStringList SplitTopLevel(const QString& text, QChar separator = QLatin1Char(','));

// The first table named after the top-level "from" of a select, without quotes or brackets.
QString FirstTableName(const QString& sql);

// SQLite reads "left" and "right" as join words: calls of these functions are renamed to
// jet_left( and jet_right(, which every local connection provides.
QString RewriteJetCalls(const QString& sql);

// An identifier quoted for SQL.
QString QuoteIdentifier(const QString& name);
