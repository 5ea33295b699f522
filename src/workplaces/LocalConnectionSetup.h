#pragma once

#include <QString>

// "Настроить подключение": the local connection file is made to name the chosen SQLite database.

// The connection file the local connection string names ("FILE NAME=..."), or the default file
// "Orvela.udl" of the program folder when the string has another form.
QString LocalConnectionFile(const QString& connectionString);

// The database file the local connection file names; empty when it names none.
QString LocalDatabaseFile(const QString& connectionString);

// Writes the connection file so that it names the database file ("Provider=SQLite;Data Source=...",
// the file name alone when it lies beside the connection file) and returns the connection string
// that names the connection file. Raises Error when the file cannot be written or its name cannot be
// kept in a connection string.
QString WriteLocalConnection(const QString& connectionString, const QString& databaseFile);
