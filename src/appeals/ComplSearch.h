#pragma once

#include "framework/RegisterSearch.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The searches of the appeals register as conditions over "compl c, sets s" with bound parameters,
// built of the register search's pieces (framework/RegisterSearch.h).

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

// What a search kind needs besides its kind.
struct ComplSearchInput : RegisterSearchInput
{
    int year = 0; // the year box, 0 when empty
};

// The condition of a search kind. The extended search (its own dialog) gives no condition here.
RegisterSearchResult ComplSearchCondition(int kind, const ComplSearchInput& input);
