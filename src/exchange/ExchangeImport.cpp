/*
 * Imports exchange XML files of one kind (appeals, questionnaires, MEE acts) into the local
 * database in two passes over the file. The first pass needs no write lock: it checks each record,
 * collects the period, the questionnaire kinds and the workplaces, and can refuse the whole file.
 * The second pass runs in one write transaction: it registers or refreshes the workplaces, deletes
 * the replaced period (Replace mode), adds a files row and inserts each record through one
 * prepared statement built before the transaction. A refusal, cancel or error is thrown, caught in
 * run() and written to the protocol, and the commit is never reached. ImportFiles runs the files
 * in turn and stops on a cancel or a busy database.
 */
#include "exchange/ExchangeImport.h"

#include "exchange/CheckLog.h"
#include "exchange/ExchangeKinds.h"
#include "exchange/ExchangeSql.h"
#include "exchangeformat/TSXmlOVReader.h"
#include "exchangeformat/ValueConversion.h"
#include "framework/Connections.h"
#include "framework/DatabaseError.h"
#include "framework/Error.h"
#include "framework/ImportProtocol.h"
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "framework/WriteTransaction.h"
#include "framework/sDate.h"
#include "framework/sLog.h"
#include "questionnaires/FormKinds.h"
#include "shell/TDM.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The appeal counters and sums that an imported appeal never leaves empty.
const QStringList ZeroedAppealColumns = {
    QStringLiteral("cr_1"),        QStringLiteral("cr_2_1"),      QStringLiteral("cr_2_2"),
    QStringLiteral("cr_3"),        QStringLiteral("cr_4"),        QStringLiteral("cr_5"),
    QStringLiteral("cr_6"),        QStringLiteral("cr_7"),        QStringLiteral("cr_8_1"),
    QStringLiteral("cr_8_2"),      QStringLiteral("cr_8_3"),      QStringLiteral("cr_8_4"),
    QStringLiteral("cr_9_1"),      QStringLiteral("cr_9_2"),      QStringLiteral("cr_10_1"),
    QStringLiteral("cr_10_2"),     QStringLiteral("cr_11"),       QStringLiteral("cr_12"),
    QStringLiteral("cr_1_1"),      QStringLiteral("cr_10_3"),     QStringLiteral("cr_11_1"),
    QStringLiteral("cr_12_1"),     QStringLiteral("cr_12_2"),     QStringLiteral("cr_13"),
    QStringLiteral("cr_14"),       QStringLiteral("cr_15"),       QStringLiteral("cr_16"),
    QStringLiteral("cr_17"),       QStringLiteral("cres_1_1"),    QStringLiteral("cres_1_1s"),
    QStringLiteral("cres_2_2_1"),  QStringLiteral("cres_2_2_2"),  QStringLiteral("cres_2_2_1s"),
    QStringLiteral("cres_2_2_2s"), QStringLiteral("cres_2_2_1f"), QStringLiteral("cres_2_2_2f"),
    QStringLiteral("c_type2"),
};

// The closing line of every refusal and failure in the protocol.
const QString NotLoaded = QStringLiteral("Файл не загружен.");

// A refusal of the whole file: the lines the protocol gets.
struct Refusal
{
    QStringList lines;
};

// Thrown from eachRecord when the user asks to stop; run() turns it into ImportResult::Cancelled.
struct Cancelled
{
};

// Accepts only the whole text as a GUID in braces with 8-4-4-4-12 hex digits in either letter
// case; a GUID without braces or with spaces inside fails, so keys are trimmed before the call.
bool isBracedGuid(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    return pattern.match(text).hasMatch();
}

struct TargetColumn
{
    QString name;
    ColumnKind kind;
};

// The target table's columns in their order, with the kinds their declared types give.
QList<TargetColumn> targetColumns(const QSqlDatabase& db, const QString& table)
{
    // Each declared type is mapped to a ColumnKind, which later picks how ConvertExchangeValue
    // reads the file's text for that column.
    QList<TargetColumn> columns;
    for (const DeclaredColumn& column : DeclaredColumns(db, table))
        columns.append({column.name, ColumnKindOf(column.type)});
    return columns;
}

// One record of the file while it is read: its position and values, and the reader's columns.
class Record
{
public:
    // Holds references to the reader's column table and to the values the reader hands to the
    // visitor, so a Record is valid only during that one visitor call and must not be kept.
    Record(const MemTable& columns, int number, const QVector<QString>& values)
        : m_columns(columns), m_number(number), m_values(values)
    {
    }
    int number() const { return m_number; }
    // A column the file lacks, or an index past the values, yields a null string through
    // QVector::value.
    QString text(const QString& column) const { return m_values.value(m_columns.fieldIndex(column)); }
    // A negative index (an insert column with no file column) yields a null string, not a lookup.
    QString text(int index) const { return index < 0 ? QString() : m_values.value(index); }
    bool has(const QString& column) const { return m_columns.hasField(column); }
    // Only "1" after trimming marks a deleted record; both passes skip such records, though appeal
    // fields are still checked for them.
    bool deleted() const { return text(QStringLiteral("DELETED")).trimmed() == QLatin1String("1"); }

private:
    const MemTable& m_columns;
    int m_number;
    const QVector<QString>& m_values;
};

// The columns of a workplace that a file carries in its records.
struct FileWorkplace
{
    QString guid; // as the file writes it
    QString client;
    QString ver;
    // False when the file has no SMO element at all; then an update keeps the stored SMO and an
    // insert writes 0.
    bool hasSmo = false;
    QVariant smo;
    QString smoName;
    QString terrName;
};

