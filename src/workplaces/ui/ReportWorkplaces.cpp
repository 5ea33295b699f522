/*
 * Lets a report command choose its workplaces in the workplace list, and picks the row that list
 * starts on. That is the workplace of the current record in the first open register window that
 * names one, else this workplace's GUID_.
 */
#include "workplaces/ui/ReportWorkplaces.h"

#include "framework/ui/ChildRoles.h"
#include "reports/ReportClient.h"
#include "shell/Workplace.h"
#include "shell/ui/TFormMain.h"
#include "workplaces/ui/TFormDirSets.h"

#include <memory>

bool ChooseReportWorkplaces(QWidget* owner, const QString& current, QStringList& keys, QString& client)
{
    // Owned here, so the list window is destroyed on every return.
    std::unique_ptr<TFormDirSets> list(SelectWorkplace(owner, current));
    if (list->exec() != QDialog::Accepted)
        return false;
    // Keys come back joined by newlines and are split with empty parts dropped. An empty result
    // returns false and leaves keys and client untouched.
    const QStringList chosen = list->GetSelectedValues(QStringLiteral("GUID_"), QStringLiteral("\n"))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (chosen.isEmpty())
        return false;
    keys = chosen;
    client = ReportClientText(chosen);
    return true;
}

QString ReportStartWorkplace(TFormMain& mainWindow)
{
    for (QWidget* child : mainWindow.ChildWindows()) {
        auto* reg = dynamic_cast<RegisterChild*>(child);
        const QString key = reg ? reg->CurrentRecordWorkplace() : QString();
        if (!key.isEmpty())
            return key;
    }
    return WorkplaceField(QStringLiteral("GUID_"));
}
