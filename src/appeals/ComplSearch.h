#pragma once

#include "framework/sDate.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The searches of the appeals register as conditions over "compl c, sets s" with bound parameters.
// What the user types or picks never enters the SQL text: every value is a parameter, and a like
// pattern is built as a value in which a typed "%" or "_" stands for itself.

// The search kinds, in the order of the register's list.
enum ComplSearchKind {
    skAll = 0,
    skToday,
    skThisMonth,
    skLastMonth,
    skName,
    skInDate,
    skOutDate,
    skInNumber,
    skOutNumber,
    skPolicy,
    skLpu,
    skLpuDept,
    skDept,
    skWorkplaces,
    skFiles,
    skPensioners,
    skBadReasons,
    skIncomplete,
    skRepeated,
    skCompany,
    skReportDate,
    skExtended,
    ComplSearchKindCount
};
// The captions of the list; those beginning with "..." run without a value.
const QStringList& ComplSearchKindItems();

// A condition with its parameters.
struct SqlCondition
{
    QString text; // terms each beginning with " and"
    QVariantMap params;
};

// The flag boxes under the register's search panel.
struct ComplFlags
{
    bool exceptHotline = false;  // "кроме обращений на "горячую линию""
    bool onlyHotline = false;    // "только по телефону "горячей линии""
    bool internetOffice = false; // "в интернет-приемную"
    bool badLpu = false;         // "некорректное ЛПУ"
    bool juridical = false;      // "дана юридическая консультация"
    bool lateAnswer = false;     // "нарушен срок ответа"
    bool prolonged = false;      // "с продленным сроком рассмотрения"
    bool notCounted = false; // "жалобы, не учитываемые до их рассмотрения"
    bool onlyComplaints = false; // "только жалобы"
    bool substantiated = false;  // "обоснованные", only together with onlyComplaints
    bool onlyOral = false;       // "только устные"
};
QString ComplFlagsCondition(const ComplFlags& flags);

// The year box: the year condition on the registration date, none without a year. Its parameters
// YB and YE (and YB1, YE1 of the repeated-complaints search) are 1 January of the year and of the
// next one.
SqlCondition YearCondition(int year); // year 0: all years

// What a search kind needs besides its kind.
struct ComplSearchInput
{
    QString value;     // EditFind's text
    QString territory; // EditFindAux's text (facility search)
    QVariantList keys; // chosen workplace keys or file keys
    int year = 0;      // the year box, 0 when empty
    QDate today;
};

// What a search kind gives.
struct ComplSearchResult
{
    bool ok = true; // false: the message is shown and nothing is searched
    QString message;
    SqlCondition condition;
    int year = 0;  // the year the year box takes, 0 to leave it alone
    QString value; // the value box's text after the search (numbers are normalised)
};
inline const QString BadDateMessage = BadSearchDateMessage;

// The condition of a search kind. The extended search (its own dialog) gives no condition here.
ComplSearchResult ComplSearchCondition(int kind, const ComplSearchInput& input);

// The pattern of a like with "\" as escape: the text with "\", "%" and "_" escaped.
QString LikeLiteral(const QString& text);
