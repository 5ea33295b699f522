// Fills a database made from the empty template with realistic generated records: workplaces,
// appeals, questionnaires with their answers and MEE acts, for tests by hand and benchmarks.
//
//   orvela-gen --db FILE --appeals N [--forms N [--form-kind K]] [--mee N] [--workplaces N]
//              [--seed S] [--from YEAR] [--to YEAR] [--data DIR]
//
// The questionnaires are of all twelve kinds in the proportions of a real database, or all of kind K
// (1..12) with --form-kind. --help shows the options.
// A missing database file is made from the template first. The facilities, services, insurers,
// departments and questions come from the readable directory sources (--data, by default the
// project's data folder).

#include "directories/DirectoryFile.h"
#include "framework/ProgramFolder.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Row = QStringList;

// The rows of a readable directory source; none when the file is missing or unreadable, so that a
// database can be generated without the project's data folder.
QList<Row> readTsv(const QString& path)
{
    // Any std::exception, for example a missing file, gives no rows, and readDirectories then
    // falls back to its built-in entries.
    try {
        return ReadDirectorySource(path).rows;
    } catch (const std::exception&) {
        return {};
    }
}

// One entry per non-blank line, trimmed; a file that cannot be opened gives an empty list.
QStringList readLines(const QString& path)
{
    QStringList lines;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (!line.isEmpty())
                lines << line;
        }
    }
    return lines;
}

// All generation draws from one mt19937_64 seeded by --seed, so the same seed and options give the
// same records. Any change to the number or order of draws shifts every later value, including
// those of other tables.
class Random
{
public:
    explicit Random(quint64 seed) : m_engine(seed) {}
    // Both bounds are inclusive.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_engine) < p; }
    // The list must not be empty. readDirectories guarantees this for facilities, services,
    // insurers and departments; regions and districts are checked by the caller.
    template <typename List> const auto& pick(const List& list)
    {
        return list[between(0, int(list.size()) - 1)];
    }
    // An index by weights.
    int weighted(std::initializer_list<int> weights)
    {
        int total = 0;
        for (int w : weights)
            total += w;
        int roll = between(0, total - 1);
        int index = 0;
        for (int w : weights) {
            if (roll < w)
                return index;
            roll -= w;
            ++index;
        }
        return index - 1;
    }

private:
    std::mt19937_64 m_engine;
};

// Surnames are in the male form; randomPerson adds "а" for women.
const QStringList maleSurnames = {
    "Иванов",  "Смирнов",  "Кузнецов", "Попов",       "Васильев",   "Петров",    "Соколов", "Михайлов",
    "Новиков", "Фёдоров",  "Морозов",  "Волков",      "Алексеев",   "Лебедев",   "Семёнов", "Егоров",
    "Павлов",  "Козлов",   "Степанов", "Николаев",    "Орлов",      "Андреев",   "Макаров", "Никитин",
    "Захаров", "Зайцев",   "Соловьёв", "Борисов",     "Яковлев",    "Григорьев", "Романов", "Воробьёв",
    "Сергеев", "Кузьмин",  "Фролов",   "Александров", "Дмитриев",   "Королёв",   "Гусев",   "Киселёв",
    "Ильин",   "Максимов", "Поляков",  "Сорокин",     "Виноградов", "Ковалёв",   "Белов",   "Медведев",
    "Антонов", "Тарасов",  "Жуков",    "Баранов",     "Филиппов",   "Комаров"};
const QStringList maleNames = {"Александр", "Сергей", "Владимир", "Андрей",   "Алексей", "Дмитрий",
                               "Николай",   "Михаил", "Иван",     "Евгений",  "Виктор",  "Юрий",
                               "Олег",      "Павел",  "Игорь",    "Анатолий", "Пётр",    "Роман",
                               "Артём",     "Максим", "Григорий"};
const QStringList femaleNames = {"Елена",   "Ольга",   "Наталья",   "Татьяна", "Ирина", "Светлана",  "Анна",
                                 "Мария",   "Людмила", "Галина",    "Марина",  "Юлия",  "Валентина", "Нина",
                                 "Надежда", "Любовь",  "Екатерина", "Лариса",  "Алёна", "Вера",      "Зоя"};
const QStringList patronymicRoots = {"Александров", "Сергеев",  "Владимиров", "Андреев", "Алексеев",
                                     "Дмитриев",    "Николаев", "Михайлов",   "Иванов",  "Викторов",
                                     "Юрьев",       "Петров",   "Павлов",     "Игорев",  "Анатольев",
                                     "Григорьев",   "Фёдоров"};
const QStringList streets = {"Ленина",   "Мира",    "Советская",   "Садовая",    "Школьная", "Набережная",
                             "Заречная", "Полевая", "Лесная",      "Молодёжная", "Гагарина", "Кирова",
                             "Пушкина",  "Победы",  "Октябрьская", "Строителей", "Весенняя", "Луговая"};
