/*
 * Turns source tables into SQLite tables of the new database, and holds a description of the
 * program's schema used both here and by the schema completion. TemplateSchema is built once by
 * running SchemaStatements in a scratch database and reading back its tables, columns, views and
 * unique indexes. TableCopier::copy gives each source column either the template's definition for
 * a same-named column of that table or one mapped from its source type. It then creates the table
 * and those unique indexes whose columns it has, converts each row with ConvertSourceValue and
 * inserts it. Rows that fail conversion or a constraint are counted as refused and noted; any
 * other database error aborts the copy.
 */
#include "migration/TableCopier.h"

#include "exchangeformat/ValueConversion.h"
#include "framework/Error.h"
#include "framework/Progress.h"
#include "framework/ScratchDatabase.h"
#include "framework/SqlText.h"
#include "framework/sDate.h"
#include "shell/Schema.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

// Raised as the Error message when the stop flag is set, which ends the whole migration like any
// other failure.
const QString StopText = QStringLiteral("Прервано пользователем");

// 2^53: every whole number up to it is held exactly by a double.
constexpr double ExactWholeLimit = 9007199254740992.0;
// Decimal text of up to 15 significant digits survives the trip to an IEEE double and back
// unchanged (DBL_DIG); more digits could be rounded.
constexpr int ExactDigits = 15;

// Renders a value for the protocol: dates in ISO form, doubles in their shortest exact text, byte
// arrays by size only, and other text cut to 50 characters with an ellipsis.
QString shown(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return IsoDateTime(value.toDateTime());
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("<%1 байт>").arg(value.toByteArray().size());
    QString text = value.toString();
    if (text.size() > 50)
        text = text.left(50) + QStringLiteral("...");
    return text;
}

bool isDecimal(SourceType type)
{
    return type == SourceType::Currency || type == SourceType::Numeric;
}

// The significant digits of a decimal text ("-0012.3400" has 4).
int significantDigits(const QString& decimal)
{
    QString digits = decimal;
    digits.remove(QLatin1Char('-'));
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    // Trailing zeros are dropped only after a decimal point, so "1200" keeps 4 digits while
    // "12.00" keeps 2. For example, "-0012.3400" becomes "0012.3400", then "0012.34", then
    // "001234", and finally "1234" once the leading zeros go.
    if (point >= 0) {
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        digits.remove(point, 1);
    }
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return int(digits.size());
}

CopiedValue decimalAsReal(const QString& decimal)
{
    bool ok = false;
    // The C locale reads the point as the decimal separator whatever the user's locale is. Text it
    // cannot read, or text with more than 15 significant digits, is refused rather than rounded:
    // "1995.5000" (5 digits) passes, while "12345678901234.5678" (18) is refused.
    const double number = QLocale::c().toDouble(decimal, &ok);
    if (!ok || significantDigits(decimal) > ExactDigits)
        return {{}, QStringLiteral("значение %1 нельзя сохранить как число без округления").arg(decimal)};
    return {number, {}};
}

CopiedValue fromExchangeText(const QString& text, ColumnKind kind)
{
    // Text follows the exchange format's conversion rules; its value and problem are passed on
    // unchanged.
    const ConvertedValue converted = ConvertExchangeValue(text, kind);
    return {converted.value, converted.problem};
}

CopiedValue notA(const QVariant& value, const QString& what)
{
    return {{}, QStringLiteral("значение \"%1\" не является %2").arg(shown(value), what)};
}

} // namespace

// Declared types starting with blob are checked first. Otherwise only the first word decides, so
// "integer primary key autoincrement" is judged as "integer"; a text kind falls through to Text.
TargetKind TargetKindOf(const QString& declaredType)
{
    const QString type = declaredType.toLower();
    if (type.startsWith(QLatin1String("blob")))
        return TargetKind::Blob;
    switch (ColumnKindOf(type.section(QLatin1Char(' '), 0, 0))) {
    case ColumnKind::Integer:
        return TargetKind::Integer;
    case ColumnKind::Real:
        return TargetKind::Real;
    case ColumnKind::Date:
        return TargetKind::Date;
    case ColumnKind::Text:
        break;
    }
    return TargetKind::Text;
}

