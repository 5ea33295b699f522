#pragma once

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// The question directory of a kind and a stored questionnaire, read for the cards and the register.

struct QuestRow
{
    int questId = 0;
    int numb = 0;
    QString name;
    QString subName;
    QString allAnswers;
    QString defaultAnswer;
    bool withdrawn = false; // DELETED = 1; NULL counts as 0
};

// The questions of a kind ordered by NUMB, QUEST_ID; withdrawn ones only when asked for.
QList<QuestRow> LoadKindQuestions(const QSqlDatabase& db, int kind, bool withWithdrawn);

struct StoredForm
{
    QVariantMap columns;        // the form row by lower-case column name
    QMap<int, QString> answers; // question number -> stored answer
};
// The questionnaire with its answers; Error when there is no such row.
StoredForm LoadStoredForm(const QSqlDatabase& db, qlonglong formId);
