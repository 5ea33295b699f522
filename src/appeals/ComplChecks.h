#pragma once

#include "appeals/ComplCard.h"
#include "framework/CardFields.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The save checks of the appeal card, in their fixed order, with the normalisations they apply on
// the way (directory spelling of territory and facility, first letters raised, amounts emptied,
// 9.4 ticked or unticked, value boxes of unticked requests emptied). The first failed check stops.

// What the checks look up in the reference directories.
class ComplDirectory
{
public:
    virtual ~ComplDirectory() = default;
    // The territory as the facility directory writes it; empty when no facility has it.
    virtual QString Territory(const QString& territory) const = 0;
    // The facility of the territory by name (any letter case): its directory name and number.
    virtual bool Facility(const QString& territory, const QString& name, QString& dirName,
                          QString& npp) const = 0;
    // The facility by its number: territory and name.
    virtual bool FacilityByNpp(int npp, QString& territory, QString& name) const = 0;
    virtual QStringList Services() const = 0;
    virtual QStringList Specialties(const QString& service) const = 0;
    virtual QStringList Departments() const = 0; // dept.txt
};

// The directories of the local database (lpu) and of the directory files (serv.dat, dept.txt).
class LocalComplDirectory : public ComplDirectory
{
public:
    QString Territory(const QString& territory) const override;
    bool Facility(const QString& territory, const QString& name, QString& dirName,
                  QString& npp) const override;
    bool FacilityByNpp(int npp, QString& territory, QString& name) const override;
    QStringList Services() const override;
    QStringList Specialties(const QString& service) const override;
    QStringList Departments() const override;
};

// Where the card is saved.
struct ComplCheckContext
{
    QDate today;
    // The local workplace is the fund's central office (a fund workplace, SMO=0, with SMO_ID 14).
    bool fundCentralOffice = false;
    QString localGuid; // the local workplace's key
};

// A failed check: the message for the user, the page to turn to and the control to focus (its
// object name in the card).
using ComplCheckFailure = CardCheckFailure;

// Runs the checks over the values, normalising them in place; the first failure, or none.
std::optional<ComplCheckFailure> CheckComplCard(ComplCardValues& values, const ComplDirectory& directory,
                                                const ComplCheckContext& context);

// Whether the local workplace row (its SMO and SMO_ID) is the fund's central office.
bool IsFundCentralOffice(const QString& smo, const QString& smoId);
