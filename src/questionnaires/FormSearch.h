#pragma once

#include "framework/RegisterSearch.h"

#include <QDate>
#include <QString>
#include <QVariantList>

// The searches of a questionnaire register as conditions over "form c, sets s" with bound values,
// built of the register search's pieces (framework/RegisterSearch.h). The captions of the kinds are
// FormSearchKinds (FormSql.h).

enum FormSearchKind {
    fskAll = 0,
    fskThisMonth,
    fskLastMonth,
    fskDate,
    fskNumber,
    fskLpu,
    fskTerritory,
    fskWorkplaces,
    fskFiles,
    FormSearchKindCount
};

using FormSearchInput = RegisterSearchInput;

// The condition of a search kind; `value` of the result is the value box's text after a search of
// all questionnaires (emptied) or by number (the number read).
RegisterSearchResult FormSearchCondition(int kind, const FormSearchInput& input);
