#pragma once

#include <QDate>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// Writing and deleting questionnaires. A questionnaire is its form row and its answers; both are
// written, and both deleted, in one write transaction, so that a failure never leaves a
// questionnaire without its answers or answers without their questionnaire.

// The largest number of the workplace's questionnaires of the kind dated in the calendar year of
// `today` (0 when there is none); the card proposes this plus one.
int NextFormNumber(const QSqlDatabase& db, const QString& guid, int kind, const QDate& today);

struct FormSaveRequest
{
    qlonglong formId = 0;       // 0: a new questionnaire
    QVariantMap columns;        // form columns by name (f_type, guid_, in_dat, in_numb, d_name, ...)
    QMap<int, QString> answers; // question number -> stored answer
    // A new questionnaire whose number is still the proposed one takes the next free number at
    // saving, inside the transaction, so that two copies of the program never give the same number.
    bool takeNumber = false;
};

struct FormSaveResult
{
    qlonglong formId = 0;
    int number = 0; // the number written
};

// Inserts or updates the form row (dateins on insert, dateoper always) and writes every answer, in
// one write transaction. On any failure nothing is written and Error is raised.
FormSaveResult SaveQuestionnaire(const QSqlDatabase& db, FormSaveRequest request, const QDateTime& now);

// Deletes a questionnaire with its answers in one write transaction.
void DeleteQuestionnaire(const QSqlDatabase& db, qlonglong formId);
// The same inside a transaction the caller holds (the register deletes marked rows all or none).
void DeleteQuestionnaireRows(const QSqlDatabase& db, qlonglong formId);
