#pragma once

#include <QString>

// The local workplace: the first row of sets ("select * from sets order by sets_id"), held open in
// DM->ADOQuerySets. Its GUID_ stamps every record this workplace creates, its CLIENT names it.
// Errors of the database raise Error.

// The structure version the database was created with (bdinfo "Original_version").
QString OriginalVersion();

// Reads the workplace row again.
void ReopenWorkplaceRow();

// Opens the workplace row; when sets is empty, first inserts a row whose VER is the original
// version. True when it inserted the row.
bool OpenWorkplaceRow();

// Fields of the workplace row (empty when there is no row).
QString WorkplaceField(const QString& name);

// No row, or no GUID_, or no CLIENT: the workplace has not been set up.
bool WorkplaceNeedsSetup();

// Creates the row when there is none, gives it a new GUID when GUID_ is empty and VER "0.01" when
// VER is empty, and saves it.
void PrepareWorkplaceRow();

// Stores the workplace name in CLIENT.
void SetWorkplaceClient(const QString& client);

// An insurer code that is NULL, -1 or -2 becomes 1.
void FixWorkplaceSmo();
