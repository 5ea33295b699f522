/*
 * Answers the register server's requests from the central database. It covers person look-ups by
 * policy number, paged browsing of configured tables, table counts, the position of a row in an
 * order, and look-ups by one column's value. Every handler checks the requested table and columns
 * against the configuration before building SQL, so only configured names are quoted into
 * statements and request values are always bound as parameters. Statement names encode kind,
 * table, column and direction, so PgPool prepares each shape once per connection. Results pass
 * through rowsAnswer, and a refused request is thrown as a Refusal carrying a status (400 or 403
 * here), a code and a message.
 */
#include "registerd/Providers.h"

#include "registerclient/PersonLookup.h"
#include "registerclient/RegisterProtocol.h"
#include "registerd/PgPool.h"

#include <QJsonArray>

namespace {

using namespace RegisterProtocol;

constexpr int MaxNumberLength = 40;

Refusal badRequest(const QString& message)
{
    return {400, CodeBadRequest, message};
}

// "?" placeholders of the program's statements as PostgreSQL numbers them.
QString numberedParameters(const QString& sql)
{
    // Numbers each ? from left to right: "a = ? and b = ?" becomes "a = $1 and b = $2".
    QString out;
    int n = 0;
    for (const QChar c : sql) {
        if (c == QLatin1Char('?'))
            out += QLatin1Char('$') + QString::number(++n);
        else
            out += c;
    }
    return out;
}

// A name of the configuration (already checked to be plain) quoted for a statement.
QString quoted(const QString& name)
{
    // Each dotted part is quoted on its own: schema.tab becomes "schema"."tab".
    QStringList parts = name.split(QLatin1Char('.'));
    for (QString& part : parts)
        part = QLatin1Char('"') + part + QLatin1Char('"');
    return parts.join(QLatin1Char('.'));
}

QString typeName(unsigned oid)
{
    // Any type not listed here, such as varchar, is sent as text.
    switch (oid) {
    case 20: // int8
    case 21: // int2
    case 23: // int4
    case 26: // oid
        return QStringLiteral("integer");
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return QStringLiteral("number");
    case 16:
        return QStringLiteral("boolean");
    case 1082:
        return QStringLiteral("date");
    case 1114: // timestamp
    case 1184: // timestamptz
        return QStringLiteral("datetime");
    default:
        return QStringLiteral("text");
    }
}

QJsonValue jsonValue(const QVariant& value, const QString& type)
{
    if (value.isNull())
        return QJsonValue::Null;
    const QString text = value.toString();
    // Values arrive in PostgreSQL's text form: integers parse with toLongLong, and booleans are
    // "t" or "f", so any other text counts as false.
    if (type == QLatin1String("integer"))
        return QJsonValue(text.toLongLong());
    if (type == QLatin1String("number"))
        return QJsonValue(text.toDouble());
    if (type == QLatin1String("boolean"))
        return QJsonValue(text == QLatin1String("t"));
    // Keeps the first 19 characters, date and time to the second in the form yyyy-mm-dd hh:mm:ss;
    // fractional seconds and a zone offset are dropped.
    if (type == QLatin1String("datetime"))
        return QJsonValue(text.left(19));
    return QJsonValue(text);
}

// The rows as the protocol sends them; `columns` of the result only (a trailing count column is left out).
QJsonObject rowsAnswer(const PgRows& rows, int columns)
{
    QJsonArray names;
    QStringList types;
    // Only the first `columns` columns are described and sent; a type missing from rows.types
    // reads as 0 and so maps to text.
    for (int c = 0; c < columns; ++c) {
        types << typeName(rows.types.value(c));
        names.append(
            QJsonObject{{QStringLiteral("name"), rows.names.value(c)}, {QStringLiteral("type"), types[c]}});
    }
    QJsonArray out;
    for (const QList<QVariant>& row : rows.rows) {
        QJsonArray values;
        for (int c = 0; c < columns; ++c)
            values.append(jsonValue(row.value(c), types[c]));
        out.append(values);
    }
    return {{QStringLiteral("columns"), names}, {QStringLiteral("rows"), out}};
}

QVariant bindable(const QJsonValue& value)
{
    // Turns a JSON value into the text PostgreSQL receives. A number with no fraction is bound as
    // an integer, so 42.0 becomes "42" while 2.5 stays "2.5"; arrays and objects are refused with
    // 400.
    switch (value.type()) {
    case QJsonValue::Null:
        return {};
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        const qint64 whole = qint64(number);
        return double(whole) == number ? QString::number(whole) : QString::number(number, 'g', 17);
    }
    case QJsonValue::String:
        return value.toString();
    default:
        throw badRequest(QStringLiteral("Значение запроса должно быть строкой или числом"));
    }
}

