/*
 * Measures the exchange code on a copy of the benchmark database. It times the export of one year
 * of appeals to an XML file. It then builds an import file from that year's rows, times importing
 * it, and times a bare libxml2-and-insert load of the same file for comparison. RunExchangeBench
 * runs these steps in a fixed order: openDatabase has to succeed first, because writeImportFile
 * and rawLoad both read through dm.Local(). Each phase is timed by QElapsedTimer for wall time and
 * by cpuSeconds for processor time, so each phase gives both a plain rate and a rate per processor
 * second.
 */
#include "ExchangeBench.h"

#include "BenchPrint.h"

#include "exchange/ExchangeExport.h"
#include "exchange/ExchangeImport.h"
#include "exchangeformat/TSXmlOVWriter.h"
#include "framework/ImportProtocol.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "shell/TDM.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <libxml/xmlreader.h>

#include <cstdio>
#include <sys/resource.h>

namespace {

// The row limit of the import file and also the numerator of every import and raw rate printed
// below.
constexpr int ImportedAppeals = 100000;
// Written into the guid_ column of every row of the import file, in place of the row's own key.
const QString NewWorkplace = QStringLiteral("{B0B0B0B0-1111-4222-8333-444455556666}");

// The processor time of this process, in seconds: the rates measured by it hold on a loaded
// machine, where the wall clock measures the other programs too.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time are summed, with the seconds and microseconds added separately: 2 s
    // 600000 µs user plus 1 s 500000 µs system gives 3 + 1.1 = 4.1 s.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Writes the connection file into home, replacing any earlier one, and then opens the local
// database; on failure the connect error goes to stderr and false is returned.
bool openDatabase(TDM& dm, const QString& home, const QString& path)
{
    QFile udl(home + QStringLiteral("/Orvela.udl"));
    udl.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The absolute path keeps the data source independent of the working directory.
    udl.write("Provider=SQLite;Data Source=" + QFileInfo(path).absoluteFilePath().toUtf8() + "\n");
    udl.close();
    if (!dm.OpenLocalDatabase()) {
        std::fprintf(stderr, "orvela-bench: %s\n", qPrintable(dm.LocalConnectError));
        return false;
    }
    return true;
}

// A file of appeals of a workplace that the database does not know yet, taken from the year's
// appeals, written as the export writes.
void writeImportFile(const QSqlDatabase& db, const QString& path, int year)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Each compl row gets constant extra columns appended, and the row count is capped at
    // ImportedAppeals.
    query.prepare(
        QStringLiteral("select c.*, 'Новый филиал' as Client, '0.98' as Ver, 0 as Smo, 'Фонд' as SmoName,"
                       " 'Район' as TerrName, 14 as Smo_id from compl c where c.in_dat>=? and c.in_dat<?"
                       " limit %1")
            .arg(ImportedAppeals));
    // A half-open range: year 2023 takes in_dat from 2023-01-01 up to, but not including,
    // 2024-01-01.
    query.addBindValue(IsoDate(QDate(year, 1, 1)));
    query.addBindValue(IsoDate(QDate(year + 1, 1, 1)));
    query.exec();
    QStringList columns;
    QStringList types;
    QSqlQuery info(db);
    // Declared column types come from SQLite's table info, and are passed to the writer next to
    // each value; the columns added by the select are not in compl, so they get no declared type.
    info.exec(QStringLiteral("select name, type from pragma_table_info('compl')"));
    QHash<QString, QString> declared;
    while (info.next())
        declared.insert(info.value(0).toString(), info.value(1).toString());
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c) {
        columns << record.fieldName(c);
        types << declared.value(record.fieldName(c));
    }
    const int guid = int(columns.indexOf(QStringLiteral("guid_")));
    TSXmlOVWriter writer(path);
    // The root and the document are opened before any record, and are closed in the reverse order
    // after the last one.
    writer.BeginFile(QStringLiteral("COMPLAINT_REESTR"));
    writer.BeginDocument(QStringLiteral("COMPLAINT_DOC"));
    QVariantList values;
    while (query.next()) {
        // One list is reused for all rows, so it is cleared before each row's values are appended.
        values.clear();
        for (int c = 0; c < columns.size(); ++c)
            values << query.value(c);
        values[guid] = NewWorkplace;
        writer.WriteRecordValues(QStringLiteral("COMPLAINT"), columns, values, types);
    }
    writer.EndDocument();
    writer.EndFile();
}

