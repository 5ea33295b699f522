/*
 * Starts its own PostgreSQL server, fills the central register with a million persons, starts the
 * register server over it and logs in 32 TLS clients. It then makes two look-up runs of fixed
 * size: a free run, where each client asks as fast as it can, and a paced run at 500 look-ups a
 * second in total. Each client records its own times; run merges and sorts them for the
 * percentiles. Setup goes database, fill, server, clients; teardown drops the clients, then stops
 * the server, then closes and removes the central connection.
 */
#include "RegisterServerBench.h"

#include "registerclient/RegisterProtocol.h"
#include "support/CentralRegister.h"
#include "support/PgServer.h"
#include "support/RegisterServerRun.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Both the number of rows generated and the top of the random range in someNumber, so every number
// not prefixed with 999 names a generated person.
constexpr int Persons = 1000000;
constexpr int Clients = 32;
// Look-ups are shared among the clients by integer division: 8000 / 32 = 250 each. For the paced
// run, 10000 / 32 = 312 each, so it makes 9984 look-ups.
constexpr int FreeLookups = 8000;
constexpr int PacedLookups = 10000;
// Each client's interval between look-ups is Clients / PacedRate = 32 / 500 = 0.064 s.
constexpr int PacedRate = 500; // look-ups a second, all clients together

const QString BenchUser = QStringLiteral("bench");
const QString BenchPassword = QStringLiteral("bench password");

const QString CentralConnection = QStringLiteral("bench_central");

// Every person has all three forms of number: the plain number 1000000000 + n, the unified policy 77
// followed by n in 14 digits, and the certificate n (6 digits, modulo a million) of series АБ and the
// millions' letter.
bool fillRegister(const PgServer& server)
{
    QString error;
    if (!OpenCentralConnection(server, CentralConnection, error) ||
        !CreateCentralRegister(CentralConnection, error)) {
        std::fprintf(stderr, "central: %s\n", qPrintable(error));
        return false;
    }
    QSqlQuery query(QSqlDatabase::database(CentralConnection, false));
    // A single insert…select over generate_series builds every person inside the server. The
    // following analyze gives the planner statistics before the look-ups start. For n = 1 the row
    // gets npolice 1000000001 and uip "77" followed by n zero-padded to 14 digits; uipfacet and
    // uipnpp are cut from that uip.
    for (const QString& statement :
         {QStringLiteral(
              "insert into klv_ps_policy (npolice, uip, uipfacet, uipnpp, vpolic, npolic, spolic, family, "
              "name, father, bday, sex, nsdoc, sdoc, ndoc, city_id, street_npp, house, room, smo_id, "
              "status, phone, office_id, terr_id) "
              "select 1000000000 + n, u, substr(u, 3, 8), substr(u, 11, 5)::int, 3, "
              "lpad((n % 1000000)::text, 6, '0'), 'АБ' || chr(1040 + n / 1000000), "
              "'ФАМИЛИЯ' || (n % 5000), 'ИМЯ' || (n % 300), 'ОТЧЕСТВО' || (n % 200), "
              "date '1940-01-01' + (n % 25000), n % 2, 'паспорт', '75' || (n % 90), "
              "lpad(n::text, 6, '0'), 27, 5, (n % 200)::text, (n % 90)::text, 1 + n % 2, n % 2, "
              "'8-900-' || n, 10, 27 "
              "from (select n, '77' || lpad(n::text, 14, '0') u from generate_series(1, %1) n) s")
              .arg(Persons),
          QStringLiteral("analyze")}) {
        if (!query.exec(statement)) {
            std::fprintf(stderr, "central: %s\n", qPrintable(query.lastError().text()));
            return false;
        }
    }
    return true;
}

// A policy number of one of the three forms; one in twenty is nobody's.
std::string someNumber(QRandomGenerator& random)
{
    // The high bound is exclusive, so n runs from 1 to Persons.
    const int n = int(random.bounded(1, Persons + 1));
    // A form of 0 (one in twenty) gives a number nobody has. The other 19 values split by form % 3
    // into 6 plain numbers, 7 unified policies and 6 certificates.
    const int form = int(random.bounded(20));
    if (form == 0)
        return "999" + std::to_string(n);
    if (form % 3 == 0)
        return std::to_string(1000000000LL + n);
    if (form % 3 == 1) {
        const std::string digits = std::to_string(n);
        // n = 42 gives "77", 12 zeros and "42": 16 characters.
        return "77" + std::string(14 - digits.size(), '0') + digits;
    }
    // Only n = 1000000 gets letter offset 1 and the digits "000000"; every smaller n has offset 0.
    const std::string digits = std::to_string(n % 1000000);
    const QString series = QStringLiteral("АБ") + QChar(0x0410 + n / 1000000);
    return std::string(6 - digits.size(), '0') + digits + " " + series.toStdString();
}

