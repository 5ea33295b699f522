#pragma once

#include <QString>
#include <QStringList>

// The lists and captions of an MEE act: what the act editor offers and what the register and the
// printout show for a stored code.

// "Заявление подано" (after_pay): 0 before, 1 after the company settled the case with the facility.
const QStringList& MeeAfterPayItems();
// "Основание" (r_type): 0 the insured person applied, 1 a representative.
const QStringList& MeeApplicantItems();
// "Первичная медицинская документация" (m_type): 0 case history, 1 out-patient card.
const QStringList& MeeRecordKindItems();
// The answers offered for the first two questions.
const QStringList& MeeAnswerItems();
// The entry of the passport-authority lists.
inline const QString PassportAuthorityTemplate = QStringLiteral("УВД  района ");

// The register's and the printout's captions of the codes.
QString MeeAfterPayCaption(int afterPay);
QString MeeApplicantCaption(int rType);
QString MeeRecordKindCaption(int mType);

// The page numbers of the act editor.
enum MeePage { mpPersonal = 0, mpQuestions = 1 };
const QStringList& MeePageNames();