const QStringList organisations = {"ООО \"СТРОЙИНВЕСТ\"",
                                   "АО \"ВЕЛМАРСКИЙ ЗАВОД МЕТАЛЛОКОНСТРУКЦИЙ\"",
                                   "МБОУ СОШ №4",
                                   "ООО \"АГРОСОЮЗ\"",
                                   "ПРОФСОЮЗ РАБОТНИКОВ ЗДРАВООХРАНЕНИЯ",
                                   "ОБЩЕСТВО ИНВАЛИДОВ РАЙОНА",
                                   "АДМИНИСТРАЦИЯ СЕЛЬСКОГО ПОСЕЛЕНИЯ",
                                   "ООО \"ТОРГОВЫЙ ДОМ СЕВЕР\""};
const QStringList arguments = {"Жалоба на отказ в записи к врачу-специалисту",
                               "Просит разъяснить порядок получения полиса ОМС",
                               "Жалоба на взимание платы за анализы в поликлинике",
                               "Недовольна качеством лечения в стационаре",
                               "Вопрос о праве выбора медицинской организации",
                               "Жалоба на грубость медицинского персонала",
                               "Просит заменить страховую медицинскую организацию",
                               "Отказ в выдаче льготных лекарственных препаратов",
                               "Длительное ожидание бригады скорой помощи",
                               "Вопрос о порядке прохождения диспансеризации",
                               "Жалоба на отсутствие лекарств в стационаре",
                               "Предложение по организации работы регистратуры",
                               "Консультация о медицинской помощи вне территории страхования"};
const QStringList results = {"Даны разъяснения по существу вопроса, заявитель удовлетворён",
                             "Полис оформлен, выдан заявителю",
                             "Разъяснён порядок выбора медицинской организации",
                             "Проведена проверка, нарушения устранены",
                             "Направлен ответ с разъяснением прав застрахованного",
                             "Вопрос решён, заявитель записан к специалисту"};

// The reasons of a complaint, and the extra ones of a consultation.
const QStringList complaintReasons = {"cr_1",    "cr_2_1", "cr_2_2", "cr_3",   "cr_12",   "cr_12_1",
                                      "cr_12_2", "cr_4",   "cr_5",   "cr_6",   "cr_7",    "cr_8_1",
                                      "cr_8_2",  "cr_8_3", "cr_9_1", "cr_9_2", "cr_10_1", "cr_10_2",
                                      "cr_11",   "cr_13",  "cr_14",  "cr_15"};
const QStringList consultationReasons = {
    "cr_1",   "cr_2_1", "cr_2_2", "cr_3",   "cr_12",  "cr_12_1", "cr_12_2", "cr_4",  "cr_5",  "cr_6", "cr_7",
    "cr_8_1", "cr_8_2", "cr_8_3", "cr_9_1", "cr_9_2", "cr_10_1", "cr_10_2", "cr_11", "cr_16", "cr_17"};

struct Person
{
    QString name;
    int sex; // 0 female, 1 male
};

// 45% of people are male. A woman's surname gets "а" and her patronymic "на"; a man's patronymic
// gets "ич". The full name is upper-cased. Each call always makes four draws.
Person randomPerson(Random& random)
{
    const bool male = random.chance(0.45);
    const QString surname = random.pick(maleSurnames);
    const QString name = male ? random.pick(maleNames) : random.pick(femaleNames);
    const QString patronymic = random.pick(patronymicRoots) + (male ? "ич" : "на");
    return {((male ? surname : surname + "а") + " " + name + " " + patronymic).toUpper(), male ? 1 : 0};
}

// terr and name come from splitting lpu.tsv's first column; npp comes from its second column.
struct Facility
{
    QString terr;
    QString name;
    int npp;
};

struct Directories
{
    QList<Facility> facilities;
    QList<QPair<QString, QString>> services; // service, specialty
    QStringList insurers;
    QStringList departments;
    QHash<int, QList<QPair<int, QStringList>>> questions; // kind -> (quest id, answers)
    QStringList districts;
    QStringList regions;
};

