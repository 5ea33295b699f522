/*
 * Builds a new SQLite database in a folder from a source database. MigrateFile opens the source
 * and hands it to MigrateDatabase, which does the work. The copy runs in one transaction on a
 * NewDatabase, which owns a uniquely named connection and a temporary file. TableCopier fills it
 * table by table, the per-table counts are compared, and only then is the transaction committed. A
 * database that names a program version then goes through UpgradeDatabase and completeSchema.
 * Every protocol line also goes to the migration log through noteLine, and the file gets its final
 * name through keepAs only after all of this succeeds; otherwise the destructor deletes it.
 */
#include "migration/Migration.h"

#include "framework/Error.h"
#include "framework/ImportProtocol.h"
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "framework/SqlText.h"
#include "framework/SqliteHandle.h"
#include "framework/sDate.h"
#include "framework/sLog.h"
#include "migration/JetFile.h"
#include "shell/JetFunctions.h"
#include "shell/Schema.h"
#include "upgrade/UpgradeChain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>

#include <limits>

namespace {

// The new database's connection, closed and removed with it; the file is deleted unless kept.
class NewDatabase
{
public:
    // The connection name carries a fresh UUID, so it does not clash with the program's own
    // connections or with another migration's.
    explicit NewDatabase(const QString& folder, const QString& baseName)
        : m_connection(QStringLiteral("orvela_migration_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        // The temporary file only reserves a unique name in the folder: XXXXXX becomes random
        // characters, auto-removal is off so the file outlives this object, and it is closed
        // before SQLite opens the same path.
        QTemporaryFile file(QDir(folder).filePath(baseName + QStringLiteral("_XXXXXX.part")));
        file.setAutoRemove(false);
        if (!file.open())
            throw Error(QStringLiteral("Не удалось создать файл новой базы данных в папке %1: %2")
                            .arg(QDir::toNativeSeparators(folder), file.errorString()));
        m_path = file.fileName();
        file.close();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_path);
        if (!db.open())
            throw Error(db.lastError().text());
        RegisterJetFunctions(SqliteHandle(db));
        // In delete mode SQLite keeps its rollback journal in a separate -journal file and removes
        // it at the end of each transaction, so after commit the database is the single file that
        // keepAs renames.
        ExecMigrationSql(db, QStringLiteral("pragma journal_mode=delete"));
    }
    ~NewDatabase()
    {
        // The connection is closed first so that SQLite lets go of the files before they are
        // removed; the companion files are removed too in case any exist.
        close();
        if (!m_kept) {
            for (const QString& suffix :
                 {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(m_path + suffix);
        }
    }
    NewDatabase(const NewDatabase&) = delete;
    NewDatabase& operator=(const NewDatabase&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }

    void close()
    {
        // The connection may already be gone, for example when keepAs closed it before the
        // destructor runs.
        if (!QSqlDatabase::contains(m_connection))
            return;
        {
            // The inner block ends this handle before removeDatabase, which expects no live handle
            // to the connection. A transaction left open by an exception is rolled back before
            // closing.
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            if (db.isOpen() && db.driver()->hasFeature(QSqlDriver::Transactions))
                db.rollback();
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }

    // Gives the complete file the first free name of the pattern; an existing file is never replaced.
    QString keepAs(const QString& folder, const QString& baseName)
    {
        // The connection must be closed before the file can be renamed.
        close();
        const QString stem = baseName + QLatin1Char('_') + IsoDate(Today());
        // The candidates run base_<date>.db, base_<date>_2.db, base_<date>_3.db and so on.
        // QFile::rename does not overwrite an existing file, so a taken name simply fails and the
        // next one is tried.
        for (int n = 1; n < 10000; ++n) {
            const QString candidate = QDir(folder).filePath(
                stem + (n > 1 ? QStringLiteral("_%1").arg(n) : QString()) + QStringLiteral(".db"));
            if (QFile::rename(m_path, candidate)) {
                m_kept = true;
                // Shared by the operators of one group, as the database made from the template.
                QFile::setPermissions(candidate, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                     QFile::WriteGroup);
                return candidate;
            }
            // A failed rename while the candidate name is free means something other than a taken
            // name went wrong, so trying further names is pointless.
            if (!QFileInfo::exists(candidate))
                break;
        }
        throw Error(QStringLiteral("Не удалось дать имя новой базе данных в папке ") +
                    QDir::toNativeSeparators(folder));
    }

private:
    QString m_connection;
    QString m_path;
    bool m_kept = false;
};

// The name of the new database: the source's base name with what a file name and a connection
// string may hold.
QString baseNameOf(const QString& sourceName)
{
    // For example, "D:/old/Office data.mdb" gives "Office data" and then "Office_data". A name
    // like ".mdb" leaves nothing before the last dot, so it becomes "migrated".
    QString base = QFileInfo(sourceName).completeBaseName();
    static const QRegularExpression unsafe(QStringLiteral("[^\\w\\-]"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    base.replace(unsafe, QStringLiteral("_"));
    return base.isEmpty() ? QStringLiteral("migrated") : base;
}

// Table names are compared without regard to case, the way SQLite itself resolves them.
bool hasTable(QSqlDatabase db, const QString& name)
{
    QSqlQuery query =
        ExecMigrationSql(db,
                         QStringLiteral("select count(*) from sqlite_master where type='table' and "
                                        "lower(name)=lower(?)"),
                         {name});
    return query.next() && query.value(0).toInt() > 0;
}

// The structure version a database of the program names: VER of its workplace row, else the version
// its template was made at; empty when it names none.
QString programVersion(QSqlDatabase db)
{
    // A plain QSqlQuery is used rather than ExecMigrationSql, so a sets table without VER, or any
    // failing query, leaves the version empty instead of raising Error.
    QString version;
    if (hasTable(db, QStringLiteral("sets"))) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("select VER from sets order by SETS_ID limit 1")) && query.next())
            version = query.value(0).toString().trimmed();
    }
    if (version.isEmpty() && hasTable(db, QStringLiteral("bdinfo"))) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("select ParamValue from bdinfo where ParamName='Original_version'")) &&
            query.next())
            version = query.value(0).toString().trimmed();
    }
    return version;
}