// One import of one file; run() is its only entry point, and each instance is used once, since the
// members filled by the first pass feed the second.
class FileImport
{
public:
    // The reader gets the silent progress here; m_quiet is declared before m_reader, so it exists
    // when the reader is built. The local connection is fetched without being opened.
    FileImport(const ExchangeKind& kind, const QString& fileName, ImportMode mode,
               const ImportOptions& options, ImportProtocol& protocol, Progress& progress)
        : m_kind(kind), m_fileName(fileName), m_mode(mode), m_options(options), m_protocol(protocol),
          m_progress(progress), m_reader(&m_quiet), m_db(QSqlDatabase::database(LocalConnectionName, false))
    {
    }

    ImportResult run()
    {
        // The clock covers the whole run, so the time finish() logs includes opening and both
        // passes.
        m_clock.start();
        m_protocol.LogLine(QStringLiteral("==== Прием ") + m_fileName);
        m_protocol.LogLine(QStringLiteral("== Открытие... "));
        // open() has already written its own error lines when it fails.
        if (!open())
            return ImportResult::NotLoaded;
        m_protocol.LogAppend(QStringLiteral("Ok"));
        m_protocol.LogAppend(QStringLiteral(". Записей ") + QString::number(m_reader.RecordCount()));
        // A readable file with no records of the kind is refused with a reason that tells a file
        // of another kind from an empty one.
        if (m_reader.RecordCount() == 0) {
            m_protocol.LogLine(noRecordsReason());
            m_protocol.LogLine(NotLoaded);
            return ImportResult::NotLoaded;
        }
        try {
            // Everything that can refuse the file without the database is checked first: the write
            // lock is taken only for the file's own changes.
            readLocalWorkplace();
            m_protocol.LogLine(QStringLiteral("== 1. Проверка... "));
            eachRecord([this](const Record& record) { checkRecord(record); });
            // Every record was deleted, so nothing names a workplace and the file is not loaded.
            if (m_workplaces.isEmpty()) {
                m_protocol.LogLine(QStringLiteral("Нет данных для загрузки. ") + NotLoaded);
                return ImportResult::NotLoaded;
            }
            // The insert is prepared outside the transaction; its column list depends only on the
            // target table and the file's columns.
            prepareInsert();
            WriteTransaction transaction(m_db);
            loadInTransaction();
            // Any exception thrown inside the transaction skips this commit.
            transaction.commit();
        } catch (const Refusal& refusal) {
            for (const QString& line : refusal.lines)
                m_protocol.LogLine(line);
            return ImportResult::NotLoaded;
        } catch (const Cancelled&) {
            m_protocol.LogLine(QStringLiteral("Загрузка прервана пользователем. ") + NotLoaded);
            return ImportResult::Cancelled;
        } catch (const DatabaseBusy&) {
            m_protocol.LogLine(DatabaseBusyText + QStringLiteral(". ") + NotLoaded +
                               QStringLiteral(" Повторите загрузку позже."));
            return ImportResult::Busy;
        } catch (const std::exception& e) {
            m_protocol.LogLine(QStringLiteral("ОШИБКА: ") + errorText(e));
            m_protocol.LogLine(NotLoaded);
            return ImportResult::NotLoaded;
        }
        finish();
        return ImportResult::Loaded;
    }

private:
    // Returns false after logging when the file cannot be opened or lacks required elements; any
    // exception thrown while opening is caught here.
    bool open()
    {
        try {
            // The check uses only the suffix, in any letter case ("a.Xml" passes); the content is
            // judged by the reader.
            if (QFileInfo(m_fileName).suffix().toUpper() != QLatin1String("XML"))
                throw Error(QStringLiteral("Загружаются только файлы XML; файл %1 не является файлом XML")
                                .arg(m_fileName));
            m_reader.SetFileName(m_fileName);
            m_reader.SetDocTag(m_kind.docTag);
            m_reader.SetRecordTag(m_kind.recordTag);
            // The real progress is shown only while the reader opens the file; afterwards it
            // reports to the silent sink, so the passes alone drive the visible progress through
            // eachRecord.
            m_reader.SetProgress(&m_progress);
            m_reader.SetActive(true);
            m_reader.SetProgress(&m_quiet);
            if (m_reader.Active())
                requireColumns();
            return true;
        } catch (const std::exception& e) {
            // The reader is switched back to the silent sink on failure too, as it is after a
            // successful open.
            m_reader.SetProgress(&m_quiet);
            m_protocol.LogLine(QStringLiteral(
                "ОШИБКА при открытии файла. Возможно, Вы пытаетесь открыть файл неподходящего формата."));
            m_protocol.LogLine(errorText(e));
            return false;
        }
    }

    void requireColumns() const
    {
        // Every file must carry the workplace columns and the date; questionnaires also need
        // F_TYPE, from which formKind() reads the kind.
        QStringList required = {QStringLiteral("CLIENT"), QStringLiteral("VER"), QStringLiteral("GUID_"),
                                QStringLiteral("IN_DAT")};
        if (m_kind.name == QLatin1String("form"))
            required << QStringLiteral("F_TYPE");
        for (const QString& column : required)
            if (!columns().hasField(column))
                throw Error(QStringLiteral("В записях файла нет элемента ") + column);
    }

    const MemTable& columns() const { return m_reader.Table(); }