int packetLimit(const QJsonObject& request)
{
    // A missing or non-integer limit means PacketRows; 0 or a negative limit becomes 1, and
    // anything above PacketRows is cut down to it.
    const int limit = request.value(QStringLiteral("limit")).toInt(PacketRows);
    return std::clamp(limit, 1, PacketRows);
}

int offsetOf(const QJsonObject& request)
{
    // Reading the offset as 64 bits lets a value beyond int's range be refused rather than wrap; a
    // missing offset is 0.
    const qint64 offset = request.value(QStringLiteral("offset")).toInteger(0);
    if (offset < 0 || offset > std::numeric_limits<int>::max())
        throw badRequest(QStringLiteral("Недопустимый номер строки"));
    return int(offset);
}

QString columnList(const ServedTable& table)
{
    // Columns are listed in the configured order, which is also the order of each row's values in
    // the answer.
    QStringList columns;
    for (const QString& column : table.columns)
        columns << quoted(column);
    return columns.join(QStringLiteral(", "));
}

// The order of a browse, made total by the key; NULLs come first going up and last going down, so
// that one order is exactly the other reversed.
QString orderBy(const QString& column, const QString& key, bool descending)
{
    // Example: column name and key id, going up, give order by "name" asc nulls first, "id" asc;
    // the key breaks ties between equal values, so paging after a row is well defined.
    const QString x = quoted(column);
    const QString k = quoted(key);
    return descending ? QStringLiteral(" order by %1 desc nulls last, %2 desc").arg(x, k)
                      : QStringLiteral(" order by %1 asc nulls first, %2 asc").arg(x, k);
}

// The rows after the row whose order value is $1 and key $2, in that order.
QString afterCondition(const QString& column, const QString& key, bool descending)
{
    // $1 is the order value of the last row held and $2 its key. Going up, NULLs come first: after
    // (NULL, 7) follow every row with a non-null value and the NULL rows whose key is above 7.
    // Going down, rows with NULL follow any non-null $1.
    const QString x = quoted(column);
    const QString k = quoted(key);
    // The comparisons come first so that they give the parameters their types.
    return descending
               ? QStringLiteral(" where (%1 < $1 or (%1 = $1 and %2 < $2) or ($1 is not null and %1 is null)"
                                " or ($1 is null and %1 is null and %2 < $2))")
                     .arg(x, k)
               : QStringLiteral(" where (%1 > $1 or (%1 = $1 and %2 > $2)"
                                " or ($1 is null and (%1 is not null or %2 > $2)))")
                     .arg(x, k);
}

// The rows r before the row t in the order.
QString beforeCondition(const QString& column, const QString& key, bool descending)
{
    // The same order as orderBy, written for the locate statement: r is a candidate row and t the
    // row sought. Counting the rows r before t gives t's zero-based position; for example, going
    // up, a NULL r before a non-null t counts.
    const QString x = quoted(column);
    const QString k = quoted(key);
    return descending ? QStringLiteral("(r.%1 > t.%1 or (r.%1 = t.%1 and r.%2 > t.%2)"
                                       " or (t.%1 is null and (r.%1 is not null or r.%2 > t.%2)))")
                            .arg(x, k)
                      : QStringLiteral("(r.%1 < t.%1 or (r.%1 = t.%1 and r.%2 < t.%2)"
                                       " or (t.%1 is not null and r.%1 is null)"
                                       " or (t.%1 is null and r.%1 is null and r.%2 < t.%2))")
                            .arg(x, k);
}

QString statementName(const QString& kind, const ServedTable& table, const QString& column = {},
                      bool descending = false)
{
    // The name stands for the prepared text, so it carries everything that changes the SQL: kind,
    // table, column and direction. For example, table t ordered by c going down gives "after t c
    // desc".
    return kind + QLatin1Char(' ') + table.name + QLatin1Char(' ') + column +
           (descending ? QStringLiteral(" desc") : QString());
}

} // namespace