// The plainest load of the same file: libxml2's pull parser, every value as text, one prepared
// insert, one transaction (rolled back afterwards). Returns the seconds taken.
double rawLoad(const QSqlDatabase& db, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    // XML_PARSE_NONET keeps libxml2 from fetching anything over the network while parsing.
    xmlTextReaderPtr reader = xmlReaderForFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_NONET);
    QSqlQuery insert(db);
    QStringList columns;
    QVector<QString> row;
    QString current;
    // Set to 5 only while inside a field element, so text nodes anywhere else are ignored.
    int depth = -1;
    bool prepared = false;
    // All inserts share one transaction, which is rolled back at the end so none of these rows
    // stay next to the imported ones.
    QSqlQuery(db).exec(QStringLiteral("begin"));
    // Inserts the collected row. On its first call it first builds the insert statement from the
    // field names gathered during the first record.
    auto flush = [&] {
        if (!prepared) {
            QStringList names;
            QStringList marks;
            for (const QString& column : std::as_const(columns)) {
                // compl_id and the columns added by the export query are blanked instead of
                // removed, so each position still matches the same slot of row.
                if (column.compare(QLatin1String("compl_id"), Qt::CaseInsensitive) == 0 ||
                    column == QLatin1String("Client") || column == QLatin1String("Ver") ||
                    column == QLatin1String("Smo") || column == QLatin1String("SmoName") ||
                    column == QLatin1String("TerrName") || column == QLatin1String("Smo_id"))
                    names << QString();
                else
                    names << column;
            }
            QStringList used;
            for (const QString& name : std::as_const(names))
                if (!name.isEmpty()) {
                    used << name;
                    marks << QStringLiteral("?");
                }
            insert.prepare(QStringLiteral("insert into compl (") + used.join(QLatin1Char(',')) +
                           QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
            // From here on, the bind index and the row index differ. For example, if compl_id is
            // field 0, field 1's value binds to placeholder 0.
            columns = names;
            prepared = true;
        }
        int bound = 0;
        for (int c = 0; c < columns.size(); ++c)
            if (!columns[c].isEmpty())
                insert.bindValue(bound++, row.value(c));
        insert.exec();
        row.clear();
    };
    while (xmlTextReaderRead(reader) == 1) {
        const int type = xmlTextReaderNodeType(reader);
        const int level = xmlTextReaderDepth(reader);
        // An element at depth 5 is a field: it adds an empty slot to row, and during the first
        // record it also adds its name to columns.
        if (type == XML_READER_TYPE_ELEMENT && level == 5) {
            current = QString::fromUtf8(reinterpret_cast<const char*>(xmlTextReaderConstName(reader)));
            if (!prepared)
                columns << current;
            row.append(QString());
            depth = level;
        } else if (type == XML_READER_TYPE_TEXT && depth == 5 && !row.isEmpty()) {
            row.last() = QString::fromUtf8(reinterpret_cast<const char*>(xmlTextReaderConstValue(reader)));
        } else if (type == XML_READER_TYPE_END_ELEMENT && level == 4) {
            flush();
            depth = -1;
        } else if (type == XML_READER_TYPE_END_ELEMENT && level == 5) {
            depth = -1;
        }
    }
    xmlFreeTextReader(reader);
    // The time is read before the rollback, so the rollback is not counted.
    const double seconds = timer.nsecsElapsed() / 1e9;
    QSqlQuery(db).exec(QStringLiteral("rollback"));
    return seconds;
}

} // namespace