    // Runs the visitor over every record, one progress step each, stopping on a cancel request.
    void eachRecord(const std::function<void(const Record&)>& visit)
    {
        // Progress runs from 0 to the record count, one step per record, in each of the two
        // passes.
        m_progress.Start(m_reader.RecordCount(), QStringLiteral("Идет обработка..."));
        // The guard calls progress.Finish() on every exit, including a thrown Cancelled or
        // Refusal.
        struct Finish
        {
            Progress& progress;
            ~Finish() { progress.Finish(); }
        } finish{m_progress};
        m_reader.ForEachRecord([&](int number, const QVector<QString>& values) {
            m_progress.Step();
            m_progress.ProcessEvents();
            // The stop flag is read once per record after the events are processed, so a click on
            // stop takes effect before the next record is handled.
            if (StopRequested())
                throw Cancelled();
            visit(Record(columns(), number, values));
            // Returning true tells the reader to go on; records end only by exhaustion or by an
            // exception.
            return true;
        });
    }

    // Why a readable file has no records of the kind: a file of another kind, or none at all.
    QString noRecordsReason() const
    {
        // When the header names a protocol that is not the kind's, the file is of another kind; an
        // empty protocol falls to the general message.
        const QString protocol = m_reader.Header().Protocol.trimmed();
        if (!protocol.isEmpty() && protocol != m_kind.protocol)
            return QStringLiteral("ОШИБКА! Файл %1 содержит данные другого вида (%2), а загружаются %3.")
                .arg(m_fileName, protocol, m_kind.protocol);
        return QStringLiteral(
                   "ОШИБКА! В файле %1 нет записей %2 в элементе %3: возможно, это файл другого вида.")
            .arg(m_fileName, m_kind.recordTag, m_kind.docTag);
    }

    // Pass 2 under the write lock: the workplaces, the deletion of the period, the records.
    void loadInTransaction()
    {
        // Workplaces are registered first, because deletePeriod and loadRecord both use the stored
        // keys that registration fills in m_storedKeys.
        for (const QString& key : std::as_const(m_workplaces))
            registerWorkplace(m_fileWorkplaces[key], key);
        m_protocol.LogLine(QStringLiteral("Период: с ") + DisplayDate(m_begin) + QStringLiteral(" по ") +
                           DisplayDate(m_end));
        m_protocol.LogLine(QStringLiteral("== 2. Удаление предыдущих данных... "));
        // Add mode keeps every existing row and only appends the file's records.
        if (m_mode == ImportMode::Add)
            m_protocol.LogLine(QStringLiteral("Пропущено."));
        else
            deletePeriod();
        m_protocol.LogLine(QStringLiteral("== 3. Загрузка... "));
        // The files row comes before the records, since each record carries its file_id.
        addFileRow();
        eachRecord([this](const Record& record) { loadRecord(record); });
        // The row's loaded count is written after the pass, when m_loaded holds the number
        // inserted.
        QSqlQuery update =
            PreparedQuery(m_db, QStringLiteral("update files set loaded=:loaded where file_id=:file_id"));
        update.bindValue(QStringLiteral(":loaded"), m_loaded);
        update.bindValue(QStringLiteral(":file_id"), m_fileId);
        ExecuteQuery(update);
    }

    void finish()
    {
        // m_loaded counts only inserted records; deleted records of the file are not included.
        m_protocol.LogLine(QStringLiteral("Загружено записей ") + QString::number(m_loaded));
        m_protocol.LogLine(QStringLiteral("==== Завершено за ") +
                           QString::number(double(m_clock.elapsed()) / 1000.0, 'f', 2) +
                           QStringLiteral(" сек."));
        m_protocol.LogLine(QString());
    }

    // The record's key column as the protocol names it: ", compl_id=5" when the file has it.
    QString recordKey(const Record& record) const
    {
        if (!record.has(m_kind.keyColumn))
            return {};
        return QStringLiteral(", ") + m_kind.keyColumn + QLatin1Char('=') + record.text(m_kind.keyColumn);
    }

    // Throws a Refusal of three lines, for example "ОШИБКА при проверке записи #12, compl_id=5",
    // then the parameter and its problem, then the closing NotLoaded line.
    [[noreturn]] void refuseRecord(const Record& record, const QString& stage, const QString& column,
                                   const QString& problem) const
    {
        throw Refusal{{stage + QString::number(record.number()) + recordKey(record),
                       QStringLiteral("Ошибка в параметре ") + column + QStringLiteral(": ") + problem,
                       NotLoaded}};
    }

    // The sets row with the lowest SETS_ID is taken as this workplace; with an empty table,
    // m_localId stays null and m_localGuid empty, so isLocal() is false for every key.
    void readLocalWorkplace()
    {
        QSqlQuery query =
            PreparedQuery(m_db, QStringLiteral("select SETS_ID, GUID_ from sets order by SETS_ID limit 1"));
        ExecuteQuery(query);
        if (query.next()) {
            m_localId = query.value(0);
            m_localGuid = query.value(1).toString().trimmed();
        }
    }

