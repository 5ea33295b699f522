// orvela-batch: the fund's scheduled exchange work from the command line, through the same core
// code as the windows.
//
//   orvela-batch import compl|form|mee [--add] FILE...
//   orvela-batch export compl|mee|form[:SET] --from DD.MM.YYYY --to DD.MM.YYYY
//                [--workplaces all|KEY,...] --out PATH
//   orvela-batch print card|card_mee --id KEY [--out FILE]
//
// The database is the one of the program folder (ORVELA_HOME). The import's protocol goes to
// standard output; the exit code is 0 when every file was loaded (or the file was written), 1 when
// a file was refused, 2 for a wrong command line or a database that cannot be opened.

#include "exchange/CheckLog.h"
#include "exchange/ExchangeExport.h"
#include "exchange/ExchangeImport.h"
#include "exchange/ExchangeKinds.h"
#include "exchange/ImportProtocol.h"
#include "framework/Error.h"
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "mee/MeePrintouts.h"
#include "reports/TFormReportXls2k.h"
#include "shell/Directories.h"
#include "shell/TDM.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

constexpr int ExitRefused = 1;
constexpr int ExitUsage = 2;

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

int usage(const QString& problem)
{
    err() << problem << Qt::endl
          << "Использование:" << Qt::endl
          << "  orvela-batch import compl|form|mee [--add] ФАЙЛ..." << Qt::endl
          << "  orvela-batch export compl|mee|form[:НАБОР] --from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ"
             " [--workplaces all|КЛЮЧ,...] --out ПУТЬ"
          << Qt::endl
          << "  orvela-batch print card|card_mee --id КЛЮЧ [--out ФАЙЛ]" << Qt::endl;
    return ExitUsage;
}

int runImport(QStringList args)
{
    const QString kind = args.takeFirst();
    if (!FindExchangeKind(kind))
        return usage(QStringLiteral("Неизвестный вид данных: ") + kind);
    ImportMode mode = ImportMode::Replace;
    if (args.removeAll(QStringLiteral("--add")) > 0)
        mode = ImportMode::Add;
    if (args.isEmpty())
        return usage(QStringLiteral("Не указаны файлы"));

    ImportProtocol protocol;
    int printed = 0;
    // A line is printed once the next one starts: until then texts may be appended to it.
    auto printUpTo = [&](int end) {
        for (; printed < end; ++printed)
            out() << protocol.Lines().at(printed) << Qt::endl;
    };
    protocol.Changed = [&](int line) { printUpTo(line); };
    NullProgress progress;
    const bool allLoaded = ImportFiles(kind, args, mode, protocol, progress);
    printUpTo(int(protocol.Lines().size()));
    return allLoaded ? 0 : ExitRefused;
}

struct ExportArguments
{
    ExportRequest request;
    QString workplaces;
};

QString takeOption(QStringList& args, const QString& name)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size())
        return {};
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

