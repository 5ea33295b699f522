#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The list of every workplace known to the local database with the number and the date range of its
// appeals, questionnaires and MEE acts.

// The statement of the list, without its order, and the order ("s.SMO desc, ..."). The result has
// the columns of sets and CNT, IN_DAT_MIN, IN_DAT_MAX (appeals), F_CNT, F_IN_DAT_MIN, F_IN_DAT_MAX
// (questionnaires), M_CNT, M_IN_DAT_MIN, M_IN_DAT_MAX (MEE acts) and SMO_ ("СМО" or "TARVIS"); the
// counts and dates of a workplace without records are NULL.
QString WorkplaceListSelect();
QString WorkplaceListOrder();
// The computed columns of the list that hold dates (min and max of in_dat, a date); the register
// declares them to its data set, as SQLite gives an expression no type.
QStringList WorkplaceListDateColumns();

// The key (SETS_ID) of this workplace: the smallest one; null when sets is empty. Errors of the
// database raise Error.
QVariant LocalWorkplaceId(const QSqlDatabase& local);

// A condition over the list's result with its parameters.
struct WorkplaceListFilter
{
    QString condition;
    QVariantMap params;
};

// "Only those that worked in the current year": the rows with an appeal, a questionnaire or an MEE
// act dated on or after 1 January of today's year, and always the row of this workplace. The dates
// are compared as dates (ISO text against a bound date), never as display texts.
WorkplaceListFilter WorkedThisYearFilter(const QVariant& localWorkplaceId, const QDate& today);
