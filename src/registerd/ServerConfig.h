#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A central table or view that the browse and look-up providers may read: its columns, the column
// that identifies a row (unique and never empty: it makes every order total and places a row), and
// the columns a client may look a value up by. Names are lower case.
struct ServedTable
{
    QString name;
    QString key;
    QStringList columns;
    QStringList lookupColumns;
};

struct ServerUser
{
    QString name;
    QString passwordHash; // Argon2id, as PasswordHash makes it
};

// The configuration file of orvela-registerd (JSON; see the README for an example).
struct ServerConfig
{
    QString listenAddress = QStringLiteral("0.0.0.0");
    int listenPort = 8443;
    QString certificateFile;  // PEM, the server's certificate (and its chain)
    QString keyFile;          // PEM, its private key
    int threads = 64;         // connections served at once
    int keepAliveSeconds = 2; // how long an idle connection is kept for its next request

    // The central database, as libpq keywords (host, port, dbname, user, passfile, sslmode, ...); a
    // password is never written here: libpq reads it from the passfile or ~/.pgpass.
    QList<QPair<QString, QString>> database;
    int databaseConnections = 4;
    int statementTimeoutMs = 10000;

    int sessionSeconds = 1800;
    QString sessionKeyFile; // the key that signs session tokens; empty = a new one at every start
    int failureDelayMs = 1000;
    int lockoutFailures = 5;
    int lockoutSeconds = 900;

    QString auditLog; // empty = standard output

    QList<ServedTable> tables;
    QList<ServerUser> users;

    const ServedTable* table(const QString& name) const;
    const ServerUser* user(const QString& name) const;
};

// The tables served when the file names none: the insurers, the facilities and territories, the
// territories' branches and the diagnoses.
QList<ServedTable> DefaultServedTables();

// Reads the file; false with the reason (naming the file) when it cannot be used.
bool ReadServerConfig(const QString& path, ServerConfig& config, QString& error);

// A table or column name that may stand in a statement as it is: letters, digits and "_", with one
// optional schema prefix.
bool IsPlainSqlName(const QString& name);
