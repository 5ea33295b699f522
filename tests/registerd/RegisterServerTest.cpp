// The register server driven through the program's own client, and by curl where a test needs to
// send what the program never sends.

#include "RegisterTestServers.h"

#include "central/CentralFillIn.h"
#include "framework/Progress.h"
#include "registerclient/PersonLookup.h"
#include "registerclient/RegisterProtocol.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

// Fixture for the tests below: every test reuses the one set of servers built by RegisterServers,
// and the client gets fresh settings pointing at the shared server. When the servers are not
// ready, SetUp returns with the test already skipped or failed and servers left null.
class RegisterServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!RegisterServersReady())
            return;
        servers = RegisterServers();
        client.setSettings(servers->clientSettings());
    }

    // Reads the shared server's whole audit log; a file that cannot be opened gives an empty
    // string, which then fails the test's checks.
    QString auditLog() const
    {
        QFile file(servers->server->auditLogFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    RegisterTestServers* servers = nullptr;
    RegisterClient client;
};

// Result of one curl call: the HTTP status, 0 when curl printed no number, and the JSON body,
// empty when the body is not a JSON object.
struct CurlAnswer
{
    int status = 0;
    QJsonObject body;
};

// One request by curl, trusting the server's certificate; the body goes through a file, not the
// command line.
CurlAnswer curl(const RegisterServerRun& server, const char* path, const QJsonObject& body,
                const QByteArray& token = {})
{
    // The temporary directory and the request file in it live until the function returns, which is
    // after curl has finished reading the file.
    QTemporaryDir dir;
    QFile request(dir.filePath(QStringLiteral("request.json")));
    request.open(QIODevice::WriteOnly);
    request.write(QJsonDocument(body).toJson());
    request.close();
    // The -w option makes curl print a newline and the HTTP status after the body, so the status
    // is the last line of standard output.
    QStringList args{QStringLiteral("-sS"),
                     QStringLiteral("--cacert"),
                     server.certificateFile(),
                     QStringLiteral("-H"),
                     QStringLiteral("Content-Type: application/json"),
                     QStringLiteral("-w"),
                     QStringLiteral("\n%{http_code}"),
                     QStringLiteral("--data-binary"),
                     QLatin1Char('@') + request.fileName()};
    // With an empty token no Authorization header is sent at all, which is how a request with no
    // token is made below.
    if (!token.isEmpty())
        args << QStringLiteral("-H") << QStringLiteral("Authorization: Bearer ") + QString::fromLatin1(token);
    args << QStringLiteral("https://127.0.0.1:%1%2").arg(server.port()).arg(QLatin1String(path));
    QProcess process;
    process.start(QStringLiteral("curl"), args);
    // Waits at most 20 seconds; the output read afterwards is whatever curl produced by then.
    process.waitForFinished(20000);
    const QByteArray output = process.readAllStandardOutput();
    const qsizetype split = output.lastIndexOf('\n');
    return {output.mid(split + 1).toInt(), QJsonDocument::fromJson(output.left(split)).object()};
}

// Logs in as the office user by curl and returns the session token, or an empty array when the
// answer holds no token.
QByteArray curlLogin(const RegisterServerRun& server)
{
    const CurlAnswer answer = curl(server, RegisterProtocol::LoginPath,
                                   {{QStringLiteral("user"), OfficeUser},
                                    {QStringLiteral("password"), OfficePassword},
                                    {QStringLiteral("workplace"), OfficeWorkplace}});
    return answer.body.value(QStringLiteral("token")).toString().toLatin1();
}

// Each form of number is looked up through the server and also directly on the central connection,
// for both lookup kinds. The remote result must agree field by field with the direct one, so the
// server neither adds nor loses anything.
TEST_F(RegisterServerTest, FindsThePersonByEachFormOfTheNumberAsTheCentralConnectionDoes)
{
    struct Case
    {
        const char* typed;
        PersonLookupKind kind;
        const char* fio;
        const char* shown;
    };
    const Case cases[] = {
        {"1234567890", PersonLookupKind::AppealCard, "СМИРНОВА АННА ПЕТРОВНА", "1234567890"},
        {"7750000012345678", PersonLookupKind::AppealCard, "КОВАЛЕВ ИГОРЬ", "7750000012345678"},
        {"7750000012345678", PersonLookupKind::MeeAct, "КОВАЛЕВ ИГОРЬ", "7750000012345678"},
        {"123456 АБВ", PersonLookupKind::AppealCard, "ЛЕБЕДЕВ ОЛЕГ ИВАНОВИЧ", "123456 АБВ"},
        {"АБВ 123456", PersonLookupKind::MeeAct, "ЛЕБЕДЕВ ОЛЕГ ИВАНОВИЧ", "123456 АБВ"},
        {"АБВ123456", PersonLookupKind::AppealCard, "ЛЕБЕДЕВ ОЛЕГ ИВАНОВИЧ", "123456 АБВ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        const PersonLookupResult remote = client.LookUpPerson(typed, c.kind);
        ASSERT_EQ(remote.status, PersonLookupStatus::Found) << remote.error.toStdString();
        EXPECT_EQ(remote.person.fio, QString::fromUtf8(c.fio));
        EXPECT_EQ(remote.number, QString::fromUtf8(c.shown));
        const PersonLookupResult direct = LookUpPerson(servers->central(), typed, c.kind);
        EXPECT_EQ(remote.person.birthDate, direct.person.birthDate);
        EXPECT_EQ(remote.person.sex, direct.person.sex);
        EXPECT_EQ(remote.person.status, direct.person.status);
        EXPECT_EQ(remote.person.address, direct.person.address);
        EXPECT_EQ(remote.person.company, direct.person.company);
        EXPECT_EQ(remote.person.officeShortName, direct.person.officeShortName);
    }
    // Remote and direct results could agree on wrong values, so the first policy's fields are also
    // checked against known data.
    const PersonLookupResult smirnova =
        client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard);
    EXPECT_EQ(smirnova.person.birthDate, QDate(1980, 5, 17));
    EXPECT_EQ(smirnova.person.sex, 0);
    EXPECT_EQ(smirnova.person.status, 1);
    EXPECT_EQ(smirnova.person.address, QStringLiteral("г. Велмарск, ул. Садовая, д. 12, кв. 4"));
    // A nine-character number is one plain number for the act: nobody has it.
    EXPECT_EQ(client.LookUpPerson(QStringLiteral("АБВ123456"), PersonLookupKind::MeeAct).status,
              PersonLookupStatus::NotFound);
}

// Inputs with quotes and SQL fragments must come back as not found rather than as errors, and the
// final lookup shows the policy table still answers.
TEST_F(RegisterServerTest, NumbersWithQuotesAndSqlFindNobodyAndHarmNothing)
{
    for (const char* typed : {"999", "7750000099999999", "654321 ЯЯ", "'; drop table klv_ps_policy; --",
                              "1' or '1'='1", "123456 АБВ' or 'x'='x"}) {
        SCOPED_TRACE(typed);
        const PersonLookupResult result =
            client.LookUpPerson(QString::fromUtf8(typed), PersonLookupKind::AppealCard);
        EXPECT_EQ(result.status, PersonLookupStatus::NotFound) << result.error.toStdString();
    }
    EXPECT_EQ(client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard).status,
              PersonLookupStatus::Found)
        << "the register is still there";
}

