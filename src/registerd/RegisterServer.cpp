/*
 * Serves the register over HTTPS. start() prepares password hashing, the session key, the audit
 * log and TLS, registers one POST route per protocol path, and binds the address; run() then
 * serves until stop(). Every route passes through serve(), which checks the bearer token where the
 * route needs a session, parses the body as a JSON object and calls the handler through a member
 * pointer. A handler either returns the JSON that is answered with 200 or throws. serve() turns a
 * Refusal into its own status and code, and turns database and other exceptions into 503, 400 or
 * 500 with a line on standard error. login() issues the tokens the other routes require, and
 * person() audits every look-up.
 */
#include "registerd/RegisterServer.h"

#include "registerclient/RegisterProtocol.h"
#include "registerd/PasswordHash.h"

#include <QDateTime>
#include <QJsonDocument>

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace RegisterProtocol;

namespace {

// These are limits in characters on the login fields; text() refuses anything longer with 400
// before the user is looked up or the password is verified.
constexpr int MaxUserLength = 100;
constexpr int MaxPasswordLength = 1000;
constexpr int MaxWorkplaceLength = 200;

// Describes the earliest error that the failing call left in OpenSSL's queue, or gives a fixed
// text when the queue is empty.
QString openSslError()
{
    const unsigned long code = ERR_get_error();
    if (code == 0)
        return QStringLiteral("неизвестная ошибка OpenSSL");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

// TLS 1.2 at least, with the configured certificate (and chain) and its key.
bool setUpTls(SSL_CTX& context, const ServerConfig& config, QString& error)
{
    SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION);
    // Compression and renegotiation are turned off for every connection this context accepts.
    SSL_CTX_set_options(&context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    const QByteArray certificate = QFile::encodeName(config.certificateFile);
    const QByteArray key = QFile::encodeName(config.keyFile);
    // A chain file lets the server send its intermediate certificates after its own; a failure
    // names the file together with the OpenSSL reason.
    if (SSL_CTX_use_certificate_chain_file(&context, certificate.constData()) != 1) {
        error = QStringLiteral("сертификат %1: %2").arg(config.certificateFile, openSslError());
        return false;
    }
    // check_private_key makes a key that does not belong to the certificate fail here at start,
    // rather than at the first handshake.
    if (SSL_CTX_use_PrivateKey_file(&context, key.constData(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(&context) != 1) {
        error = QStringLiteral("ключ %1: %2").arg(config.keyFile, openSslError());
        return false;
    }
    return true;
}

// Every answer, success or refusal, is compact UTF-8 JSON with the given HTTP status.
void answer(httplib::Response& response, int status, const QJsonObject& body)
{
    response.status = status;
    response.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json; charset=utf-8");
}

// A refusal body carries the human text under "error" and the protocol code under "code", so a
// client can branch on the code and show the text.
void refuse(httplib::Response& response, const Refusal& refusal)
{
    answer(
        response, refusal.status,
        {{QStringLiteral("error"), refusal.message}, {QStringLiteral("code"), QLatin1String(refusal.code)}});
}

// Reads an optional string field. An absent field gives an empty string, while any other
// non-string value (null included) or a text longer than maxLength throws a 400 Refusal, which
// serve() answers.
QString text(const QJsonObject& object, const char* name, int maxLength)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isString() && !value.isUndefined())
        throw Refusal{400, CodeBadRequest,
                      QStringLiteral("Поле \"%1\" должно быть строкой").arg(QLatin1String(name))};
    const QString result = value.toString();
    if (result.size() > maxLength)
        throw Refusal{400, CodeBadRequest,
                      QStringLiteral("Поле \"%1\" слишком длинное").arg(QLatin1String(name))};
    return result;
}

// Writes one line per message to standard error, prefixed with the local time in ISO form, in a
// single fwrite.
void logLine(const QString& line)
{
    const QByteArray bytes =
        (QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + line + QLatin1Char('\n'))
            .toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

} // namespace

// One request under way: its body, the session it came with and the client's address.
struct RegisterServer::Call
{
    QJsonObject body;
    // Filled by serve() only on routes that need a session, so it stays empty during login.
    Session session;
    QString client;
};

// Members are initialised in declaration order and m_config is declared first, so the pool, the
// providers and the guard are built from the moved-in configuration.
RegisterServer::RegisterServer(ServerConfig config)
    : m_config(std::move(config)),
      m_pool(m_config.database, m_config.databaseConnections, m_config.statementTimeoutMs),
      m_providers(m_config, m_pool), m_guard(m_config.lockoutFailures, m_config.lockoutSeconds)
{
}

RegisterServer::~RegisterServer() = default;

bool RegisterServer::start(QString& error)
{
    // The steps run in order, and the first one that fails ends start() with its reason in error,
    // before anything is bound.
    if (!InitPasswordHashing()) {
        error = QStringLiteral("не удалось запустить libsodium");
        return false;
    }
    // An empty session key file gives a fresh random key (see SessionTokens::loadKey), so tokens
    // issued before a restart are then refused.
    if (!m_tokens.loadKey(m_config.sessionKeyFile, error) || !m_audit.open(m_config.auditLog, error))
        return false;
    QString tlsError;
    // The callback writes setUpTls's reason into tlsError, which is read just below when the
    // server reports itself invalid.
    m_http = std::make_unique<httplib::SSLServer>(
        [this, &tlsError](SSL_CTX& context) { return setUpTls(context, m_config, tlsError); });
    if (!m_http->is_valid()) {
        error = tlsError.isEmpty() ? QStringLiteral("TLS не настроен") : tlsError;
        return false;
    }
    const int threads = m_config.threads;
    // Connections are served by a pool of the configured size, so m_config.threads bounds how many
    // requests are worked on at once.
    m_http->new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    // An idle connection holds a thread of the pool, and a stop waits for it: kept short.
    m_http->set_keep_alive_max_count(1000);
    m_http->set_keep_alive_timeout(m_config.keepAliveSeconds);
    // Bodies above 64 KiB are refused by the HTTP library before serve() sees them.
    m_http->set_payload_max_length(64 * 1024);
    m_http->set_tcp_nodelay(true);
    // Every route is a POST, and only login may be called without a session token.
    route(LoginPath, &RegisterServer::login, false);
    route(PersonPath, &RegisterServer::person, true);
    route(BrowsePath, &RegisterServer::browse, true);
    route(CountPath, &RegisterServer::count, true);
    route(LocatePath, &RegisterServer::locate, true);
    route(LookupPath, &RegisterServer::lookup, true);

    const std::string address = m_config.listenAddress.toStdString();
    // Port 0 asks the system for a free port, which bind_to_any_port returns. When binding fails,
    // m_port stays at or below zero, and the check below reports it.
    if (m_config.listenPort == 0) {
        m_port = m_http->bind_to_any_port(address);
    } else if (m_http->bind_to_port(address, m_config.listenPort)) {
        m_port = m_config.listenPort;
    }
    if (m_port <= 0) {
        error = QStringLiteral("не удалось занять адрес %1:%2")
                    .arg(m_config.listenAddress)
                    .arg(m_config.listenPort);
        return false;
    }
    QString databaseError;
    // An unreachable database does not stop the start. It is only logged, and later requests that
    // need it are answered through serve()'s database branches.
    if (!m_pool.connectAll(databaseError))
        logLine(QStringLiteral("центральная база данных пока недоступна: ") + databaseError);
    return true;
}

void RegisterServer::run()
{
    // Listens on the socket bound in start(), so start() must have returned true first.
    m_http->listen_after_bind();
}

void RegisterServer::stop()
{
    // The guard covers a start() that failed before m_http was made.
    if (m_http)
        m_http->stop();
}

void RegisterServer::route(const char* path, Handler handler, bool needsSession)
{
    // handler and needsSession are copied into the lambda, so each path keeps its own pair for as
    // long as the server lives.
    m_http->Post(path,
                 [this, handler, needsSession](const httplib::Request& request, httplib::Response& response) {
                     serve(request, response, handler, needsSession);
                 });
}

void RegisterServer::serve(const httplib::Request& request, httplib::Response& response, Handler handler,
                           bool needsSession)
{
    Call call;
    // The client's address is kept for the audit lines that login() and person() write.
    call.client = QString::fromStdString(request.remote_addr);
    try {
        if (needsSession) {
            // The token is the text after "Bearer " (7 characters), trimmed. Any other header
            // gives an empty token, which check() finds has no dot and rejects as invalid.
            const std::string header = request.get_header_value("Authorization");
            const QByteArray token = QByteArray::fromStdString(header).startsWith("Bearer ")
                                         ? QByteArray::fromStdString(header.substr(7)).trimmed()
                                         : QByteArray();
            const SessionTokens::Check check =
                m_tokens.check(token, QDateTime::currentDateTimeUtc(), call.session);
            // An expired token gets its own message, so a user can tell a lapsed session from a
            // missing one; both answers use 401 and CodeSession.
            if (check == SessionTokens::Check::Expired)
                throw Refusal{401, CodeSession, QStringLiteral("Сеанс работы с сервером реестра истек")};
            // A correctly signed token is still refused once its user is no longer in the
            // configuration.
            if (check != SessionTokens::Check::Valid || !m_config.user(call.session.user))
                throw Refusal{401, CodeSession, QStringLiteral("Вход на сервер реестра не выполнен")};
        }
        QJsonParseError parseError;
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &parseError);
        // This also catches a body that fails to parse, because fromJson then yields a document
        // that is not an object.
        if (!document.isObject())
            throw Refusal{400, CodeBadRequest, QStringLiteral("Запрос не является объектом JSON")};
        call.body = document.object();
        // Only a handler that returns normally gets a 200; whatever it throws is mapped by the
        // catches below.
        answer(response, 200, (this->*handler)(call));
    } catch (const Refusal& refusal) {
        refuse(response, refusal);
    } catch (const PgUnavailable& e) {
        // The database reason goes to the log only; the client gets a fixed 503 text.
        logLine(QStringLiteral("центральная база данных недоступна: ") + QString::fromUtf8(e.what()));
        refuse(response, {503, CodeDatabase, QStringLiteral("Нет связи с центральной базой данных реестра")});
    } catch (const PgStatementError& e) {
        logLine(QStringLiteral("ошибка запроса %1: %2")
                    .arg(QString::fromStdString(request.path), QString::fromUtf8(e.what())));
        refuse(response,
               {400, CodeBadRequest, QStringLiteral("Запрос к реестру не выполнен: значение не подходит")});
    } catch (const std::exception& e) {
        // The catch-all for any other standard exception: the detail is logged and the client gets
        // a 500.
        logLine(QStringLiteral("ошибка: ") + QString::fromUtf8(e.what()));
        refuse(response, {500, CodeBadRequest, QStringLiteral("Внутренняя ошибка сервера реестра")});
    }
}

QJsonObject RegisterServer::login(Call& call)
{
    // User and workplace are trimmed, while the password is verified exactly as sent.
    const QString user = text(call.body, "user", MaxUserLength).trimmed();
    const QByteArray password = text(call.body, "password", MaxPasswordLength).toUtf8();
    const QString workplace = text(call.body, "workplace", MaxWorkplaceLength).trimmed();
    // Every refused login sleeps failureDelayMs on this request's pool thread before answering,
    // which slows repeated guessing.
    const auto delay = [this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_config.failureDelayMs));
    };
    const auto audit = [&](const QString& outcome) {
        m_audit.write({user, workplace, call.client, QStringLiteral("login"), {}, outcome});
    };
    // The minutes are rounded up: 900 s gives (900+59)/60 = 15, and 901 s gives 16.
    const Refusal lockedOut{
        423, CodeLockedOut,
        QStringLiteral("Вход пользователя %1 временно заблокирован после неудачных попыток. "
                       "Повторите через %2 мин.")
            .arg(user)
            .arg((m_config.lockoutSeconds + 59) / 60)};
    // The lock is checked before the password, so a locked-out user is refused even with the right
    // password, after the same delay and with an audit line.
    if (m_guard.lockedOut(user, QDateTime::currentDateTimeUtc())) {
        delay();
        audit(QStringLiteral("refused: locked out"));
        throw lockedOut;
    }
    const ServerUser* known = m_config.user(user);
    // An unknown name is passed on with an empty hash instead of being refused early. It then goes
    // through the same guard, delay, audit and message as a wrong password whenever verification
    // fails.
    if (!VerifyPassword(known ? known->passwordHash : QString(), password)) {
        // failed() reports whether this failure reached the lockout; in that case the lockout
        // refusal is answered at once instead of the bad-login one.
        const bool nowLocked = m_guard.failed(user, QDateTime::currentDateTimeUtc());
        delay();
        audit(nowLocked ? QStringLiteral("refused: bad password, locked out")
                        : QStringLiteral("refused: bad password"));
        if (nowLocked)
            throw lockedOut;
        throw Refusal{401, CodeBadLogin,
                      QStringLiteral("Неверное имя пользователя или пароль сервера реестра")};
    }
    m_guard.succeeded(user);
    audit(QStringLiteral("ok"));
    // The session ends sessionSeconds from now, and expiresIn gives the client the same number of
    // seconds.
    const Session session{user, workplace, QDateTime::currentDateTimeUtc().addSecs(m_config.sessionSeconds)};
    return {{QStringLiteral("token"), QString::fromLatin1(m_tokens.issue(session))},
            {QStringLiteral("expiresIn"), m_config.sessionSeconds}};
}

QJsonObject RegisterServer::person(Call& call)
{
    QString number;
    bool found = false;
    // The lambda captures number by reference, so the audit line records whatever OraProviderTmp
    // left in it, even when it threw.
    const auto audit = [&](const QString& outcome) {
        m_audit.write({call.session.user, call.session.workplace, call.client, QStringLiteral("person"),
                       number, outcome});
    };
    try {
        const QJsonObject result = m_providers.OraProviderTmp(call.body, number, found);
        audit(found ? QStringLiteral("found") : QStringLiteral("not found"));
        return result;
    } catch (const Refusal& refusal) {
        audit(QStringLiteral("refused: ") + refusal.message);
        throw;
    } catch (...) {
        audit(QStringLiteral("error"));
        throw;
    }
}

QJsonObject RegisterServer::browse(Call& call)
{
    return m_providers.OraProviderSel(call.body);
}

QJsonObject RegisterServer::count(Call& call)
{
    return m_providers.OraProviderSelCount(call.body);
}

QJsonObject RegisterServer::locate(Call& call)
{
    return m_providers.OraProviderSelLocate(call.body);
}

QJsonObject RegisterServer::lookup(Call& call)
{
    return m_providers.OraProviderFSel(call.body);
}
