#pragma once

#include <QSqlDatabase>
#include <QStringList>

class Progress;

// The statements of FixFacilityReferences, in their order.
const QStringList& FacilityReferenceStatements();

// Turns facility references stored as display texts ("territory. facility") into facility numbers
// with separate territory and department texts, in questionnaires and appeals, in one transaction:
// six statements, each logged, one progress step each ("Идет обработка..."). On an error the
// transaction is rolled back, then the progress is closed and the error passes on. Texts are
// matched without regard to case, as the directory's names were always compared. Running it again
// changes nothing more.
void FixFacilityReferences(const QSqlDatabase& db, Progress& progress);