// With a wrong password the refusal must take at least the server's failure delay, and the client
// must be left logged out.
TEST_F(RegisterServerTest, AWrongPasswordIsRefusedAfterADelay)
{
    RegisterServerSettings wrong = servers->clientSettings();
    wrong.password = QStringLiteral("не тот");
    client.setSettings(wrong);
    QElapsedTimer clock;
    clock.start();
    const PersonLookupResult result =
        client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard);
    EXPECT_GE(clock.elapsed(), RegisterTestServers::serverOptions().failureDelayMs);
    EXPECT_EQ(result.status, PersonLookupStatus::Failed);
    EXPECT_EQ(result.error, QStringLiteral("Неверное имя пользователя или пароль сервера реестра"));
    EXPECT_FALSE(client.LoggedIn());

    // An unknown user gets the very same message as a wrong password, so the answer does not show
    // which users exist.
    RegisterServerSettings stranger = servers->clientSettings();
    stranger.user = QStringLiteral("никто");
    client.setSettings(stranger);
    EXPECT_EQ(client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard).error,
              QStringLiteral("Неверное имя пользователя или пароль сервера реестра"))
        << "an unknown user is told nothing more";
}

// Uses the separate lock user, so that locking it out leaves the office user, which the other
// tests share, able to log in.
TEST_F(RegisterServerTest, RepeatedFailuresLockTheUserOutForAWhile)
{
    RegisterServerSettings settings = servers->clientSettings();
    settings.user = LockUser;
    settings.password = QStringLiteral("угадываю");
    client.setSettings(settings);
    QStringList errors;
    // After lockoutFailures wrong passwords, the first refusal is the plain one and the last
    // already reports the temporary lock.
    for (int i = 0; i < RegisterTestServers::serverOptions().lockoutFailures; ++i)
        errors << client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard).error;
    EXPECT_EQ(errors.first(), QStringLiteral("Неверное имя пользователя или пароль сервера реестра"));
    EXPECT_TRUE(errors.last().contains(QStringLiteral("временно заблокирован")))
        << errors.last().toStdString();

    // Once the user is locked, even the right password is refused with the lock message.
    settings.password = LockPassword;
    client.setSettings(settings);
    const PersonLookupResult locked =
        client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard);
    EXPECT_EQ(locked.status, PersonLookupStatus::Failed);
    EXPECT_TRUE(locked.error.contains(QStringLiteral("временно заблокирован"))) << locked.error.toStdString();

    // A fresh client with the office user's settings still gets through: the lock holds for one
    // user only.
    RegisterClient other;
    other.setSettings(servers->clientSettings());
    EXPECT_EQ(other.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard).status,
              PersonLookupStatus::Found)
        << "another user is not locked out";
}

