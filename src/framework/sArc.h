#pragma once

#include <QString>
#include <QStringList>

// The command-line archiver driver. The archiver is chosen by the archive's extension: "arj",
// "rar", "zip", and any other extension runs the configurable archiver program (setting
// "Archiver"/"Program", "7z" by default). The command is built from a template whose placeholders
// are filled with the values; it runs without a shell, each template word being one argument, so a
// path or a password with blanks or quotes can never change the command.

enum ArchiveFlag {
    afSelfExtracting = 1, // a self-extracting archive
    afNoPaths = 2,        // file names stored without their folders
    afRecursive = 4       // the "add recursive" template
};

// How the archiver's window is shown; console archivers have none here, the mode is kept for the
// callers that choose one.
enum class ArchiveWindow { Normal, Minimized, Hidden };

struct ArchiveCommand
{
    QString program;       // the program to run
    QStringList arguments; // its arguments, one per template word ({%%S} gives one per switch)
    QString commandLine;   // the filled template, values with blanks in double quotes
    QString loggedLine;    // the command line as the archiver log shows it: the password hidden
};

// The archiver program that replaces "[arc]" in the generic template.
QString ArchiverProgram();

// Fills the template of the archive's kind. The placeholders are filled in the order %%A (archive),
// %%L (file list), %%S (switches: the extra switches, then those of the flags), %%P (password),
// %%B (the source folder with a trailing separator); the lower-case forms take the same values.
// The word holding a placeholder whose value is empty is dropped; otherwise its braces are removed.
ArchiveCommand BuildArchiveCommand(const QString& archivePath, const QString& sourceFolder,
                                   const QString& fileList, const QString& password,
                                   const QString& extraSwitches, int flags);

// Builds and runs the command, writing it to the archiver log "log_sArc.txt". With wait the process
// is polled every 100 ms until it ends and "Код возврата: " + its exit code is logged. The result
// is 0 when the archiver ended with exit code 0 (or, without wait, when it started), -1 otherwise,
// and -1 when the program cannot be started.
int Archive(const QString& archivePath, const QString& sourceFolder, const QString& fileList,
            ArchiveWindow window, bool wait, const QString& password, const QString& extraSwitches,
            int flags);