// In lpu.tsv, a name such as "Центральный. Поликлиника №1" is split at the first dot. mid(dot + 2)
// skips the dot and the character after it, giving terr "Центральный" and name "Поликлиника №1";
// without a dot, terr is empty. Only smo.tsv rows with "1" in the third column count as insurers.
// mareas.tsv adds each region once but keeps every district row.
Directories readDirectories(const QString& dataDir)
{
    Directories d;
    for (const Row& row : readTsv(dataDir + "/lpu.tsv")) {
        const QString name = row.value(0);
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        d.facilities << Facility{dot < 0 ? QString() : name.left(dot), dot < 0 ? name : name.mid(dot + 2),
                                 row.value(1).toInt()};
    }
    for (const Row& row : readTsv(dataDir + "/serv.tsv"))
        d.services << qMakePair(row.value(0), row.value(1));
    for (const Row& row : readTsv(dataDir + "/smo.tsv")) {
        if (row.value(2) == "1")
            d.insurers << row.value(0);
    }
    d.departments = readLines(dataDir + "/dept.txt");
    // A question is skipped when its eighth column is "1". Its answers are the '|'-separated items
    // of the sixth column, and it is grouped under the kind in its second column.
    for (const Row& row : readTsv(dataDir + "/quests.tsv")) {
        if (row.value(7) == "1")
            continue;
        QStringList answers;
        // The loop variable is a copy, so it can be replaced and have its backticks removed.
        for (QString item : row.value(5).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            if (item.startsWith(QLatin1Char('[')))
                item = QStringLiteral("свободный ответ");
            answers << item.remove(QLatin1Char('`'));
        }
        d.questions[row.value(1).toInt()] << qMakePair(row.value(0).toInt(), answers);
    }
    for (const Row& row : readTsv(dataDir + "/mareas.tsv")) {
        if (!d.regions.contains(row.value(1)))
            d.regions << row.value(1);
        d.districts << row.value(2);
    }
    // Fallbacks keep random.pick from seeing an empty list. questions, districts and regions may
    // stay empty and are checked where they are used.
    if (d.facilities.isEmpty())
        d.facilities << Facility{QStringLiteral("Центральный"), QStringLiteral("Городская поликлиника №1"),
                                 1};
    if (d.services.isEmpty())
        d.services << qMakePair(QStringLiteral("Поликлиника"), QStringLiteral("Терапевт"));
    if (d.insurers.isEmpty())
        d.insurers << QStringLiteral("Страховая компания");
    if (d.departments.isEmpty())
        d.departments << QStringLiteral("Отдел защиты прав застрахованных");
    return d;
}

