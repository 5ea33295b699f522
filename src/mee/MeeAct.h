#pragma once

#include "framework/sDate.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// The values of the MEE act editor as plain data: texts as the controls show them (dates as
// dd.MM.yyyy or the bare mask "__.__.____"), list choices as positions. The editor only copies its
// controls into this and back; the checks and the written row are worked out here.
struct MeeActValues
{
    QString dateIns; // shown as "Добавлено ..."
    QString dateOper;

    // Page "Перс. данные".
    QString inDat = EmptyDateMask;
    QString inNumb;
    int afterPay = 0;
    QString terr;
    QString lpu;    // the facility's name as the box shows it
    QString lpuNpp; // the remembered facility number; empty when none
    QString eSmo;
    QString eName;
    QString dNpol;
    QString dSmo;
    QString dName;
    QString dDr = EmptyDateMask;
    QString dAddr;
    QString dTel;
    QString dPasp;
    QString dPaspAuth;
    int rType = 0;
    QString rText;
    QString pName;
    QString pDr = EmptyDateMask;
    QString pAddr;
    QString pTel;
    QString pPasp;
    QString pPaspAuth;

    // Page "Вопросы МЭЭ".
    QString fdoc;
    QString q1;
    QString q2;
    QString q3;
    QString q4;
    int mType = 0;
    QString mNum;
    QString mDb = EmptyDateMask;
    QString mDe = EmptyDateMask;
    QString mDat = EmptyDateMask;
    QString mMkb;
    QString mMkb2;
    QString mRecom;

    bool representative() const { return rType == 1; }
    bool caseHistory() const { return mType == 0; }
};

// Runs of blanks collapsed to one, a leading and a trailing blank removed.
QString NormalizeBlanks(const QString& text);
// A passport number: blanks normalised; a value of 5 to 11 characters is rewritten without blanks
// as "12 34 rest"; longer values keep their blanks.
QString NormalizePassport(const QString& text);
// Whether a passport edit takes the character: digits, letters and the blank pass; the punctuation
// and symbols of the Windows Cyrillic code page (codes 33-47, 58-64, 91-96, 123-191) do not.
bool PassportAcceptsChar(QChar c);

// The refund amount as the editor shows it: "0" for none, otherwise with two decimals ("2500,50").
QString MeeAmountText(double amount);

// The columns of mee the editor writes (EditorToRecord), from values that passed the checks. `isNew`
// stamps dateins; `now` stamps dateoper (and dateins).
QVariantMap MeeRecordOf(const MeeActValues& values, bool isNew, const QDateTime& now);
// The editor's values from a row of mee (RecordToEditor) read through `field`, with the facility's
// name given by the register's derived column "Lpu".
MeeActValues MeeValuesOfRecord(const std::function<QVariant(const QString&)>& field);
