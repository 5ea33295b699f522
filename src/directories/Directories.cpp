/*
 * Supplies the lists the forms pick from: some from directory files in the program folder, some
 * from selects on the local database, and some fixed in code. Each directory file is read once and
 * cached by full path in a function-local hash; a failed read caches an empty table. The lines of
 * dept.txt are cached the same way. ForgetDirectoryFiles empties both caches so the next call
 * reads the files again. ShellDirectoryLists forwards the DirectoryLists interface to these free
 * functions, and ProvideDirectoryLists registers one instance of it.
 */
#include "directories/Directories.h"

#include "directories/DirectoryFile.h"
#include "exchangeformat/Cp1251.h"
#include "exchangeformat/MemTable.h"
#include "framework/DataSet.h"
#include "framework/DirectoryLists.h"
#include "framework/ProgramFolder.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <memory>

namespace {

// The directory files read in this run, by full path (so that another program folder reads its
// own); a file that was missing or unreadable is kept as an empty table.
QHash<QString, std::shared_ptr<const MemTable>>& fileTables()
{
    static QHash<QString, std::shared_ptr<const MemTable>> tables;
    return tables;
}

// Lines of text files by full path, cached like the tables; here only dept.txt goes through it.
QHash<QString, QStringList>& fileLines()
{
    static QHash<QString, QStringList> lines;
    return lines;
}

// Returns a reference into the cached table, kept alive by the shared pointer in the hash. Do not
// keep the reference across a call of ForgetDirectoryFiles.
const MemTable& directoryTable(const QString& fileName)
{
    const QString path = ProgramPath(fileName);
    auto it = fileTables().constFind(path);
    if (it != fileTables().constEnd())
        return **it;
    // A failed read is caught and any partial content cleared, then the empty table is cached too.
    // Callers see zero records, and the file is not retried until the cache is cleared.
    auto table = std::make_shared<MemTable>();
    try {
        ReadDirectoryFile(path, *table);
    } catch (const std::exception&) {
        table->clear();
    }
    fileTables().insert(path, table);
    return *table;
}

QStringList columnValues(const QString& fileName, const QString& column)
{
    const MemTable& table = directoryTable(fileName);
    // A missing column gives an index below 0 and an empty list, the same result as a missing
    // file.
    const int index = table.fieldIndex(column);
    QStringList values;
    if (index < 0)
        return values;
    // Values are trimmed, so padded fields compare equal to text the user typed.
    for (int row = 0; row < table.recordCount(); ++row)
        values << table.value(row, index).trimmed();
    return values;
}

// Keeps the first of each value in its original order and drops empty ones. For example, A, B, A,
// empty, C gives A, B, C.
QStringList distinctInOrder(const QStringList& values)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& value : values) {
        if (value.isEmpty() || seen.contains(value))
            continue;
        seen.insert(value);
        distinct << value;
    }
    return distinct;
}

// Text files delivered with the program are UTF-8; an older file in Windows-1251 is read too.
QString readTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The whole file is decoded in one stateless pass. Any invalid UTF-8 sets hasError, and the
    // same bytes are then decoded as Windows-1251.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = DecodeCp1251(bytes);
    // A leading byte-order mark is dropped so the first line does not start with it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The values of the first column of a select on `db`; empty when it is closed or the select fails.
QStringList localColumn(const QSqlDatabase& db, const QString& sql, const QVariantMap& params = {})
{
    // A closed connection returns an empty list without trying the select.
    if (!db.isOpen())
        return {};
    QStringList values;
    try {
        // Opened on the same connection by name. An exception from setup, open or reading is
        // swallowed, and the values read so far are returned.
        DataSet query(db.connectionName());
        query.setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            query.setParam(it.key(), it.value());
        query.open();
        for (query.first(); !query.eof(); query.next())
            values << query.fieldValue(0).toString();
    } catch (const std::exception&) {
        return values;
    }
    return values;
}

} // namespace

QStringList CompanyNames()
{
    return columnValues(QStringLiteral("smo.dat"), QStringLiteral("NAME"));
}

QStringList ActiveCompanyNames()
{
    // Only rows whose ACTIVE reads exactly "1" after trimming. If either column is missing, the
    // list is empty.
    const MemTable& table = directoryTable(QStringLiteral("smo.dat"));
    const int name = table.fieldIndex(QStringLiteral("NAME"));
    const int active = table.fieldIndex(QStringLiteral("ACTIVE"));
    QStringList names;
    if (name < 0 || active < 0)
        return names;
    for (int row = 0; row < table.recordCount(); ++row) {
        if (table.value(row, active).trimmed() == QLatin1String("1"))
            names << table.value(row, name).trimmed();
    }
    return names;
}

QList<int> CompanyIds()
{
    QList<int> ids;
    // Rows stay in file order and a non-numeric id becomes 0. When both columns exist, this list
    // lines up with CompanyNames row for row.
    for (const QString& text : columnValues(QStringLiteral("smo.dat"), QStringLiteral("SMO_ID")))
        ids << text.toInt();
    return ids;
}