// Currency and numeric become text, so their exact decimal text is kept. Only a whole-number
// column chosen as the table key becomes an autoincrement primary key.
QString MappedColumnType(const SourceColumn& column, bool tableKey)
{
    switch (column.type) {
    case SourceType::Boolean:
    case SourceType::Byte:
    case SourceType::Integer:
    case SourceType::Long:
        return tableKey ? QStringLiteral("integer primary key autoincrement") : QStringLiteral("integer");
    case SourceType::Single:
    case SourceType::Double:
        return QStringLiteral("real");
    case SourceType::DateTime:
        return QStringLiteral("datetime");
    case SourceType::Binary:
        return QStringLiteral("blob");
    case SourceType::Currency:
    case SourceType::Numeric:
    case SourceType::Text:
    case SourceType::Memo:
    case SourceType::Guid:
        break;
    }
    return QStringLiteral("text");
}

CopiedValue ConvertSourceValue(const QVariant& value, SourceType from, TargetKind to)
{
    // NULL and invalid values give a default CopiedValue with no problem text.
    if (value.isNull() || !value.isValid())
        return {};
    // Whole numbers of any width count as the 64-bit ones the reader gives.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // A bool becomes 0 or 1 and a narrower integer keeps its value; the function then runs
        // again with a qlonglong.
        return ConvertSourceValue(value.toLongLong(), from, to);
    default:
        break;
    }
    const int type = value.typeId();
    // Bytes go only into a blob column; for any other target the row is refused.
    if (type == QMetaType::QByteArray) {
        if (to == TargetKind::Blob)
            return {value, {}};
        return {{}, QStringLiteral("двоичные данные нельзя сохранить в этом столбце")};
    }
    switch (to) {
    case TargetKind::Blob:
    case TargetKind::Text:
        // Text and blob columns take a date as ISO text, a double in its shortest exact form, and
        // anything else as its string.
        if (type == QMetaType::QDateTime)
            return {IsoDateTime(value.toDateTime()), {}};
        if (type == QMetaType::Double)
            return {QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest), {}};
        return {value.toString(), {}};
    case TargetKind::Integer:
        if (type == QMetaType::LongLong)
            return {value, {}};
        // A double becomes an integer only when it is finite, whole and below 2^53 in magnitude:
        // 42.0 gives 42, while 42.5 or 1e20 is refused.
        if (type == QMetaType::Double) {
            const double number = value.toDouble();
            if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < ExactWholeLimit)
                return {qlonglong(number), {}};
            return notA(value, QStringLiteral("целым числом"));
        }
        if (type == QMetaType::QString)
            return fromExchangeText(value.toString(), ColumnKind::Integer);
        return notA(value, QStringLiteral("целым числом"));
    case TargetKind::Real:
        // A whole number is taken as a double only up to 2^53 in magnitude; beyond that the row is
        // refused instead of rounded.
        if (type == QMetaType::LongLong) {
            if (std::fabs(double(value.toLongLong())) <= ExactWholeLimit)
                return {double(value.toLongLong()), {}};
            return {{},
                    QStringLiteral("значение %1 нельзя сохранить как число без округления")
                        .arg(value.toLongLong())};
        }
        if (type == QMetaType::Double)
            return {value, {}};
        // Currency and numeric text goes through decimalAsReal, so excess digits are refused.
        // Other text goes through the exchange rules for real numbers.
        if (type == QMetaType::QString)
            return isDecimal(from) ? decimalAsReal(value.toString())
                                   : fromExchangeText(value.toString(), ColumnKind::Real);
        return notA(value, QStringLiteral("числом"));
    case TargetKind::Date:
        if (type == QMetaType::QDateTime)
            return {IsoDateTime(value.toDateTime()), {}};
        // Decimal text from currency or numeric columns is never taken as a date.
        if (type == QMetaType::QString && !isDecimal(from))
            return fromExchangeText(value.toString(), ColumnKind::Date);
        return notA(value, QStringLiteral("датой"));
    }
    return {};
}

// ---- the program's schema ----

namespace {

} // namespace

// Values are bound by position, in order. A failure raises Error with the driver's text followed
// by the statement, so the protocol shows which SQL failed.
QSqlQuery ExecMigrationSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw Error(query.lastError().text() + QStringLiteral("\n") + sql);
    return query;
}

