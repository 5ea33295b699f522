#pragma once

#include "framework/Error.h"
#include "registerclient/PersonLookup.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QNetworkAccessManager;

// The register server did not answer, refused the connection or its certificate was refused.
class ServerUnreachable : public Error
{
public:
    using Error::Error;
};

// Where the register server is and how the program logs in to it (the settings of the
// "Соединение" page).
struct RegisterServerSettings
{
    QString address;
    int port = 211;
    QString certificateFile; // the fund's certificate (PEM) when the system's store does not vouch for it
    QString user;
    QString password;
    QString workplace; // how this workplace names itself in the server's audit log
    int timeoutMs = 10000;

    bool operator==(const RegisterServerSettings&) const = default;
};

// The program's client of the register server (orvela-registerd): HTTPS only, the server's
// certificate checked against the system's store and the certificate file of the settings, never
// accepted otherwise. Every call waits at most the timeout, with the user's input held meanwhile
// (the windows still paint), and is made once: a server that does not answer is told to the caller,
// never tried again behind the user's back. The session of a login is kept and renewed by a new
// login when it has ended. Failures raise Error with a text that names the server and the cause,
// or the server's own text.
class RegisterClient : public QObject
{
    Q_OBJECT

public:
    explicit RegisterClient(QObject* parent = nullptr);
    ~RegisterClient() override;

    // New settings end the session when they change where or who.
    void setSettings(const RegisterServerSettings& settings);
    const RegisterServerSettings& settings() const { return m_settings; }

    // Logs in unless a session is open.
    void ConnectAppServer();
    bool LoggedIn() const;
    void Disconnect();

    // A request of the protocol (registerclient/RegisterProtocol.h) in the session; a session the server
    // no longer knows is opened again by one new login.
    QJsonObject Call(const char* path, const QJsonObject& body);

    // The insured person by policy number; a failure is a result with its text, not an exception.
    PersonLookupResult LookUpPerson(const QString& typed, PersonLookupKind kind);

    // "Сервер реестра host:port"
    QString ServerName() const;

Q_SIGNALS:
    // A request of the protocol went out (the path), for whoever watches the traffic.
    void requestSent(const QString& path);

private:
    QJsonObject post(const char* path, const QJsonObject& body, bool withSession, int& status);
    void login();

    RegisterServerSettings m_settings;
    QNetworkAccessManager* m_network;
    QByteArray m_token;
    QDateTime m_sessionEnds;
};
