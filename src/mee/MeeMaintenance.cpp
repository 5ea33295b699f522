/*
 * Registers the mee table as a workplace record table. Also adds a purge stage that deletes mee
 * rows whose GUID_ matches no sets row and reports the count.
 */
#include "mee/MeeMaintenance.h"

#include "shell/Maintenance.h"

void AddMeeMaintenance()
{
    AddWorkplaceRecordTable(QStringLiteral("mee"));
    AddMaintenancePurge(
        QStringLiteral("mee orphans"), MaintenanceStage::PurgeRecords,
        QStringLiteral("Удаление некорректных строк mee"),
        QStringLiteral("delete from mee where not exists(select * from sets where GUID_=mee.GUID_)"),
        QStringLiteral("Удалено некорректных строк mee: "));
}