QStringList FacilityNames(const QSqlDatabase& db, const QString& territory)
{
    // With a territory, names come from the local lpu table, matched ignoring case. Without one,
    // they are the "Territory. Name" entries of lpu.dat.
    if (!territory.isEmpty())
        return localColumn(
            db, QStringLiteral("select Name from lpu where lcase(TerrName)=lcase(:TerrName) order by Name"),
            {{QStringLiteral("TerrName"), territory}});
    return columnValues(QStringLiteral("lpu.dat"), QStringLiteral("name"));
}

QStringList Territories()
{
    QStringList parts;
    for (const QString& name : columnValues(QStringLiteral("lpu.dat"), QStringLiteral("name"))) {
        // The text before the first point is the territory, so "North. Clinic 3" gives "North". A
        // name with no point, or with a point at position 0, is skipped.
        const qsizetype point = name.indexOf(QLatin1Char('.'));
        if (point > 0)
            parts << name.left(point);
    }
    return distinctInOrder(parts);
}

QStringList TerritoryNames()
{
    return columnValues(QStringLiteral("terr.dat"), QStringLiteral("NAME"));
}

QStringList Regions(const QSqlDatabase& db)
{
    // Empty when the connection is closed or the select fails.
    return localColumn(db, QStringLiteral("select distinct Region from Mareas order by Region"));
}

QStringList Districts(const QSqlDatabase& db, const QString& region)
{
    // The region is compared ignoring case, so any capitalisation finds its districts.
    return localColumn(
        db, QStringLiteral("select Mrayon from mareas where lcase(region)=lcase(:region) order by Mrayon"),
        {{QStringLiteral("region"), region}});
}

QStringList FundTerritories(const QSqlDatabase& db)
{
    return localColumn(db, QStringLiteral("select distinct TerrName from Fund order by TerrName"));
}

QStringList FundUnitNames(const QSqlDatabase& db, const QString& territory)
{
    if (!territory.isEmpty())
        return localColumn(
            db,
            QStringLiteral(
                "select Name as Name_ from Fund where lcase(TerrName)=lcase(:TerrName) order by 1"),
            {{QStringLiteral("TerrName"), territory}});
    // Without a territory, each unit gets its territory in front, in the same "Territory. Name"
    // form as lpu.dat.
    return localColumn(db, QStringLiteral("select TerrName || '. ' || Name as Name_ from Fund order by 1"));
}

QStringList Services()
{
    // A service can appear on many rows of serv.dat, once per specialty, so repeats are removed in
    // file order.
    return distinctInOrder(columnValues(QStringLiteral("serv.dat"), QStringLiteral("serv")));
}

QStringList Specialties(const QString& service)
{
    const MemTable& table = directoryTable(QStringLiteral("serv.dat"));
    const int serv = table.fieldIndex(QStringLiteral("serv"));
    const int spec = table.fieldIndex(QStringLiteral("spec"));
    QStringList specialties;
    // Without a spec column the list is empty. Without a serv column, only a call with an empty
    // service returns rows.
    if (spec < 0)
        return specialties;
    for (int row = 0; row < table.recordCount(); ++row) {
        // An empty service returns the specialty of every row, duplicates kept. Otherwise the
        // trimmed serv must equal the service, ignoring case.
        if (service.isEmpty() ||
            (serv >= 0 && table.value(row, serv).trimmed().compare(service, Qt::CaseInsensitive) == 0))
            specialties << table.value(row, spec).trimmed();
    }
    return specialties;
}

QStringList StructuralUnits()
{
    const QString path = ProgramPath(QStringLiteral("dept.txt"));
    // Cached per path like the tables; an absent or empty file caches an empty list.
    auto it = fileLines().constFind(path);
    if (it != fileLines().constEnd())
        return *it;
    QStringList lines;
    // The whole text is trimmed first, which drops leading and trailing blank lines; blank lines
    // inside stay as empty entries.
    const QString text = readTextFile(path).trimmed();
    if (!text.isEmpty()) {
        // Split on \n with a trailing \r removed, so \r\n and \n line ends give the same lines.
        for (QString line : text.split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            lines << line;
        }
    }
    fileLines().insert(path, lines);
    return lines;
}

const QStringList& FixedServices()
{
    static const QStringList services = {
        QStringLiteral("Поликлиника"),
        QStringLiteral("Стационар"),
        QStringLiteral("Скорая медпомощь"),
        QStringLiteral("ДС при АПУ"),
        QStringLiteral("ДС при стационаре"),
        QStringLiteral("ДС на дому"),
        QStringLiteral("Другое"),
    };
    return services;
}

