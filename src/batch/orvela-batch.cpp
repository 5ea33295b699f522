// orvela-batch: the fund's scheduled exchange work from the command line, through the same core
// code as the windows.
//
//   orvela-batch [--home DIR] [--wait SECONDS] import compl|form|mee [--add] FILE...
//   orvela-batch [--home DIR] [--wait SECONDS] export compl|mee|form[:SET] --from DD.MM.YYYY
//                --to DD.MM.YYYY [--workplaces all|KEY,...] --out PATH.xml
//   orvela-batch [--home DIR] [--wait SECONDS] print card|card_mee --id KEY [--out FILE]
//   orvela-batch [--home DIR] [--wait SECONDS] report NAME|NUMBER --from DD.MM.YYYY --to DD.MM.YYYY
//                [--workplaces all|KEY,...] [--reasons LETTERS [--reasons-company NAME]] [--out FILE]
//   orvela-batch [--home DIR] [--wait SECONDS] report FORMn|NUMBER --from DD.MM.YYYY --to DD.MM.YYYY
//                [--workplaces all|KEY,...] [--question ID,...]
//   orvela-batch [--home DIR] upgrade
//   orvela-batch [--home DIR] migrate FILE.mdb [--connect] [--home DIR]
//
// The database is the one of the program folder (--home, else ORVELA_HOME), which must exist with its
// connection file and database: the batch program never makes either. The import's protocol goes to
// standard output. The exit codes: 0 every file was loaded (or the file was written); 1 a file was
// refused, an export had no data, a report or an export failed; 2 a wrong command line, or a program
// folder or database that cannot be opened; 3 the database was busy with another operation beyond
// the wait (SQLite's 10 seconds, or --wait): nothing was changed, run the command again later.

#include "appeals/ComplReports.h"
#include "appeals/ReasonLetters.h"
#include "directories/Directories.h"
#include "exchange/CheckLog.h"
#include "exchange/ExchangeExport.h"
#include "exchange/ExchangeImport.h"
#include "exchange/ExchangeKinds.h"
#include "exchange/ExchangeSql.h"
#include "framework/Connections.h"
#include "framework/DataSet.h"
#include "framework/DatabaseError.h"
#include "framework/Error.h"
#include "framework/ImportProtocol.h"
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "mee/MeePrintouts.h"
#include "migration/Migration.h"
#include "questionnaires/QuestReports.h"
#include "reports/ReportClient.h"
#include "reports/ReportPrompts.h"
#include "reports/TFormReportXls2k.h"
#include "shell/ConnectionFile.h"
#include "shell/RussianLocale.h"
#include "shell/Schema.h"
#include "shell/TDM.h"
#include "upgrade/UpgradeChain.h"
#include "workplaces/LocalConnectionSetup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <optional>

