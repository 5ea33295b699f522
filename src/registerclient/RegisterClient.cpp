/*
 * Speaks the register server's JSON-over-HTTPS protocol synchronously. post builds one TLS
 * request, waits in a local event loop bounded by the settings' timeout, and returns the decoded
 * answer object together with its HTTP status. login gets a token and a session end time through
 * post. Call makes sure a session is open through ConnectAppServer, posts with the token, and
 * after a session refusal logs in once more and repeats the request. m_token and m_sessionEnds are
 * the shared session state; Disconnect clears them on new settings, at the start of each login,
 * and when a session request gets no answer.
 */
#include "registerclient/RegisterClient.h"

#include "framework/Error.h"
#include "registerclient/RegisterProtocol.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace RegisterProtocol;

namespace {

// A session is renewed this long before the server would end it.
constexpr int SessionMarginSeconds = 30;

struct LaterDeleter
{
    // Lets unique_ptr release the reply through deleteLater, so the reply is deleted only once
    // control is back in an event loop.
    void operator()(QObject* object) const { object->deleteLater(); }
};

QString sslErrorsText(const QList<QSslError>& errors)
{
    QStringList texts;
    for (const QSslError& error : errors)
        texts << error.errorString();
    // A TLS error repeated for several certificates is listed once.
    texts.removeDuplicates();
    return texts.join(QStringLiteral("; "));
}

// Our own timeout takes precedence over the reply's error code. Seconds round up, so 10000 ms
// reads as 10 s and 1500 ms as 2 s.
QString transportCause(const QNetworkReply& reply, bool timedOut, int timeoutMs,
                       const QList<QSslError>& sslErrors)
{
    if (timedOut)
        return QStringLiteral("сервер не ответил за %1 с").arg((timeoutMs + 999) / 1000);
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("соединение отклонено (сервер не запущен или указан не тот порт)");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("адрес не найден");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("сервер закрыл соединение");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("сервер не ответил вовремя");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("сертификат сервера не прошел проверку") +
               (sslErrors.isEmpty() ? QString()
                                    : QStringLiteral(" (") + sslErrorsText(sslErrors) + QLatin1Char(')'));
    default:
        return reply.errorString();
    }
}

// The server's own text of a refusal, shown as it is.
QString refusalText(const QJsonObject& answer, int status)
{
    const QString text = answer.value(QStringLiteral("error")).toString();
    // A missing or empty "error" field falls back to a text naming the HTTP status.
    return text.isEmpty() ? QStringLiteral("сервер реестра отказал в запросе (код %1)").arg(status) : text;
}

} // namespace

RegisterClient::RegisterClient(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
}

RegisterClient::~RegisterClient() = default;

void RegisterClient::setSettings(const RegisterServerSettings& settings)
{
    // Equal settings keep the session and the cached connections.
    if (settings == m_settings)
        return;
    m_settings = settings;
    // Ending the session makes the next call log in again under the new user or address.
    Disconnect();
    // Connections to the old address or with the old certificates are not reused.
    m_network->clearConnectionCache();
    m_network->clearAccessCache();
}

QString RegisterClient::ServerName() const
{
    return QStringLiteral("Сервер реестра %1:%2").arg(m_settings.address.trimmed()).arg(m_settings.port);
}

bool RegisterClient::LoggedIn() const
{
    return !m_token.isEmpty() && QDateTime::currentDateTimeUtc() < m_sessionEnds;
}

void RegisterClient::Disconnect()
{
    m_token.clear();
    m_sessionEnds = {};
}

void RegisterClient::ConnectAppServer()
{
    if (!LoggedIn())
        login();
}

void RegisterClient::login()
{
    // Clearing the old session first means a failed login leaves the client logged out.
    Disconnect();
    if (m_settings.user.trimmed().isEmpty())
        throw Error(ServerName() +
                    QStringLiteral(": не указано имя пользователя сервера (Параметры, страница "
                                   "\"Соединение\")"));
    int status = 0;
    const QJsonObject answer = post(LoginPath,
                                    {{QStringLiteral("user"), m_settings.user.trimmed()},
                                     {QStringLiteral("password"), m_settings.password},
                                     {QStringLiteral("workplace"), m_settings.workplace.trimmed()}},
                                    false, status);
    if (status != 200)
        throw Error(refusalText(answer, status));
    m_token = answer.value(QStringLiteral("token")).toString().toLatin1();
    const int lifetime = answer.value(QStringLiteral("expiresIn")).toInt();
    // The session is counted as ending SessionMarginSeconds early, but never before half its
    // lifetime: expiresIn 3600 gives 3570 s, and expiresIn 40 gives max(10, 20) = 20 s. A missing
    // expiresIn reads as 0, so the session counts as already ended.
    m_sessionEnds =
        QDateTime::currentDateTimeUtc().addSecs(std::max(lifetime - SessionMarginSeconds, lifetime / 2));
    if (m_token.isEmpty())
        throw Error(ServerName() + QStringLiteral(": сервер не выдал ключ сеанса"));
}

