#pragma once

#include "registerd/AuditLog.h"
#include "registerd/LoginGuard.h"
#include "registerd/PgPool.h"
#include "registerd/Providers.h"
#include "registerd/ServerConfig.h"
#include "registerd/SessionTokens.h"

#include <memory>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

// orvela-registerd: the central register served over HTTPS with JSON (see registerclient/RegisterProtocol.h)
// to the offices that have no connection of their own to the central database.
class RegisterServer
{
public:
    explicit RegisterServer(ServerConfig config);
    ~RegisterServer();

    // Reads the certificate, the key, the session key and the audit log, and binds the address; false
    // with the reason when any of it fails. The database need not be reachable yet.
    bool start(QString& error);
    // The port bound (the configured one, or the one the system chose for port 0).
    int port() const { return m_port; }
    // Serves until stop(); returns when the requests under way are answered.
    void run();
    // Safe from any thread.
    void stop();

private:
    struct Call;
    using Handler = QJsonObject (RegisterServer::*)(Call& call);
    void route(const char* path, Handler handler, bool needsSession);
    void serve(const httplib::Request& request, httplib::Response& response, Handler handler,
               bool needsSession);

    QJsonObject login(Call& call);
    QJsonObject person(Call& call);
    QJsonObject browse(Call& call);
    QJsonObject count(Call& call);
    QJsonObject locate(Call& call);
    QJsonObject lookup(Call& call);

    ServerConfig m_config;
    PgPool m_pool;
    Providers m_providers;
    SessionTokens m_tokens;
    LoginGuard m_guard;
    AuditLog m_audit;
    std::unique_ptr<httplib::SSLServer> m_http;
    int m_port = 0;
};