// A token from a real login must work before any bad tokens are tried, so a 401 below cannot come
// from a broken login.
TEST_F(RegisterServerTest, RequestsWithoutAGoodSessionAreRefused)
{
    const QByteArray token = curlLogin(*servers->server);
    ASSERT_FALSE(token.isEmpty());
    const QJsonObject ask{{QStringLiteral("number"), QStringLiteral("1234567890")}};
    EXPECT_EQ(curl(*servers->server, RegisterProtocol::PersonPath, ask, token).status, 200);

    QByteArray forged = token;
    // Puts 'A' at one third of the token's length, or 'B' if that byte already was 'A', so the
    // forged token differs from the real one in exactly one byte.
    forged[forged.size() / 3] = forged[forged.size() / 3] == 'A' ? 'B' : 'A';
    // No token, a changed token and a malformed one must each get the same 401 answer with the
    // session code.
    for (const QByteArray& bad : {QByteArray(), forged, QByteArray("not.a-token")}) {
        SCOPED_TRACE(bad.constData());
        const CurlAnswer answer = curl(*servers->server, RegisterProtocol::PersonPath, ask, bad);
        EXPECT_EQ(answer.status, 401);
        EXPECT_EQ(answer.body.value(QStringLiteral("error")).toString(),
                  QStringLiteral("Вход на сервер реестра не выполнен"));
        EXPECT_EQ(answer.body.value(QStringLiteral("code")).toString(),
                  QLatin1String(RegisterProtocol::CodeSession));
    }
}

// A second server on the same database whose sessions last two seconds, so expiry can be waited
// out within the test.
TEST_F(RegisterServerTest, AnEndedSessionIsRefusedAndTheProgramLogsInAgain)
{
    RegisterServerRun::Options options = RegisterTestServers::serverOptions();
    options.sessionSeconds = 2;
    RegisterServerRun shortSessions(servers->database, options);
    ASSERT_TRUE(shortSessions.started()) << shortSessions.error().toStdString();
    const QByteArray token = curlLogin(shortSessions);
    ASSERT_FALSE(token.isEmpty());
    // The client is pointed at the short-session server and logs in there for its first lookup.
    client.setSettings(servers->clientSettings(shortSessions));
    ASSERT_EQ(client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard).status,
              PersonLookupStatus::Found);

    // 2200 ms is past the two-second session, so the curl token has expired by its next request.
    QThread::msleep(2200);
    const CurlAnswer late = curl(shortSessions, RegisterProtocol::PersonPath,
                                 {{QStringLiteral("number"), QStringLiteral("1234567890")}}, token);
    EXPECT_EQ(late.status, 401);
    EXPECT_EQ(late.body.value(QStringLiteral("error")).toString(),
              QStringLiteral("Сеанс работы с сервером реестра истек"));
    // The client's own next lookup must still succeed, because the client logs in anew instead of
    // reporting the expiry.
    const PersonLookupResult again =
        client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard);
    EXPECT_EQ(again.status, PersonLookupStatus::Found) << again.error.toStdString();
    // A successful login is written as the action login, an empty field and ok, which is the text
    // counted below.
    QFile audit(shortSessions.auditLogFile());
    ASSERT_TRUE(audit.open(QIODevice::ReadOnly));
    // The program renews the two-second session itself before the server would end it.
    EXPECT_EQ(QString::fromUtf8(audit.readAll()).count(QStringLiteral("\tlogin\t\tok")), 3)
        << "curl's login and the program's two";
}