// The scratch database exists only for this constructor. Its sqlite_master rows are read in rowid
// order, and a unique index is attached only to a table read before it.
TemplateSchema::TemplateSchema()
{
    const ScratchDatabase scratch(QStringLiteral("migration_template"));
    for (const QString& statement : SchemaStatements())
        ExecMigrationSql(scratch.db(), statement);
    // Rows without SQL, such as automatic indexes, and the internal sqlite_ objects are left out.
    QSqlQuery objects =
        ExecMigrationSql(scratch.db(), QStringLiteral("select type, name, tbl_name, sql from sqlite_master "
                                                      "where sql is not null and name not like 'sqlite_%' "
                                                      "order by rowid"));
    while (objects.next()) {
        const QString kind = objects.value(0).toString();
        const QString name = objects.value(1).toString();
        const QString sql = objects.value(3).toString();
        if (kind == QLatin1String("view")) {
            m_views << sql;
            m_viewNames << name;
        } else if (kind == QLatin1String("table")) {
            TemplateTable table;
            table.name = name;
            table.createStatement = sql;
            // The table_info columns used here are 1 name, 2 declared type, 3 not-null flag, 4
            // default value, and 5 position in the primary key.
            QSqlQuery info = ExecMigrationSql(scratch.db(), QStringLiteral("pragma table_info(") +
                                                                QuoteIdentifier(name) + QLatin1Char(')'));
            while (info.next()) {
                TemplateColumn column;
                column.name = info.value(1).toString();
                column.definition = info.value(2).toString();
                // A key column gets autoincrement whenever the table's statement contains that
                // word anywhere. The resulting definition is what completeSchema uses for added
                // columns and what copy uses for same-named columns.
                if (info.value(5).toInt() > 0)
                    column.definition += sql.contains(QLatin1String("autoincrement"), Qt::CaseInsensitive)
                                             ? QStringLiteral(" primary key autoincrement")
                                             : QStringLiteral(" primary key");
                if (info.value(3).toInt() != 0)
                    column.definition += QStringLiteral(" not null");
                if (!info.value(4).isNull())
                    column.definition += QStringLiteral(" default ") + info.value(4).toString();
                table.columns << column;
            }
            m_tables << table;
        } else if (kind == QLatin1String("index") &&
                   sql.startsWith(QLatin1String("create unique index"), Qt::CaseInsensitive)) {
            // tbl_name names the indexed table, matched without case. Indexes that are not unique
            // are not kept.
            const QString owner = objects.value(2).toString();
            for (TemplateTable& table : m_tables) {
                if (table.name.compare(owner, Qt::CaseInsensitive) == 0)
                    table.uniqueIndexes << sql;
            }
        }
    }
}

const TemplateSchema& TemplateSchema::Get()
{
    // Built on first use and then shared; C++ guarantees that a local static is initialized only
    // once.
    static const TemplateSchema schema;
    return schema;
}

