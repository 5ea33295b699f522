#pragma once

// The MEE acts' step of maintenance ("Профилактика"): acts whose workplace is gone are purged. Acts
// keep their workplace rows and loaded files.
void AddMeeMaintenance();