int RunExchangeBench(const QString& databasePath, int year, void (*print)(const char*, double, const char*))
{
    QTemporaryDir home;
    // Points ORVELA_HOME at the temporary directory, where openDatabase writes its connection
    // file.
    qputenv("ORVELA_HOME", home.path().toUtf8());
    // The import writes into a copy: the generated database stays as it was.
    const QString copy = home.filePath(QStringLiteral("bench.db"));
    if (!QFile::copy(databasePath, copy)) {
        std::fprintf(stderr, "orvela-bench: cannot copy %s\n", qPrintable(databasePath));
        return 1;
    }
    TDM dm;
    // DM points at the local TDM for the whole run. Release is declared after dm, so its
    // destructor clears DM on every return before dm itself is destroyed.
    DM = &dm;
    struct Release
    {
        ~Release() { DM = nullptr; }
    } release;
    if (!openDatabase(dm, home.path(), copy))
        return 1;
    NullProgress quiet;
    QElapsedTimer timer;

    ExportRequest request;
    request.kind = QStringLiteral("compl");
    request.path = home.filePath(QStringLiteral("year.xml"));
    // Every workplace over the half-open year, with the same bounds as writeImportFile.
    request.workplaces = AllWorkplaceKeys(dm.Local());
    request.begin = QDate(year, 1, 1);
    request.end = QDate(year + 1, 1, 1);
    request.showProgress = false;
    timer.start();
    double cpu = cpuSeconds();
    const ExportOutcome exported = ExportToFile(dm.Local(), request, quiet);
    const double exportSeconds = timer.nsecsElapsed() / 1e9;
    const double exportCpu = cpuSeconds() - cpu;
    // The size is read before the file is removed; 1048576 bytes make one MB.
    const double megabytes = QFileInfo(request.path).size() / 1048576.0;
    QFile::remove(request.path);
    print("export.appeals", exported.count, "appeals");
    print("export.file_mb", megabytes, "MB");
    print("export.mb_per_s", megabytes / exportSeconds, "MB/s");
    print("export.appeals_per_s", exported.count / exportSeconds, "appeals/s");
    print("export.mb_per_cpu_s", megabytes / exportCpu, "MB/s");
    print("export.peak_rss_mb", peakRssMb(), "MB");

    const QString file = home.filePath(QStringLiteral("import.xml"));
    writeImportFile(dm.Local(), file, year);
    ImportProtocol protocol;
    timer.restart();
    cpu = cpuSeconds();
    const ImportResult result =
        ImportFile(dm.Local(), QStringLiteral("compl"), file, ImportMode::Replace, {}, protocol, quiet);
    const double importSeconds = timer.nsecsElapsed() / 1e9;
    const double importCpu = cpuSeconds() - cpu;
    // Any result other than Loaded prints the protocol text and returns 1 before any import figure
    // is printed.
    if (result != ImportResult::Loaded) {
        std::fprintf(stderr, "orvela-bench: import failed\n%s\n", qPrintable(protocol.Text()));
        return 1;
    }
    print("import.appeals_per_s", ImportedAppeals / importSeconds, "appeals/s");
    print("import.peak_rss_mb", peakRssMb(), "MB");
    print("import.appeals_per_cpu_s", ImportedAppeals / importCpu, "appeals/s");
    cpu = cpuSeconds();
    // Runs after the import on the same database; its wall time comes from its own timer inside
    // rawLoad, and its processor time from cpuSeconds around the call.
    const double rawSeconds = rawLoad(dm.Local(), file);
    const double rawCpu = cpuSeconds() - cpu;
    print("raw.appeals_per_s", ImportedAppeals / rawSeconds, "appeals/s");
    // Raw seconds over import seconds: a raw load of 2 s against an import of 4 s prints 0.5,
    // meaning the import took twice as long.
    print("import.ratio_vs_raw", rawSeconds / importSeconds, "x");
    print("import.cpu_ratio_vs_raw", rawCpu / importCpu, "x");
    return 0;
}
