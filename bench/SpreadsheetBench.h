#pragma once

#include <QString>

class DataSet;

// The spreadsheet figures: a template band filled 100,000 times, and the register exported whole,
// each against libxlsxwriter writing the same cells in the same run. Files go to `folder`.
void RunSpreadsheetBenchmarks(DataSet* register_, const QString& folder);