int runExport(QStringList args)
{
    ExportRequest request;
    const QString what = args.takeFirst();
    request.kind = what.section(QLatin1Char(':'), 0, 0);
    request.set = what.section(QLatin1Char(':'), 1);
    if (!FindExchangeKind(request.kind))
        return usage(QStringLiteral("Неизвестный вид данных: ") + request.kind);
    if (request.kind == QLatin1String("form") && !FindFormSet(request.set))
        return usage(
            QStringLiteral("Укажите набор анкет: form:old, form:2016_L1, form:2016_L2_p, form:2016_L2_d или "
                           "form:2016_L2_s"));
    if (request.kind != QLatin1String("form") && !request.set.isEmpty())
        return usage(QStringLiteral("Набор указывается только для анкет"));
    request.begin = ParseDisplayDate(takeOption(args, QStringLiteral("--from")));
    request.end = ParseDisplayDate(takeOption(args, QStringLiteral("--to")));
    const QString workplaces = takeOption(args, QStringLiteral("--workplaces"));
    request.path = takeOption(args, QStringLiteral("--out"));
    if (!args.isEmpty())
        return usage(QStringLiteral("Лишние аргументы: ") + args.join(QLatin1Char(' ')));
    if (!request.begin.isValid() || !request.end.isValid() || request.begin >= request.end)
        return usage(QStringLiteral("Даты указаны некорректно"));
    if (request.path.isEmpty())
        return usage(QStringLiteral("Не указан файл (--out)"));
    if (workplaces.isEmpty())
        request.workplaces = QStringList{LocalWorkplaceKey()};
    else if (workplaces == QLatin1String("all"))
        request.workplaces = AllWorkplaceKeys();
    else
        request.workplaces = workplaces.split(QLatin1Char(','), Qt::SkipEmptyParts);
    request.path = QFileInfo(request.path).absoluteFilePath();
    request.showProgress = false;
    if (request.kind == QLatin1String("compl")) {
        RestartCheckLog(ExportCheckLogPath());
        request.checkLog = ExportCheckLogPath();
    }
    NullProgress progress;
    const ExportOutcome outcome = ExportToFile(request, progress);
    if (outcome.count == 0) {
        out() << "За указанный период нет данных" << Qt::endl;
        return 0;
    }
    out() << "Файл успешно сохранен" << Qt::endl
          << request.path << Qt::endl
          << "Записей за указанный период: " << outcome.count << Qt::endl;
    return 0;
}

// Prompts of a run without a user: an existing result is built again, errors go to stderr.
class BatchPrompts : public ReportPrompts
{
public:
    Answer AskYesNoCancel(const QString&, const QString&) override { return Answer::Yes; }
    void ShowError(const QString& text) override { err() << text << Qt::endl; }
};

int runPrint(QStringList args)
{
    const QString form = args.takeFirst();
    const bool act = form == QLatin1String("card_mee");
    if (!act && form != QLatin1String("card"))
        return usage(QStringLiteral("Неизвестная печатная форма: ") + form);
    bool keyOk = false;
    const qlonglong key = takeOption(args, QStringLiteral("--id")).toLongLong(&keyOk);
    const QString path = takeOption(args, QStringLiteral("--out"));
    if (!keyOk)
        return usage(QStringLiteral("Не указан ключ записи (--id)"));
    if (!args.isEmpty())
        return usage(QStringLiteral("Лишние аргументы: ") + args.join(QLatin1Char(' ')));
    QVariantMap values;
    if (!(act ? ReadMeeActRow(key, values) : ReadComplRow(key, values))) {
        err() << "Запись с ключом " << key << " не найдена" << Qt::endl;
        return ExitRefused;
    }
    const RowField row = [&values](const QString& column) { return values.value(column.toLower()); };
    if (const QString problem = act ? MeeActPrintCheck(row) : ComplCardPrintCheck(row); !problem.isEmpty()) {
        err() << QString(problem).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) << Qt::endl;
        return ExitRefused;
    }
    BatchPrompts prompts;
    TFormReportXls2k engine(prompts);
    NullProgress progress;
    const QString result =
        BuildPrintout(engine, act ? MeeActPrintout(row) : ComplCardPrintout(row), progress, path);
    if (result.isEmpty())
        return ExitRefused;
    out() << result << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvis"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvela"));
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2)
        return usage(QStringLiteral("Не указана операция"));
    const QString operation = args.takeFirst();
    if (operation != QLatin1String("import") && operation != QLatin1String("export") &&
        operation != QLatin1String("print"))
        return usage(QStringLiteral("Неизвестная операция: ") + operation);

    TDM dataModule;
    DM = &dataModule;
    struct Release
    {
        ~Release() { DM = nullptr; }
    } release;
    ProvisionProgramFolder();
    dataModule.Settings.Read();
    if (!dataModule.OpenLocalDatabase()) {
        err() << dataModule.LocalConnectError << Qt::endl;
        return ExitUsage;
    }
    try {
        if (operation == QLatin1String("print"))
            return runPrint(args);
        return operation == QLatin1String("import") ? runImport(args) : runExport(args);
    } catch (const std::exception& e) {
        err() << "ОШИБКА: " << errorText(e) << Qt::endl;
        return ExitRefused;
    }
}