    // Pass 1: the period, the questionnaire kinds and the workplaces of the file.
    void checkRecord(const Record& record)
    {
        // The same refusal prefix is used by workplaceSmo, which is called from this pass.
        static const QString checkStage = QStringLiteral("ОШИБКА при проверке записи #");
        if (m_kind.name == QLatin1String("compl"))
            CheckAppealFields(m_options.checkLog, record.text(QStringLiteral("IN_NUMB")),
                              record.text(QStringLiteral("IN_DAT")), record.text(QStringLiteral("LpuServ")),
                              record.text(QStringLiteral("LpuSpec")), record.text(QStringLiteral("LpuDept")));
        if (record.deleted())
            return;
        // An empty CLIENT refuses the whole file, not just the record.
        if (record.text(QStringLiteral("CLIENT")).trimmed().isEmpty())
            throw Refusal{{QStringLiteral("ОШИБКА! Наименование рабочего места не заполнено. ") + NotLoaded}};
        const ConvertedValue date =
            ConvertExchangeValue(record.text(QStringLiteral("IN_DAT")), ColumnKind::Date);
        // A value that does not convert, or an empty date, refuses the file; the message tells the
        // two apart.
        if (!date.ok() || date.value.isNull())
            refuseRecord(record, checkStage, QStringLiteral("in_dat"),
                         date.ok() ? QStringLiteral("дата не указана") : date.problem);
        const QDate day = ParseIsoDateTime(date.value.toString()).date();
        // The period spans the earliest and latest record dates: records of 2016-01-20 and
        // 2016-01-05 give m_begin 2016-01-05 and m_end 2016-01-20, inclusive here and widened
        // later by deletePeriod.
        m_begin = m_begin.isValid() ? std::min(m_begin, day) : day;
        m_end = m_end.isValid() ? std::max(m_end, day) : day;
        if (m_kind.name == QLatin1String("form"))
            noteFormKind(record, checkStage);
        const QString guid = record.text(QStringLiteral("GUID_")).trimmed();
        if (!isBracedGuid(guid))
            refuseRecord(
                record, checkStage, QStringLiteral("GUID_"),
                QStringLiteral("ключ рабочего места \"%1\" не является GUID в фигурных скобках").arg(guid));
        // A key is the same in either letter case.
        const QString key = guid.toUpper();
        // The first record of a workplace decides its CLIENT, VER, SMO and names; later records of
        // that key add nothing.
        if (!m_fileWorkplaces.contains(key)) {
            m_fileWorkplaces.insert(key, fileWorkplace(record, guid));
            m_workplaces << key;
        }
    }

    // A workplace as the file describes it (from its first record), to be registered under the lock.
    FileWorkplace fileWorkplace(const Record& record, const QString& guid) const
    {
        FileWorkplace workplace;
        workplace.guid = guid;
        workplace.client = record.text(QStringLiteral("CLIENT"));
        workplace.ver = record.text(QStringLiteral("VER"));
        // SMO is converted only when the column exists; a value that does not convert refuses the
        // file.
        workplace.hasSmo = record.has(QStringLiteral("SMO"));
        if (workplace.hasSmo)
            workplace.smo = workplaceSmo(record);
        workplace.smoName = workplaceText(record, QStringLiteral("SMONAME"));
        workplace.terrName = workplaceText(record, QStringLiteral("TERRNAME"));
        return workplace;
    }

    qint64 formKind(const Record& record, const QString& stage) const
    {
        const ConvertedValue kind =
            ConvertExchangeValue(record.text(QStringLiteral("F_TYPE")), ColumnKind::Integer);
        // A missing value, one that does not convert, or one that IsFormKind rejects refuses the
        // file with the record's raw F_TYPE text.
        if (!kind.ok() || kind.value.isNull() || !IsFormKind(kind.value.toLongLong()))
            refuseRecord(record, stage, QStringLiteral("f_type"),
                         QStringLiteral("вид анкеты \"%1\" вне диапазона 1-12")
                             .arg(record.text(QStringLiteral("F_TYPE"))));
        return kind.value.toLongLong();
    }

    void noteFormKind(const Record& record, const QString& stage)
    {
        const qint64 kind = formKind(record, stage);
        // The kinds are kept distinct in the order of first appearance; deletePeriod binds them as
        // :K1, :K2 and so on.
        if (!m_formKinds.contains(kind))
            m_formKinds << kind;
    }

    bool isLocal(const QString& guid) const
    {
        // An empty local key never matches, so no file key counts as local without a local row.
        return !m_localGuid.isEmpty() && guid.compare(m_localGuid, Qt::CaseInsensitive) == 0;
    }

    // The sets row of a workplace key as the protocol shows it: "[SETS_ID] CLIENT GUID_".
    QString workplaceLine(const QString& guid) const
    {
        QSqlQuery query(m_db);
        // The local row is found by its SETS_ID, the one readLocalWorkplace read; other keys find
        // the row with the lowest SETS_ID of that GUID_. No row gives an empty line.
        if (isLocal(guid)) {
            query = PreparedQuery(m_db,
                                  QStringLiteral("select SETS_ID, CLIENT, GUID_ from sets where SETS_ID=?"));
            query.addBindValue(m_localId);
        } else {
            query = PreparedQuery(
                m_db, QStringLiteral(
                          "select SETS_ID, CLIENT, GUID_ from sets where GUID_=? order by SETS_ID limit 1"));
            query.addBindValue(guid);
        }
        ExecuteQuery(query);
        if (!query.next())
            return {};
        return QLatin1Char('[') + query.value(0).toString() + QStringLiteral("] ") +
               query.value(1).toString() + QLatin1Char(' ') + query.value(2).toString();
    }

    QVariant workplaceSmo(const Record& record) const
    {
        const ConvertedValue smo =
            ConvertExchangeValue(record.text(QStringLiteral("SMO")), ColumnKind::Integer);
        if (!smo.ok())
            refuseRecord(record, QStringLiteral("ОШИБКА при проверке записи #"), QStringLiteral("Smo"),
                         smo.problem);
        return smo.value;
    }