namespace {

constexpr int ExitRefused = 1;
constexpr int ExitUsage = 2;
constexpr int ExitBusy = 3;

// The longest --wait: a day.
constexpr int MaxWaitSeconds = 24 * 60 * 60;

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

QStringList perQuestionNumbers()
{
    QStringList numbers;
    for (const QuestReportDef& def : QuestReportDefs()) {
        if (def.questionKind != 0)
            numbers << QString::number(def.number);
    }
    return numbers;
}

void printUsage(QTextStream& stream)
{
    stream << "Использование:" << Qt::endl
           << "  orvela-batch [--home ПАПКА] [--wait СЕКУНДЫ] import compl|form|mee [--add] ФАЙЛ..."
           << Qt::endl
           << "  orvela-batch [--home ПАПКА] [--wait СЕКУНДЫ] export compl|mee|form:НАБОР --from ДД.ММ.ГГГГ"
              " --to ДД.ММ.ГГГГ [--workplaces all|КЛЮЧ,...] --out ПУТЬ.xml"
           << Qt::endl
           << "  orvela-batch [--home ПАПКА] [--wait СЕКУНДЫ] print card|card_mee --id КЛЮЧ [--out ФАЙЛ]"
           << Qt::endl
           << "  orvela-batch [--home ПАПКА] [--wait СЕКУНДЫ] report ШАБЛОН|НОМЕР --from ДД.ММ.ГГГГ"
              " --to ДД.ММ.ГГГГ [--workplaces all|КЛЮЧ,...] [--reasons БУКВЫ [--reasons-company СМО]]"
              " [--out ФАЙЛ]"
           << Qt::endl
           << "  orvela-batch [--home ПАПКА] [--wait СЕКУНДЫ] report FORMn|НОМЕР --from ДД.ММ.ГГГГ"
              " --to ДД.ММ.ГГГГ [--workplaces all|КЛЮЧ,...] [--question КОД,...]"
           << Qt::endl
           << "  orvela-batch [--home ПАПКА] upgrade" << Qt::endl
           << "  orvela-batch [--home ПАПКА] migrate ФАЙЛ.mdb [--connect]" << Qt::endl
           << "  orvela-batch --help" << Qt::endl
           << Qt::endl
           << "--home: папка программы (по умолчанию ORVELA_HOME); папка, файл подключения Orvela.udl и"
              " база данных должны существовать. --wait: сколько секунд ждать базу данных, занятую другой"
              " операцией (по умолчанию 10). --to: день после окончания периода."
           << Qt::endl
           << "export: НАБОР анкет: old, 2016_L1, 2016_L2_p, 2016_L2_d, 2016_L2_s; --workplaces по"
              " умолчанию это рабочее место, каждый ключ должен быть в базе; файл записывается только"
              " при наличии данных."
           << Qt::endl
           << "print: печатная форма карточки обращения (card) или акта МЭЭ (card_mee) по ключу записи"
              " (compl_id, mee_id); --out по умолчанию тот же файл, что из меню. Выводится путь"
              " сохраненного файла."
           << Qt::endl
           << "Отчеты (шаблон, номер):";
    for (const ComplReportDef& def : ComplReportDefs())
        stream << ' ' << def.templateName << " (" << def.number << ')';
    stream << "; ПГ 2.3 строится по шаблону rep_pg2_3 или rep_pg2_3n по дате окончания периода." << Qt::endl
           << "report: --workplaces по умолчанию all; --reasons (буквы причин " << AllReasonLetters()
           << ") только для отчетов 11 и 12; --out по умолчанию тот же файл, что из меню;"
              " существующий файл заменяется. Выводится путь сохраненного файла."
           << Qt::endl
           << "Отчеты по анкетам: FORMn, где n - номер отчета:";
    for (const QuestReportDef& def : QuestReportDefs())
        stream << ' ' << def.number;
    stream << "; без FORM указываются только номера 51-59. --question (коды вопросов"
              " вида анкет отчета) обязателен для отчетов по вопросам ("
           << perQuestionNumbers().join(QStringLiteral(", "))
           << ") и не указывается для остальных; по каждому вопросу строится своя книга."
              " Выводятся пути сохраненных файлов."
           << Qt::endl
           << "migrate: переносит данные старой базы Access в новую базу данных в папке программы"
              " (существующие файлы не заменяются); с --connect файл подключения указывает на новую базу."
           << Qt::endl
           << "Код завершения: 0 успех; 1 файл не загружен, нет данных для выгрузки, отчет или файл не"
              " построен; 2 неверная командная строка, папка программы или база данных не открывается"
              " (или не той версии); 3 база данных занята другой операцией: ничего не изменено, повторите"
              " команду позже."
           << Qt::endl
           << "upgrade: обновляет структуру базы данных до версии " << ProgramVersion
           << " (код 0, когда база этой версии, иначе 1); остальные операции работают только с базой версии "
           << ProgramVersion << "." << Qt::endl;
}

int usage(const QString& problem)
{
    err() << problem << Qt::endl;
    printUsage(err());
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
    const ImportResult result =
        ImportFiles(DM->Local(), kind, args, mode, ImportOptionsOf(DM->Settings), protocol, progress);
    printUpTo(int(protocol.Lines().size()));
    switch (result) {
    case ImportResult::Loaded:
        return 0;
    case ImportResult::Busy:
        return ExitBusy;
    default:
        return ExitRefused;
    }
}

QString takeOption(QStringList& args, const QString& name)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size())
        return {};
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

