#pragma once

#include <QString>
#include <QStringList>

// The codes of an appeal (a row of compl) and their Russian captions. A code column holds the
// position of the chosen entry in its list, counted from 0.

// Kinds of appeal (c_type) as stored.
enum ComplType {
    ctComplaint = 0,    // "жалоба"
    ctFunds = 1,        // statement on allocating funds to pay for medical care
    ctCompany = 2,      // statement on choosing or changing the insurance company
    ctConsultation = 3, // "обращение за консультацией"
    ctProposal = 4,     // "предложение"
    ctStatement = 5,    // any other statement
};

// The card's kind list and the statement sub-kinds (c_type2).
const QStringList& ComplKindItems();
const QStringList& StatementSubKindItems();
// The stored kind of the card's choice: the kind list position and, for a statement, the sub-kind.
int ComplTypeOfChoice(int kindIndex, int subKind);

const QStringList& ApplicantTypeItems();     // d_type
const QStringList& ApplicantSexItems();      // d_pol: "жен", "муж", not stated
const QStringList& ApplicantStatusItems();   // d_status
const QStringList& ApplicantCategoryItems(); // d_categ, 19 entries
const QStringList& ComplModeItems();         // c_mode
const QStringList& ComplChannelItems();      // c_hotline: none, hot line, internet, internet office
const QStringList& LpuDeptItems();           // LpuDept, without the empty entry
const QStringList& ComplValidItems();        // c_valid
const QStringList& ComplResultItems();       // cres
const QStringList& SuitInitiatorItems();     // cres_2
const QStringList& SuitResultItems();        // cres_2_2
const QStringList& AnswerStateItems();       // answer

// The answer-time statuses of answer_v.
inline const QString AnswerInTime = QStringLiteral("В срок");
inline const QString AnswerLate = QStringLiteral("Нарушены сроки ответа");
inline const QString AnswerDateMissing = QStringLiteral("Дата ответа не указана");
inline const QString AnswerProlonged = QStringLiteral("Продлены сроки ответа");

// One reason flag of an appeal.
struct ComplReason
{
    QString column;       // "cr_1"
    QString caption;      // the card's and the reasons dialog's caption
    QString heading;      // the heading it stands under, or empty
    QString shortCaption; // the register's title under "Причины жалоб/консультаций|"
    int width;            // the register column's width; 0: no register column
    QChar letter;         // the reasons dialog's letter
    bool part;            // a part of another reason (cr_1_1, cr_8_4, cr_10_3, cr_11_1)
};

// Every reason, in the order of the card and of the register's reason columns.
const QList<ComplReason>& ComplReasons();
