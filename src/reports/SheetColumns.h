#pragma once

#include <QString>

// Column surgery on the first sheet of an .xlsx template before a report fills it: whole columns
// deleted, or a run of columns repeated, with their cells, merged ranges and widths. Reports whose
// number of value columns depends on the data (one pair of columns per answer of a question) shape
// the template this way, so that every column of the result is one the report fills.

// Writes a copy of the template to `targetPath` with the template's columns first..last (1-based,
// column A = 1) deleted; the columns to their right move left. Raises Error when the template is no
// readable package.
void CopyTemplateWithoutColumns(const QString& templatePath, const QString& targetPath, int first, int last);

// Writes a copy of the template to `targetPath` with the template's columns first..last repeated
// `times` times right after them; the columns to their right move right. A merged range holding the
// whole run grows with it. Raises Error when the template is no readable package.
void CopyTemplateRepeatingColumns(const QString& templatePath, const QString& targetPath, int first, int last,
                                  int times);
