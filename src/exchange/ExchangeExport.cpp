/*
 * Exports one kind of exchange record from the local database to an XML file, and gives the
 * helpers that name, split, zip and place such files. ExportToFile builds one select whose
 * conditions and bound parameters are shared with its count queries, and optionally counts the
 * rows to size the progress. It then streams each row through TSXmlOVWriter into a temporary file
 * that ResultFile commits only at the end. For appeals it also writes the blank-field check log
 * and counts the complaints held back by their flag. The workplace helpers read the sets table.
 */
#include "exchange/ExchangeExport.h"

#include "directories/Directories.h"
#include "directories/DirectoryFile.h"
#include "exchange/CheckLog.h"
#include "exchange/ExchangeKinds.h"
#include "exchange/ExchangeSql.h"
#include "exchangeformat/Cp1251.h"
#include "exchangeformat/MemTable.h"
#include "exchangeformat/TSXmlOVWriter.h"
#include "framework/DatabaseError.h"
#include "framework/Error.h"
#include "framework/OutputFile.h"
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "framework/sSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <zip.h>

namespace {

// SplitUnits puts this listed unit's files under the region's name.
const QString FundAdministration = QStringLiteral("Администрация ТФОМС");
const QString RegionName = QStringLiteral("Велмарская область");

QSqlQuery prepared(const QSqlDatabase& db, const QString& sql)
{
    return PreparedQuery(db, sql);
}

// The declared types of a table's columns, by lower-cased name.
QHash<QString, QString> declaredTypes(const QSqlDatabase& db, const QString& table)
{
    // Keys are lower-cased so that a record's field name matches whatever case the driver reports.
    QHash<QString, QString> types;
    for (const DeclaredColumn& column : DeclaredColumns(db, table))
        types.insert(column.name.toLower(), column.type);
    return types;
}

// Names keep their declared case and declared order, and they become the leading columns of the
// export's select.
QStringList tableColumns(const QSqlDatabase& db, const QString& table)
{
    QStringList names;
    for (const DeclaredColumn& column : DeclaredColumns(db, table))
        names << column.name;
    return names;
}

// "(:P0,:P1,...)" with one parameter per value, bound afterwards with bindList.
QString parameterList(const QString& prefix, int count)
{
    // For example, prefix W with count 3 gives (:W0,:W1,:W2). Callers avoid a count of 0:
    // ExportToFile returns before building the select when there are no workplaces, and the
    // territory condition is left out when there are no territories.
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QLatin1Char(':') + prefix + QString::number(i);
    return QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

void bindList(QSqlQuery& query, const QString& prefix, const QStringList& values)
{
    // Each value must use the same prefix and index as parameterList, so values[i] lands in
    // :<prefix>i.
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(QLatin1Char(':') + prefix + QString::number(i), values[i]);
}

// The conditions shared by the export's select and its counts: the workplaces, territories and
// period as bound parameters, and the questionnaire set's kinds.
QString exportConditions(const FormSet* set, const ExportRequest& request)
{
    // Every fragment starts with " and " so that it can follow the callers' "where 1=1".
    QString sql = QStringLiteral(" and c.GUID_ in ") +
                  parameterList(QStringLiteral("W"), int(request.workplaces.size()));
    if (!request.territories.isEmpty())
        sql += QStringLiteral(" and c.Terr in ") +
               parameterList(QStringLiteral("T"), int(request.territories.size()));
    // The period is half-open: a record dated on the end date itself is left out, so adjacent
    // periods do not overlap.
    sql += QStringLiteral(" and (c.in_dat>=:DB and c.in_dat<:DE)");
    // kindCondition goes into the statement as SQL text; it is not bound.
    if (set)
        sql += QStringLiteral(" and ") + set->kindCondition;
    return sql;
}

// The select of the export: the record's own columns, the answers of the questionnaire set, the
// workplace's columns.
QString exportSql(const QSqlDatabase& db, const ExchangeKind& kind, const FormSet* set,
                  const ExportRequest& request)
{
    QStringList columns;
    // Own columns are qualified with c because the join also brings in the columns of sets.
    for (const QString& name : tableColumns(db, kind.table))
        columns << QStringLiteral("c.") + name;
    if (set)
        for (int question : set->questions)
            columns << QStringLiteral(
                           "(select ANSW from form_quest where FORM_ID=c.FORM_ID and QUEST_ID=%1) as ANSW_%1")
                           .arg(question);
    columns << QStringLiteral("s.Client") << QStringLiteral("s.Ver") << QStringLiteral("s.Smo")
            << QStringLiteral("s.SmoName") << QStringLiteral("s.TerrName") << QStringLiteral("s.Smo_id");
    QString sql = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                  kind.table + QStringLiteral(" c inner join sets s on c.guid_=s.guid_ where 1=1");
    sql += exportConditions(set, request);
    if (kind.name == QLatin1String("compl"))
        // An appeal whose flag is NULL is reported like one whose flag is 0.
        sql += QStringLiteral(" and not (coalesce(dontrprt,0)=1) ");
    return sql;
}

// The complaints that the export leaves out: marked "не учитывать жалобу до ее рассмотрения".
QString notReportedSql(const ExportRequest& request)
{
    // This uses the same conditions without a questionnaire set and the opposite of the export's
    // flag test, so the two splits cover the period's appeals between them.
    return QStringLiteral("select c.compl_id from compl c inner join sets s on c.guid_=s.guid_ where 1=1") +
           exportConditions(nullptr, request) + QStringLiteral(" and coalesce(dontrprt,0)=1");
}

void bindRequest(QSqlQuery& query, const ExportRequest& request)
{
    bindList(query, QStringLiteral("W"), request.workplaces);
    bindList(query, QStringLiteral("T"), request.territories);
    query.bindValue(QStringLiteral(":DB"), IsoDate(request.begin));
    query.bindValue(QStringLiteral(":DE"), IsoDate(request.end));
}

int countRows(const QSqlDatabase& db, const QString& sql, const ExportRequest& request)
{
    // The select is wrapped as a derived table, so any select, joins and subqueries included, can
    // be counted with the same parameters.
    QSqlQuery count = prepared(db, QStringLiteral("select count(*) from (") + sql + QLatin1Char(')'));
    bindRequest(count, request);
    ExecuteQuery(count);
    // count(*) yields a row even for no matches, so a missing row means the query failed.
    if (!count.next())
        RaiseDatabaseError(count.lastError());
    return count.value(0).toInt();
}

// Steps to the next row; false at the end. A row that cannot be read (a damaged page) is an error,
// never the end of the rows.
bool nextRow(QSqlQuery& query)
{
    if (query.next())
        return true;
    if (query.lastError().isValid())
        RaiseDatabaseError(query.lastError());
    return false;
}

} // namespace

bool IsExchangeFileName(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
}

ExportOutcome ExportToFile(const QSqlDatabase& db, const ExportRequest& request, Progress& progress)
{
    // These checks run before anything is written, so an unknown kind or set, or a path without
    // the .xml suffix, throws without touching any file.
    const ExchangeKind* kind = FindExchangeKind(request.kind);
    if (!kind)
        throw Error(QStringLiteral("Неизвестный вид данных для выгрузки: ") + request.kind);
    const FormSet* set = nullptr;
    if (kind->name == QLatin1String("form")) {
        set = FindFormSet(request.set);
        if (!set)
            throw Error(QStringLiteral("Неизвестный набор анкет: ") + request.set);
    }
    if (!IsExchangeFileName(request.path))
        throw Error(QStringLiteral("Не поддерживается c версии 0.57"));
    // With no workplaces there is nothing to select. The empty outcome has count 0, which
    // ExportResultText turns into the no-data message.
    if (request.workplaces.isEmpty())
        return {};
    const bool appeals = kind->name == QLatin1String("compl");

    const QString sql = exportSql(db, *kind, set, request);
    // The guard is set up before the count, so the progress is closed on every exit below,
    // including throws and cancellation.
    ProgressGuard end(progress, request.showProgress);
    if (request.showProgress)
        progress.Start(countRows(db, sql, request), request.path);

    QSqlQuery query = prepared(db, sql);
    bindRequest(query, request);
    ExecuteQuery(query);
    ExportOutcome outcome;
    // An empty result writes no file, because the function returns before ResultFile exists.
    // Appeals still get their held-back count.
    if (!nextRow(query)) {
        if (appeals)
            outcome.notReported = countRows(db, notReportedSql(request), request);
        return outcome;
    }

    // Types are looked up by field name among the table's own declarations. The answer columns and
    // the workplace columns are not in that table and get an empty type.
    const QSqlRecord record = query.record();
    const QHash<QString, QString> ownTypes = declaredTypes(db, kind->table);
    QStringList columns;
    QStringList types;
    for (int c = 0; c < record.count(); ++c) {
        columns << record.fieldName(c);
        types << ownTypes.value(record.fieldName(c).toLower());
    }
    // The indexes below are used only when check is true. indexOf compares case-sensitively, so
    // these names must match the case the query reports.
    const bool check = appeals && !request.checkLog.isEmpty();
    const int number = int(columns.indexOf(QStringLiteral("in_numb")));
    const int date = int(columns.indexOf(QStringLiteral("in_dat")));
    const int service = int(columns.indexOf(QStringLiteral("LpuServ")));
    const int speciality = int(columns.indexOf(QStringLiteral("LpuSpec")));
    const int department = int(columns.indexOf(QStringLiteral("LpuDept")));

    // commit is reached only after the last row and the held-back count. A throw or a cancellation
    // skips it.
    ResultFile result(request.path);
    {
        // The writer lives in an inner block, so it is destroyed before the query is finished and
        // the result is committed.
        TSXmlOVWriter writer(result.temporaryPath());
        writer.BeginFile(kind->protocol);
        writer.BeginDocument(kind->docTag);
        // This clears any stop request left over from an earlier run before the loop starts
        // polling.
        SetStopFlag(false);
        QVariantList values;
        values.reserve(columns.size());
        // The loop is a do-while because the empty check above has already fetched the first row.
        do {
            if (request.showProgress) {
                progress.Step();
                progress.ProcessEvents();
            }
            if (StopRequested()) {
                // A cancelled export returns without a commit and with count still 0, because the
                // count is set only after the loop.
                outcome.cancelled = true;
                return outcome;
            }
            values.clear();
            for (int c = 0; c < columns.size(); ++c)
                values << query.value(c);
            // The date is passed as the text the writer gives it, so the log and the file show it
            // the same way.
            if (check)
                CheckAppealFields(request.checkLog, values[number].toString(),
                                  TSXmlOVWriter::ValueText(values[date], types[date]),
                                  values[service].toString(), values[speciality].toString(),
                                  values[department].toString());
            writer.WriteRecordValues(kind->recordTag, columns, values, types);
        } while (nextRow(query));
        writer.EndDocument();
        writer.EndFile();
        outcome.count = writer.Count();
    }
    // Releases the select's result before the held-back count runs on the same connection.
    query.finish();
    if (appeals)
        outcome.notReported = countRows(db, notReportedSql(request), request);
    result.commit();
    return outcome;
}

QString ExportResultText(const QString& path, const ExportOutcome& outcome)
{
    QStringList lines;
    if (outcome.count == 0)
        lines << QStringLiteral("За указанный период нет данных. Файл не записан.");
    else
        lines << QStringLiteral("Файл успешно сохранен") << path
              << QStringLiteral("Записей за указанный период: ") + QString::number(outcome.count);
    if (outcome.notReported > 0)
        lines << QStringLiteral(
                     "Не выгружено жалоб с отметкой \"не учитывать жалобу до ее рассмотрения\": ") +
                     QString::number(outcome.notReported);
    return lines.join(QStringLiteral("\r\n"));
}

QString ExportPeriodPart(const QDate& begin, const QDate& end)
{
    const auto yymmdd = [](const QDate& d) { return d.toString(QStringLiteral("yyMMdd")); };
    const auto yymm = [](const QDate& d) { return d.toString(QStringLiteral("yyMM")); };
    // A begin or end not on a 1st gives both full dates as yyMMdd_yyMMdd. Spans that run from a
    // 1st to a 1st shorten: exactly one year gives the begin's yy, and exactly one month gives the
    // begin's yyMM. Otherwise the result is the begin's yyMM and the yyMM of the month before the
    // end, because the end is exclusive. So a span of three months gives the first and the third
    // month.
    if (begin.day() != 1 || end.day() != 1)
        return yymmdd(begin) + QLatin1Char('_') + yymmdd(end);
    if (end == begin.addYears(1))
        return begin.toString(QStringLiteral("yy"));
    if (end == begin.addMonths(1))
        return yymm(begin);
    return yymm(begin) + QLatin1Char('_') + yymm(end.addMonths(-1));
}

QString CleanExportFileName(const QString& name)
{
    // The code page's letters, digits and punctuation, without the characters that a file name cannot
    // carry on the desktop the files travel to; the slash, a folder separator here, goes too.
    auto allowed = [](int byte) {
        return byte != '/' &&
               (byte == 32 || byte == 33 || (byte >= 35 && byte <= 41) || (byte >= 44 && byte <= 57) ||
                byte == 59 || (byte >= 64 && byte <= 91) || (byte >= 93 && byte <= 123) || byte == 125 ||
                byte == 126 || byte == 168 || byte == 184 || byte >= 192);
    };
    QString clean;
    // Each character is tested by its code-page byte but kept as it was, so the result stays
    // Unicode.
    for (const char32_t character : name.toUcs4())
        if (allowed(Cp1251Byte(character)))
            clean += QString::fromUcs4(&character, 1);
    return clean;
}

QString ProposedExportFileName(const QString& kind, const QString& workplace, const QDate& begin,
                               const QDate& end)
{
    // The workplace is trimmed so padding adds no spaces, and the whole name, separators included,
    // then passes the filter.
    return CleanExportFileName(kind + QLatin1Char('_') + workplace.trimmed() + QLatin1Char('_') +
                               ExportPeriodPart(begin, end) + QStringLiteral(".xml"));
}

QString OutboxFolder()
{
    // A stored setting takes precedence over the default "out" folder in the program folder.
    return RegReadString(QStringLiteral("Export"), QStringLiteral("OutboxFolder"),
                         ProgramPath(QStringLiteral("out")));
}

QList<SplitUnit> SplitUnits(const QString& kind, const QString& folder, const QDate& begin, const QDate& end)
{
    MemTable territories;
    // In terr.dat each row names a territory in Name and the unit that owns it in FilialName.
    ReadDirectoryFile(ProgramPath(QStringLiteral("terr.dat")), territories);
    const int nameColumn = territories.fieldIndex(QStringLiteral("Name"));
    const int unitColumn = territories.fieldIndex(QStringLiteral("FilialName"));
    QList<SplitUnit> units;
    for (const QString& listed : FundUnits()) {
        SplitUnit unit;
        // The administration's files go under the region's name and cover the region as its single
        // territory.
        unit.unit = listed == FundAdministration ? RegionName : listed;
        if (unit.unit == RegionName) {
            unit.territories << RegionName;
        } else if (nameColumn >= 0 && unitColumn >= 0) {
            for (int row = 0; row < territories.recordCount(); ++row)
                if (territories.value(row, unitColumn).trimmed() == unit.unit)
                    unit.territories << territories.value(row, nameColumn).trimmed();
        }
        // A unit with no territory stops the whole split, not just that unit.
        if (unit.territories.isEmpty())
            throw Error(QStringLiteral("Не заполнен справочник terr.dbf для ") + unit.unit);
        // The units are the program's own list; a slash would still make a folder of its own.
        const QString unitFolder = QString(unit.unit).replace(QLatin1Char('/'), QLatin1Char('_'));
        // For example, a unit "X Y" gives "X", so the file kind_X_<period>.xml goes into the
        // folder "X Y".
        const QString firstWord = unit.unit.section(QLatin1Char(' '), 0, 0);
        unit.path =
            QDir(folder).filePath(unitFolder + QLatin1Char('/') +
                                  CleanExportFileName(kind + QLatin1Char('_') + firstWord + QLatin1Char('_') +
                                                      ExportPeriodPart(begin, end) + QStringLiteral(".xml")));
        units << unit;
    }
    return units;
}

void ZipFile(const QString& filePath, const QString& archivePath)
{
    // The archive is built at a temporary path and committed only after zip_close succeeds.
    ResultFile result(archivePath);
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(result.temporaryPath()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw Error(QStringLiteral("Не удалось создать архив ") + archivePath);
    // Start 0 and length -1 take the whole file, which libzip reads when the archive is closed.
    zip_source_t* source = zip_source_file(archive, QFile::encodeName(filePath).constData(), 0, -1);
    const QByteArray entry = QFileInfo(filePath).fileName().toUtf8();
    // When zip_file_add fails the source still belongs to the caller, so it is freed here before
    // the archive is discarded.
    if (!source ||
        zip_file_add(archive, entry.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        if (source)
            zip_source_free(source);
        zip_discard(archive);
        throw Error(QStringLiteral("Не удалось добавить файл %1 в архив %2").arg(filePath, archivePath));
    }
    // When zip_close fails the handle stays valid, so its error text is read before zip_discard
    // releases it.
    if (zip_close(archive) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        throw Error(QStringLiteral("Не удалось записать архив %1: %2").arg(archivePath, reason));
    }
    result.commit();
}

namespace {

// Takes the first row of sets by SETS_ID, with GUID_, SMO and SMO_ID, as the local workplace's
// row.
QSqlQuery localRow(const QSqlDatabase& db)
{
    QSqlQuery query =
        prepared(db, QStringLiteral("select GUID_, SMO, SMO_ID from sets order by SETS_ID limit 1"));
    ExecuteQuery(query);
    return query;
}

} // namespace

bool IsFundCentralOffice(const QSqlDatabase& db)
{
    QSqlQuery row = localRow(db);
    // Without the null check, a null SMO would read as 0 through toInt. With no row in sets the
    // result is false.
    return row.next() && !row.value(1).isNull() && row.value(1).toInt() == 0 &&
           row.value(2).toString() == QLatin1String("14");
}

QString LocalWorkplaceKey(const QSqlDatabase& db)
{
    QSqlQuery row = localRow(db);
    // An empty string when sets has no row.
    return row.next() ? row.value(0).toString() : QString();
}

QStringList AllWorkplaceKeys(const QSqlDatabase& db)
{
    // Null keys are skipped, so the list can be shorter than sets. Its order is SETS_ID, the same
    // order localRow uses.
    QSqlQuery query =
        prepared(db, QStringLiteral("select GUID_ from sets where GUID_ is not null order by SETS_ID"));
    ExecuteQuery(query);
    QStringList keys;
    while (query.next())
        keys << query.value(0).toString();
    return keys;
}
