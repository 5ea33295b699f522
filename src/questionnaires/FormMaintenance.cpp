/*
 * Registers the questionnaire tables with the shell's maintenance: the form table joins the
 * workplace record tables, and two purges run in the record-purging stage, each with a progress
 * title and a prefix for the count of rows removed.
 */
#include "questionnaires/FormMaintenance.h"

#include "shell/Maintenance.h"

void AddFormMaintenance()
{
    AddWorkplaceRecordTable(QStringLiteral("form"));
    AddMaintenancePurge(
        QStringLiteral("form orphans"), MaintenanceStage::PurgeRecords,
        QStringLiteral("Удаление некорректных строк form"),
        QStringLiteral("delete from form where not exists(select * from sets where GUID_=form.GUID_) "
                       "or F_TYPE is null"),
        QStringLiteral("Удалено некорректных строк form: "));
    // An answer is purged when its value is null or when no form row carries its FORM_ID any more.
    AddMaintenancePurge(QStringLiteral("form_quest orphans"), MaintenanceStage::PurgeRecords,
                        QStringLiteral("Удаление некорректных строк form_quest"),
                        QStringLiteral("delete from form_quest where ANSW is null "
                                       "or not exists(select * from form where FORM_ID=form_quest.FORM_ID)"),
                        QStringLiteral("Удалено некорректных строк form_quest: "));
}