// The second column of table_info is the name. Names are lower-cased so that completeSchema can
// compare them with the schema's names regardless of case.
QStringList columnsOf(QSqlDatabase db, const QString& table)
{
    QStringList names;
    QSqlQuery info = ExecMigrationSql(db, QStringLiteral("pragma table_info(") + QuoteIdentifier(table) +
                                              QLatin1Char(')'));
    while (info.next())
        names << info.value(1).toString().toLower();
    return names;
}

// Adds what the program's schema has and the database lacks after the upgrade chain: tables, columns
// that no step adds, the views and the indexes.
void completeSchema(QSqlDatabase db, Progress& progress, const std::function<void(const QString&)>& note)
{
    // A missing table is created whole from the template's statement and its columns are not
    // checked again. An existing table gets each missing column through alter table, using the
    // template's definition.
    const TemplateSchema& schema = TemplateSchema::Get();
    for (const TemplateTable& table : schema.tables()) {
        if (!hasTable(db, table.name)) {
            ExecMigrationSql(db, table.createStatement);
            note(QStringLiteral("Создана таблица %1").arg(table.name));
            continue;
        }
        const QStringList present = columnsOf(db, table.name);
        for (const TemplateColumn& column : table.columns) {
            if (present.contains(column.name.toLower()))
                continue;
            ExecMigrationSql(db, QStringLiteral("alter table ") + QuoteIdentifier(table.name) +
                                     QStringLiteral(" add column ") + QuoteIdentifier(column.name) +
                                     QLatin1Char(' ') + column.definition);
            note(QStringLiteral("В таблицу %1 добавлен столбец %2").arg(table.name, column.name));
        }
    }
    // The unique indexes are rewritten to "if not exists", so an index that already exists is left
    // alone instead of failing the statement.
    for (const TemplateTable& table : schema.tables()) {
        for (QString statement : table.uniqueIndexes)
            ExecMigrationSql(db,
                             statement.replace(QRegularExpression(QStringLiteral("^create unique index "),
                                                                  QRegularExpression::CaseInsensitiveOption),
                                               QStringLiteral("create unique index if not exists ")));
    }
    // views() and viewNames() are read at the same position. The lookup matches an object of any
    // type with that name, not only views.
    for (int v = 0; v < schema.views().size(); ++v) {
        QSqlQuery query = ExecMigrationSql(
            db, QStringLiteral("select count(*) from sqlite_master where lower(name)=lower(?)"),
            {schema.viewNames().at(v)});
        if (query.next() && query.value(0).toInt() == 0) {
            ExecMigrationSql(db, schema.views().at(v));
            note(QStringLiteral("Создано представление %1").arg(schema.viewNames().at(v)));
        }
    }
    const QStringList indexes = MissingIndexStatements(db);
    // The progress bar restarts with one step per index statement.
    progress.Start(int(indexes.size()), QStringLiteral("Построение индексов базы данных..."));
    for (const QString& statement : indexes) {
        ExecMigrationSql(db, statement);
        progress.Step();
    }
    if (!indexes.isEmpty())
        note(QStringLiteral("Построено индексов: %1").arg(indexes.size()));
}

