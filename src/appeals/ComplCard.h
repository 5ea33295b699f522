#pragma once

#include "framework/sDate.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <functional>

// The values of the appeal card ("Учетная карточка") as plain data: texts as the controls show
// them (dates as dd.MM.yyyy or the bare mask "__.__.____"), list choices as positions (-1: nothing
// chosen), boxes as flags. The card window only copies its controls into this and back; what
// the values mean, which controls depend on which, the save checks and the written row are worked
// out here without a window.

// The kind list of the card (not the stored c_type).
enum ComplKind { ckComplaint = 0, ckStatement = 1, ckConsultation = 2, ckProposal = 3 };

// The page numbers of the card.
enum ComplPage {
    cpGeneral = 0,
    cpReasons = 1,
    cpPrevious = 2,
    cpAppeal = 3,
    cpConsideration = 4,
    cpComplaint = 5,
    cpExamined = 6
};

// The result columns of page 4, in check order: ares_1_1, ares_1_2, ares_1_3, ares_2, ares_3.
inline constexpr int ComplResultCount = 5;
const QStringList& ComplResultColumns();
// The amount columns, in check order: the two refunds, then the six suit amounts.
inline constexpr int ComplAmountCount = 8;
const QStringList& ComplAmountColumns();
// The reasons that count for a complaint and for a consultation.
const QStringList& ComplaintReasonColumns();
const QStringList& ConsultationReasonColumns();

struct ComplCardValues
{
    bool isNew = true;
    QString guid; // the appeal's workplace key

    // Page 0.
    QString dateIns; // shown as "Добавлено ..."
    QString dateOper;
    QString inDat = EmptyDateMask;
    QString inNumb;
    int dType = 0;
    QString dName;
    QString dNpol;
    QString dDr = EmptyDateMask;
    int dPol = -1;
    QString dAddr;
    QString dEmail;
    QString dTel;
    QString dSmo;
    int dStatus = 0;
    QString dWork;
    int dCateg = 0;
    QString terr;
    QString lpu;
    QString lpuNpp; // the remembered facility number; empty when none
    QString lpuDept;
    QString lpuDoct;
    QString lpuServ;
    QString lpuSpec;
    int kind = ckComplaint;
    int subKind = -1; // statements only
    bool cType1 = false;
    int mode = 0; // 0 oral, 1 written
    bool hotline = false;
    bool internet = false;
    bool internetOffice = false;
    bool juridical = false;
    bool dontRprt = false;
    QString forRprtDate = EmptyDateMask;

    // Page 1: the reason boxes by column name.
    QMap<QString, bool> reasons;
    QString cr1Smo;

    // Page 2 and 3.
    std::array<QString, 4> prev;
    QString argument;
    QString aw1;
    bool aw21 = false;
    QString aw21Smo;
    bool aw22 = false;
    bool aw23 = false;
    QString aw23Terr;
    bool aw24 = false;
    QString aw24Terr;
    QString aw24Lpu;
    QString aw24Npp; // the request's facility number, found by the checks
    bool aw25 = false;
    bool aw26 = false;
    bool aw31 = false;
    bool aw32 = false;
    QString aw32Terr;
    bool aw33 = false;
    bool aw4 = false;
    QString aw5 = EmptyDateMask;

    // Page 4.
    std::array<bool, ComplResultCount> aresTicked{};
    std::array<QString, ComplResultCount> ares;

    // Page 5.
    int cValid = 2;
    QString cValid0;
    int cres = 0;
    QString cres1;
    bool refund = false; // "с материальным возмещением"
    std::array<QString, ComplAmountCount> amounts;
    bool expert = false;
    QString cres12;
    int cres2 = 0;
    QString cres21;
    QString actIn = EmptyDateMask;
    int cres22 = 2;
    QString actOut = EmptyDateMask;
    QString cres3;
    QString cresNote;

    // Page 6.
    std::array<QString, 4> ex; // ex_1 .. ex_4
    bool represent = false;
    QString outDat = EmptyDateMask;
    QString outNumb;
    int answer = 0;
    bool prolonged = false;
    QString prReason;

    bool reason(const QString& column) const { return reasons.value(column, false); }
    int cType() const; // the stored kind of the choice
};

// Which controls are shown or enabled for the values, as the card's refresh sets them.
struct ComplControlState
{
    bool citizen = true;
    bool cType1Enabled = false;
    bool hotlineEnabled = false;  // oral appeals
    bool internetEnabled = false; // written appeals, both internet boxes
    bool subKindShown = false;
    bool dontRprtShown = false;
    bool countDateShown = false;
    bool reasonsShown = true;
    QString reasonsHeading;
    QMap<QString, bool> reasonEnabled; // by column
    bool resultsPanelShown = true;     // page 4
    QString resultsHeading;
    std::array<bool, ComplResultCount> resultBoxEnabled{};
    std::array<bool, ComplResultCount> resultEditEnabled{};
    QString complaintHeading; // page 5
    bool cValidShown = false;
    bool cresShown = false;
    bool unsubstantiatedShown = false;
    bool pretrialShown = false;
    bool lawsuitShown = false;
    bool notSatisfiedShown = false;
    bool refundEnabled = false;
    bool expertEnabled = false;
    bool initiatorNameShown = false;
    bool suitAmountsEnabled = false;
    bool decisionDateEnabled = false;
    bool answerPanelShown = false; // page 6, and the 9.4 box enabled
    std::array<bool, ComplAmountCount> amountShown{};
    std::array<bool, ComplAmountCount> amountEnabled{};
};

ComplControlState ComplStateOf(const ComplCardValues& values);

// The answer of a written appeal by the 30-day term (60 when prolonged): 0 "в срок", 1
// "нарушены сроки ответа"; when a date cannot be read, 2 "Продлены сроки ответа" if prolonged,
// else 1.
int AnswerByTerm(const QString& inDat, const QString& outDat, bool prolonged);

// The first letter raised to upper case.
QString FirstLetterUp(const QString& text);

// The columns of compl that the card writes (EditorToRecord), from values that passed the checks.
// The number (in_numb) is the card's; the caller gives it when the card's edit was empty. `now`
// stamps dateins of a new row and dateoper. Also applies the last normalisations of the write:
// an empty count date of a complaint takes the registration date, boxes disabled for the kind are
// unticked, result edits that are unticked or disabled are emptied.
QVariantMap ComplRecordOf(ComplCardValues& values, const QDateTime& now);

// The card's values from a row of compl (RecordToEditor); `field` gives a column's value by name.
// A facility request written as a number is resolved through `facilityByNpp` (territory, name).
using FacilityByNpp = std::function<bool(int npp, QString& territory, QString& name)>;
ComplCardValues ComplValuesOfRecord(const std::function<QVariant(const QString&)>& field,
                                    const FacilityByNpp& facilityByNpp);
