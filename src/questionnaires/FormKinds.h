#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The twelve questionnaire kinds: their titles, the card that enters them, the numbers of their
// questions, and the fixed lists the card offers for the respondent and the place of care.

enum class FormCardFamily { Old, OldA, Old5, Survey2016 };

struct FormKindInfo
{
    int kind = 0;
    QString registerTitle;
    QString cardTitle;
    FormCardFamily family = FormCardFamily::Old;
    int firstQuestId = 0; // the kind's contiguous range of question numbers
    int lastQuestId = 0;
};

// The description of a kind; Error with "Не определен алгоритм для обработки анкет типа F_TYPE=" and
// the kind when it is outside 1..12.
const FormKindInfo& FormKind(int kind);
// The kinds are 1..LastFormKind.
inline constexpr int LastFormKind = 12;
bool IsFormKind(qint64 kind);
// The kind of access to care and its quality: filled for the fund's public organisations rather
// than for facilities, it asks an age band and no income.
inline constexpr int AccessFormKind = 5;

// The question numbers of a kind in ascending order: one register and export column each.
QList<int> FormQuestIds(int kind);

// The kind as a care type in the questions directory.
QString QuestCareTypeName(int kind);

// The kinds of care of a kind; f_subtype is the 1-based position in it (empty for kind 5).
QStringList FormCareList(int kind);
// Kinds 2 and 4 with the second care type: f_subtype2 is the 1-based position in this list.
QStringList HospitalReplacingCareList();
bool HasHospitalReplacingCare(int kind);

// Respondent value lists held by the cards.
QStringList FormAgeItems(int kind);
QStringList FormCategoryItems(int kind);
QStringList FormIncomeItems(int kind);
QStringList FormDegreeItems();
QStringList SexItems(); // index is d_sex: 0 female, 1 male

// Kind 5 keeps an age band code: 16, 26, 46, 61 for the items 0..3 of its age list.
int Kind5AgeCode(int item);     // 0 for an index outside the list
int Kind5AgeItem(int code);     // -1 for a code that is none of the four
QString Kind5AgeText(int code); // any other code reads as the oldest band

// First-level 2016 kinds (7..9) do not ask social position, income and education; every new
// questionnaire of them stores the second item of each list.
bool IsFirstLevelSurvey(int kind);
bool IsSurvey2016(int kind);