// A prepared insert that binds values by column name.
class Insert
{
public:
    // Builds "insert into T (a, b) values (?, ?)". It throws with SQLite's message if preparation
    // fails, for example on an unknown column. m_index pairs each column name with its 1-based
    // parameter number, sorted for binary search.
    Insert(sqlite3* db, const QString& table, const QStringList& columns) : m_columns(columns)
    {
        QStringList marks(columns.size(), QStringLiteral("?"));
        const QByteArray sql =
            ("insert into " + table + " (" + columns.join(", ") + ") values (" + marks.join(", ") + ")")
                .toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &m_statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        for (int i = 0; i < columns.size(); ++i)
            m_index.emplace_back(columns[i].toStdString(), i + 1);
        std::sort(m_index.begin(), m_index.end());
    }
    // Copying is deleted because each copy would finalize the same statement.
    ~Insert() { sqlite3_finalize(m_statement); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // SQLITE_TRANSIENT makes SQLite copy the bytes, since bytes is destroyed on return.
    void text(const char* column, const QString& value)
    {
        const QByteArray bytes = value.toUtf8();
        sqlite3_bind_text(m_statement, index(column), bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    void integer(const char* column, qint64 value) { sqlite3_bind_int64(m_statement, index(column), value); }
    void real(const char* column, double value) { sqlite3_bind_double(m_statement, index(column), value); }
    // Dates are bound as yyyy-MM-dd text and date-times with a space before the time.
    void date(const char* column, const QDate& value) { text(column, value.toString(Qt::ISODate)); }
    void dateTime(const char* column, const QDateTime& value)
    {
        text(column, value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    // After each row, the statement is reset and all bindings cleared. Every column the next row
    // does not bind is therefore inserted as NULL, not as the previous row's value.
    void run()
    {
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(m_statement)));
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    // The rowid of the connection's latest insert; it is valid only until the next insert.
    qint64 lastId() const { return sqlite3_last_insert_rowid(sqlite3_db_handle(m_statement)); }

private:
    // Names must match the given column names exactly, letter case included. An unknown name
    // throws "no column …", which stops the whole run.
    int index(const char* column) const
    {
        const auto it =
            std::lower_bound(m_index.begin(), m_index.end(), column,
                             [](const auto& entry, const char* name) { return entry.first < name; });
        if (it == m_index.end() || it->first != column)
            throw std::runtime_error(std::string("no column ") + column);
        return it->second;
    }
    sqlite3_stmt* m_statement = nullptr;
    QStringList m_columns;
    std::vector<std::pair<std::string, int>> m_index; // sorted by column name
};

// Turns a failed statement into an exception carrying SQLite's message, freeing that message
// first.
void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "error";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// The record tables' indexes are dropped before the bulk insert and made again afterwards, which is
// much faster than keeping them up to date row by row.
QList<QByteArray> dropRecordIndexes(sqlite3* db)
{
    // Collects the CREATE INDEX statements of the four record tables, which main runs again before
    // committing. "sql is not null" leaves out the indexes SQLite makes for constraints, which
    // cannot be dropped. The indexes are dropped only after the select is finalized, so the schema
    // does not change while it is being read.
    QList<QByteArray> statements;
    QList<QByteArray> names;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "select name, sql from sqlite_master where type='index' and sql is not null and "
                       "tbl_name in ('compl', 'form', 'form_quest', 'mee')",
                       -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        names << reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        statements << reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    }
    sqlite3_finalize(statement);
    for (const QByteArray& name : names) {
        const QByteArray sql = "drop index " + name;
        exec(db, sql.constData());
    }
    return statements;
}

QStringList tableColumns(sqlite3* db, const char* table)
{
    QStringList columns;
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = QByteArray("pragma table_info(") + table + ")";
    sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    sqlite3_finalize(statement);
    // Assumes the table's first column is its key.
    columns.removeFirst(); // the key is assigned by the database
    return columns;
}

struct Options
{
    QString db;
    int appeals = 0;
    int forms = 0;
    int formKind = 0; // 0: every kind in its usual share
    int mee = 0;
    int workplaces = 5;
    quint64 seed = 1;
    int fromYear = 2020;
    int toYear = 2024;
    QString dataDir = QStringLiteral(ORVELA_DATA_DIR);
    bool help = false;
    // No record is dated after today, as the cards refuse such dates.
    QDate today = QDate::currentDate();

    // A --form-kind outside 1..12 was set to -1 and fails here. A first year after the current one
    // is refused, because no date could then be today or earlier. Zero counts are allowed.
    bool valid() const
    {
        return !db.isEmpty() && fromYear <= toYear && fromYear <= today.year() && formKind >= 0;
    }
    QDate firstDay() const { return QDate(fromYear, 1, 1); }
    // For example, with --to 2024 and today 2024-05-10, the last day is 2024-05-10.
    QDate lastDay() const { return std::min(QDate(toYear, 12, 31), today); }
    QDate notAfterToday(const QDate& date) const { return std::min(date, today); }
};

const char* const Usage =
    "usage: orvela-gen --db FILE --appeals N [--forms N [--form-kind K]] [--mee N] [--workplaces N]\n"
    "                  [--seed S] [--from YEAR] [--to YEAR] [--data DIR]\n"
    "\n"
    "Fills the database FILE (made from the empty template when missing) with generated records.\n"
    "\n"
    "  --db FILE         the database to fill\n"
    "  --appeals N       appeals\n"
    "  --forms N         questionnaires with their answers, of all twelve kinds in their usual shares\n"
    "  --form-kind K     make every questionnaire of kind K (1..12), e.g. 10 for a kind-10 register\n"
    "  --mee N           MEE acts\n"
    "  --workplaces N    workplaces the records belong to (default 5)\n"
    "  --seed S          seed of the random choices (default 1): the same seed gives the same records\n"
    "  --from YEAR       first year of the record dates (default 2020)\n"
    "  --to YEAR         last year of the record dates (default 2024); no date is after today\n"
    "  --data DIR        the readable directory sources (default the project's data folder)\n"
    "  --help            this text\n";

struct Workplace
{
    QString guid;
    int numberBase; // registration numbers of this workplace
};

// At least one workplace is made even when count is 0 or less; the first is always an insurer and
// each other one is with 70% chance. The guid takes 8 hex digits from 0x10000000..0x7fffffff, so
// no padding is needed, and i + 1 padded to 12 decimals. For example, i = 0 gives
// "{1A2B3C4D-0000-4000-8000-000000000001}". SMO_ID is 10 + i for insurers and i for the others.
QList<Workplace> addWorkplaces(sqlite3* db, int count, Random& random, const Directories& d)
{
    QList<Workplace> result;
    Insert insert(db, "sets", {"GUID_", "CLIENT", "VER", "SMO", "SMONAME", "TERRNAME", "SMO_ID"});
    for (int i = 0; i < std::max(count, 1); ++i) {
        const bool insurer = i == 0 || random.chance(0.7);
        const QString guid = QStringLiteral("{%1-0000-4000-8000-%2}")
                                 .arg(random.between(0x10000000, 0x7fffffff), 8, 16, QLatin1Char('0'))
                                 .arg(qulonglong(i + 1), 12, 10, QLatin1Char('0'))
                                 .toUpper();
        const Facility& place = random.pick(d.facilities);
        insert.text("GUID_", guid);
        insert.text("CLIENT", insurer ? QStringLiteral("Филиал СМО, %1, РМ %2").arg(place.terr).arg(i + 1)
                                      : QStringLiteral("Филиал фонда, %1").arg(place.terr));
        insert.text("VER", QStringLiteral("0.98"));
        insert.integer("SMO", insurer ? 1 : 0);
        insert.text("SMONAME",
                    insurer ? random.pick(d.insurers) : QStringLiteral("Межмуниципальный филиал №%1").arg(i));
        insert.text("TERRNAME", place.terr);
        insert.integer("SMO_ID", insurer ? 10 + i : i);
        insert.run();
        result << Workplace{guid, 0};
    }
    return result;
}

// A day of the years of the options, today at the latest.
QDate randomDate(Random& random, const Options& options)
{
    const QDate first = options.firstDay();
    const int days = int(first.daysTo(options.lastDay()));
    return first.addDays(random.between(0, days));
}

// The hour is 8 to 17, with minutes and seconds drawn separately.
QDateTime withWorkingTime(const QDate& date, Random& random)
{
    return QDateTime(date, QTime(random.between(8, 17), random.between(0, 59), random.between(0, 59)));
}

void addAppeals(sqlite3* db, const Options& options, const QList<Workplace>& workplaces, Random& random,
                const Directories& d)
{
    // Binds by the table's own columns, so every column that a row leaves unset is NULL.
    Insert row(db, "compl", tableColumns(db, "compl"));
    // Numbers count from 1 per workplace and year, in the order the appeals are made, not in date
    // order.
    QHash<QString, int> numbers; // workplace and year -> last number
    for (int n = 0; n < options.appeals; ++n) {
        // The six weights are folded onto the workplaces with %. With 5 workplaces, the sixth
        // weight joins the first, giving it 50%. With 2, workplace 0 gets 40 + 15 + 10 = 65% and
        // workplace 1 gets 35%.
        const Workplace& place = workplaces[random.weighted({40, 15, 15, 10, 10, 10}) % workplaces.size()];
        const QDate inDat = randomDate(random, options);
        const QString numberKey = place.guid + QString::number(inDat.year());
        const QDateTime inserted =
            withWorkingTime(options.notAfterToday(inDat.addDays(random.between(0, 3))), random);

        row.integer("deleted", random.chance(0.005) ? 1 : 0);
        row.dateTime("dateins", inserted);
        row.dateTime("dateoper", inserted.addDays(random.between(0, 40)));
        row.text("guid_", place.guid);
        row.date("in_dat", inDat);
        row.integer("in_numb", ++numbers[numberKey]);

        const bool citizen = random.chance(0.95);
        row.integer("d_type", citizen ? 0 : 1);
        if (citizen) {
            const Person person = randomPerson(random);
            row.text("d_name", random.chance(0.01) ? QStringLiteral("АНОНИМ") : person.name);
            row.date("d_dr", inDat.addYears(-random.between(18, 92)).addDays(-random.between(0, 364)));
            row.integer("d_pol", person.sex);
            row.integer("d_status", random.chance(0.55) ? 1 : 0);
            row.integer("d_categ",
                        random.weighted({60, 5, 8, 8, 3, 3, 1, 1, 1, 1, 1, 2, 2, 2, 1, 4, 3, 1, 1}));
            // A 16-digit policy number: the fixed base plus up to 999999999.
            row.text("d_npol", QString::number(3400000000000000LL + random.between(0, 999999999)));
            row.text("d_smo", random.pick(d.insurers));
            if (random.chance(0.4))
                row.text("d_work", QStringLiteral("ООО \"Ромашка\", специалист"));
        } else {
            row.text("d_name", random.pick(organisations));
            // 2 marks an organisation, which has no sex.
            row.integer("d_pol", 2);
        }
        // The two-argument arg fills %1 and %2 at once; the next two calls fill %3 and %4.
        row.text("d_addr", QStringLiteral("%1, УЛ. %2, Д. %3, КВ. %4")
                               .arg(random.pick(d.facilities).terr.toUpper(), random.pick(streets).toUpper())
                               .arg(random.between(1, 120))
                               .arg(random.between(1, 200)));
        row.text("d_tel", QStringLiteral("8-9%1-%2-%3")
                              .arg(random.between(10, 99))
                              .arg(random.between(100, 999))
                              .arg(random.between(1000, 9999)));
        if (random.chance(0.2))
            row.text("d_email", QStringLiteral("user%1@mail.example").arg(random.between(1, 99999)));

        // For 80% of the appeals a facility and a service are chosen. The rest bind empty strings,
        // not NULL, to the facility columns, while LpuNpp and LpuDoct stay NULL.
        if (random.chance(0.8)) {
            const Facility& facility = random.pick(d.facilities);
            const auto& service = random.pick(d.services);
            row.text("Terr", facility.terr);
            row.text("Lpu", facility.name);
            row.integer("LpuNpp", facility.npp);
            row.text("LpuServ", service.first);
            row.text("LpuSpec", service.second);
            row.text("LpuDept",
                     service.first == QStringLiteral("Другое") ? QStringLiteral("Другое") : service.first);
            if (random.chance(0.3))
                row.text("LpuDoct", randomPerson(random).name);
        } else {
            row.text("Terr", QString());
            row.text("Lpu", QString());
            row.text("LpuServ", QString());
            row.text("LpuSpec", QString());
            row.text("LpuDept", QString());
        }

        // Kind: complaint 0, statements 1, 2, 5 with their sub-kinds, consultation 3, proposal 4.
        const int kind = random.weighted({35, 20, 40, 5});
        int cType = 0;
        int cType2 = 0;
        if (kind == 1) {
            cType2 = random.weighted({10, 25, 25, 5, 5, 10, 10, 8, 2});
            cType = cType2 == 0 ? 1 : cType2 <= 2 ? 2 : 5;
        } else {
            cType = kind == 0 ? 0 : kind == 2 ? 3 : 4;
        }
        row.integer("c_type", cType);
        row.integer("c_type2", cType2);
        row.integer("c_type1", cType == 1 && random.chance(0.5) ? 1 : 0);
        const bool written = random.chance(0.3);
        row.integer("c_mode", written ? 1 : 0);
        // Hot line for oral appeals; the internet channels (2, 3) for written ones.
        const int writtenChannels[] = {0, 2, 3};
        // A written appeal gets 0, 2 or 3 with weights 80/10/10. An oral one goes to the hot line
        // (1) with 60% chance.
        row.integer("c_hotline",
                    written ? writtenChannels[random.weighted({80, 10, 10})] : (random.chance(0.6) ? 1 : 0));
        row.integer("c_juridical", random.chance(0.1) ? 1 : 0);

        // Every reason column is set to 0 first, because cleared bindings would leave it NULL. The
        // reasons shared by both lists are simply bound twice.
        for (const QString& reason : complaintReasons + consultationReasons)
            row.integer(reason.toLatin1().constData(), 0);
        row.integer("cr_1_1", 0);
        row.integer("cr_8_4", 0);
        row.integer("cr_10_3", 0);
        row.integer("cr_11_1", 0);
        if (cType == 0) {
            // r is 0, 1 or 2 and the loop runs r + 1 times. A complaint thus gets 1, 2 or 3 picks
            // with 70/25/5%, and repeated picks leave fewer distinct reasons.
            for (int r = random.weighted({70, 25, 5}); r >= 0; --r)
                row.integer(random.pick(complaintReasons).toLatin1().constData(), 1);
        } else if (cType == 3) {
            row.integer(random.pick(consultationReasons).toLatin1().constData(), 1);
        }
        row.text("argument", random.pick(arguments));

        // Results: a complaint is examined or not; other kinds are answered in their own column.
        const bool examined = random.chance(0.85);
        // Complaints have no result column; their outcome is c_valid.
        const char* resultColumn = cType == 1   ? "ares_1_1"
                                   : cType == 2 ? "ares_1_2"
                                   : cType == 5 ? "ares_1_3"
                                   : cType == 3 ? "ares_2"
                                   : cType == 4 ? "ares_3"
                                                : nullptr;
        if (resultColumn && examined)
            row.text(resultColumn, random.pick(results));
        // 2 stays for appeals that are not complaints and for complaints that were not examined.
        // An examined complaint gets 0 with 45% chance or 1 with 55%.
        int cValid = 2;
        if (cType == 0) {
            cValid = examined ? random.weighted({45, 55}) : 2;
            row.integer("c_valid", cValid);
            if (cValid == 0)
                row.text("c_valid0", QStringLiteral("Нарушений не выявлено"));
            const bool dontReport = random.chance(0.03);
            row.integer("dontrprt", dontReport ? 1 : 0);
            if (!dontReport)
                row.date("ForRprtDate", inDat);
        } else {
            row.integer("c_valid", 2);
            row.integer("dontrprt", 0);
        }
        // The amounts are 0 unless a branch below sets them.
        for (const char* amount : {"cres_1_1", "cres_1_1s", "cres_2_2_1", "cres_2_2_2", "cres_2_2_1s",
                                   "cres_2_2_2s", "cres_2_2_1f", "cres_2_2_2f"})
            row.real(amount, 0);
        if (cValid == 1) {
            // cres is 0 to 3; for 3, only cres itself is filled.
            const int cres = random.weighted({70, 5, 15, 10});
            row.integer("cres", cres);
            if (cres == 0) {
                row.text("cres_1", QStringLiteral("Денежные средства возвращены"));
                row.real("cres_1_1", random.chance(0.5) ? random.between(100, 20000) : 0);
                row.real("cres_1_1s", random.chance(0.1) ? random.between(100, 5000) : 0);
                if (random.chance(0.2))
                    row.text("cres_1_2", QStringLiteral("ЭКМП проведена, выявлены дефекты оказания помощи"));
            } else if (cres == 1) {
                // The plaintiffs of the card: since 01.10.2011 a representative or the prosecutor
                // instead of the policyholder or others.
                const int before[] = {0, 1, 2, 3, 4};
                const int since[] = {0, 1, 2, 5, 6};
                const int plaintiff = random.between(0, 4);
                // The same drawn position is used in whichever table applies. Dates before 1
                // October 2011 occur only with --from 2011 or earlier.
                row.integer("cres_2", inDat < QDate(2011, 10, 1) ? before[plaintiff] : since[plaintiff]);
                row.date("act_in", options.notAfterToday(inDat.addDays(random.between(10, 60))));
                // suit 0 or 1 gets an end date, and only suit 1 gets the claimed and awarded sums.
                const int suit = random.weighted({20, 40, 30, 10});
                row.integer("cres_2_2", suit);
                if (suit <= 1)
                    row.date("act_out", options.notAfterToday(inDat.addDays(random.between(60, 200))));
                if (suit == 1) {
                    row.real("cres_2_2_1", random.between(1000, 100000));
                    row.real("cres_2_2_2", random.between(0, 50000));
                }
            } else if (cres == 2) {
                row.text("cres_3", QStringLiteral("Отказ медицинской организации"));
            }
        }

        row.text("ex_1", random.pick(d.departments));
        row.text("ex_2", randomPerson(random).name);
        row.integer("represent", random.chance(0.3) ? 1 : 0);
        const bool prolonged = written && random.chance(0.05);
        row.integer("prolonged", prolonged ? 1 : 0);
        if (prolonged)
            row.text("prreason", QStringLiteral("Необходимость проведения экспертизы"));
        // The answer date of a written, examined appeal is 3 to 40 days after, or up to 70 if
        // prolonged, and never after today. answer is 1 when this passes 30 days, or 60 if
        // prolonged. For example, 2023-03-01 answered on 2023-04-05 is past 2023-03-31, so answer
        // is 1.
        if (written) {
            if (examined) {
                const QDate out =
                    options.notAfterToday(inDat.addDays(random.between(3, prolonged ? 70 : 40)));
                row.date("out_dat", out);
                row.text("out_numb", QString::number(random.between(100, 9999)));
                row.integer("answer", out > inDat.addDays(prolonged ? 60 : 30) ? 1 : 0);
                row.text("aw_4", out.toString(QStringLiteral("dd.MM.yyyy")));
            } else {
                row.integer("answer", prolonged ? 2 : 0);
            }
        } else if (examined) {
            row.text("aw_5", options.notAfterToday(inDat.addDays(random.between(0, 35)))
                                 .toString(QStringLiteral("dd.MM.yyyy")));
        }
        row.run();
    }
}

// Without --form-kind, the kind is weighted and shifted to 1..12. The weights total 67, so kind 7
// makes about 12 in 67 questionnaires. Numbers count per workplace, kind and year.
void addForms(sqlite3* db, const Options& options, const QList<Workplace>& workplaces, Random& random,
              const Directories& d)
{
    if (options.forms <= 0)
        return;
    Insert form(db, "form", tableColumns(db, "form"));
    Insert answer(db, "form_quest", {"FORM_ID", "QUEST_ID", "ANSW"});
    QHash<QString, int> numbers;
    const QStringList degrees = {"среднее", "среднее специальное", "высшее"};
    const QStringList categories = {"работающий", "неработающий - пенсионер по возрасту", "неработающий",
                                    "неработающий - учащийся (студент)"};
    for (int n = 0; n < options.forms; ++n) {
        const int kind = options.formKind > 0 ? options.formKind
                                              : random.weighted({1, 1, 2, 2, 1, 2, 12, 8, 10, 10, 8, 10}) + 1;
        const Workplace& place = random.pick(workplaces);
        const QDate inDat = randomDate(random, options);
        const QDateTime inserted = withWorkingTime(inDat, random);
        const Facility& facility = random.pick(d.facilities);
        const Person person = randomPerson(random);
        form.dateTime("dateins", inserted);
        form.dateTime("dateoper", inserted);
        form.text("guid_", place.guid);
        form.integer("f_type", kind);
        // Kind 5 has subtype 0 and no respondent name.
        form.integer("f_subtype", kind == 5 ? 0 : 1);
        form.date("in_dat", inDat);
        form.integer("in_numb",
                     ++numbers[place.guid + QString::number(kind) + QString::number(inDat.year())]);
        form.text("d_name", kind == 5 ? QString() : person.name);
        form.integer("d_sex", person.sex);
        form.integer("d_age", random.between(18, 90));
        form.text("d_categ", random.pick(categories));
        if (kind >= 10)
            form.text("d_degree", random.pick(degrees));
        // A region is picked only when districts exist; each district row also added its region,
        // so regions is not empty then.
        if (kind >= 7 && !d.districts.isEmpty()) {
            form.text("d_region", random.pick(d.regions));
            form.text("d_rayon", random.pick(d.districts));
            form.text("d_phone", QStringLiteral("89%1").arg(random.between(100000000, 999999999)));
        }
        form.text("Terr", facility.terr);
        form.text("Lpu", facility.name);
        form.integer("LpuNpp", facility.npp);
        form.text("LpuDept",
                  kind == 8 || kind == 11 ? QStringLiteral("ДС при АПУ") : QStringLiteral("Поликлиника"));
        form.text("OperFIO", QStringLiteral("ОПЕРАТОР"));
        form.run();
        // Read right after the form's insert, before any answer insert changes the last rowid.
        const qint64 formId = form.lastId();
        // A kind with no questions gets no answers. Each question is skipped with 5% chance, or
        // always when it has no answers.
        for (const auto& [questId, answers] : d.questions.value(kind)) {
            if (answers.isEmpty() || random.chance(0.05))
                continue;
            answer.integer("FORM_ID", formId);
            answer.integer("QUEST_ID", questId);
            answer.text("ANSW", random.pick(answers));
            answer.run();
        }
    }
}

// m_db is 5 to 30 days before the act date and m_de 0 to 4 days before it, so the check period
// ends after it begins.
void addMeeActs(sqlite3* db, const Options& options, const QList<Workplace>& workplaces, Random& random,
                const Directories& d)
{
    if (options.mee <= 0)
        return;
    Insert act(db, "mee", tableColumns(db, "mee"));
    QHash<QString, int> numbers;
    const QStringList codes = {"I10", "J18.9", "K29.7", "E11.9", "I63.9", "M54.5", "S72.0", "N39.0"};
    for (int n = 0; n < options.mee; ++n) {
        const Workplace& place = random.pick(workplaces);
        const QDate inDat = randomDate(random, options);
        const Facility& facility = random.pick(d.facilities);
        const Person person = randomPerson(random);
        const QDateTime inserted = withWorkingTime(inDat, random);
        act.dateTime("dateins", inserted);
        act.dateTime("dateoper", inserted);
        act.text("guid_", place.guid);
        act.date("in_dat", inDat);
        act.integer("in_numb", ++numbers[place.guid + QString::number(inDat.year())]);
        act.integer("after_pay", random.chance(0.6) ? 1 : 0);
        act.integer("LpuNpp", facility.npp);
        act.text("Terr", facility.terr);
        act.text("LpuDept", QStringLiteral("Стационар"));
        act.text("e_smo", random.pick(d.insurers));
        act.text("e_name", randomPerson(random).name);
        act.text("d_name", person.name);
        act.date("d_dr", inDat.addYears(-random.between(18, 90)));
        act.text("d_npol", QString::number(3400000000000000LL + random.between(0, 999999999)));
        act.text("d_smo", random.pick(d.insurers));
        act.integer("r_type", random.chance(0.1) ? 1 : 0);
        act.text("q1", QStringLiteral("Нарушений не выявлено"));
        act.real("q3", random.chance(0.3) ? random.between(200, 30000) : 0);
        act.integer("m_type", random.chance(0.5) ? 1 : 0);
        act.text("m_num", QString::number(random.between(1000, 99999)));
        act.date("m_db", inDat.addDays(-random.between(5, 30)));
        act.date("m_de", inDat.addDays(-random.between(0, 4)));
        act.date("m_dat", inDat);
        act.text("m_mkb", random.pick(codes));
        act.run();
    }
}

// value() takes the argument after the first occurrence of a flag. A missing flag, or one given
// last, yields an empty string, so toInt gives 0. The optional flags therefore keep their defaults
// unless a value follows them.
Options parseOptions(const QStringList& args)
{
    Options options;
    auto value = [&](const char* name) {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        return at < 0 ? QString() : args.value(at + 1);
    };
    options.db = value("--db");
    options.appeals = value("--appeals").toInt();
    options.forms = value("--forms").toInt();
    if (args.contains(QStringLiteral("--form-kind"))) {
        bool ok = false;
        options.formKind = value("--form-kind").toInt(&ok);
        if (!ok || options.formKind < 1 || options.formKind > 12)
            options.formKind = -1;
    }
    options.help = args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
    options.mee = value("--mee").toInt();
    if (!value("--workplaces").isEmpty())
        options.workplaces = value("--workplaces").toInt();
    if (!value("--seed").isEmpty())
        options.seed = value("--seed").toULongLong();
    if (!value("--from").isEmpty())
        options.fromYear = value("--from").toInt();
    if (!value("--to").isEmpty())
        options.toYear = value("--to").toInt();
    if (!value("--data").isEmpty())
        options.dataDir = value("--data");
    return options;
}

} // namespace

// Help is answered before the options are validated, so --help alone works. A missing database
// file is copied from the template first, and the file is made writable for its owner.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const Options options = parseOptions(app.arguments());
    if (options.help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (!options.valid()) {
        std::fputs(Usage, stderr);
        return 2;
    }
    if (!QFileInfo::exists(options.db) && !QFile::copy(AssetsFolder() + "/Orvela.md_", options.db)) {
        std::fprintf(stderr, "orvela-gen: cannot make %s from the template\n", qPrintable(options.db));
        return 1;
    }
    QFile(options.db)
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    if (sqlite3_open(options.db.toUtf8().constData(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "orvela-gen: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    try {
        // Journal and sync are turned off and the page cache raised (negative means KiB, about 200
        // MB) for speed. All the work then runs in one transaction.
        exec(db, "pragma journal_mode=off");
        exec(db, "pragma synchronous=off");
        exec(db, "pragma cache_size=-200000");
        exec(db, "begin");
        const QList<QByteArray> indexes = dropRecordIndexes(db);
        // The generators draw from one engine in a fixed order: workplaces, appeals,
        // questionnaires, acts. Changing one count therefore changes the records of the later
        // tables too.
        Random random(options.seed);
        const Directories directories = readDirectories(options.dataDir);
        const QList<Workplace> workplaces = addWorkplaces(db, options.workplaces, random, directories);
        addAppeals(db, options, workplaces, random, directories);
        addForms(db, options, workplaces, random, directories);
        addMeeActs(db, options, workplaces, random, directories);
        // The dropped indexes are made again from their saved statements inside the same
        // transaction, before the commit.
        for (const QByteArray& index : indexes)
            exec(db, index.constData());
        exec(db, "commit");
        // Gathers table statistics for the query planner after the bulk load.
        exec(db, "analyze");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvela-gen: %s\n", e.what());
        sqlite3_close(db);
        return 1;
    }
    sqlite3_close(db);
    std::printf("orvela-gen: %d appeals, %d questionnaires, %d acts in %.1f s\n", options.appeals,
                options.forms, options.mee, timer.elapsed() / 1000.0);
    return 0;
}