TEST_F(RegisterServerTest, AServerStoppedMidSessionIsToldAtOnceAndAServerThatHangsWithinTheTimeout)
{
    // A server run of its own, built from the shared one, is stopped here so the server the other
    // tests use stays up.
    RegisterServerRun own(*servers->server);
    ASSERT_TRUE(own.started()) << own.error().toStdString();
    RegisterServerSettings settings = servers->clientSettings(own);
    settings.timeoutMs = 1500;
    client.setSettings(settings);
    ASSERT_EQ(client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard).status,
              PersonLookupStatus::Found);

    // Stopped, the server ends cleanly.
    EXPECT_EQ(own.stop(), 0);
    // Errors about an unreachable server begin with the server's address and port.
    const QString name = QStringLiteral("Сервер реестра 127.0.0.1:%1: ").arg(own.port());
    QElapsedTimer clock;
    clock.start();
    const PersonLookupResult stopped =
        client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard);
    // A stopped server's port refuses at once, so the failure must come back before the timeout
    // has passed.
    EXPECT_LT(clock.elapsed(), settings.timeoutMs);
    EXPECT_EQ(stopped.status, PersonLookupStatus::Failed);
    EXPECT_TRUE(stopped.unreachable);
    EXPECT_TRUE(stopped.error.startsWith(name + QStringLiteral("соединение отклонено")))
        << stopped.error.toStdString();

    // A server that accepts the connection and never answers: the wait ends with the timeout.
    RegisterServerRun hanging(*servers->server);
    ASSERT_TRUE(hanging.started());
    // The client moves to the second server, and a first lookup confirms it answers before its
    // process is frozen.
    settings.port = hanging.port();
    client.setSettings(settings);
    ASSERT_EQ(client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard).status,
              PersonLookupStatus::Found);
    // (the process is held still; the system still accepts connections for it)
    ::kill(pid_t(hanging.processId()), SIGSTOP);
    // Timing restarts only after the process is stopped, so the measured wait is the client's own
    // timeout.
    clock.restart();
    const PersonLookupResult silent =
        client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard);
    // The elapsed time is read before the process is resumed; resuming it right after keeps the
    // process from being left stopped.
    const qint64 waited = clock.elapsed();
    ::kill(pid_t(hanging.processId()), SIGCONT);
    // The wait must reach the 1500 ms timeout and end within three seconds of it; the message is
    // expected to show that timeout as 2 s.
    EXPECT_GE(waited, settings.timeoutMs);
    EXPECT_LT(waited, settings.timeoutMs + 3000);
    EXPECT_EQ(silent.error,
              QStringLiteral("Сервер реестра 127.0.0.1:%1: сервер не ответил за 2 с").arg(hanging.port()));
    EXPECT_TRUE(silent.unreachable);
}

TEST_F(RegisterServerTest, ALostDatabaseConnectionIsMadeAgain)
{
    // A first lookup makes sure the server holds database connections before they are ended.
    ASSERT_EQ(client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard).status,
              PersonLookupStatus::Found);
    // The database ends every connection of the server (as a restart of the database would).
    QSqlQuery query(servers->central());
    // Ends every database backend carrying the server's application name; one row from next()
    // shows at least one such connection existed.
    ASSERT_TRUE(query.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                          "where application_name = 'orvela-registerd'")));
    ASSERT_TRUE(query.next());
    // Three lookups in a row must all succeed: the first has to connect again after the loss, and
    // the next ones show the new connection keeps working.
    for (int i = 0; i < 3; ++i) {
        const PersonLookupResult again =
            client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard);
        EXPECT_EQ(again.status, PersonLookupStatus::Found) << again.error.toStdString();
    }
}

