#pragma once

#include <QMap>
#include <QString>

// A connection file ("Orvela.udl", "OrvelaOra.udl") holds one connection string of
// "name=value" pairs separated by ";", for example
//   Provider=SQLite;Data Source=Orvela.db
//   Provider=PostgreSQL;Host=db.example;Port=5432;Database=kelvo;User=orvela
// Lines starting with "[" or ";" are ignored. Passwords are never read from these files: the
// PostgreSQL client takes them from its own password file or service file.
struct ConnectionString
{
    QString text;                  // the string as written
    QMap<QString, QString> values; // names upper-cased

    QString value(const QString& name) const { return values.value(name.toUpper()); }
    QString provider() const { return value(QStringLiteral("Provider")); }
    bool isEmpty() const { return values.isEmpty(); }
};

ConnectionString ParseConnectionString(const QString& text);

// Reads a connection file; an empty result when it is missing or unreadable.
ConnectionString ReadConnectionFile(const QString& path);

// The file named by a "FILE NAME=..." connection string, resolved against the program folder;
// empty when the string has another form.
QString ConnectionFileName(const QString& connectionString);

// The database file of an SQLite connection file: its "Data Source", resolved against the folder
// of the connection file.
QString SqliteDataSource(const QString& connectionFile);

// The default local connection file's text.
QString DefaultLocalConnectionText();
