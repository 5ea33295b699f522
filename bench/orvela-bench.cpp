// Measures the appeals register (the real window, TFormDirCompl, over the data module) on a large
// generated database, side by side with the usual approach of a QSqlQueryModel that fetches every
// row. Prints one line per figure: "name value unit". See bench/README.md.
//
//   orvela-bench --db FILE [--year YEAR] [--xlsx | --reports | --exchange | --forms | --form-reports |
//                                        --overview] [--no-naive]
//   orvela-bench --register-server
//
// With --xlsx only the spreadsheet figures are measured (see SpreadsheetBench.h), with --reports only
// the appeal reports (see ReportBench.h), with --exchange only the exchange figures, in a process of
// their own, with --forms only the questionnaire register (see FormsBench.h), with --form-reports
// only the questionnaire reports (see QuestReportBench.h), with --overview only the overview window
// (see OverviewBench.h). --no-naive leaves out the fully fetched list (a minute over a million
// appeals) after the register's figures. --register-server measures the register server on a register of its
// own (see RegisterServerBench.h) and needs no database.

#include "BenchPrint.h"
#include "ExchangeBench.h"
#include "FormsBench.h"
#include "OverviewBench.h"
#include "QuestReportBench.h"
#include "RegisterServerBench.h"
#include "ReportBench.h"
#include "SpreadsheetBench.h"
#include "appeals/ComplSearch.h"
#include "appeals/ui/TFormDirCompl.h"
#include "framework/DataSet.h"
#include "framework/ProgramFolder.h"
#include "framework/SqlText.h"
#include "framework/sDate.h"
#include "framework/ui/DirGridHeader.h"
#include "program/ProgramAssembly.h"
#include "shell/TDM.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <sys/resource.h>

namespace {

// The processor time of the process in milliseconds: beside the elapsed time, the measure that the
// load of a shared machine does not inflate (everything measured runs on this one thread).
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Elapsed and processor time of one step, printed as "<name>_ms" and "<name>_cpu_ms".
class Step
{
public:
    Step() { restart(); }
    void restart()
    {
        m_timer.start();
        m_cpu = cpuMs();
    }
    // With `times`, the step was done that many times and each is printed.
    double done(const char* name, int times = 1)
    {
        const double elapsed = m_timer.nsecsElapsed() / 1e6 / times;
        const double cpu = (cpuMs() - m_cpu) / times;
        print((std::string(name) + "_ms").c_str(), elapsed, "ms");
        print((std::string(name) + "_cpu_ms").c_str(), cpu, "ms");
        return elapsed;
    }

private:
    QElapsedTimer m_timer;
    double m_cpu = 0;
};

// The register window of a screen's size, painted offscreen.
struct Register
{
    TFormDirCompl window;

    explicit Register(int year)
    {
        window.resize(1600, 900);
        window.show();
        window.SetYear(year);
        QCoreApplication::processEvents();
    }
    DataSet& rows() { return *window.GetDataSet(); }
    // Paints what the grid shows now, as the screen would.
    void paint() { window.DBGrid1->viewport()->grab(); }
    // Lets the queued work run (the row count is read after the first paint).
    void settle() { QCoreApplication::processEvents(); }

