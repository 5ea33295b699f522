#pragma once

#include <QString>

// The main window's caption in its three forms, and the marker files beside the program and the
// database.

inline const QString ProgramTitle = QStringLiteral("Орвела");

// "Орвела [версия 0.98] ": the start of every caption.
QString CaptionPrefix();

// The caption while the local database is not connected.
QString NotConnectedCaption();

// The working caption: the prefix, "[подкл. к базе TARVIS] " when the central connection is open,
// the workplace name, ". " + the operator's unit and ", " + the operator's name when given.
QString WorkplaceCaption(bool centralConnected, const QString& client, const QString& operName,
                         const QString& operFio);

// Whether "archbd.txt" in the given folder is present and not empty (an archive copy of a database
// is marked so); line receives its first line.
bool ReadArchiveCopyLine(const QString& folder, QString& line);

// The caption of an archive copy.
QString ArchiveCopyCaption(const QString& firstLine);

// Whether "reindex.txt" lies in the folder of the database named by an expanded connection string
// (the text after "DATA SOURCE=", compared without regard to case, up to the next ";").
bool ReindexMarkerPresent(const QString& expandedConnectionString);