std::string jsonText(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// One client: its own TLS connection, kept alive, logged in once.
class BenchClient
{
public:
    // Connects over loopback and checks the server's certificate against the file the server
    // wrote.
    BenchClient(int port, const std::string& certificate) : m_http("127.0.0.1", port)
    {
        m_http.set_ca_cert_path(certificate.c_str());
        m_http.enable_server_certificate_verification(true);
        m_http.set_keep_alive(true);
        // A request goes out in two writes (head and body): without this the second waits for the
        // server's delayed acknowledgement.
        m_http.set_tcp_nodelay(true);
        // Both timeouts are 10 seconds.
        m_http.set_connection_timeout(10);
        m_http.set_read_timeout(10);
    }

    // Must succeed before lookUp: it stores the Bearer token header that every look-up sends. It
    // returns false when there is no answer or when the status is not 200.
    bool login()
    {
        const auto answer = m_http.Post(RegisterProtocol::LoginPath,
                                        jsonText({{QStringLiteral("user"), BenchUser},
                                                  {QStringLiteral("password"), BenchPassword},
                                                  {QStringLiteral("workplace"), QStringLiteral("нагрузка")}}),
                                        "application/json");
        if (!answer || answer->status != 200)
            return false;
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(answer->body)).object();
        m_headers = {
            {"Authorization", "Bearer " + body.value(QStringLiteral("token")).toString().toStdString()}};
        return true;
    }

    // The time of one look-up in milliseconds; negative when it failed.
    double lookUp(const std::string& number)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto answer = m_http.Post(
            RegisterProtocol::PersonPath, m_headers,
            jsonText({{QStringLiteral("number"), QString::fromStdString(number)}}), "application/json");
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // A missing answer, or any status other than 200, gives -1, which run counts as an error.
        return answer && answer->status == 200 ? ms : -1;
    }

private:
    httplib::SSLClient m_http;
    httplib::Headers m_headers;
};

// The sorted times of the successful look-ups in ms, the count of failed look-ups, and the wall
// seconds of the whole run.
struct RunResult
{
    std::vector<double> times;
    int errors = 0;
    double seconds = 0;
};

// `total` look-ups spread over the clients; with a rate, each client keeps its share of the rate
// (its look-ups start on a schedule, never sooner), else the clients ask as fast as they can.
RunResult run(std::vector<std::unique_ptr<BenchClient>>& clients, int total, int rate)
{
    // Integer division: any remainder of total is never asked.
    const int each = total / int(clients.size());
    // Each thread writes only its own vector, so no lock is needed; the vectors are merged after
    // the join.
    std::vector<std::vector<double>> times(clients.size());
    std::atomic<int> errors{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (size_t c = 0; c < clients.size(); ++c) {
        threads.emplace_back([&, c] {
            // The seeds depend only on c, so each run gives client c the same sequence of numbers.
            QRandomGenerator random(quint32(c + 1));
            // With no rate the interval is zero and no thread sleeps. Client c starts c/32 of an
            // interval late, so client 16 starts 32 ms after start.
            const auto interval = rate > 0 ? std::chrono::duration<double>(double(clients.size()) / rate)
                                           : std::chrono::duration<double>(0);
            // The clients' schedules are staggered over one interval.
            auto next = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    interval * (double(c) / double(clients.size())));
            for (int i = 0; i < each; ++i) {
                if (rate > 0) {
                    // next advances by one interval whatever the actual time. After a slow look-up
                    // the following ones start at once until the client is back on schedule.
                    std::this_thread::sleep_until(next);
                    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
                }
                const double ms = clients[c]->lookUp(someNumber(random));
                if (ms < 0)
                    ++errors;
                else
                    times[c].push_back(ms);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    RunResult result;
    // Includes starting and joining the threads.
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.errors = errors;
    for (const auto& some : times)
        result.times.insert(result.times.end(), some.begin(), some.end());
    std::sort(result.times.begin(), result.times.end());
    return result;
}

double percentile(const std::vector<double>& sorted, double share)
{
    if (sorted.empty())
        return 0;
    // The index is share × size, truncated and clamped to the last element. For 9984 times, 0.99
    // gives 9884 and 0.5 gives 4992; an empty run gives 0.
    return sorted[std::min(sorted.size() - 1, size_t(share * double(sorted.size())))];
}

} // namespace

int RunRegisterServerBench(void (*print)(const char*, double, const char*))
{
    PgServer database;
    if (!database.started()) {
        std::fprintf(stderr, "orvela-bench: %s\n", qPrintable(database.error()));
        return 1;
    }
    std::fprintf(stderr, "filling the register with %d persons...\n", Persons);
    if (!fillRegister(database))
        return 1;
    RegisterServerRun::Options options;
    options.users = {{BenchUser, BenchPassword}};
    // The server gets 64 threads and 4 database connections.
    options.threads = 64;
    options.databaseConnections = 4;
    RegisterServerRun server(database, options);
    if (!server.started()) {
        std::fprintf(stderr, "orvela-bench: %s\n", qPrintable(server.error()));
        return 1;
    }
    std::vector<std::unique_ptr<BenchClient>> clients;
    for (int c = 0; c < Clients; ++c) {
        clients.push_back(
            std::make_unique<BenchClient>(server.port(), server.certificateFile().toStdString()));
        // One refused login ends the benchmark with 1.
        if (!clients.back()->login()) {
            std::fprintf(stderr, "orvela-bench: login refused\n");
            return 1;
        }
    }
    const RunResult free = run(clients, FreeLookups, 0);
    const RunResult paced = run(clients, PacedLookups, PacedRate);
    // The free rate counts only successful look-ups. paced_rate counts both successes and errors,
    // so a value near 500 shows the pace was held.
    print("register_server.lookups_per_s", double(free.times.size()) / free.seconds, "lookups/s");
    print("register_server.p99_ms", percentile(paced.times, 0.99), "ms");
    print("register_server.p50_ms", percentile(paced.times, 0.5), "ms");
    print("register_server.paced_rate", double(paced.times.size() + paced.errors) / paced.seconds,
          "lookups/s");
    print("register_server.errors", free.errors + paced.errors, "lookups");
    // The clients are destroyed before the server stops, and the connection is closed before it is
    // removed.
    clients.clear();
    server.stop();
    QSqlDatabase::database(CentralConnection, false).close();
    QSqlDatabase::removeDatabase(CentralConnection);
    return 0;
}
