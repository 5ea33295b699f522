// Measures the appeals register over a large generated database, side by side with the usual
// approach of a QSqlQueryModel that fetches every row. Prints one line per figure:
// "name value unit". See bench/README.md.
//
//   orvela-bench --db FILE [--year YEAR] [--xlsx | --reports]
//
// With --xlsx only the spreadsheet figures are measured (see SpreadsheetBench.h), with --reports only
// the appeal reports (see ReportBench.h).

#include "BenchPrint.h"
#include "ReportBench.h"
#include "SpreadsheetBench.h"

#include "framework/DataSet.h"
#include "framework/ProgramFolder.h"
#include "framework/ui/DirGridModel.h"
#include "shell/TDM.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

// The register's query: the appeal's own columns, a dozen columns computed by the database and
// the workplace's columns.
const char* const RegisterSelect =
    "select c.d_name, iif(c.d_type=0,'Гр.','Юр. лицо') as d_type_v,"
    " iif(c.d_type=0, iif(c.d_status=1,'Раб.','Нераб.'), '') as d_status_v,"
    " case c.c_type when 0 then 'Жалоба' when 1 then 'Заявление о выд. ср-в для оплаты МП'"
    "  when 2 then 'Заявление о выборе, замене СМО' when 3 then 'Обращение за консультацией'"
    "  when 4 then 'Предложение' else 'Заявление' end as c_type_v,"
    " iif(c.c_mode=1,'письм.','устн.') || iif(c.c_hotline>0,' [!]','') as c_mode_v,"
    " c.in_dat, iif(c.c_type=0, iif(c.dontrprt=1,'Не учитывать жалобу',c.ForRprtDate), null) as ComplDate,"
    " c.in_numb, trim(c.argument) as argument_,"
    " iif(c.c_type=0, case c.c_valid when 0 then 'нет' when 1 then 'да' else 'не рассм.' end, '') as "
    "c_valid_v,"
    " case when c.c_type=0 and c.c_valid=1 then case c.cres when 0 then 'Удовл. в досудебном порядке. '"
    "  || coalesce(c.cres_1,'') when 2 then 'Не удовлетворена. ' || coalesce(c.cres_3,'') else 'Прочее.' end"
    "  when c.c_type=0 and c.c_valid=0 then c.c_valid0 when c.c_type=3 then c.ares_2 else c.ares_1_3 end as "
    "res_v,"
    " iif(c.c_type=0 and c.c_valid=1 and c.cres=0, coalesce(c.cres_1_1,0)+coalesce(c.cres_1_1s,0), null)"
    "  as cres_1_1_v,"
    " iif(c.c_mode=1, c.out_dat, cdate(c.aw_5)) as answer_dat, c.out_numb,"
    " case when c.c_mode=0 and coalesce(c.aw_5,'')<>'' then "
    "iif(julianday(cdate(c.aw_5))-julianday(c.in_dat)<=30,"
    "  'В срок','Нарушены сроки ответа') when c.c_mode=0 then iif(julianday(today())-julianday(c.in_dat)>30,"
    "  'Нарушены сроки ответа','Дата ответа не указана') else '' end as answer_v,"
    " c.act_in, c.act_out,"
    " iif(c.cr_1=1 and c.c_type in (0,3),'да','') as cr_1_v, iif(c.cr_4=1 and c.c_type in (0,3),'да','') as "
    "cr_4_v,"
    " iif(c.cr_7=1 and c.c_type in (0,3),'да','') as cr_7_v,"
    " c.Terr, c.Lpu, c.LpuDept, c.LpuServ, c.LpuSpec, c.LpuDoct, c.d_addr, c.d_tel, c.d_email, c.d_npol, "
    "c.d_dr,"
    " iif(c.d_pol=0,'Жен',iif(c.d_pol=1,'Муж','')) as d_pol_v, c.d_smo, c.ex_1, c.ex_2, c.ex_3, c.ex_4,"
    " iif(c.represent=1,'да','') as represent_v, s.smoname, s.client, c.dateins, c.dateoper, c.compl_id,"
    " null as BLANK_"
    " from compl c, sets s where (c.DELETED=0 or c.DELETED is null) and c.GUID_=s.GUID_"
    " and c.IN_DAT>=:YB and c.IN_DAT<:YE";

const char* const RegisterOrder = " order by c.IN_DAT, c.IN_NUMB, c.COMPL_ID";

// The register's grid: the lazy model in a table view of a screen's size, painted offscreen.
struct Grid
{
    DirGridModel model;
    QTableView view;

    Grid()
    {
        view.setModel(&model);
        view.resize(1600, 900);
        view.verticalHeader()->setDefaultSectionSize(22);
        view.show();
    }
    // Paints what the grid shows now, as the screen would.
    void paint() { view.viewport()->grab(); }
    // Lets the queued work run (the row count is read after the first paint).
    void settle() { QCoreApplication::processEvents(); }
};