TEST_F(RegisterServerTest, OnlyTheFundsCertificateIsTrusted)
{
    // With no certificate file the client falls back to what the system trusts, and the test
    // expects that to reject the server's certificate.
    RegisterServerSettings settings = servers->clientSettings();
    settings.certificateFile.clear();
    client.setSettings(settings);
    const PersonLookupResult systemOnly =
        client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard);
    EXPECT_EQ(systemOnly.status, PersonLookupStatus::Failed);
    EXPECT_TRUE(systemOnly.error.contains(QStringLiteral("сертификат сервера не прошел проверку")))
        << systemOnly.error.toStdString();

    // Another server's certificate vouches for nothing here.
    RegisterServerRun::Options options = RegisterTestServers::serverOptions();
    // A second server with its own certificate; giving its file to the client must not make it
    // accept the shared server, whose port the settings still hold.
    RegisterServerRun stranger(servers->database, options);
    ASSERT_TRUE(stranger.started());
    settings.certificateFile = stranger.certificateFile();
    client.setSettings(settings);
    EXPECT_TRUE(client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard)
                    .error.contains(QStringLiteral("сертификат сервера не прошел проверку")));

    // A certificate file that cannot be read is reported with its path.
    settings.certificateFile = QStringLiteral("/нет/такого/файла.crt");
    client.setSettings(settings);
    EXPECT_EQ(client.LookUpPerson(QStringLiteral("1234567890"), PersonLookupKind::AppealCard).error,
              QStringLiteral("Файл сертификата сервера реестра /нет/такого/файла.crt не прочитан"));

    // The server speaks nothing but TLS.
    QProcess plain;
    // curl exits nonzero when the exchange fails, which shows the server's port does not answer
    // plain HTTP.
    plain.start(QStringLiteral("curl"),
                {QStringLiteral("-sS"), QStringLiteral("-d"), QStringLiteral("{}"),
                 QStringLiteral("http://127.0.0.1:%1/login").arg(servers->server->port())});
    plain.waitForFinished(20000);
    EXPECT_NE(plain.exitCode(), 0);
}

