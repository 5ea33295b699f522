#pragma once

#include "framework/CardFields.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The save checks of the questionnaire card over its respondent and place values, in their fixed
// order; the first failed check stops. On the way the respondent's name loses its repeated blanks,
// and a place that passes takes the directory's spelling and number.

// What the card's boxes hold. A list box is given with its items, so that a typed text can be
// told from one of them.
struct QuestCardValues
{
    int kind = 0;
    QString inDate;        // the date box's text
    QString inDateCaption; // its caption, for the message
    QString name;          // the respondent's name
    QStringList careItems;
    int care = -1;  // the chosen kind of care, -1 for none
    int care2 = -1; // the chosen hospital-replacing care, -1 for none
    int sex = -1;
    QStringList ageItems;
    int ageItem = -1; // the chosen age item (the age band of the access kind)
    QString age;      // the age box's text
    QString ageCaption;
    QStringList incomeItems;
    QString income;
    QStringList categoryItems;
    QString category;
    QStringList territoryItems;
    QString territory;
    QStringList facilityItems;
    QString facility; // a facility, or the fund's organisation for the access kind
    int facilityNpp = 0;
};

// A place of the directories.
struct QuestPlace
{
    int npp = 0; // 0 for the fund's organisations
    QString territory;
    QString name;
};

// Where the checks find a place: the facilities, or the fund's organisations for the access kind.
class QuestPlaces
{
public:
    virtual ~QuestPlaces() = default;
    // The place of the territory with the name, both in any letter case; none when there is none.
    virtual std::optional<QuestPlace> Find(bool fundOrganisation, const QString& territory,
                                           const QString& name) const = 0;
};

// The directories of a database (lpu, Fund).
class DatabaseQuestPlaces : public QuestPlaces
{
public:
    explicit DatabaseQuestPlaces(const QSqlDatabase& db) : m_db(db) {}
    std::optional<QuestPlace> Find(bool fundOrganisation, const QString& territory,
                                   const QString& name) const override;

private:
    QSqlDatabase m_db;
};

// Runs the checks, normalising the values in place; the first failure (its control named by the
// card's object name), or none.
std::optional<CardCheckFailure> CheckQuestCard(QuestCardValues& values, const QuestPlaces& places);