DataSet* openRegister(QObject* parent, const QString& order, int year)
{
    auto* register_ = new DataSet(TDM::LocalConnection, parent);
    register_->setKeyFields({QStringLiteral("COMPL_ID")});
    register_->setSql(QString::fromUtf8(RegisterSelect) + order);
    register_->setParam(QStringLiteral("YB"), QDate(year, 1, 1));
    register_->setParam(QStringLiteral("YE"), QDate(year + 1, 1, 1));
    return register_;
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
    const QString db = args.value(args.indexOf(QStringLiteral("--db")) + 1);
    const int year = args.contains(QStringLiteral("--year"))
                         ? args.value(args.indexOf(QStringLiteral("--year")) + 1).toInt()
                         : 2024;
    if (!args.contains(QStringLiteral("--db")) || db.isEmpty()) {
        std::fprintf(stderr, "usage: orvela-bench --db FILE [--year YEAR] [--xlsx | --reports]\n");
        return 2;
    }
    QTemporaryDir home;
    qputenv("ORVELA_HOME", home.path().toUtf8());
    QFile udl(home.filePath(QStringLiteral("Orvela.udl")));
    udl.open(QIODevice::WriteOnly);
    udl.write("Provider=SQLite;Data Source=" + QFileInfo(db).absoluteFilePath().toUtf8() + "\n");
    udl.close();
    TDM dm;
    DM = &dm;
    if (!dm.OpenLocalDatabase()) {
        std::fprintf(stderr, "orvela-bench: %s\n", qPrintable(dm.LocalConnectError));
        return 1;
    }
    QElapsedTimer timer;

    if (args.contains(QStringLiteral("--reports"))) {
        ProvisionProgramFolder();
        RunReportBenchmarks(year);
        DM = nullptr;
        return 0;
    }
    if (args.contains(QStringLiteral("--xlsx"))) {
        DataSet* register_ = openRegister(&app, QString::fromUtf8(RegisterOrder), year);
        RunSpreadsheetBenchmarks(register_, home.filePath(QStringLiteral("reports")));
        DM = nullptr;
        return 0;
    }

    // Ours: the register's data set in the lazy grid model.
    DataSet* register_ = openRegister(&app, QString::fromUtf8(RegisterOrder), year);
    Grid grid;
    timer.start();
    register_->open();
    grid.model.setDataSet(register_);
    grid.paint();
    const double firstScreen = timer.nsecsElapsed() / 1e6;
    print("register.first_screen_ms", firstScreen, "ms");

    timer.restart();
    grid.settle();
    const int count = register_->recordCount();
    const double countMs = timer.nsecsElapsed() / 1e6;
    print("register.count_ms", countMs, "ms");
    print("register.rows", count, "rows");
    print("register.columns", register_->fieldCount() - 1, "columns");

    timer.restart();
    register_->last();
    grid.view.scrollToBottom();
    grid.paint();
    print("register.last_row_ms", timer.nsecsElapsed() / 1e6, "ms");

    // The user stands on a row a third of the way down and the register is searched again: the
    // result is read anew and the same record found and shown.
    register_->setRecNo(count / 3);
    const QVariant key = register_->fieldValue(QStringLiteral("COMPL_ID"));
    timer.restart();
    register_->open();
    register_->locate({QStringLiteral("COMPL_ID")}, {key});
    grid.settle();
    grid.view.scrollTo(grid.model.index(register_->recNo(), 0));
    grid.paint();
    print("register.locate_after_requery_ms", timer.nsecsElapsed() / 1e6, "ms");

    // A title click on a column without an index: the database sorts.
    DataSet* sorted = openRegister(&app, QStringLiteral(" order by 1 DESC"), year);
    timer.restart();
    sorted->open();
    grid.model.setDataSet(sorted);
    grid.paint();
    print("register.sort_unindexed_ms", timer.nsecsElapsed() / 1e6, "ms");
    grid.model.setDataSet(nullptr);
    sorted->close();
    register_->close();
    const double oursPeak = peakRssMb();
    print("register.peak_rss_mb", oursPeak, "MB");

    // The usual approach: a query model that fetches every row before the list can be scrolled to
    // its end and counted.
    timer.restart();
    {
        QSqlQueryModel naive;
        QSqlQuery query(dm.Local());
        query.prepare(QString::fromUtf8(RegisterSelect)
                          .replace(QStringLiteral(":YB"), QStringLiteral("?"))
                          .replace(QStringLiteral(":YE"), QStringLiteral("?")) +
                      QString::fromUtf8(RegisterOrder));
        query.addBindValue(QStringLiteral("%1-01-01").arg(year));
        query.addBindValue(QStringLiteral("%1-01-01").arg(year + 1));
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
    }
    const double naiveMs = timer.nsecsElapsed() / 1e6;
    print("naive.full_list_ms", naiveMs, "ms");
    print("naive.peak_rss_mb", peakRssMb(), "MB");
    print("register.speedup_vs_naive", naiveMs / (firstScreen + countMs), "x");
    DM = nullptr;
    return 0;
}
