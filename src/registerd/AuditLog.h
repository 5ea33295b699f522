#pragma once

#include <QFile>
#include <QString>

#include <mutex>

// The server's audit log: one line for each login and each person look-up, as personal data are
// read. A line is the time, the user, the workplace the user named at login, the client's address,
// the event, its subject (the policy number asked for) and the outcome, separated by tabs. What a
// client sent is cut to a short length and cleared of tabs and line breaks, so that a line cannot be
// forged; no password or token is ever written.
class AuditLog
{
public:
    // Appends to the file, made readable by its owner only; an empty path writes to standard output.
    bool open(const QString& path, QString& error);

    struct Entry
    {
        QString user;
        QString workplace;
        QString client;
        QString event;
        QString subject;
        QString outcome;
    };
    void write(const Entry& entry);

private:
    std::mutex m_mutex;
    QFile m_file;
};
