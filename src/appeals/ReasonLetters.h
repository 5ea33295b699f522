#pragma once

#include "appeals/ComplSearch.h"

#include <QSet>
#include <QString>

// The reasons dialog's result: one letter per ticked reason ("1" cr_1, "A" cr_1_1, "2" cr_2_1, ...,
// "X" cr_17), in the dialog's letter order, and the company chosen beside the policy reason.

// The letters of the ticked reason columns ("cr_1", ...), in the letter order.
QString ReasonLetters(const QSet<QString>& tickedColumns);
// Every letter in the letter order.
const QString& AllReasonLetters();

// The report condition over "compl c": " and (c.cr_1=2 OR ...) " with one term per chosen reason; a
// part's letter narrows its whole (A: cr_1_1 within cr_1, E: cr_8_4 within cr_8_3, I: cr_10_3
// within cr_10_1 and cr_10_2, K: cr_11_1 within cr_11) and means nothing alone. The company, when
// given, narrows the policy reason through the bound parameter CR_1SMO. No letters select nothing.
SqlCondition ReasonsCond(const QString& letters, const QString& company);