// One line of the comparison: the source's declared count, the rows read, written and refused, and
// the count in the new table, with consistent() choosing the verdict.
QString countsLine(const CopiedTable& table)
{
    return QStringLiteral(
               "%1: в исходной базе %2, прочитано %3, перенесено %4, отклонено %5, в новой базе %6 - %7")
        .arg(table.name)
        .arg(table.declared)
        .arg(table.read)
        .arg(table.written)
        .arg(table.refused)
        .arg(table.counted)
        .arg(table.consistent() ? QStringLiteral("совпадает") : QStringLiteral("НЕ СОВПАДАЕТ"));
}

// The upgrade chain on the new database, which no other copy of the program has open: the warning to
// close the other copies is left out, and a refusal becomes the reason the migration fails.
class MovedDatabasePrompts : public UpgradePrompts
{
public:
    // Warn is ignored. Inform and ShowError keep only the last text, which MigrateDatabase raises
    // when UpgradeDatabase returns false.
    void Warn(const QString&) override {}
    void Inform(const QString& text) override { refusal = text; }
    void ShowError(const QString& text) override { refusal = text; }
    // The registers show the database in use, not this one.
    void ResetColumns() override {}

    QString refusal;
};

// A line of the protocol, written to the log too.
void noteLine(ImportProtocol& protocol, const QString& logPath, const QString& line)
{
    // The log gets the protocol's own last line rather than the argument, so the window and the
    // file hold the same text.
    protocol.LogLine(line);
    try {
        AppendLog(logPath, protocol.Lines().constLast(), false);
    } catch (const std::exception&) {
        // The protocol stays in the window; a log that cannot be written does not stop the work.
    }
}

} // namespace

QString MigrationLogPath(const QString& folder)
{
    return QDir(folder).filePath(ProgramBaseName() + QStringLiteral("_migrate.log"));
}

