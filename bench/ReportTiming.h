#pragma once

#include "reports/ReportPrompts.h"

#include <QStringList>
#include <functional>

// What the report benchmarks share: a report run without a user, over every workplace, timed.

// Answers every question of a report with Yes and prints its errors to stderr.
class SilentPrompts : public ReportPrompts
{
public:
    Answer AskYesNoCancel(const QString&, const QString&) override { return Yes; }
    void ShowError(const QString& text) override;
};

// The keys of every workplace of the local database, in the order they were added.
QStringList AllWorkplaces();

// Runs one report and prints "<name>_ms", the time it took, and "<name>_cpu_ms", the processor time
// it used (what the time would be on an otherwise idle machine).
void TimeReport(const char* name, const std::function<void()>& run);