// The workplaces of the export's --workplaces: this workplace without the option, every workplace for
// "all", otherwise each key as the database stores it (any letter case); the problem's text, empty
// when all is well.
QString exportWorkplaces(const QString& option, QStringList& keys)
{
    if (option.isEmpty()) {
        keys = QStringList{LocalWorkplaceKey(DM->Local())};
        return {};
    }
    if (option == QLatin1String("all")) {
        keys = AllWorkplaceKeys(DM->Local());
        return {};
    }
    keys.clear();
    for (const QString& key : option.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString stored = StoredWorkplaceKey(DM->Local(), key);
        if (stored.isEmpty())
            return QStringLiteral("Неизвестное рабочее место: ") + key;
        keys << stored;
    }
    if (keys.isEmpty())
        return QStringLiteral("Не указаны рабочие места");
    return {};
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
    if (!IsExchangeFileName(request.path))
        return usage(QStringLiteral("Файл обмена записывается только в формате XML: имя файла (--out) должно "
                                    "оканчиваться на .xml"));
    if (const QString problem = exportWorkplaces(workplaces, request.workplaces); !problem.isEmpty())
        return usage(problem);
    request.path = QFileInfo(request.path).absoluteFilePath();
    request.showProgress = false;
    if (request.kind == QLatin1String("compl")) {
        RestartCheckLog(ExportCheckLogPath());
        request.checkLog = ExportCheckLogPath();
    }
    NullProgress progress;
    const ExportOutcome outcome = ExportToFile(DM->Local(), request, progress);
    const QString text =
        ExportResultText(request.path, outcome).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (outcome.count == 0) {
        // A scheduled job must not send a file of an earlier run that this one did not replace.
        err() << text << Qt::endl;
        if (QFileInfo::exists(request.path))
            err() << "Файл " << request.path << " остался прежним" << Qt::endl;
        return ExitRefused;
    }
    out() << text << Qt::endl;
    return 0;
}

