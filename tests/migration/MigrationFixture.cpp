/*
 * Helpers shared by the migration tests. OpenedDatabase gives a test its own uniquely named SQLite
 * connection to a file and removes it in its destructor. AddProgramTable turns a table of the
 * template schema into a MemorySource table with Jet-like column types. SourceRow lays out named
 * values in that table's column order. FillProgramSource uses both to build a whole program
 * database at a given version, leaving out the columns older versions lack.
 */
#include "MigrationFixture.h"

#include "migration/TableCopier.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

OpenedDatabase::OpenedDatabase(const QString& path)
    : m_name(QStringLiteral("test_opened_") + QUuid::createUuid().toString(QUuid::Id128))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    // A failed open only records a test failure; the object still exists, and its later queries
    // fail.
    if (!db.open())
        ADD_FAILURE() << db.lastError().text().toStdString();
}

OpenedDatabase::~OpenedDatabase()
{
    // Passing false fetches the connection without opening it again. It is closed before
    // removeDatabase drops the name.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase OpenedDatabase::db() const
{
    return QSqlDatabase::database(m_name, false);
}

QStringList OpenedDatabase::column(const QString& sql) const
{
    QStringList values;
    QSqlQuery query(db());
    if (!query.exec(sql)) {
        ADD_FAILURE() << query.lastError().text().toStdString() << "\n" << sql.toStdString();
        return values;
    }
    while (query.next())
        values << (query.value(0).isNull() ? QStringLiteral("NULL") : query.value(0).toString());
    return values;
}

QVariant OpenedDatabase::scalar(const QString& sql) const
{
    QSqlQuery query(db());
    // A query that returns no row also counts as a failure, and an invalid QVariant is returned.
    if (!query.exec(sql) || !query.next()) {
        ADD_FAILURE() << query.lastError().text().toStdString() << "\n" << sql.toStdString();
        return {};
    }
    return query.value(0);
}

namespace {

// The checks run in order, so a primary key is always Long even if its name is in the byte list.
// For example, "integer" for d_pol gives Byte, "real" for q3 gives Currency, and an unlisted text
// column gives Text.
SourceType programColumnType(const QString& column, const QString& definition)
{
    const QString name = column.toLower();
    const QString type = definition.toLower();
    if (type.contains(QLatin1String("primary key")))
        return SourceType::Long;
    if (type.startsWith(QLatin1String("integer")))
        return QStringList{QStringLiteral("deleted"), QStringLiteral("dontrprt"), QStringLiteral("d_pol")}
                       .contains(name)
                   ? SourceType::Byte
                   : SourceType::Long;
    if (type.startsWith(QLatin1String("real")))
        return name == QLatin1String("q3") || name.startsWith(QLatin1String("cres_1_1"))
                   ? SourceType::Currency
                   : SourceType::Double;
    if (type.startsWith(QLatin1String("date")))
        return SourceType::DateTime;
    if (QStringList{QStringLiteral("argument"), QStringLiteral("cres_note"), QStringLiteral("allansw"),
                    QStringLiteral("answ")}
            .contains(name))
        return SourceType::Memo;
    return SourceType::Text;
}

} // namespace

MemorySource::Table& AddProgramTable(MemorySource& source, const QString& name, const QStringList& without)
{
    const TemplateTable* table = TemplateSchema::Get().table(name);
    QList<SourceColumn> columns;
    for (const TemplateColumn& column : table->columns) {
        // Listed columns are skipped without regard to case, and the remaining columns keep the
        // template's order.
        if (without.contains(column.name, Qt::CaseInsensitive))
            continue;
        SourceColumn source;
        source.name = column.name;
        source.type = programColumnType(column.name, column.definition);
        // A column counts as an autonumber when its template definition contains "autoincrement".
        source.autoNumber = column.definition.contains(QLatin1String("autoincrement"));
        columns << source;
    }
    // The table is registered under the template's spelling of the name, not the spelling passed
    // in.
    return source.add(table->name, columns);
}

QVariantList SourceRow(const MemorySource::Table& table, const QVariantMap& values)
{
    QVariantList row;
    for (const SourceColumn& column : table.columns) {
        QVariant value;
        // Every key is checked. If two keys differ only in case, the later one in map order wins;
        // a column with no key stays NULL.
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.key().compare(column.name, Qt::CaseInsensitive) == 0)
                value = it.value();
        }
        row << value;
    }
    return row;
}

void FillProgramSource(MemorySource& source, const QString& version, const QString& guid)
{
    // Versions are compared as strings, which orders same-length "0.xx" values. For example,
    // "0.46" sets the first flag and "0.98" sets none.
    const bool before046 = version < QStringLiteral("0.47");
    const bool before056 = version < QStringLiteral("0.57");
    const bool before062 = version < QStringLiteral("0.63");
    QStringList complWithout;
    if (before046)
        complWithout << QStringLiteral("dontrprt") << QStringLiteral("ForRprtDate");
    if (before062)
        complWithout << QStringLiteral("d_pol");
    const QStringList formWithout = before056
                                        ? QStringList{QStringLiteral("d_degree"), QStringLiteral("d_region"),
                                                      QStringLiteral("d_rayon"), QStringLiteral("d_phone")}
                                        : QStringList();
    // Only sets, bdinfo and Fund get rows; the other tables start empty for the tests to fill.
    MemorySource::Table& sets = AddProgramTable(source, QStringLiteral("sets"));
    sets.rows << SourceRow(sets, {{QStringLiteral("SETS_ID"), 1},
                                  {QStringLiteral("GUID_"), guid},
                                  {QStringLiteral("CLIENT"), QStringLiteral("Приемная СК Надежда")},
                                  {QStringLiteral("VER"), version},
                                  {QStringLiteral("SMO"), 1},
                                  {QStringLiteral("SMONAME"), QStringLiteral("СК Надежда")},
                                  {QStringLiteral("TERRNAME"), QStringLiteral("Велмарск")},
                                  {QStringLiteral("SMO_ID"), 2}});
    MemorySource::Table& bdinfo = AddProgramTable(source, QStringLiteral("bdinfo"));
    bdinfo.rows << SourceRow(bdinfo, {{QStringLiteral("ParamName"), QStringLiteral("Original_version")},
                                      {QStringLiteral("ParamValue"), QStringLiteral("0.40")}});
    AddProgramTable(source, QStringLiteral("compl"), complWithout);
    AddProgramTable(source, QStringLiteral("form"), formWithout);
    AddProgramTable(source, QStringLiteral("form_quest"));
    AddProgramTable(source, QStringLiteral("quest"));
    AddProgramTable(source, QStringLiteral("mee"));
    AddProgramTable(source, QStringLiteral("files"));
    AddProgramTable(source, QStringLiteral("lpu"));
    AddProgramTable(source, QStringLiteral("mkb"));
    // mareas is added only when the version is not below "0.57" as a string.
    if (!before056)
        AddProgramTable(source, QStringLiteral("mareas"));
    MemorySource::Table& fund = AddProgramTable(source, QStringLiteral("Fund"));
    fund.rows << SourceRow(fund, {{QStringLiteral("TerrName"), QStringLiteral("Велмарск")},
                                  {QStringLiteral("Name"), QStringLiteral("Отдел защиты прав")}});
}

QStringList FolderFiles(const QString& folder)
{
    // Returns bare file names, not paths, sorted by name.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}