    // A text of the record for a workplace column: empty (never NULL) when missing or empty.
    static QString workplaceText(const Record& record, const QString& column)
    {
        const QString text = record.text(column);
        // A null text becomes an empty string, so SMONAME and TERRNAME are written as empty
        // values, never NULL.
        return text.isNull() ? QStringLiteral("") : text;
    }

    // Registers a workplace of the file, or refreshes its row, and notes the key under which the
    // database stores it (its own letter case), which its records then carry.
    void registerWorkplace(const FileWorkplace& workplace, const QString& key)
    {
        // For the local key, the file's description is ignored and records are stored under the
        // local row's own GUID_ text.
        if (isLocal(workplace.guid)) {
            // This workplace's own row is never changed by a file.
            m_storedKeys.insert(key, m_localGuid);
            m_protocol.LogLine(QStringLiteral("Клиент ") + workplaceLine(m_localGuid));
            return;
        }
        // A non-empty result means the workplace already has a row, under the key as stored there,
        // which may differ from the file's in letter case.
        const QString stored = StoredWorkplaceKey(m_db, workplace.guid);
        if (!stored.isEmpty()) {
            QSqlQuery known = PreparedQuery(
                m_db,
                QStringLiteral("select SMONAME, TERRNAME from sets where GUID_=? order by SETS_ID limit 1"));
            known.addBindValue(stored);
            ExecuteQuery(known);
            known.next();
            QString sql = QStringLiteral("update sets set CLIENT=:CLIENT, VER=:VER, ");
            // Without an SMO element in the file, "SMO=SMO" keeps the stored value while the
            // statement stays valid.
            sql += workplace.hasSmo ? QStringLiteral("SMO=:SMO") : QStringLiteral("SMO=SMO");
            // The names are filled only when the stored ones are empty, so names set locally are
            // never overwritten by a file.
            const bool setSmoName = known.value(0).toString().isEmpty();
            const bool setTerrName = known.value(1).toString().isEmpty();
            if (setSmoName)
                sql += QStringLiteral(", SMONAME=:SMONAME");
            if (setTerrName)
                sql += QStringLiteral(", TERRNAME=:TERRNAME");
            // The row of this workplace is out of reach even when another row shares its key.
            sql += QStringLiteral(" where GUID_=:GUID_ and SETS_ID<>:LOCAL_ID");
            QSqlQuery update = PreparedQuery(m_db, sql);
            update.bindValue(QStringLiteral(":CLIENT"), workplace.client);
            update.bindValue(QStringLiteral(":VER"), workplace.ver);
            if (workplace.hasSmo)
                update.bindValue(QStringLiteral(":SMO"), workplace.smo);
            if (setSmoName)
                update.bindValue(QStringLiteral(":SMONAME"), workplace.smoName);
            if (setTerrName)
                update.bindValue(QStringLiteral(":TERRNAME"), workplace.terrName);
            update.bindValue(QStringLiteral(":GUID_"), stored);
            // With no local row, -1 stands as the SETS_ID to exclude, so the condition keeps every
            // row with that GUID_.
            update.bindValue(QStringLiteral(":LOCAL_ID"), m_localId.isNull() ? QVariant(-1) : m_localId);
            ExecuteQuery(update);
            m_storedKeys.insert(key, stored);
            m_protocol.LogLine(QStringLiteral("Клиент ") + workplaceLine(stored));
            return;
        }
        // An unknown workplace gets a new row with SMO 0 when the file has no SMO column.
        QSqlQuery insert =
            PreparedQuery(m_db, QStringLiteral("insert into sets(GUID_,CLIENT,VER,SMO,SMONAME,TERRNAME) "
                                               "values(:GUID_,:CLIENT,:VER,:SMO,:SMONAME,:TERRNAME)"));
        insert.bindValue(QStringLiteral(":GUID_"), workplace.guid);
        insert.bindValue(QStringLiteral(":CLIENT"), workplace.client);
        insert.bindValue(QStringLiteral(":VER"), workplace.ver);
        insert.bindValue(QStringLiteral(":SMO"), workplace.hasSmo ? workplace.smo : QVariant(0));
        insert.bindValue(QStringLiteral(":SMONAME"), workplace.smoName);
        insert.bindValue(QStringLiteral(":TERRNAME"), workplace.terrName);
        ExecuteQuery(insert);
        // A new workplace's records carry the key exactly as the file wrote it in its first
        // record.
        m_storedKeys.insert(key, workplace.guid);
        m_protocol.LogLine(QStringLiteral("Обнаружен новый клиент ") + workplaceLine(workplace.guid));
    }

