#pragma once

#include <QList>
#include <QString>

// The three kinds of exchange files: the table they carry, its key column, and the names of the
// document's protocol, document element and record element. A kind always comes from the command
// that runs the exchange, never from a file.
struct ExchangeKind
{
    QString name;      // "compl", "form", "mee"
    QString table;     // the target table, named like the kind
    QString keyColumn; // kind + "_id"
    QString protocol;  // "COMPLAINT_REESTR", ...
    QString docTag;    // "COMPLAINT_DOC", ...
    QString recordTag; // "COMPLAINT", ...
};

// The kind of that name; nullptr for any other name.
const ExchangeKind* FindExchangeKind(const QString& name);

// The questionnaire sets of the export: the questionnaire kinds (f_type) each selects and the
// question numbers of its answer columns (ANSW_<number>), ascending.
struct FormSet
{
    QString name;          // "old", "2016_L1", "2016_L2_p", "2016_L2_d", "2016_L2_s"
    QString kindCondition; // fixed SQL over f_type, e.g. "f_type in (7,8,9)"
    QList<int> questions;  // the answer columns' question numbers
};

// The set of that name; nullptr for any other name.
const FormSet* FindFormSet(const QString& name);
const QList<FormSet>& FormSets();
