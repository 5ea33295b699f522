#pragma once

#include "appeals/ComplReportSql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

class Progress;

// The reporting forms ПГ 1.1, 1.2, 2.1, 2.2, 2.3 (report numbers 2 to 6) and the complaints by
// reason (report 7): tables of fixed rows, each row a label, a code and the sums of its query.
//
// A form's query is a base condition over the appeals of a period (AppealCond, ActInCond or
// ActPendingCond) with its sums; a row narrows the query by its condition and, with a reasons
// expression, counts the reasons of the appeals instead of the appeals. The rows of a form are
// computed in one statement per query (every row's sums side by side in one pass over the appeals);
// ComplFormRowSql gives the statement of one row alone, as the forms define it, for comparison.

enum class FormPeriod { Appeal, ActIn, ActPending };

struct FormQuery
{
    QString base; // the condition of the query, without a leading " and"
    FormPeriod period = FormPeriod::Appeal;
    QList<ReportSum> columns;
};

struct FormRow
{
    QString code; // "3.1": written as text, as the label is
    QString label;
    QString condition; // terms each beginning with " and", or empty
    QString reasons;   // the reasons expression, or empty
};

struct ComplForm
{
    int number = 0;
    bool newLayout = false;
    bool writesCode = true; // report 7 writes the label and the sums only
    QList<FormQuery> queries;
    QList<FormRow> rows;
};

// The layout by the period's end: the new one for periods ending after 01.10.2011.
bool ComplFormNewLayout(const QDate& end);
// The form of a report number 2 to 7 in the layout; raises Error for another number.
ComplForm ComplFormDefinition(int number, bool newLayout);

// The row of a code; nullptr when the form has none.
const FormRow* ComplFormRow(const ComplForm& form, const QString& code);
// The row's condition as one term ("1=1" when it has none), without a leading " and".
QString ComplFormRowTerm(const FormRow& row);

// The statement of one row and query alone, as the form defines it (over the same source of appeals).
QString ComplFormRowSql(const QSqlDatabase& db, const ComplForm& form, int query, const FormRow& row,
                        const ComplReportConditions& conditions);

// The rows as they are written, summed over `db`: label, code (unless the form writes none), then the sums of
// every query, counts as whole numbers and amounts as text with two decimals in the user's locale; a sum over
// no appeals is 0. One progress step per statement; an empty list when the user stopped.
QList<QVariantList> ComplFormValues(const QSqlDatabase& db, const ComplForm& form,
                                    const ComplReportRequest& request,
                                    const ComplReportConditions& conditions, Progress& progress);

// The check of the old ПГ 1.1 for periods from 01.01.2008 on: the message about the consultations
// with no reason or more than one; empty when there are none (or the check does not apply).
QString ComplFormConsultationCheck(const QSqlDatabase& db, const ComplReportRequest& request,
                                   const ComplReportConditions& conditions);
