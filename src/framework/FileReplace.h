#pragma once

#include <QString>

// Files that must never be left half written are written under a temporary name beside the target
// and then put in its place in one step: a failure leaves the previous file as it was.

// The temporary name beside a target file.
QString TemporaryFileName(const QString& target);

// Puts the complete temporary file in place of the target, replacing it in one step; raises Error
// when that fails.
void ReplaceFile(const QString& temporary, const QString& target);
