#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Stored answers. An answer item of the question directory may end with backquotes, one for each
// detail field of that item; a stored answer is the item's text followed by a backquote and the
// text of each detail field.

inline constexpr QChar DetailMarker = QLatin1Char('`');
inline const QString FreeTextAnswer = QStringLiteral("[text]");
inline const QString FreeNumberAnswer = QStringLiteral("[number]");

// The items of an answer list (ALLANSW), separated by "|".
QStringList AnswerItems(const QString& allAnswers);
// The number of detail fields of item `item` (0-based) of the list; 0 when there is no such item.
int DetailCountOfItem(const QString& allAnswers, int item);
// The same for a question of the directory.
int DetailCount(const QSqlDatabase& db, int questId, int item);
// The list with every item cut at its first backquote.
QString StripDetailMarkers(const QString& allAnswers);
// The question number of a control or column name containing "ANSW_" (ComboBoxAnsw_8025,
// ANSW_7101, ComboBoxAnsw_8025_3_0 gives 0); 0 when it is none.
int QuestIdOfName(const QString& name);

// The control names of the cards.
QString AnswerBoxName(int questId);
QString AnswerColumnName(int questId);
QString DetailBoxName(int questId, int item, int detail);

// Composes the stored answer: empty when `mainText` is empty; otherwise the main text and, when an
// item is chosen, a backquote and each detail text with its backquotes and bars turned into "/".
QString ComposeAnswer(const QString& mainText, bool itemChosen, const QStringList& details);

// A stored answer split at its backquotes: the main text and the detail texts in order.
struct SplitAnswer
{
    QString mainText;
    QStringList details;
};
SplitAnswer SplitStoredAnswer(const QString& stored);

// Writes one answer of a questionnaire (insert or replace); an empty text is stored as empty.
void SaveAnswer(const QSqlDatabase& db, qlonglong formId, int questId, const QString& answer);
