#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class DataSet;

// The filters of the period dialog with territory and medical organisation (TFormEditDbDeTerrLpu),
// as plain values, and what they turn into: the check of territory and organisation against the
// local lpu table, the SQL condition over the appeals (alias "c"), its parameters, and the short
// words that name the result file and folder of a report.
//
// The five medical-organisation boxes take "!" for "the field is empty", "*" for "the field is
// filled", any other text for "the field equals it"; an empty box sets no filter.
//   TerrLpuFilter filter = ...;
//   if (CheckTerrLpu(filter, LocalConnectionName) == TerrLpuCheck::Passed) {
//       QString condition, fileWords, folderWords;
//       BuildCondition(filter, condition, fileWords, folderWords);
//       query->setSql(select + condition);
//       ApplyParams(filter, query);
//   }
struct TerrLpuFilter
{
    QDate Begin; // the first day of the period
    QDate End;   // the day after the period
    QString Terr;
    QString Lpu;    // the organisation's name
    QString LpuNpp; // the organisation's number (Npp of lpu), "!" or "*"; set by CheckTerrLpu
    QString LpuServ;
    QString LpuSpec;
    QString LpuDept;
    QString Dept;        // the department of the insurer or of the fund
    QString D_smo;       // the insurer of the applicant's policy
    int StatusIndex = 0; // position in StatusItems(): 0 any, 1 not working, 2 working
    bool Hotline = false;
    bool Pens = false;
    bool Represent = false;
};

inline const QString EmptyFieldMark = QStringLiteral("!");
inline const QString FilledFieldMark = QStringLiteral("*");
bool IsFieldMark(const QString& text); // "!" or "*"

// The social status list: empty, "неработающие", "работающие".
const QStringList& StatusItems();

enum class TerrLpuCheck {
    Passed,
    UnknownTerritory, // focus the territory and show UnknownTerritoryMessage
    UnknownFacility,  // focus the organisation and show UnknownFacilityMessage
};
inline const QString UnknownTerritoryMessage = QStringLiteral("Укажите территорию из справочника.");
inline const QString UnknownFacilityMessage =
    QStringLiteral("Укажите ЛПУ из справочника или вообще не указывайте.");

// Looks the territory and the organisation up in the lpu table of the connection without regard to
// case. A territory found is rewritten as the table spells it; an organisation found is rewritten
// likewise and gives LpuNpp. With "!" or "*" in either box nothing is looked up and LpuNpp takes
// the organisation's mark. Database errors raise Error.
TerrLpuCheck CheckTerrLpu(TerrLpuFilter& filter, const QString& connectionName);

// Appends the filter's condition (every value a parameter, see ApplyParams), the words for the
// result file name and the words for the result folder name.
void BuildCondition(const TerrLpuFilter& filter, QString& condition, QString& fileWords,
                    QString& folderWords);

// Assigns the parameters the query has: DB, DE, DB1, TERR, LPUNPP, LPU, LPUSERV, LPUSPEC, LPUDEPT,
// DEPT, D_SMO, D_STATUS (status position - 1), D60 and D55 (today minus 60 and 55 years).
void ApplyParams(const TerrLpuFilter& filter, DataSet* query);

// The words kept to the characters that are safe in a file name: letters A-Z, a-z, А-я, Ё, ё,
// digits, the blank and ! # $ % & ' ( ) , - . ; @ [ ] ^ _ ` { } ~.
QString FileNameWords(const QString& words);
// Blanks collapsed and trimmed, then the characters of FileNameWords plus ":" and "\".
QString FolderNameWords(const QString& words);
