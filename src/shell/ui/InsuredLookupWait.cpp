/*
 * Shows the wait cursor around the data module's insured-person look-up and restores it whether
 * the look-up returns or throws.
 */
#include "shell/ui/InsuredLookupWait.h"

#include "shell/TDM.h"

#include <QApplication>

PersonLookupResult LookUpInsuredWaiting(const QString& typed, PersonLookupKind kind)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PersonLookupResult result;
    try {
        result = DM->LookUpInsured(typed, kind);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    return result;
}