// The engine's messages go to standard error; the batch program never asks (it does not ask to
// overwrite a result either).
class BatchPrompts : public ReportPrompts
{
public:
    Answer AskYesNoCancel(const QString&, const QString&) override { return Yes; }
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
    if (!(act ? ReadMeeActRow(DM->Local(), key, values) : ReadComplRow(DM->Local(), key, values))) {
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

// The report of a template name or a number; nullptr when there is none.
const ComplReportDef* findReport(const QString& nameOrNumber)
{
    bool isNumber = false;
    const int number = nameOrNumber.toInt(&isNumber);
    return isNumber ? ComplReportByNumber(number) : ComplReportByTemplate(nameOrNumber);
}

// The name (CLIENT) of a workplace of the database; empty when there is none.
std::optional<QString> workplaceClient(const QString& key)
{
    DataSet query(LocalConnectionName);
    query.setSql(QStringLiteral("select CLIENT from sets where GUID_=:GUID order by SETS_ID"));
    query.setParam(QStringLiteral("GUID"), key);
    query.open();
    if (query.isEmpty())
        return std::nullopt;
    return query.fieldValue(QStringLiteral("CLIENT")).toString();
}

// The workplaces of --workplaces (all of them when it is empty or "all") and the name the header
// gives them; the problem's text, empty when all is well.
QString reportWorkplaces(const QString& option, QStringList& keys, QString& client)
{
    if (option.isEmpty() || option == QLatin1String("all"))
        keys = AllWorkplaceKeys(DM->Local());
    else
        keys = option.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (keys.isEmpty())
        return QStringLiteral("Не указаны рабочие места");
    for (const QString& key : keys) {
        if (!workplaceClient(key))
            return QStringLiteral("Неизвестное рабочее место: ") + key;
    }
    client = ReportClientText(DM->Local(), keys);
    return {};
}

// Checks the report's arguments into the request; the problem's text, empty when all is well.
QString reportRequest(QStringList args, ComplReportRequest& request, QString& outPath)
{
    const QString name = args.takeFirst();
    const ComplReportDef* def = findReport(name);
    if (!def)
        return QStringLiteral("Неизвестный отчет: ") + name;
    request.number = def->number;
    request.filter.Begin = ParseDisplayDate(takeOption(args, QStringLiteral("--from")));
    request.filter.End = ParseDisplayDate(takeOption(args, QStringLiteral("--to")));
    const QString workplaces = takeOption(args, QStringLiteral("--workplaces"));
    request.reasons = takeOption(args, QStringLiteral("--reasons"));
    request.reasonsCompany = takeOption(args, QStringLiteral("--reasons-company"));
    outPath = takeOption(args, QStringLiteral("--out"));
    if (!args.isEmpty())
        return QStringLiteral("Лишние аргументы: ") + args.join(QLatin1Char(' '));
    if (!request.filter.Begin.isValid() || !request.filter.End.isValid() ||
        request.filter.Begin >= request.filter.End)
        return QStringLiteral("Даты указаны некорректно");
    if (ComplReportNeedsReasons(request.number)) {
        if (request.reasons.isEmpty())
            return QStringLiteral("Укажите причины обращений (--reasons)");
        for (const QChar letter : request.reasons) {
            if (!AllReasonLetters().contains(letter))
                return QStringLiteral("Неизвестная причина: ") + letter;
        }
    } else if (!request.reasons.isEmpty() || !request.reasonsCompany.isEmpty()) {
        return QStringLiteral("Причины указываются только для отчетов 11 и 12");
    }
    if (!request.reasonsCompany.isEmpty() && !request.reasons.contains(QLatin1Char('1')))
        return QStringLiteral("Страховая компания указывается только с причиной 1 (--reasons)");
    return reportWorkplaces(workplaces, request.workplaces, request.client);
}

// The smallest questionnaire report named by its bare number.
constexpr int FirstPlainQuestReport = 51;

// The questionnaire report a name stands for: "FORMn" (any case) names report n; a bare number names
// the questionnaire reports 51 to 59 only (the smaller numbers are the appeal reports'). 0 when the
// name is no questionnaire report's, -1 for "FORMn" without such a report.

int questionnaireReport(const QString& name)
{
    static const QRegularExpression formName(QStringLiteral("^form(\\d+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = formName.match(name); match.hasMatch()) {
        const int number = match.captured(1).toInt();
        return QuestReportByNumber(number) ? number : -1;
    }
    // The numbers of the appeal reports and below stay theirs, so that a number never changes its
    // meaning by the reports there are.
    bool isNumber = false;
    const int number = name.toInt(&isNumber);
    return isNumber && number >= FirstPlainQuestReport && QuestReportByNumber(number) ? number : 0;
}

// Checks a question of --question: in the directory, of the report's kind, with a list of answers.
QString checkQuestion(const QuestReportDef& def, const QString& text, int& questId)
{
    bool ok = false;
    questId = text.toInt(&ok);
    DataSet query(LocalConnectionName);
    query.setSql(QStringLiteral("select F_TYPE, DEFANSW from quest where QUEST_ID=:QUEST_ID"));
    query.setParam(QStringLiteral("QUEST_ID"), questId);
    query.open();
    if (!ok || query.isEmpty())
        return QStringLiteral("Нет вопроса ") + text;
    if (query.fieldValue(QStringLiteral("F_TYPE")).toInt() != def.questionKind ||
        query.fieldValue(QStringLiteral("DEFANSW")).toString().isEmpty())
        return QStringLiteral("Вопрос ") + text + QStringLiteral(" не относится к анкетам отчета");
    return {};
}

// Checks a questionnaire report's arguments into the request; the problem's text, empty when all is well.
QString questReportRequest(QStringList args, QuestReportRequest& request)
{
    const QuestReportDef& def = *QuestReportByNumber(request.number);
    request.begin = ParseDisplayDate(takeOption(args, QStringLiteral("--from")));
    request.end = ParseDisplayDate(takeOption(args, QStringLiteral("--to")));
    const QString workplaces = takeOption(args, QStringLiteral("--workplaces"));
    const QString questions = takeOption(args, QStringLiteral("--question"));
    if (!args.isEmpty())
        return QStringLiteral("Лишние аргументы: ") + args.join(QLatin1Char(' '));
    if (!request.begin.isValid() || !request.end.isValid() || request.begin >= request.end)
        return QStringLiteral("Даты указаны некорректно");
    if (def.questionKind == 0 && !questions.isEmpty())
        return QStringLiteral("Вопросы указываются только для отчетов по вопросам анкет");
    if (def.questionKind != 0) {
        if (questions.isEmpty())
            return QStringLiteral("Укажите вопросы (--question)");
        for (const QString& text : questions.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            int questId = 0;
            if (const QString problem = checkQuestion(def, text.trimmed(), questId); !problem.isEmpty())
                return problem;
            request.questions << questId;
        }
    }
    return reportWorkplaces(workplaces, request.workplaces, request.client);
}

int runQuestReport(int number, const QStringList& args)
{
    QuestReportRequest request;
    request.number = number;
    const QString problem = questReportRequest(args, request);
    if (!problem.isEmpty())
        return usage(problem);
    BatchPrompts prompts;
    TFormReportXls2k engine(prompts);
    NullProgress progress;
    const QStringList results = BuildQuestionnaireReport(DM->Local(), engine, request, progress);
    if (results.isEmpty())
        return ExitRefused;
    for (const QString& result : results)
        out() << result << Qt::endl;
    return 0;
}

int runReport(const QStringList& args)
{
    if (const int questionnaire = questionnaireReport(args.first()); questionnaire != 0) {
        if (questionnaire < 0)
            return usage(QStringLiteral("Неизвестный отчет: ") + args.first());
        return runQuestReport(questionnaire, args.mid(1));
    }
    ComplReportRequest request;
    QString outPath;
    const QString problem = reportRequest(args, request, outPath);
    if (!problem.isEmpty())
        return usage(problem);
    BatchPrompts prompts;
    TFormReportXls2k engine(prompts);
    ComplReportFiles files = ComplReportFilesFor(engine, request);
    if (!outPath.isEmpty())
        files.result = QFileInfo(outPath).absoluteFilePath();
    NullProgress progress;
    if (RunComplReport(DM->Local(), engine, request, files, progress) != ComplReportOutcome::Saved)
        return ExitRefused;
    out() << files.result << Qt::endl;
    return 0;
}

// The options that come before the operation: --home and --wait. The problem's text, empty when all
// is well.
QString takeGlobalOptions(QStringList& args, int& waitSeconds)
{
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option != QLatin1String("--home") && option != QLatin1String("--wait"))
            return QStringLiteral("Неизвестный параметр: ") + option;
        if (args.isEmpty() || args.first().isEmpty())
            return option == QLatin1String("--home") ? QStringLiteral("Не указана папка программы (--home)")
                                                     : QStringLiteral("Не указано время ожидания (--wait)");
        const QString value = args.takeFirst();
        if (option == QLatin1String("--home")) {
            qputenv("ORVELA_HOME", QFile::encodeName(value));
            continue;
        }
        bool isNumber = false;
        waitSeconds = value.toInt(&isNumber);
        if (!isNumber || waitSeconds < 0 || waitSeconds > MaxWaitSeconds)
            return QStringLiteral("Время ожидания (--wait) указывается целым числом секунд от 0 до %1")
                .arg(MaxWaitSeconds);
    }
    return {};
}

// Opens the database of the program folder, which exists; the exit code, 0 when it is open. The
// batch program never makes a program folder, a connection file or a database: a mistyped --home
// must not become a new empty database that files are loaded into.
int openDatabase(TDM& dataModule, int waitSeconds)
{
    const QString folder = ConfiguredProgramFolder();
    if (!QFileInfo::exists(ConnectionFileName(dataModule.ConnectionString))) {
        err() << "В папке программы " << folder << " нет файла подключения Orvela.udl" << Qt::endl;
        return ExitUsage;
    }
    dataModule.MayCreateDatabase = false;
    if (waitSeconds >= 0)
        dataModule.LocalBusyTimeoutMs = waitSeconds * 1000;
    dataModule.Settings.Read();
    if (!dataModule.OpenLocalDatabase()) {
        err() << dataModule.LocalConnectError << Qt::endl;
        return ExitUsage;
    }
    // The read-only files a command may need (report templates, directory files).
    ProvisionProgramFolder();
    return 0;
}

// The upgrade chain's messages printed: the warning on standard output, the refusals on standard
// error.
class BatchUpgradePrompts : public UpgradePrompts
{
public:
    void Warn(const QString& text) override { out() << text << Qt::endl; }
    void Inform(const QString& text) override { err() << text << Qt::endl; }
    void ShowError(const QString& text) override { err() << text << Qt::endl; }
};

// "upgrade": the upgrade chain of the program's start, without windows.
int runUpgrade(const QStringList& args)
{
    if (!args.isEmpty())
        return usage(QStringLiteral("Лишние аргументы: ") + args.join(QLatin1Char(' ')));
    BatchUpgradePrompts prompts;
    NullProgress progress;
    if (!UpgradeLocalDatabase(DM->Local(), *DM->ADOQuerySets, prompts, progress))
        return ExitRefused;
    out() << "База данных версии " << DatabaseVersion(DM->Local()) << Qt::endl;
    return 0;
}

// The other operations work with a database of the program's version only; the problem's text,
// empty when the database is at it.
QString databaseVersionProblem()
{
    const QString version = DatabaseVersion(DM->Local());
    if (version == ProgramVersion)
        return {};
    return QStringLiteral("База данных версии ") + version +
           QStringLiteral(", программа работает с версией ") + ProgramVersion +
           QStringLiteral(". Обновите базу данных: orvela-batch upgrade");
}

// Moves an old Access database into a new database of the program folder, the protocol on standard
// output; with --connect the connection file then names the new database.
int runMigrate(QStringList args)
{
    const bool connect = args.removeAll(QStringLiteral("--connect")) > 0;
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        return usage(QStringLiteral("Укажите один файл базы данных Access"));
    ImportProtocol protocol;
    protocol.Changed = [&protocol](int line) { out() << protocol.Lines().at(line) << Qt::endl; };
    NullProgress progress;
    const MigrationOutcome outcome =
        MigrateFile(QFileInfo(args.first()).absoluteFilePath(), ProgramFolder(), progress, protocol);
    if (!outcome.completed)
        return ExitRefused;
    if (!connect)
        return 0;
    if (!outcome.programDatabase) {
        err() << "Подключение не изменено: файл не является базой данных программы" << Qt::endl;
        return ExitRefused;
    }
    DM->ConnectionString = WriteLocalConnection(DM->ConnectionString, outcome.databasePath);
    out() << "Программа подключена к базе данных " << outcome.databasePath << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvis"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvela"));
    SetRussianDefaultLocale();
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.contains(QStringLiteral("--help"))) {
        printUsage(out());
        return 0;
    }
    // "upgrade --home DIR" names the folder after the operation, as well as before it.
    if (args.size() == 3 && args.first() == QLatin1String("upgrade") && args.at(1) == QLatin1String("--home"))
        args = QStringList{args.at(1), args.at(2), args.first()};
    // "migrate FILE --home DIR" too.
    if (args.value(0) == QLatin1String("migrate")) {
        const qsizetype home = args.indexOf(QStringLiteral("--home"));
        if (home > 0 && home + 1 < args.size()) {
            const QStringList named = args.mid(home, 2);
            args.remove(home, 2);
            args = named + args;
        }
    }
    int waitSeconds = -1;
    if (const QString problem = takeGlobalOptions(args, waitSeconds); !problem.isEmpty())
        return usage(problem);
    if (args.size() < 2 && args.value(0) != QLatin1String("upgrade"))
        return usage(QStringLiteral("Не указана операция"));
    const QString operation = args.takeFirst();
    const QStringList operations{QStringLiteral("import"),  QStringLiteral("export"),
                                 QStringLiteral("report"),  QStringLiteral("print"),
                                 QStringLiteral("upgrade"), QStringLiteral("migrate")};
    if (!operations.contains(operation))
        return usage(QStringLiteral("Неизвестная операция: ") + operation);

    // Before anything that would make it.
    if (const QString folder = ConfiguredProgramFolder(); !QFileInfo(folder).isDir()) {
        err() << "Папка программы " << folder << " не найдена" << Qt::endl;
        return ExitUsage;
    }
    TDM dataModule;
    DM = &dataModule;
    struct Release
    {
        ~Release() { DM = nullptr; }
    } release;
    // The migration makes a database of its own: the one in use need not exist or open. The chain it
    // runs reloads the question and district directories from the program folder's files.
    if (operation == QLatin1String("migrate")) {
        try {
            dataModule.Settings.Read();
            ProvisionProgramFolder();
            return runMigrate(args);
        } catch (const std::exception& e) {
            err() << "ОШИБКА: " << errorText(e) << Qt::endl;
            return ExitRefused;
        }
    }
    if (const int opened = openDatabase(dataModule, waitSeconds); opened != 0)
        return opened;
    try {
        if (operation == QLatin1String("upgrade"))
            return runUpgrade(args);
        if (const QString problem = databaseVersionProblem(); !problem.isEmpty()) {
            err() << problem << Qt::endl;
            return ExitUsage;
        }
        if (operation == QLatin1String("import"))
            return runImport(args);
        if (operation == QLatin1String("print"))
            return runPrint(args);
        return operation == QLatin1String("export") ? runExport(args) : runReport(args);
    } catch (const DatabaseBusy&) {
        err() << DatabaseBusyText
              << ". Ничего не изменено; повторите команду позже или укажите --wait СЕКУНДЫ" << Qt::endl;
        return ExitBusy;
    } catch (const std::exception& e) {
        err() << "ОШИБКА: " << errorText(e) << Qt::endl;
        return ExitRefused;
    }
}
