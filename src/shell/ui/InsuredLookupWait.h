#pragma once

#include "registerclient/PersonLookup.h"

// The person by policy number through the data module's route of the moment (TDM::LookUpInsured),
// with the wait cursor shown while the central register or the register server answers.
PersonLookupResult LookUpInsuredWaiting(const QString& typed, PersonLookupKind kind);
