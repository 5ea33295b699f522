#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The questionnaire register's query and columns for one kind.

// The care-type (kind 5: age band) expression of the kind, with its alias.
QString FormCareTypeExpression(int kind);
// One answer column per question number of the kind, ascending, joined by ", ".
QString FormAnswerColumns(int kind);
// "select c.*, <care type>, d_sex_v, <answers>, workplace columns from form c inner join sets s ..."
// limited to the kind; further conditions are appended with a leading " and".
QString FormRegisterSelect(int kind);
inline const QString FormRegisterWhereNothing = QStringLiteral(" and c.FORM_ID=0");
// The kind and the year are tested on each row ("+" keeps SQLite from taking the kind/date index),
// so that the rows are read in key order and the answer columns are computed only for the rows
// shown: with the index SQLite would sort the whole year first, computing every answer column of
// every row before the first screen.
inline const QString FormRegisterYearFilter = QStringLiteral(" and +IN_DAT>=:YB and +IN_DAT<:YE");
inline const QString FormRegisterOrder = QStringLiteral(" order by c.FORM_ID");

// The default column lists, each a backquote list: the kind's front piece, one column per question
// of the directory (withdrawn ones included, ordered by NUMB, QUEST_ID) and the fixed tail.
struct FormColumnLists
{
    QString fields;
    QString captions;
    QString widths;
};
struct QuestColumn
{
    int questId = 0;
    QString name;
    QString subName;
};
FormColumnLists FormDefaultColumns(int kind, const QList<QuestColumn>& questions);

// The search kinds of the register, in the order of its search box.
QStringList FormSearchKinds(int kind);

// A search condition with its bound values.
struct FormCondition
{
    QString where;
    QVariantMap params;
};
FormCondition FormMonthCondition(const QDate& firstDay, const QDate& nextFirstDay);
// The number search: every non-digit dropped; 0 when nothing or too large is left.
int FormSearchNumber(const QString& value);
FormCondition FormNumberCondition(int number);
FormCondition FormTerritoryCondition(const QString& territory);
// With no territory the condition matches nothing; with no facility only the territory counts.
FormCondition FormFacilityCondition(const QString& territory, const QString& facility);
