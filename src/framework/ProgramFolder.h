#pragma once

#include <QString>

// The program folder holds the connection file, the database, the directory files, the templates,
// the reports, the logs and the ini file. It is named by ORVELA_HOME, else it is "orvela" in the
// per-user data folder (~/.local/share/orvela, or under XDG_DATA_HOME), and created when missing.
QString ProgramFolder();

// The program folder that ORVELA_HOME or the per-user data folder names, without creating it.
QString ConfiguredProgramFolder();

// A path inside the program folder.
QString ProgramPath(const QString& fileName);

// The program's file name without extension; logs and the ini file are named after it.
QString ProgramBaseName();

// The folder of the read-only assets delivered with the program (ORVELA_ASSETS, the folder beside
// the executable, or the build tree).
QString AssetsFolder();

// The user guide delivered with the program: the folder "help" of the assets. It is read where it
// lies and never copied into the program folder.
QString GuideFolder();

// Copies every asset missing from the program folder into it, so that one empty folder is enough to
// start. Existing files are never overwritten.
void ProvisionProgramFolder();
