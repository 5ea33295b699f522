// orvela-registerd: the fund's register server. It serves the central register of insured persons
// and the central directories over HTTPS to the offices that have no connection of their own to
// the central database.
//
//   orvela-registerd --config FILE      serve until SIGTERM or SIGINT
//   orvela-registerd --hash-password    read a password from standard input, print its hash for
//                                       the "users" of the configuration file
//
// Once the address is bound it prints "orvela-registerd: порт N" on standard output. Exit codes:
// 0 stopped by a signal; 1 the configuration, the certificate or the address cannot be used; 2 a
// wrong command line.

#include "registerd/PasswordHash.h"
#include "registerd/RegisterServer.h"

#include <QCoreApplication>
#include <QTextStream>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

int usage()
{
    std::fputs("usage: orvela-registerd --config FILE | --hash-password\n", stderr);
    return 2;
}

// The password from standard input, not echoed when it is a terminal.
QByteArray readPassword()
{
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::fputs("Пароль: ", stderr);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    return QByteArray::fromStdString(line);
}

int hashPassword()
{
    if (!InitPasswordHashing())
        return 1;
    const QByteArray password = readPassword();
    if (password.isEmpty()) {
        std::fputs("пустой пароль не принимается\n", stderr);
        return 1;
    }
    std::puts(HashPassword(password).toLatin1().constData());
    return 0;
}

int serve(const QString& configPath)
{
    // Every thread made from here on has SIGTERM and SIGINT blocked: one thread waits for them and
    // stops the server, which then finishes the requests under way.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ServerConfig config;
    QString error;
    if (!ReadServerConfig(configPath, config, error)) {
        std::fprintf(stderr, "orvela-registerd: %s\n", error.toUtf8().constData());
        return 1;
    }
    RegisterServer server(std::move(config));
    if (!server.start(error)) {
        std::fprintf(stderr, "orvela-registerd: %s\n", error.toUtf8().constData());
        return 1;
    }
    // A signal may come before the server has begun to listen, when a stop would do nothing yet:
    // the stop is asked again until the server has ended.
    std::atomic<bool> running{true};
    std::thread waiter([&server, &running, signals] {
        const timespec interval{0, 100 * 1000 * 1000};
        bool signalled = false;
        while (running) {
            if (!signalled)
                signalled = sigtimedwait(&signals, nullptr, &interval) > 0;
            if (signalled) {
                server.stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    });
    std::printf("orvela-registerd: порт %d\n", server.port());
    std::fflush(stdout);
    server.run();
    running = false;
    waiter.join();
    std::fputs("orvela-registerd: остановлен\n", stderr);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args == QStringList{QStringLiteral("--hash-password")})
        return hashPassword();
    if (args.size() == 2 && args[0] == QLatin1String("--config"))
        return serve(args[1]);
    return usage();
}
