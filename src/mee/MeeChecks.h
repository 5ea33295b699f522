#pragma once

#include "framework/CardFields.h"
#include "mee/MeeAct.h"
#include "mee/MeeCodes.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The save checks of the MEE act editor, in their fixed order, with the normalisations they make on
// the way (blanks, passports, diagnosis codes, the amount, the directory spelling of territory and
// facility and the facility's number). The first failed check stops.

// What the checks look up in the reference directories.
class MeeDirectory
{
public:
    virtual ~MeeDirectory() = default;
    // The territory list of the editor and the facility list of a territory.
    virtual QStringList Territories() const = 0;
    virtual QStringList FacilityNames(const QString& territory) const = 0;
    // The facility by territory and name in any letter case: both as the directory writes them and
    // its number.
    virtual bool Facility(const QString& territory, const QString& name, QString& dirTerritory,
                          QString& dirName, QString& npp) const = 0;
    virtual bool DiagnosisExists(const QString& code) const = 0;
};

// The directories of the local database (lpu, mkb) and of the directory files.
class LocalMeeDirectory : public MeeDirectory
{
public:
    explicit LocalMeeDirectory(const QSqlDatabase& local) : m_local(local) {}
    QStringList Territories() const override;
    QStringList FacilityNames(const QString& territory) const override;
    bool Facility(const QString& territory, const QString& name, QString& dirTerritory, QString& dirName,
                  QString& npp) const override;
    bool DiagnosisExists(const QString& code) const override;

private:
    QSqlDatabase m_local;
};

// A failed check: the message, the page to turn to, the control to focus (its object name in the
// editor) and whether that control's list drops down.
using MeeCheckFailure = CardCheckFailure;

// The refund amount as the editor names it.
inline const QString MeeRefundCaption =
    QStringLiteral("3. Денежные средства, подлежащие возврату застрахованному гражданину (руб.)");
inline const QString MeeNumberNotWholeMessage = QStringLiteral("Номер акта МЭЭ должен быть целым числом");

// Runs the checks over the values, normalising them in place; the first failure, or none.
std::optional<MeeCheckFailure> CheckMeeAct(MeeActValues& values, const MeeDirectory& directory);
