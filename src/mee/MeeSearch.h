#pragma once

#include "framework/RegisterSearch.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

// The searches of the MEE register as conditions over "mee c, sets s" with bound parameters. Typed
// names, policy numbers and territories never enter the SQL text; in a like pattern a typed "%" or
// "_" stands for itself.

enum MeeSearchKind {
    mskAll = 0,
    mskThisMonth,
    mskLastMonth,
    mskActDate,
    mskActNumber,
    mskName,
    mskPolicy,
    mskVisitDate,
    mskLpu,
    mskTerritory,
    mskWorkplaces,
    mskFiles,
    MeeSearchKindCount
};
const QStringList& MeeSearchKindItems();

inline const QString MeeNoNumberMessage = QStringLiteral("Не указан номер акта");

// The number of the first facility of the directory with the name (any letter case); none when no
// facility has it.
using FacilityNumberByName = std::function<std::optional<qlonglong>(const QString& name)>;
// The facility directory of the database `db`.
std::optional<qlonglong> LocalFacilityNumber(const QSqlDatabase& db, const QString& name);

struct MeeSearchInput : RegisterSearchInput
{
    FacilityNumberByName facilityNumber;
};

// The condition of a kind; `year` of the result is the year the year box takes (0: left alone).
RegisterSearchResult MeeSearchCondition(int kind, const MeeSearchInput& input);