const ServedTable& Providers::servedTable(const QJsonObject& request) const
{
    // The name is used only to find a configured table; an unknown name is refused with 403, and
    // at most 60 of its characters are echoed.
    const QString name = request.value(QStringLiteral("table")).toString();
    const ServedTable* table = m_config.table(name);
    if (!table)
        throw Refusal{
            403, CodeRefused,
            QStringLiteral("Таблица \"%1\" не предоставляется сервером реестра").arg(name.left(60))};
    return *table;
}

QString Providers::orderColumn(const ServedTable& table, const QJsonObject& request) const
{
    // A missing order means the table's key; the name is trimmed and lowercased before it is
    // checked, so " Name " matches name.
    const QString column = request.value(QStringLiteral("order")).toString(table.key).trimmed().toLower();
    if (!table.columns.contains(column))
        throw Refusal{403, CodeRefused,
                      QStringLiteral("Столбец \"%1\" таблицы %2 не предоставляется сервером реестра")
                          .arg(column.left(60), table.name)};
    return column;
}

QJsonObject Providers::OraProviderTmp(const QJsonObject& request, QString& number, bool& found)
{
    // Taking one character beyond the limit is enough to tell an overlong number from one of
    // exactly 40 characters; number and found are outputs for the caller.
    number = request.value(QStringLiteral("number")).toString().left(MaxNumberLength + 1);
    found = false;
    if (number.trimmed().isEmpty() || number.size() > MaxNumberLength)
        throw badRequest(QStringLiteral("Не указан номер полиса"));
    // Any kind other than "mee" is handled as the appeal card look-up.
    const PersonLookupKind kind = request.value(QStringLiteral("kind")).toString() == QLatin1String("mee")
                                      ? PersonLookupKind::MeeAct
                                      : PersonLookupKind::AppealCard;
    // The condition gives the number the answer reports, the policy form and the values to bind;
    // when matchesNothing is set, no statement runs and the answer has no rows.
    const PolicyCondition condition = ChoosePolicyCondition(number, kind);
    number = condition.number;
    PgRows rows;
    if (!condition.matchesNothing) {
        QVariantList values;
        for (const QVariant& value : condition.values)
            values << value.toString();
        // The statement is named by policy form alone, so each form must always give the same
        // text; at most 25 persons are returned.
        rows = m_pool.run(QStringLiteral("person ") + PolicyFormName(condition.form),
                          numberedParameters(PersonLookupStatement(condition)) + QStringLiteral(" limit 25"),
                          values);
    }
    found = !rows.rows.isEmpty();
    QJsonObject answer = rowsAnswer(rows, int(rows.names.size()));
    // When no statement ran, rows has no column names, so the columns are described from
    // PersonLookupColumns as text, and the client gets the same shape either way.
    if (rows.names.isEmpty()) {
        QJsonArray columns;
        for (const QString& name : PersonLookupColumns)
            columns.append(QJsonObject{{QStringLiteral("name"), name},
                                       {QStringLiteral("type"), QStringLiteral("text")}});
        answer.insert(QStringLiteral("columns"), columns);
    }
    answer.insert(QStringLiteral("number"), condition.number);
    return answer;
}

QJsonObject Providers::OraProviderSel(const QJsonObject& request)
{
    const ServedTable& table = servedTable(request);
    const QString column = orderColumn(table, request);
    const bool descending = request.value(QStringLiteral("descending")).toBool();
    const QString head =
        QStringLiteral("select ") + columnList(table) + QStringLiteral(" from ") + quoted(table.name);
    const QString order = orderBy(column, table.key, descending);
    PgRows rows;
    const QJsonValue after = request.value(QStringLiteral("after"));
    // Two paging modes. With "after" given as [order value, key] of the last row held, the rows
    // that follow it are read by keyset, with the limit as $3. Otherwise they are read by offset,
    // with the limit as $2.
    if (after.isArray()) {
        const QJsonArray values = after.toArray();
        if (values.size() != 2)
            throw badRequest(QStringLiteral("Строка, после которой читать, задается двумя значениями"));
        rows = m_pool.run(statementName(QStringLiteral("after"), table, column, descending),
                          head + afterCondition(column, table.key, descending) + order +
                              QStringLiteral(" limit $3"),
                          {bindable(values[0]), bindable(values[1]), packetLimit(request)});
    } else {
        rows = m_pool.run(statementName(QStringLiteral("from"), table, column, descending),
                          head + order + QStringLiteral(" offset $1 limit $2"),
                          {offsetOf(request), packetLimit(request)});
    }
    // The key column's name is returned so the client knows which value to send back in "after".
    QJsonObject answer = rowsAnswer(rows, int(rows.names.size()));
    answer.insert(QStringLiteral("key"), table.key);
    return answer;
}