const QStringList& FixedSpecialties()
{
    static const QStringList specialties = {
        QStringLiteral("Акушер-гинеколог"),
        QStringLiteral("Аллерголог-иммунолог взр"),
        QStringLiteral("Аллерголог-иммунолог дет"),
        QStringLiteral("Гастроэнтеролог взр"),
        QStringLiteral("Гастроэнтеролог дет"),
        QStringLiteral("Гематолог взр"),
        QStringLiteral("Гематолог дет"),
        QStringLiteral("Гериатр"),
        QStringLiteral("Гинеколог дет"),
        QStringLiteral("Дерматолог взр"),
        QStringLiteral("Дерматолог дет"),
        QStringLiteral("Инфекционист взр"),
        QStringLiteral("Инфекционист дет"),
        QStringLiteral("Кардиолог взр"),
        QStringLiteral("Кардиолог дет"),
        QStringLiteral("Кардиохирург"),
        QStringLiteral("Колопроктолог"),
        QStringLiteral("Невролог взр"),
        QStringLiteral("Невролог дет"),
        QStringLiteral("Нейрохирург"),
        QStringLiteral("Нефролог взр"),
        QStringLiteral("Нефролог дет"),
        QStringLiteral("Онколог взр"),
        QStringLiteral("Онколог дет"),
        QStringLiteral("Отоларинголог взр"),
        QStringLiteral("Отоларинголог дет"),
        QStringLiteral("Офтальмолог взр"),
        QStringLiteral("Офтальмолог дет"),
        QStringLiteral("Педиатр"),
        QStringLiteral("Профпатолог"),
        QStringLiteral("Психотерапевт взр"),
        QStringLiteral("Психотерапевт дет"),
        QStringLiteral("Пульмонолог взр"),
        QStringLiteral("Пульмонолог дет"),
        QStringLiteral("Ревматолог взр"),
        QStringLiteral("Ревматолог дет"),
        QStringLiteral("Сурдолог взр"),
        QStringLiteral("Сурдолог дет"),
        QStringLiteral("Терапевт"),
        QStringLiteral("Травматолог-ортопед взр"),
        QStringLiteral("Травматолог-ортопед дет"),
        QStringLiteral("Уролог взр"),
        QStringLiteral("Уролог дет"),
        QStringLiteral("Уролог-андролог"),
        QStringLiteral("Хирург"),
        QStringLiteral("Челюстно-лицевой хирург"),
        QStringLiteral("Эндокринолог взр"),
        QStringLiteral("Эндокринолог дет"),
    };
    return specialties;
}

const QStringList& FundUnits()
{
    static const QStringList units = {
        QStringLiteral("Тихоозерский ММФ №1"),
        QStringLiteral("Заречный ММФ №2"),
        QStringLiteral("Ольшанский ММФ №3"),
        QStringLiteral("Погорельский ММФ №4"),
        QStringLiteral("Светлодольский ММФ №5"),
        QStringLiteral("Каменоборский ММФ №6"),
        QStringLiteral("Веретейский ММФ №7"),
        QStringLiteral("Лугоярский ММФ №8"),
        QStringLiteral("Сторожевский ММФ №9"),
        QStringLiteral("Медвежинский ММФ №10"),
        QStringLiteral("Ясноборский ММФ №11"),
        QStringLiteral("Дирекция по городу Велмарску"),
        QStringLiteral("Высокоборский ММФ №13"),
        QStringLiteral("Западный региональный филиал"),
        QStringLiteral("Восточный региональный филиал"),
        QStringLiteral("Южный региональный филиал"),
        QStringLiteral("Администрация ТФОМС"),
    };
    return units;
}

// The next read of every directory file and of dept.txt goes back to the folder, and references
// returned earlier by directoryTable are no longer valid.
void ForgetDirectoryFiles()
{
    fileTables().clear();
    fileLines().clear();
}

namespace {

class ShellDirectoryLists final : public DirectoryLists
{
public:
    // The function is called again on every FacilityNames, so it returns whichever connection is
    // current at that moment.
    explicit ShellDirectoryLists(std::function<QSqlDatabase()> local) : m_local(std::move(local)) {}
    // The :: prefix reaches the free function of the same name instead of calling this member
    // recursively.
    QStringList Territories() const override { return ::Territories(); }
    QStringList FacilityNames(const QString& territory) const override
    {
        return ::FacilityNames(m_local(), territory);
    }
    QStringList Services() const override { return ::Services(); }
    QStringList Specialties(const QString& service) const override { return ::Specialties(service); }
    QStringList FixedServices() const override { return ::FixedServices(); }
    QStringList StructuralUnits() const override { return ::StructuralUnits(); }
    QStringList ActiveCompanyNames() const override { return ::ActiveCompanyNames(); }

private:
    std::function<QSqlDatabase()> m_local;
};

} // namespace

void ProvideDirectoryLists(std::function<QSqlDatabase()> local)
{
    // The static owner keeps the instance until program exit. Each call destroys the previous
    // instance, then registers the pointer to the new one.
    static std::unique_ptr<ShellDirectoryLists> lists;
    lists = std::make_unique<ShellDirectoryLists>(std::move(local));
    SetDirectoryLists(lists.get());
}
