#pragma once

#include <QString>

// Where templates and results lie: "templates" and "reports" in the program folder, the section
// "ReportXls" of the program's ini file naming other paths per template name or report title.

// Keeps the blank, printable ASCII except the double quote, "*", "+", "<", "=", ">", "?" and "|",
// and the Cyrillic letters А to я, Ё and ё; every other character is dropped.
QString FilterPathChars(const QString& text);

// A path below a folder made of parts the user typed: separators ("\" or "/") split it into
// folders, and empty, "." and ".." parts are dropped, so the result never leaves the folder.
QString PathInside(const QString& folder, const QString& relative);

// The path of a template or result name: the ini value for the key, else folder/subfolder/name
// plus the extension; written back to the ini file when `store` is set. The folder of the path is
// created.
QString ReportFilePath(const QString& folderName, const QString& key, const QString& subfolder, bool store,
                       bool filterChars);