    // A search of the given kind with the value typed, to its first screen.
    double search(const char* name, int kind, const QString& value = {})
    {
        Step step;
        window.ComboBoxFind->setCurrentIndex(kind);
        window.EditFind->setEditText(value);
        window.ActionFind->trigger();
        paint();
        return step.done(name);
    }
};

// The usual approach: a query model that fetches every row before the list can be scrolled to its
// end and counted, over the register's own statement.
double naiveFullList(const TFormDirCompl& window, TDM& dm)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQueryModel naive;
    QSqlQuery query(dm.Local());
    const PositionalSql statement = ToPositionalSql(RewriteJetCalls(window.Sql.Statement()));
    query.prepare(statement.text);
    const QVariantMap params = window.Sql.Params();
    for (int i = 0; i < statement.occurrences.size(); ++i)
        query.bindValue(i, SqlValue(params.value(statement.occurrences[i])));
    query.exec();
    naive.setQuery(std::move(query));
    while (naive.canFetchMore())
        naive.fetchMore();
    QTableView view;
    view.setModel(&naive);
    view.resize(1600, 900);
    view.show();
    view.scrollToBottom();
    view.viewport()->grab();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void print(const char* name, double value, const char* unit)
{
    std::printf("%s %.1f %s\n", name, value, unit);
    std::fflush(stdout);
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--register-server")))
        return RunRegisterServerBench(print);
    const QString db = args.value(args.indexOf(QStringLiteral("--db")) + 1);
    const int year = args.contains(QStringLiteral("--year"))
                         ? args.value(args.indexOf(QStringLiteral("--year")) + 1).toInt()
                         : 2024;
    if (!args.contains(QStringLiteral("--db")) || db.isEmpty()) {
        std::fprintf(stderr, "usage: orvela-bench --db FILE [--year YEAR] [--xlsx | --reports | --exchange | "
                             "--forms | --form-reports | --overview] | --register-server\n");
        return 2;
    }
    // The exchange runs alone, so that its peak memory is its own.
    if (args.contains(QStringLiteral("--exchange")))
        return RunExchangeBench(db, year, print);
    QTemporaryDir home;
    qputenv("ORVELA_HOME", home.path().toUtf8());
    // The register's stored layout and year go to the temporary folder, not to the user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    QFile udl(home.filePath(QStringLiteral("Orvela.udl")));
    udl.open(QIODevice::WriteOnly);
    udl.write("Provider=SQLite;Data Source=" + QFileInfo(db).absoluteFilePath().toUtf8() + "\n");
    udl.close();
    TDM dm;
    DM = &dm;
    AssembleProgram();
    if (!dm.OpenLocalDatabase()) {
        std::fprintf(stderr, "orvela-bench: %s\n", qPrintable(dm.LocalConnectError));
        return 1;
    }
    if (args.contains(QStringLiteral("--reports"))) {
        ProvisionProgramFolder();
        RunReportBenchmarks(dm.Local(), year);
        DM = nullptr;
        return 0;
    }
    if (args.contains(QStringLiteral("--overview"))) {
        RunOverviewBenchmarks(dm.Local(), year);
        DM = nullptr;
        return 0;
    }
    if (args.contains(QStringLiteral("--form-reports"))) {
        ProvisionProgramFolder();
        RunQuestReportBenchmarks(year);
        DM = nullptr;
        return 0;
    }
    if (args.contains(QStringLiteral("--forms"))) {
        RunFormBenchmarks(year, print);
        DM = nullptr;
        return 0;
    }
    Register reg(year);

    if (args.contains(QStringLiteral("--xlsx"))) {
        reg.window.ComboBoxFind->setCurrentIndex(skAll);
        reg.window.ActionFind->trigger();
        RunSpreadsheetBenchmarks(reg.window.GetDataSet(), home.filePath(QStringLiteral("reports")));
        reg.window.close();
        DM = nullptr;
        return 0;
    }

    // Every appeal of the year, in the register's order.
    const double firstScreen = reg.search("register.first_screen", skAll);

    Step step;
    reg.settle();
    const int count = reg.rows().recordCount();
    const double countMs = step.done("register.count");
    print("register.rows", count, "rows");
    print("register.columns", reg.window.DBGrid1->visibleColumns().size(), "columns");

    step.restart();
    reg.rows().last();
    reg.window.DBGrid1->scrollToBottom();
    reg.paint();
    step.done("register.last_row");

    // The user stands on a row a third of the way down and the register is read again (what clearing
    // the search condition, a title click or a saved card do): the result is read anew and the same
    // record found and shown.
    reg.rows().setRecNo(count / 3);
    const QVariant key = reg.rows().fieldValue(QStringLiteral("COMPL_ID"));
    const auto locateAgain = [&](const char* name) {
        step.restart();
        reg.window.Reopen();
        reg.settle();
        reg.paint();
        step.done(name);
        if (reg.rows().fieldValue(QStringLiteral("COMPL_ID")) != key)
            std::fprintf(stderr, "orvela-bench: %s: the record was not found again\n", name);
    };
    locateAgain("register.locate_after_requery");

    // The same after the record was saved from its card: the database has changed, so the rows are
    // counted again.
    QSqlQuery save(DM->Local());
    save.prepare(QStringLiteral("update compl set in_numb = in_numb where compl_id = ?"));
    save.addBindValue(key);
    save.exec();
    locateAgain("register.locate_after_change");

    // A title click on the applicant's name, a column without an index: the database sorts, and
    // the current record stays current.
    auto* header = static_cast<DirGridHeader*>(reg.window.DBGrid1->horizontalHeader());
    const int nameColumn = reg.window.DBGrid1->visibleColumns().value(0);
    step.restart();
    header->clickTitle(nameColumn, false);
    Q_EMIT header->sortRequested();
    reg.paint();
    step.done("register.sort_unindexed");
    if (reg.rows().fieldValue(QStringLiteral("COMPL_ID")) != key)
        std::fprintf(stderr, "orvela-bench: the sorted register lost the current record\n");

    // A title click on a derived column ("Краткое содержание обращения"): no index serves its order,
    // the database works the column out and sorts for every row of the year.
    const QList<GridColumn> columns = reg.window.DBGrid1->gridColumns();
    int summaryColumn = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].field == QLatin1String("argument_"))
            summaryColumn = i;
    }
    step.restart();
    header->clickTitle(summaryColumn, false);
    Q_EMIT header->sortRequested();
    reg.paint();
    step.done("register.sort_computed");
    if (reg.rows().fieldValue(QStringLiteral("COMPL_ID")) != key)
        std::fprintf(stderr, "orvela-bench: the sorted register lost the current record\n");

    // Scrolling on in that order, a chunk of rows at a time: each step reaches rows not yet read.
    const int scrollSteps = 10;
    const int chunk = reg.rows().chunkRows();
    step.restart();
    for (int i = 1; i <= scrollSteps; ++i) {
        reg.rows().setRecNo(std::min(reg.rows().recNo() + chunk, count - 1));
        reg.window.DBGrid1->scrollTo(reg.window.DBGrid1->currentIndex());
        reg.paint();
    }
    step.done("register.sort_computed_scroll", scrollSteps);

    // Searches to their first screen.
    reg.search("register.search_name", skName, QStringLiteral("ИВАНОВ"));
    const QString policy = reg.rows().fieldValue(QStringLiteral("d_npol")).toString();
    reg.search("register.search_policy", skPolicy, policy.left(12));
    reg.search("register.search_policy_full", skPolicy, policy.toLower());
    reg.search("register.repeated_complaints", skRepeated);
    reg.window.CheckBoxLateAnswer->setChecked(true);
    reg.search("register.flags", skAll);
    reg.window.CheckBoxLateAnswer->setChecked(false);
    reg.search("register.all_again", skAll);
    reg.settle();
    print("register.peak_rss_mb", peakRssMb(), "MB");

    if (args.contains(QStringLiteral("--no-naive"))) {
        reg.window.close();
        DM = nullptr;
        return 0;
    }
    const double naiveMs = naiveFullList(reg.window, dm);
    print("naive.full_list_ms", naiveMs, "ms");
    print("naive.peak_rss_mb", peakRssMb(), "MB");
    print("register.speedup_vs_naive", naiveMs / (firstScreen + countMs), "x");
    reg.window.close();
    DM = nullptr;
    return 0;
}