QJsonObject Providers::OraProviderSelCount(const QJsonObject& request)
{
    const ServedTable& table = servedTable(request);
    // One statement per table, with no parameters.
    const PgRows rows = m_pool.run(statementName(QStringLiteral("count"), table),
                                   QStringLiteral("select count(*) from ") + quoted(table.name), {});
    // An empty result reads as 0 through the value defaults.
    return {{QStringLiteral("count"), rows.rows.value(0).value(0).toString().toLongLong()}};
}

QJsonObject Providers::OraProviderSelLocate(const QJsonObject& request)
{
    const ServedTable& table = servedTable(request);
    const QString column = orderColumn(table, request);
    const bool descending = request.value(QStringLiteral("descending")).toBool();
    // Counts the rows that come before the row whose key is $1. When no row has that key, the
    // outer select returns no row and the answer is -1.
    const QString sql =
        QStringLiteral("select (select count(*) from %1 r where %2) from %1 t where t.%3 = $1")
            .arg(quoted(table.name), beforeCondition(column, table.key, descending), quoted(table.key));
    const PgRows rows = m_pool.run(statementName(QStringLiteral("locate"), table, column, descending), sql,
                                   {bindable(request.value(QStringLiteral("value")))});
    const qint64 row = rows.rows.isEmpty() ? -1 : rows.rows.front().value(0).toString().toLongLong();
    return {{QStringLiteral("row"), row}};
}

QJsonObject Providers::OraProviderFSel(const QJsonObject& request)
{
    const ServedTable& table = servedTable(request);
    const QString column = request.value(QStringLiteral("column")).toString().trimmed().toLower();
    // Look-ups are allowed only on lookupColumns, a list apart from the browsable columns.
    if (!table.lookupColumns.contains(column))
        throw Refusal{403, CodeRefused,
                      QStringLiteral("Поиск по столбцу \"%1\" таблицы %2 не предоставляется сервером реестра")
                          .arg(column.left(60), table.name)};
    const QVariant value = bindable(request.value(QStringLiteral("value")));
    const int columns = int(table.columns.size());
    // count(*) over () appends the number of all matching rows to every row returned, at index
    // `columns`, so one statement gives both the page and the total.
    PgRows rows = m_pool.run(
        statementName(QStringLiteral("lookup"), table, column),
        QStringLiteral("select ") + columnList(table) + QStringLiteral(", count(*) over () from ") +
            quoted(table.name) + QStringLiteral(" where ") + quoted(column) +
            QStringLiteral(" = $1 order by ") + quoted(table.key) + QStringLiteral(" offset $2 limit $3"),
        {value, offsetOf(request), packetLimit(request)});
    qint64 count = rows.rows.isEmpty() ? 0 : rows.rows.front().value(columns).toString().toLongLong();
    // An empty page past the first row carries no count, so a second statement counts the matches;
    // with offset 0 an empty page already means 0 matches.
    if (rows.rows.isEmpty() && offsetOf(request) > 0) {
        const PgRows counted =
            m_pool.run(statementName(QStringLiteral("lookup count"), table, column),
                       QStringLiteral("select count(*) from ") + quoted(table.name) +
                           QStringLiteral(" where ") + quoted(column) + QStringLiteral(" = $1"),
                       {value});
        count = counted.rows.value(0).value(0).toString().toLongLong();
    }
    // Passing `columns` leaves the trailing count column out of the rows sent.
    QJsonObject answer = rowsAnswer(rows, columns);
    answer.insert(QStringLiteral("key"), table.key);
    answer.insert(QStringLiteral("count"), count);
    return answer;
}