// A linear search without regard to case; null for a table the schema does not have.
const TemplateTable* TemplateSchema::table(const QString& name) const
{
    for (const TemplateTable& table : m_tables) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

// ---- the copy ----

namespace {

// One column of the table being made: the definition used in create table, the kind that decides
// conversion, and the source type that tells decimal text apart.
struct TargetColumn
{
    QString name;
    QString definition;
    TargetKind kind;
    SourceType source;
};

// The columns of a unique index of the schema, read from its statement.
QStringList indexColumns(const QString& statement)
{
    // Takes the last parenthesised list at the end of the statement and splits it at commas:
    // "create unique index x on t (A, B)" gives A and B.
    static const QRegularExpression columns(QStringLiteral("\\(([^)]*)\\)\\s*$"));
    QStringList names;
    for (const QString& part : columns.match(statement).captured(1).split(QLatin1Char(',')))
        names << part.trimmed();
    return names;
}

} // namespace

TableCopier::TableCopier(QSqlDatabase target, Progress& progress, Note note)
    : m_target(std::move(target)), m_progress(progress), m_note(std::move(note))
{
}

CopiedTable TableCopier::copy(SourceTable& table)
{
    CopiedTable result;
    result.name = table.name();
    result.declared = table.declaredRowCount();
    const TemplateTable* known = TemplateSchema::Get().table(result.name);

    // An autonumber becomes the key only when it is the table's one autonumber.
    int autoNumbers = 0;
    // The autonumbers are counted first, because each column's key decision depends on the whole
    // table.
    for (const SourceColumn& column : table.columns())
        autoNumbers += column.autoNumber ? 1 : 0;
    QList<TargetColumn> columns;
    QStringList definitions;
    QStringList names;
    for (const SourceColumn& column : table.columns()) {
        // The mapped type is the fallback. A template column of the same name, compared without
        // case, replaces it, and the kind is then read from the definition actually used.
        TargetColumn target{column.name, MappedColumnType(column, column.autoNumber && autoNumbers == 1),
                            TargetKind::Text, column.type};
        if (known) {
            for (const TemplateColumn& schemaColumn : known->columns) {
                if (schemaColumn.name.compare(column.name, Qt::CaseInsensitive) == 0)
                    target.definition = schemaColumn.definition;
            }
        }
        target.kind = TargetKindOf(target.definition);
        columns << target;
        definitions << QuoteIdentifier(target.name) + QLatin1Char(' ') + target.definition;
        names << QuoteIdentifier(target.name);
    }
    if (columns.isEmpty())
        throw Error(QStringLiteral("В таблице %1 нет столбцов").arg(result.name));
    const QString quotedTable = QuoteIdentifier(result.name);
    ExecMigrationSql(m_target, QStringLiteral("create table ") + quotedTable + QStringLiteral(" (") +
                                   definitions.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // A template unique index is created only when the copied table has every one of its columns;
    // the quoted names are compared without case.
    if (known) {
        for (const QString& statement : known->uniqueIndexes) {
            bool present = true;
            for (const QString& column : indexColumns(statement))
                present = present && names.contains(QuoteIdentifier(column), Qt::CaseInsensitive);
            if (present)
                ExecMigrationSql(m_target, statement);
        }
    }

    // The insert is prepared once, with one positional mark per column, and reused for every row.
    QStringList marks(columns.size(), QStringLiteral("?"));
    QSqlQuery insert(m_target);
    if (!insert.prepare(QStringLiteral("insert into ") + quotedTable + QStringLiteral(" (") +
                        names.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                        marks.join(QLatin1Char(',')) + QLatin1Char(')')))
        throw Error(insert.lastError().text());

    QVariantList row;
    while (table.next(row)) {
        // The stop flag is checked once per row. Raising Error abandons the table and, with it,
        // the migration.
        if (StopRequested())
            throw Error(StopText);
        ++result.read;
        // A refused row is named by its number among the rows read and by its first column's
        // value.
        const QString rowName = QStringLiteral("Таблица %1, строка %2 (%3 = %4)")
                                    .arg(result.name)
                                    .arg(result.read)
                                    .arg(columns.first().name, shown(row.value(0)));
        QString problem;
        // Conversion stops at the first column with a problem, and such a row is not inserted.
        // row.value gives an invalid value for a missing position, and that converts to null.
        for (int c = 0; c < columns.size() && problem.isEmpty(); ++c) {
            const CopiedValue value = ConvertSourceValue(row.value(c), columns[c].source, columns[c].kind);
            if (!value.ok())
                problem = QStringLiteral("столбец %1: %2").arg(columns[c].name, value.problem);
            insert.bindValue(c, value.value);
        }
        if (problem.isEmpty() && !insert.exec()) {
            // A row that breaks a key or a constraint is refused; any other failure of the new
            // database ends the copy.
            bool isCode = false;
            // SQLite's extended result codes keep the primary code in the low byte, and 19 is
            // SQLITE_CONSTRAINT. So UNIQUE, NOT NULL and other constraint failures, such as 2067 &
            // 0xFF = 19, only refuse the row.
            const int code = insert.lastError().nativeErrorCode().toInt(&isCode);
            if (!isCode || (code & 0xFF) != 19)
                throw Error(insert.lastError().text());
            problem = QStringLiteral("строка не принята базой данных: ") + insert.lastError().databaseText();
        }
        if (problem.isEmpty()) {
            ++result.written;
        } else {
            ++result.refused;
            m_note(rowName + QStringLiteral(" не перенесена: ") + problem);
        }
        // Progress advances once per row read, matching the declared counts summed for the bar.
        m_progress.Step();
    }
    // The number of rows actually in the new table after the copy, which is compared with the
    // source's counts in the report.
    QSqlQuery count = ExecMigrationSql(m_target, QStringLiteral("select count(*) from ") + quotedTable);
    result.counted = count.next() ? count.value(0).toLongLong() : 0;
    return result;
}