    // Pass 2 preparation: the replaced period of each workplace of the file is deleted.
    void deletePeriod()
    {
        QDate begin = m_begin;
        QDate end = m_end;
        // With notExpandPeriod, the day after the last date becomes the exclusive end; otherwise
        // whole months are covered. For 2016-01-05 to 2016-01-20 that is [01-05, 01-21) or [01-01,
        // 02-01).
        if (m_options.notExpandPeriod) {
            end = end.addDays(1);
        } else {
            begin = QDate(begin.year(), begin.month(), 1);
            end = QDate(end.year(), end.month(), 1).addMonths(1);
        }
        QString kindCondition;
        if (m_kind.name == QLatin1String("form")) {
            // The kinds come from checked numbers; each is still a bound value.
            QStringList marks;
            // The marks run from :K0 to :Kn, one more than the kinds, so the list is never empty;
            // :K0 is bound to 0, so rows of kind 0 are deleted too.
            for (int i = 0; i <= m_formKinds.size(); ++i)
                marks << QStringLiteral(":K") + QString::number(i);
            kindCondition =
                QStringLiteral(" and f_type in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        // The complaints marked "не учитывать жалобу до ее рассмотрения" are never exported, so a file
        // never brings them back: they stay.
        if (m_kind.name == QLatin1String("compl"))
            kindCondition = QStringLiteral(" and not (coalesce(dontrprt,0)=1)");
        const QString period = QStringLiteral(" where GUID_=:GUID_ and IN_DAT>=:DB and IN_DAT<:DE");
        QStringList statements;
        // The answers are deleted first, since their subquery selects form rows that the next
        // statement deletes.
        if (m_kind.name == QLatin1String("form"))
            statements << QStringLiteral(
                              "delete from form_quest where FORM_ID in (select FORM_ID from form") +
                              period + kindCondition + QLatin1Char(')');
        // Every other kind has no condition beyond the workplace and the period, so its whole
        // period is replaced.
        statements << QStringLiteral("delete from ") + m_kind.table + period + kindCondition;

        const auto bindPeriod = [&](QSqlQuery& query, const QString& guid) {
            query.bindValue(QStringLiteral(":GUID_"), guid);
            // The dates are bound as ISO text and compared with IN_DAT; the end is exclusive.
            query.bindValue(QStringLiteral(":DB"), IsoDate(begin));
            query.bindValue(QStringLiteral(":DE"), IsoDate(end));
            if (m_kind.name == QLatin1String("form")) {
                query.bindValue(QStringLiteral(":K0"), 0);
                for (int i = 0; i < m_formKinds.size(); ++i)
                    query.bindValue(QStringLiteral(":K") + QString::number(i + 1), m_formKinds[i]);
            }
        };
        for (const QString& key : std::as_const(m_workplaces)) {
            // The stored key of each workplace is used, so rows stored under another letter case
            // still match.
            const QString guid = m_storedKeys.value(key);
            m_protocol.LogLine(QStringLiteral("Клиент ") + workplaceLine(guid));
            int deleted = 0;
            for (const QString& sql : std::as_const(statements)) {
                QSqlQuery query = PreparedQuery(m_db, sql);
                bindPeriod(query, guid);
                ExecuteQuery(query);
                // After the loop this holds the count of the last statement, the kind's own table,
                // so deleted answers are not counted.
                deleted = query.numRowsAffected();
            }
            // Zero deleted rows is reported as a first load of this workplace's period.
            m_protocol.LogLine(deleted == 0 ? QStringLiteral("Загружается впервые")
                                            : QStringLiteral("Удалено записей ") + QString::number(deleted));
            if (m_kind.name == QLatin1String("compl")) {
                // The marked complaints that the condition above kept are counted, and reported
                // when any remain.
                QSqlQuery kept = PreparedQuery(m_db, QStringLiteral("select count(*) from compl") + period +
                                                         QStringLiteral(" and coalesce(dontrprt,0)=1"));
                bindPeriod(kept, guid);
                ExecuteQuery(kept);
                if (kept.next() && kept.value(0).toInt() > 0)
                    m_protocol.LogLine(
                        QStringLiteral(
                            "Оставлено жалоб с отметкой \"не учитывать жалобу до ее рассмотрения\": ") +
                        kept.value(0).toString());
            }
        }
    }

    void addFileRow()
    {
        // The row records the load time, the absolute file path and the kind; its id becomes every
        // record's file_id.
        QSqlQuery insert = PreparedQuery(
            m_db,
            QStringLiteral("insert into files(in_dat,name,file_type) values(:in_dat,:name,:file_type)"));
        insert.bindValue(QStringLiteral(":in_dat"), IsoDateTime(Now()));
        insert.bindValue(QStringLiteral(":name"), QFileInfo(m_fileName).absoluteFilePath());
        insert.bindValue(QStringLiteral(":file_type"), m_kind.name);
        ExecuteQuery(insert);
        m_fileId = insert.lastInsertId();
        m_protocol.LogAppend(QStringLiteral(" Файл ") + m_fileId.toString());
    }

    // One column of the insert: the target column, its kind and the file's column (-1: none).
    struct InsertColumn
    {
        // file_id and the fixed appeal columns absent from the file have fileColumn -1, so their
        // values start null.
        QString name;
        ColumnKind kind;
        int fileColumn;
    };

    // Returns the position of the named column in the insert (case-insensitive), or -1 when the
    // insert lacks it; the positions are the bind indexes used in loadRecord.
    int insertIndex(const QString& name) const
    {
        for (int i = 0; i < m_insertColumns.size(); ++i)
            if (m_insertColumns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    // The statement that adds a record: the target's columns that the file has, except the key, then
    // file_id and, for appeals, the columns that the fix-ups fill.
    void prepareInsert()
    {
        // Appeals get their fix-up columns even when the file lacks them, so fixAppeal has a place
        // to write zeros, the report date and the other values.
        const bool appeals = m_kind.name == QLatin1String("compl");
        QStringList fixed = {QStringLiteral("file_id")};
        if (appeals)
            fixed << ZeroedAppealColumns << QStringLiteral("ForRprtDate") << QStringLiteral("dontrprt")
                  << QStringLiteral("in_dat") << QStringLiteral("aw_5");
        for (const TargetColumn& column : targetColumns(m_db, m_kind.table)) {
            // The key column is left out of the insert, so a record's key in the file is never
            // written.
            if (column.name.compare(m_kind.keyColumn, Qt::CaseInsensitive) == 0)
                continue;
            const bool isFileId = column.name.compare(QLatin1String("file_id"), Qt::CaseInsensitive) == 0;
            // file_id is never taken from the file, even when the file has such an element.
            const int fileColumn = isFileId ? -1 : columns().fieldIndex(column.name);
            if (fileColumn >= 0 || fixed.contains(column.name, Qt::CaseInsensitive))
                m_insertColumns.append({column.name, column.kind, fileColumn});
        }
        QStringList names;
        QStringList marks;
        for (const InsertColumn& column : std::as_const(m_insertColumns)) {
            names << column.name;
            marks << QStringLiteral("?");
        }
        // Positional "?" marks are bound by index in loadRecord, in the order of m_insertColumns.
        m_insert = PreparedQuery(m_db, QStringLiteral("insert into ") + m_kind.table + QStringLiteral(" (") +
                                           names.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                                           marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        m_fileIdIndex = insertIndex(QStringLiteral("file_id"));
        m_guidIndex = insertIndex(QStringLiteral("guid_"));
        if (appeals) {
            // Only the zeroed columns that the target actually has get indexes, so fixAppeal never
            // touches a missing column.
            for (const QString& name : ZeroedAppealColumns)
                if (const int index = insertIndex(name); index >= 0)
                    m_zeroed << index;
            m_reportDate = insertIndex(QStringLiteral("ForRprtDate"));
            m_dontReport = insertIndex(QStringLiteral("dontrprt"));
            m_inDat = insertIndex(QStringLiteral("in_dat"));
            m_cr83 = insertIndex(QStringLiteral("cr_8_3"));
            m_cr84 = insertIndex(QStringLiteral("cr_8_4"));
            m_aw5 = insertIndex(QStringLiteral("aw_5"));
        }
        if (m_kind.name == QLatin1String("form")) {
            m_answers = PreparedQuery(m_db, QStringLiteral("insert into form_quest(FORM_ID, QUEST_ID, ANSW) "
                                                           "values(:FORM_ID, :QUEST_ID, :ANSW)"));
            for (int c = 0; c < columns().fieldCount(); ++c) {
                const QString name = columns().fieldName(c);
                // Answer columns are found by name: "ANSW_12" gives question 12. A name whose text
                // after the first five characters is not a positive integer is skipped.
                if (!name.toUpper().contains(QLatin1String("ANSW_")))
                    continue;
                bool ok = false;
                const int question = name.mid(5).toInt(&ok);
                if (ok && question > 0)
                    m_answerColumns.append({c, question});
            }
        }
    }

    // The fix-ups of an imported appeal: empty counters become 0, the report date defaults to the
    // registration date, a written answer to an appeal implies its registration, and a date of the
    // answer that is not a date is dropped.
    void fixAppeal(QVector<QVariant>& values) const
    {
        // The counters are zeroed first; the later fix-ups read the array as it stands after this.
        for (int index : m_zeroed)
            if (values[index].isNull())
                values[index] = 0;
        // When dontrprt is set, the report date stays as the file gave it, even empty.
        const bool notReported = m_dontReport >= 0 && values[m_dontReport].toLongLong() != 0;
        if (!notReported && m_reportDate >= 0 && m_inDat >= 0 && values[m_reportDate].isNull())
            values[m_reportDate] = values[m_inDat];
        // A cr_8_4 of 1 with a cr_8_3 of 0 sets cr_8_3 to 1; any other pair is left as it is.
        if (m_cr83 >= 0 && m_cr84 >= 0 && values[m_cr84].toLongLong() == 1 &&
            values[m_cr83].toLongLong() == 0)
            values[m_cr83] = 1;
        // An aw_5 that no date-time format parses becomes NULL instead of refusing the file.
        if (m_aw5 >= 0 && !values[m_aw5].isNull() && !ParseAnyDateTime(values[m_aw5].toString()).isValid())
            values[m_aw5] = QVariant();
    }

    void loadRecord(const Record& record)
    {
        if (record.deleted())
            return;
        static const QString loadStage = QStringLiteral("ОШИБКА при добавлении записи #");
        // The kind is checked again in the load pass; a failure here refuses with the load prefix.
        if (m_kind.name == QLatin1String("form"))
            formKind(record, loadStage);
        QVector<QVariant> values(m_insertColumns.size());
        for (int i = 0; i < m_insertColumns.size(); ++i) {
            const InsertColumn& column = m_insertColumns[i];
            if (column.fileColumn < 0)
                continue;
            // A value that does not fit its column's kind refuses the whole file, and the
            // transaction stays uncommitted.
            ConvertedValue converted = ConvertExchangeValue(record.text(column.fileColumn), column.kind);
            if (!converted.ok())
                refuseRecord(record, loadStage, column.name, converted.problem);
            values[i] = std::move(converted.value);
        }
        values[m_fileIdIndex] = m_fileId;
        if (m_guidIndex >= 0) {
            // The record's key, trimmed and upper-cased as in the check pass, is replaced by the
            // key as the database stores it.
            const QString key = values[m_guidIndex].toString().trimmed().toUpper();
            if (!m_storedKeys.contains(key))
                refuseRecord(record, loadStage, QStringLiteral("GUID_"),
                             QStringLiteral("ключ рабочего места не встретился при проверке файла"));
            values[m_guidIndex] = m_storedKeys.value(key);
        }
        if (m_kind.name == QLatin1String("compl"))
            fixAppeal(values);
        // Every position is bound, nulls included, so no value is left over from the previous
        // record.
        for (int i = 0; i < values.size(); ++i)
            m_insert.bindValue(i, values[i]);
        // A failed insert refuses the whole file with the database's error text, naming the table
        // as the parameter.
        if (!m_insert.exec())
            refuseRecord(record, loadStage, m_kind.table, m_insert.lastError().text());
        // Answers exist only for questionnaires; each is linked to the row just inserted through
        // its new id.
        if (!m_answerColumns.isEmpty())
            addAnswers(record, m_insert.lastInsertId());
        ++m_loaded;
    }

    void addAnswers(const Record& record, const QVariant& formId)
    {
        for (const auto& [column, question] : std::as_const(m_answerColumns)) {
            const QString answer = record.text(column);
            // An empty answer adds no form_quest row.
            if (answer.isEmpty())
                continue;
            m_answers.bindValue(QStringLiteral(":FORM_ID"), formId);
            m_answers.bindValue(QStringLiteral(":QUEST_ID"), question);
            m_answers.bindValue(QStringLiteral(":ANSW"), answer);
            if (!m_answers.exec())
                refuseRecord(record, QStringLiteral("ОШИБКА при добавлении записи #"),
                             columns().fieldName(column), m_answers.lastError().text());
        }
    }

    const ExchangeKind& m_kind;
    QString m_fileName;
    ImportMode m_mode;
    ImportOptions m_options;
    ImportProtocol& m_protocol;
    Progress& m_progress;
    // Receives the reader's progress outside opening, so reading and the passes do not report
    // twice.
    NullProgress m_quiet;
    TSXmlOVReader m_reader;
    QSqlDatabase m_db;
    QElapsedTimer m_clock;

    QVariant m_localId;
    QString m_localGuid;
    // The earliest and latest record dates of the file, both inclusive; invalid until the first
    // non-deleted record.
    QDate m_begin;
    QDate m_end;
    QStringList m_workplaces; // the file's workplace keys, upper-cased, in the order of the file
    // Keyed by the upper-cased key; filled in the check pass and read under the lock.
    QHash<QString, FileWorkplace> m_fileWorkplaces;
    // Maps the upper-cased file key to the GUID_ text as stored; filled by registerWorkplace and
    // used by deletePeriod and loadRecord.
    QHash<QString, QString> m_storedKeys; // the key as the database stores it
    QList<qint64> m_formKinds;

    QVariant m_fileId;
    QList<InsertColumn> m_insertColumns;
    QSqlQuery m_insert;
    QSqlQuery m_answers;
    // Pairs of the file column index and the question number, one per answer column.
    QList<std::pair<int, int>> m_answerColumns;
    int m_fileIdIndex = -1;
    int m_guidIndex = -1;
    // Insert positions of the appeal counters that fixAppeal turns from NULL to 0.
    QList<int> m_zeroed;
    int m_reportDate = -1;
    int m_dontReport = -1;
    int m_inDat = -1;
    int m_cr83 = -1;
    int m_cr84 = -1;
    int m_aw5 = -1;
    int m_loaded = 0;
};

} // namespace

ImportOptions CurrentImportOptions()
{
    ImportOptions options;
    // Without a data module, the options keep their defaults; only the text "1" turns
    // notExpandPeriod on.
    if (DM)
        options.notExpandPeriod = DM->Settings.NotExpandPeriod == QLatin1String("1");
    return options;
}

ImportResult ImportFile(const QString& kind, const QString& fileName, ImportMode mode,
                        const ImportOptions& options, ImportProtocol& protocol, Progress& progress)
{
    const ExchangeKind* exchangeKind = FindExchangeKind(kind);
    // An unknown kind is thrown as an Error to the caller, not written to the protocol.
    if (!exchangeKind)
        throw Error(QStringLiteral("Неизвестный вид данных для загрузки: ") + kind);
    return FileImport(*exchangeKind, fileName, mode, options, protocol, progress).run();
}

ImportResult ImportFiles(const QString& kind, const QStringList& fileNames, ImportMode mode,
                         ImportProtocol& protocol, Progress& progress)
{
    ImportOptions options = CurrentImportOptions();
    if (kind == QLatin1String("compl")) {
        // Replace mode starts a new check log; Add mode keeps appending to the log that was last
        // used.
        if (mode == ImportMode::Replace)
            RestartCheckLog(ImportCheckLogPath());
        options.checkLog = LastCheckLog().isEmpty() ? ProgramPath(ProgramBaseName() + QStringLiteral(".log"))
                                                    : LastCheckLog();
    }
    // The stop flag is cleared once for the batch, so a stop during one file also skips the rest.
    SetStopFlag(false);
    ImportResult overall = ImportResult::Loaded;
    for (qsizetype i = 0; i < fileNames.size(); ++i) {
        if (StopRequested())
            return ImportResult::Cancelled;
        const ImportResult result = ImportFile(kind, fileNames[i], mode, options, protocol, progress);
        // On Busy, the files not tried are named in the protocol before the batch stops.
        if (result == ImportResult::Busy && i + 1 < fileNames.size())
            protocol.LogLine(QStringLiteral("Не загружались файлы: ") +
                             fileNames.mid(i + 1).join(QStringLiteral(", ")));
        if (result == ImportResult::Cancelled || result == ImportResult::Busy)
            return result;
        // A refused file does not stop the batch: with three files and the second refused, the
        // third is still loaded and the batch returns NotLoaded.
        if (result != ImportResult::Loaded)
            overall = result;
    }
    return overall;
}

QString ImportCheckLogToShow(const QString& kind, ImportMode mode)
{
    // Only a Replace import of appeals restarts the check log, so only then is there a fresh log
    // to show.
    return kind == QLatin1String("compl") && mode == ImportMode::Replace ? ImportCheckLogPath() : QString();
}