MigrationOutcome MigrateDatabase(SourceDatabase& source, const QString& sourceName, const QString& folder,
                                 Progress& progress, ImportProtocol& protocol)
{
    MigrationOutcome outcome;
    const QString logPath = MigrationLogPath(folder);
    // Every line goes to both the protocol and the log file.
    const auto note = [&](const QString& line) { noteLine(protocol, logPath, line); };
    note(QStringLiteral("Перенос данных из базы ") + QDir::toNativeSeparators(sourceName));
    try {
        const QStringList tables = source.tableNames();
        if (tables.isEmpty())
            throw Error(QStringLiteral("В базе данных нет таблиц"));
        // Each table is opened once here only for its declared row count, so the progress bar has
        // a total before anything is copied. A table that cannot be opened fails the migration
        // before any file is made.
        qint64 total = 0;
        for (const QString& name : tables)
            total += source.openTable(name)->declaredRowCount();

        const QString baseName = baseNameOf(sourceName);
        // Declared inside the try: on any exception its destructor runs during unwinding, which
        // rolls back and deletes the partial file before the catch block records the reason.
        NewDatabase target(folder, baseName);
        {
            // The inner block ends this handle before keepAs closes and removes the connection.
            QSqlDatabase db = target.db();
            // Progress.Start takes an int, so the summed total is capped at the largest int.
            progress.Start(int(qMin<qint64>(total, std::numeric_limits<int>::max())),
                           QStringLiteral("Перенос данных из базы Access..."));
            // One transaction covers the whole copy: nothing is committed until every table has
            // been read and its counts agree.
            if (!db.transaction())
                throw Error(db.lastError().text());
            TableCopier copier(db, progress, note);
            for (const QString& name : tables) {
                progress.SetText(QStringLiteral("Перенос таблицы %1...").arg(name));
                const std::unique_ptr<SourceTable> table = source.openTable(name);
                const CopiedTable copied = copier.copy(*table);
                note(QStringLiteral("Таблица %1: прочитано строк %2, перенесено %3, отклонено %4")
                         .arg(copied.name)
                         .arg(copied.read)
                         .arg(copied.written)
                         .arg(copied.refused));
                outcome.tables << copied;
            }
            note(QStringLiteral("Сверка количества строк:"));
            QStringList disagreeing;
            // All tables are compared before any failure is raised, so the protocol lists every
            // table whose counts disagree.
            for (const CopiedTable& table : std::as_const(outcome.tables)) {
                note(countsLine(table));
                if (!table.consistent())
                    disagreeing << table.name;
            }
            if (!disagreeing.isEmpty())
                throw Error(
                    QStringLiteral("Количество строк не совпадает в таблицах: %1. Возможно, файл "
                                   "поврежден: восстановите базу данных в Access (\"Сжать и восстановить "
                                   "базу данных\") и повторите перенос.")
                        .arg(disagreeing.join(QStringLiteral(", "))));
            if (!db.commit())
                throw Error(db.lastError().text());

            // The version is read from the copied tables after the commit, from sets.VER first and
            // otherwise from bdinfo. Whether one is found decides whether the upgrade chain and
            // the schema completion run.
            outcome.sourceVersion = programVersion(db);
            outcome.programDatabase = !outcome.sourceVersion.isEmpty();
            if (outcome.programDatabase) {
                note(QStringLiteral("Версия структуры базы данных: ") + outcome.sourceVersion);
                MovedDatabasePrompts prompts;
                // The upgrade runs on the committed data, outside the copy's transaction. A false
                // result becomes an Error carrying the refusal text if one was reported, and a
                // general message otherwise.
                if (!UpgradeDatabase(db, prompts, progress))
                    throw Error(prompts.refusal.isEmpty()
                                    ? QStringLiteral("Не удалось обновить структуру базы данных")
                                    : prompts.refusal);
                if (outcome.sourceVersion != ProgramVersion)
                    note(QStringLiteral("Структура базы данных обновлена до версии ") + DatabaseVersion(db));
                // Only a database of the program is completed; a foreign database keeps just its
                // copied tables.
                completeSchema(db, progress, note);
            }
        }
        // keepAs can still throw after the progress finishes; that failure reaches the catch block
        // like any other.
        progress.Finish();
        outcome.databasePath = target.keepAs(folder, baseName);
        outcome.completed = true;
        const QString path = QDir::toNativeSeparators(outcome.databasePath);
        outcome.message =
            outcome.programDatabase
                ? QString(QStringLiteral("Данные перенесены в новую базу данных:\r\n") + path)
                : QStringLiteral("Файл не является базой данных программы (в нем нет таблицы sets "
                                 "с версией структуры).\r\nЕго таблицы перенесены без обновления "
                                 "структуры в базу данных:\r\n") +
                      path + QStringLiteral("\r\nПодключить к ней программу нельзя.");

    } catch (const std::exception& e) {
        progress.Finish();
        // The outcome is reset, so a failure reports completed false, no tables and no path, only
        // the message.
        outcome = MigrationOutcome{};
        outcome.message = QStringLiteral("Перенос не выполнен: ") + errorText(e);
    }
    // Both paths end here, so the final message is always the last line of the protocol and of the
    // log.
    note(outcome.message);
    return outcome;
}

SourceOpener& MigrationSourceOpener()
{
    // A function-local static that tests can overwrite through the returned reference; until then
    // it holds OpenJetDatabase.
    static SourceOpener opener = OpenJetDatabase;
    return opener;
}

MigrationOutcome MigrateFile(const QString& path, const QString& folder, Progress& progress,
                             ImportProtocol& protocol)
{
    std::unique_ptr<SourceDatabase> source;
    try {
        // Only the opening is guarded here; once the source is open, MigrateDatabase handles its
        // own failures. The source object lives until MigrateDatabase returns.
        source = MigrationSourceOpener()(path);
    } catch (const std::exception& e) {
        MigrationOutcome outcome;
        outcome.message = QStringLiteral("Перенос не выполнен: ") + errorText(e);
        noteLine(protocol, MigrationLogPath(folder), outcome.message);
        return outcome;
    }
    return MigrateDatabase(*source, path, folder, progress, protocol);
}
