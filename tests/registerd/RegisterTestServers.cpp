/*
 * Builds, once per test program, the servers the register server tests share: a database, the
 * central register and its directories filled through one named connection, and a register server
 * on that database. RegisterServers makes the one attempt on its first call and keeps the result,
 * including any error, in a function-local static. Later calls return that result, or null unless
 * the server started. RequireRegisterServers turns a missing result into a skip or a failure, and
 * a global test environment drops the connection and the servers after all tests.
 */
#include "RegisterTestServers.h"

#include "support/CentralRegister.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString CentralConnection = QStringLiteral("registerd_central");

// A function-local static, so the holder exists on first use whatever order other files' statics
// are built in.
std::unique_ptr<RegisterTestServers>& shared()
{
    static std::unique_ptr<RegisterTestServers> servers;
    return servers;
}

// Set on the first call to RegisterServers, so a failed start is not retried by later tests.
bool started = false;

// Stops the servers when the program's tests end (before the application object goes).
class StopServers : public ::testing::Environment
{
public:
    // The connection is removed before the servers it points at are destroyed.
    void TearDown() override
    {
        RemoveCentralConnection(CentralConnection);
        shared().reset();
    }
};
[[maybe_unused]] ::testing::Environment* const stopServers =
    ::testing::AddGlobalTestEnvironment(new StopServers);

} // namespace

QSqlDatabase RegisterTestServers::central() const
{
    return QSqlDatabase::database(CentralConnection, false);
}

RegisterServerRun::Options RegisterTestServers::serverOptions()
{
    RegisterServerRun::Options options;
    // Two users, so the lockout test can lock one without blocking the other.
    options.users = {{OfficeUser, OfficePassword}, {LockUser, LockPassword}};
    return options;
}

RegisterServerSettings RegisterTestServers::clientSettings() const
{
    return clientSettings(*server);
}

RegisterServerSettings RegisterTestServers::clientSettings(const RegisterServerRun& other) const
{
    RegisterServerSettings settings;
    settings.address = QStringLiteral("127.0.0.1");
    settings.port = other.port();
    settings.certificateFile = other.certificateFile();
    settings.user = OfficeUser;
    settings.password = OfficePassword;
    settings.workplace = OfficeWorkplace;
    // Each setting points at the given run's port and certificate on the local address, logs in as
    // the office user and waits at most 5000 ms.
    settings.timeoutMs = 5000;
    return settings;
}

RegisterTestServers* RegisterServers()
{
    if (!started) {
        started = true;
        auto servers = std::make_unique<RegisterTestServers>();
        if (!servers->database.started()) {
            servers->error = servers->database.error();
        } else if (!FillCentralRegister(servers->database, CentralConnection, servers->error) ||
                   !FillCentralDirectories(CentralConnection, servers->error)) {
        } else {
            servers->server =
                std::make_unique<RegisterServerRun>(servers->database, RegisterTestServers::serverOptions());
            if (!servers->server->started())
                servers->error = servers->server->error();
        }
        shared() = std::move(servers);
    }
    RegisterTestServers* servers = shared().get();
    // Null both when building failed and when the server did not start.
    return servers && servers->server && servers->server->started() ? servers : nullptr;
}

void RequireRegisterServers()
{
    if (RegisterServers())
        return;
    const RegisterTestServers* servers = shared().get();
    // Without a database the tests are skipped; a database that started while a later step failed
    // is reported as a failure.
    if (!servers || !servers->database.started())
        GTEST_SKIP() << (servers ? servers->error.toStdString() : std::string("no servers"));
    FAIL() << servers->error.toStdString();
}

bool RegisterServersReady()
{
    RequireRegisterServers();
    return !::testing::Test::IsSkipped() && !::testing::Test::HasFatalFailure();
}

bool RegisterServersReadyWithRows()
{
    if (!RegisterServersReady())
        return false;
    AddCentralRows();
    return !::testing::Test::HasFatalFailure();
}

void CentralExec(const QString& sql)
{
    // Must run only once the servers are ready, since the result of RegisterServers() is used
    // without a check.
    QSqlQuery query(RegisterServers()->central());
    ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString() << "\n" << sql.toStdString();
}

void AddCentralRows()
{
    static bool added = false;
    if (added)
        return;
    // Marked before the inserts, so a failing insert is not run again by later tests.
    added = true;
    // Codes Z00 to Z99 with names numbered (n*37)%100; as 37 and 100 share no factor, each name
    // number 000 to 099 appears once in a shuffled order, e.g. Z03 gets 'Диагноз 011'.
    CentralExec(
        QStringLiteral("insert into klv_ps_mkb select 'Z' || lpad(n::text, 2, '0'), "
                       "'Диагноз ' || lpad(((n * 37) % 100)::text, 3, '0') from generate_series(0, 99) n"));
    // Seventy points with ids 5001 to 5070; every fourth has no district and the rest cycle
    // through three, e.g. n=4 gets null and n=5 gets 'Участок 2'.
    CentralExec(QStringLiteral("insert into klv_ps_lpu_v select 5000 + n, 1, 'Пункт ' || n, "
                               "case when n % 4 = 0 then null else 'Участок ' || (n % 3) end, null "
                               "from generate_series(1, 70) n"));
    QSqlQuery query(RegisterServers()->central());
    // The insurer name is bound as a value rather than written into the SQL text.
    query.prepare(QStringLiteral("insert into klv_ps_smo (smo_id, name) values (77, ?)"));
    query.addBindValue(OddInsurerName);
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
}
