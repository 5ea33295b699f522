#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Opens a saved workbook with the desktop's program for .xlsx, on the sheet with the given name
// (ignoring case) when there is one. False when the path is empty or the file does not exist. When
// the desktop has no program for the file, a message names the saved file instead.
bool OpenResult(const QString& path, const QString& sheetName = {}, QWidget* owner = nullptr);

// Opens the saved workbooks of one report the same way; the files the desktop cannot open are named
// in one message, however many they are. The number of files that exist.
int OpenResults(const QStringList& paths, QWidget* owner = nullptr);
