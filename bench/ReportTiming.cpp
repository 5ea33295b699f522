/*
 * Holds what the report benchmarks share. SilentPrompts sends report errors to stderr.
 * AllWorkplaces reads every workplace key from the local database. TimeReport measures one run by
 * wall clock and by process CPU clock and prints both in ms.
 */
#include "ReportTiming.h"

#include "BenchPrint.h"

#include "framework/Connections.h"
#include "framework/DataSet.h"

#include <QElapsedTimer>

#include <cstdio>
#include <ctime>
#include <string>

namespace {

double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // 3 s and 250000000 ns give 3250 ms.
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

void SilentPrompts::ShowError(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

QStringList AllWorkplaces()
{
    DataSet sets(LocalConnectionName);
    // Keys come in SETS_ID order; when sets has no rows the list is empty.
    sets.setSql(QStringLiteral("select GUID_ from sets order by SETS_ID"));
    sets.open();
    QStringList keys;
    for (int row = 0; row < sets.recordCount(); ++row)
        keys << sets.value(row, 0).toString();
    return keys;
}

void TimeReport(const char* name, const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    // The process CPU clock counts every thread of the process, so work on other threads during
    // the run is included.
    const double cpuStart = cpuMs();
    run();
    // The wall time is read before printing, so printing is not counted in it.
    const double elapsed = timer.nsecsElapsed() / 1e6;
    print((std::string(name) + "_ms").c_str(), elapsed, "ms");
    print((std::string(name) + "_cpu_ms").c_str(), cpuMs() - cpuStart, "ms");
}
