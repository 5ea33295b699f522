/*
 * Reads and writes the local workplace row, the first row of sets held in DM->ADOQuerySets. Each
 * write sets fields on that data set and goes through postAndReopen, which posts and then reads
 * the row again. OriginalVersion reads bdinfo through its own query, which it closes again.
 */
#include "shell/Workplace.h"

#include "framework/sStr.h"
#include "shell/TDM.h"

namespace {

DataSet* workplaceRow()
{
    return DM->ADOQuerySets;
}

// Posts the edit and rereads the row, so that keys given by the database are known.
void postAndReopen()
{
    DataSet* sets = workplaceRow();
    try {
        sets->post();
    } catch (...) {
        // The pending insert or edit is cancelled before the error goes on, so the data set is not
        // left in edit state.
        sets->cancel();
        throw;
    }
    ReopenWorkplaceRow();
}

} // namespace

void ReopenWorkplaceRow()
{
    DataSet* sets = workplaceRow();
    sets->close();
    sets->open();
    // After reopening, the cursor sits on the row with the lowest sets_id.
    sets->first();
}

QString OriginalVersion()
{
    DataSet* query = DM->ADOQueryOrigVer;
    query->close();
    query->open();
    const QString version = FieldText(QStringLiteral("ParamValue"), query);
    // The query is closed after reading, so it holds nothing between calls.
    query->close();
    return version;
}

bool OpenWorkplaceRow()
{
    ReopenWorkplaceRow();
    DataSet* sets = workplaceRow();
    if (!sets->isEmpty())
        return false;
    // The version is read before the insert, so the new row's VER is the version the database was
    // created with.
    const QString version = OriginalVersion();
    sets->insert();
    sets->setFieldValue(QStringLiteral("VER"), version);
    postAndReopen();
    return true;
}

QString WorkplaceField(const QString& name)
{
    return FieldText(name, workplaceRow());
}

bool WorkplaceNeedsSetup()
{
    DataSet* sets = workplaceRow();
    return !sets->isOpen() || sets->isEmpty() || WorkplaceField(QStringLiteral("GUID_")).isEmpty() ||
           WorkplaceField(QStringLiteral("CLIENT")).isEmpty();
}

void PrepareWorkplaceRow()
{
    DataSet* sets = workplaceRow();
    if (!sets->isOpen())
        ReopenWorkplaceRow();
    if (sets->isEmpty())
        sets->insert();
    else
        sets->edit();
    if (FieldText(QStringLiteral("GUID_"), sets).isEmpty())
        sets->setFieldValue(QStringLiteral("GUID_"), NewGuidText());
    if (FieldText(QStringLiteral("VER"), sets).isEmpty())
        sets->setFieldValue(QStringLiteral("VER"), QStringLiteral("0.01"));
    postAndReopen();
}

void SetWorkplaceClient(const QString& client)
{
    DataSet* sets = workplaceRow();
    sets->edit();
    sets->setFieldValue(QStringLiteral("CLIENT"), client);
    postAndReopen();
}

void FixWorkplaceSmo()
{
    DataSet* sets = workplaceRow();
    const QVariant smo = sets->fieldValue(QStringLiteral("SMO"));
    const QString text = smo.toString().trimmed();
    // For example, " -1 " trims to "-1" and becomes 1, "3" returns unchanged, and NULL or blank
    // becomes 1.
    if (!smo.isNull() && !text.isEmpty() && text != QLatin1String("-1") && text != QLatin1String("-2"))
        return;
    sets->edit();
    sets->setFieldValue(QStringLiteral("SMO"), 1);
    postAndReopen();
}