QJsonObject RegisterClient::Call(const char* path, const QJsonObject& body)
{
    // login throws on any refusal, so no request reaches post without a token.
    ConnectAppServer();
    int status = 0;
    QJsonObject answer = post(path, body, true, status);
    // Only a 401 carrying the session code leads to a new login. The second answer is not retried
    // again, and any other non-200 status is thrown as the server's text.
    if (status == 401 && answer.value(QStringLiteral("code")).toString() == QLatin1String(CodeSession)) {
        // The server ended the session sooner than it said (restarted with a new key): one new login.
        login();
        answer = post(path, body, true, status);
    }
    if (status != 200)
        throw Error(refusalText(answer, status));
    return answer;
}

PersonLookupResult RegisterClient::LookUpPerson(const QString& typed, PersonLookupKind kind)
{
    const PolicyCondition condition = ChoosePolicyCondition(typed, kind);
    PersonLookupResult result;
    result.number = condition.number;
    // As in the database lookup, an empty or impossible number is NotFound and no request is sent.
    if (condition.number.isEmpty() || condition.matchesNothing)
        return result;
    QJsonObject answer;
    try {
        answer = Call(PersonPath, {{QStringLiteral("number"), condition.number},
                                   {QStringLiteral("kind"), kind == PersonLookupKind::MeeAct
                                                                ? QStringLiteral("mee")
                                                                : QStringLiteral("appeal")}});
    } catch (const ServerUnreachable& e) {
        // This handler comes before the Error one because ServerUnreachable derives from Error;
        // only this case sets unreachable.
        result.status = PersonLookupStatus::Failed;
        result.error = e.text();
        result.unreachable = true;
        return result;
    } catch (const Error& e) {
        result.status = PersonLookupStatus::Failed;
        result.error = e.text();
        return result;
    }
    QList<QVariantList> rows;
    // Each JSON row array is taken by position as PersonLookupFromRows expects; its birth date
    // arrives as text, which dateOf accepts.
    for (const QJsonValue& row : answer.value(QStringLiteral("rows")).toArray())
        rows << row.toArray().toVariantList();
    return PersonLookupFromRows(condition.number, rows);
}

QJsonObject RegisterClient::post(const char* path, const QJsonObject& body, bool withSession, int& status)
{
    const QString host = m_settings.address.trimmed();
    // An empty address fails before any network use.
    if (host.isEmpty())
        throw Error(QStringLiteral("Не указан адрес сервера реестра (Параметры, страница \"Соединение\")"));
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPort(m_settings.port);
    url.setPath(QLatin1String(path));
    if (!url.isValid())
        throw Error(ServerName() + QStringLiteral(": неверный адрес"));

    // The peer is verified against the default CA store plus any PEM certificates from the
    // settings' file. A file that yields no certificates is an error rather than a fallback to the
    // store alone.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_settings.certificateFile.trimmed().isEmpty()) {
        const QList<QSslCertificate> fund =
            QSslCertificate::fromPath(m_settings.certificateFile.trimmed(), QSsl::Pem);
        if (fund.isEmpty())
            throw Error(QStringLiteral("Файл сертификата сервера реестра %1 не прочитан")
                            .arg(m_settings.certificateFile));
        tls.addCaCertificates(fund);
    }
    QNetworkRequest request(url);
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // With HTTP/2 off and redirects not followed, each call is one exchange with the configured
    // host. A 3xx answer surfaces as a status other than 200.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (withSession)
        request.setRawHeader("Authorization", "Bearer " + m_token);

    // The reply is owned for the whole call and released by deleteLater on every exit, the throws
    // below included.
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(
        m_network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    Q_EMIT requestSent(QLatin1String(path));
    QList<QSslError> sslErrors;
    // The handler only records the TLS errors for the failure text; it does not ignore them, so
    // the handshake still fails.
    connect(reply.get(), &QNetworkReply::sslErrors, this,
            [&sslErrors](const QList<QSslError>& errors) { sslErrors = errors; });
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    bool timedOut = false;
    // The flag is set before abort, because abort ends the reply and the loop. Afterwards the flag
    // tells our timeout apart from the aborted reply's own error code.
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A zero or negative timeout becomes 1 ms, not an unlimited wait.
    timer.start(std::max(m_settings.timeoutMs, 1));
    // The loop runs only while the reply is pending, since a finished signal that was already
    // emitted would never quit it. User input is held, while other events such as painting still
    // run.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    // Removes this client's connections to the reply, so the sslErrors handler, which refers to a
    // local, cannot fire after return.
    reply->disconnect(this);

    status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP answer arrived at all (refused, unresolved, TLS failure or aborted),
    // so the result is ServerUnreachable. A session request also drops the session, so the next
    // call logs in again.
    if (timedOut || status == 0) {
        if (withSession)
            Disconnect();
        throw ServerUnreachable(ServerName() + QStringLiteral(": ") +
                                transportCause(*reply, timedOut, m_settings.timeoutMs, sslErrors));
    }
    // Every HTTP answer, error statuses included, must be a JSON object; the caller decides by the
    // status.
    const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
    if (!answer.isObject())
        throw Error(ServerName() + QStringLiteral(": ответ сервера не прочитан (код %1)").arg(status));
    return answer.object();
}