TEST_F(RegisterServerTest, TheAuditLogTellsWhoLookedWhatUpAndKeepsNoSecret)
{
    const QString number = QStringLiteral("7750000012345678");
    // One found and one not-found lookup give two audit lines with known outcomes.
    ASSERT_EQ(client.LookUpPerson(number, PersonLookupKind::AppealCard).status, PersonLookupStatus::Found);
    ASSERT_EQ(client.LookUpPerson(QStringLiteral("555"), PersonLookupKind::AppealCard).status,
              PersonLookupStatus::NotFound);
    const QByteArray token = curlLogin(*servers->server);
    // The number sent by curl carries tabs and a newline shaped like extra fields and a second
    // line; the checks below require that it cannot change the line layout.
    curl(*servers->server, RegisterProtocol::PersonPath,
         {{QStringLiteral("number"), QStringLiteral("1234567890\t\tforged\tfound\nline")}}, token);

    const QString log = auditLog();
    const QStringList lines = log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Returns the first line that contains part, split at tabs into fields, or an empty list when
    // no line has it.
    const auto lineWith = [&lines](const QString& part) {
        for (const QString& line : lines) {
            if (line.contains(part))
                return line.split(QLatin1Char('\t'));
        }
        return QStringList();
    };
    // Tabs on both sides match only a whole number field, not a longer text that contains the
    // number.
    const QStringList found = lineWith(QLatin1Char('\t') + number + QLatin1Char('\t'));
    // Seven fields: time, user, workplace, client address, action, number and outcome.
    ASSERT_EQ(found.size(), 7) << log.toStdString();
    EXPECT_TRUE(QDateTime::fromString(found[0], Qt::ISODateWithMs).isValid()) << found[0].toStdString();
    EXPECT_EQ(found.mid(1), (QStringList{OfficeUser, OfficeWorkplace, QStringLiteral("127.0.0.1"),
                                         QStringLiteral("person"), number, QStringLiteral("found")}));
    EXPECT_EQ(lineWith(QStringLiteral("\t555\t")).value(6), QStringLiteral("not found"));
    // Every line, including the one for the curl number with tabs, must keep exactly six tabs.
    for (const QString& line : lines)
        EXPECT_EQ(line.count(QLatin1Char('\t')), 6)
            << "a client's text cannot make a line: " << line.toStdString();
    // Neither the password nor the token, whole or its first 20 characters, may appear in the
    // audit log or in the server's error output.
    for (const QString& secret :
         {OfficePassword, QString::fromLatin1(token), QString::fromLatin1(token.left(20))}) {
        EXPECT_FALSE(log.contains(secret));
        EXPECT_FALSE(servers->server->errors().contains(secret));
    }
    // The audit log must be readable neither by its group nor by others.
    EXPECT_EQ(QFile(servers->server->auditLogFile()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFileDevice::Permissions());
}

// Requests by curl for a table or column the server does not list are refused with 403 and a
// message naming what was asked for.
TEST_F(RegisterServerTest, OnlyTheListedTablesAndColumnsAreServed)
{
    const QByteArray token = curlLogin(*servers->server);
    struct Case
    {
        const char* path;
        QJsonObject body;
        const char* error;
    };
    // Cases: an existing table that is not served, a system table, an order column carrying extra
    // SQL, and a search on a column not allowed for search.
    const Case cases[] = {
        {RegisterProtocol::BrowsePath,
         {{QStringLiteral("table"), QStringLiteral("klv_ps_policy")}},
         "Таблица \"klv_ps_policy\" не предоставляется сервером реестра"},
        {RegisterProtocol::CountPath,
         {{QStringLiteral("table"), QStringLiteral("pg_authid")}},
         "Таблица \"pg_authid\" не предоставляется сервером реестра"},
        {RegisterProtocol::BrowsePath,
         {{QStringLiteral("table"), QStringLiteral("klv_ps_mkb")},
          {QStringLiteral("order"), QStringLiteral("nmkb; drop")}},
         "Столбец \"nmkb; drop\" таблицы klv_ps_mkb не предоставляется сервером реестра"},
        {RegisterProtocol::LookupPath,
         {{QStringLiteral("table"), QStringLiteral("klv_ps_mkb")},
          {QStringLiteral("column"), QStringLiteral("nmkb")},
          {QStringLiteral("value"), QStringLiteral("Холера")}},
         "Поиск по столбцу \"nmkb\" таблицы klv_ps_mkb не предоставляется сервером реестра"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const CurlAnswer answer = curl(*servers->server, c.path, c.body, token);
        EXPECT_EQ(answer.status, 403);
        EXPECT_EQ(answer.body.value(QStringLiteral("error")).toString(), QString::fromUtf8(c.error));
    }
}

TEST_F(RegisterServerTest, TheFillInLooksBirthDatesUpThroughTheServer)
{
    // A default QSqlDatabase is not valid, so the fill-in can reach the register only through the
    // client; with no client either, it reports NoAccess.
    const QSqlDatabase noCentral;
    const InsuredLookup found = FindInsuredByPolicy(noCentral, &client, QStringLiteral("1234567890"));
    EXPECT_EQ(found.code, InsuredLookupCode::Found);
    EXPECT_EQ(found.birthDate, QDate(1980, 5, 17));
    EXPECT_EQ(found.sex, 0);
    EXPECT_EQ(FindInsuredByPolicy(noCentral, &client, QStringLiteral("999")).code,
              InsuredLookupCode::NotFound);
    EXPECT_EQ(FindInsuredByPolicy(noCentral, nullptr, QStringLiteral("1234567890")).code,
              InsuredLookupCode::NoAccess);

    // A server that is down is asked once in a run: every appeal after it counts as a failed look-up.
    TestDatabase database;
    // A local database with three appeals, one per form of policy number, none of them with a
    // birth date yet.
    const QString guid = database.addWorkplace();
    for (const char* number : {"1234567890", "7750000012345678", "123456 АБВ"})
        database.exec(QStringLiteral("insert into compl (guid_, in_dat, d_npol) values (?, '2025-01-10', ?)"),
                      {guid, QString::fromUtf8(number)});
    // Takes the port of a server that is started and destroyed when the block ends, so nothing is
    // expected to listen there afterwards.
    int downPort = 0;
    {
        RegisterServerRun stopped(*servers->server);
        ASSERT_TRUE(stopped.started());
        downPort = stopped.port();
    }
    RegisterServerSettings down = servers->clientSettings();
    down.port = downPort;
    client.setSettings(down);
    // Counts the requests the client sends during the fill-in.
    QSignalSpy requests(&client, &RegisterClient::requestSent);
    NullProgress progress;
    // With the server down the fill-in still finishes, sends one request for the three appeals and
    // fills no birth date.
    EXPECT_EQ(FillBirthDatesAndSex(database.db(), noCentral, &client, progress).kind, FillInOutcome::Done);
    EXPECT_EQ(requests.count(), 1);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from compl where d_dr is not null")).toInt(),
              0);

    // With the working server all three appeals get their birth dates, read back in insertion
    // order.
    client.setSettings(servers->clientSettings());
    EXPECT_EQ(FillBirthDatesAndSex(database.db(), noCentral, &client, progress).kind, FillInOutcome::Done);
    EXPECT_EQ(database.column(QStringLiteral("select d_dr from compl order by compl_id")),
              (QStringList{QStringLiteral("1980-05-17"), QStringLiteral("1975-01-02"),
                           QStringLiteral("1990-12-31")}));
}

} // namespace
