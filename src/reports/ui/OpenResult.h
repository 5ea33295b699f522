#pragma once

#include <QString>

class QWidget;

// Opens a saved workbook with the desktop's program for .xlsx, on the sheet with the given name
// (ignoring case) when there is one. False when the path is empty or the file does not exist. When
// the desktop has no program for the file, a message names the saved file instead.
bool OpenResult(const QString& path, const QString& sheetName = {}, QWidget* owner = nullptr);
