/*
 * Serves a simple SQL select through the register server instead of a database. ParseRemoteSelect
 * reduces the text to one table, an optional "column = :parameter" filter and the first order
 * term, and RemoteRows turns these into protocol requests. open must come first: it fetches the
 * first packet, learns the column names, types and key column from it, and keeps the packet for
 * the first rows call. Later packets come from the lookup path by offset when filtered, or else
 * from the browse path, continuing after the previous row's order and key values when these are
 * known. count and position ask the server separately, unless the first answer already carried a
 * count.
 */
#include "registerclient/RemoteRows.h"

#include "framework/Error.h"
#include "framework/SqlText.h"
#include "registerclient/RegisterClient.h"
#include "registerclient/RegisterProtocol.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace RegisterProtocol;

namespace {

// A name without its table alias and quotes.
QString bareName(QString name)
{
    // For example, ` p."NAME" ` becomes NAME: the last dotted part, with quotes removed.
    name = name.trimmed();
    name = name.section(QLatin1Char('.'), -1);
    name.remove(QLatin1Char('"'));
    return name;
}

QVariant typedValue(const QJsonValue& value, const QString& type)
{
    // Nulls stay null. Any type other than integer, number or boolean, dates included, stays text.
    if (value.isNull() || value.isUndefined())
        return {};
    if (type == QLatin1String("integer"))
        return value.toInteger();
    if (type == QLatin1String("number"))
        return value.toDouble();
    if (type == QLatin1String("boolean"))
        return value.toBool();
    return value.toString();
}

int indexOf(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i) {
        // Names compare case-insensitively; the result is -1 when the name is absent.
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

bool ParseRemoteSelect(const QString& sql, RemoteSelect& select, QString& why)
{
    // why is set up front, so every false return carries it, and it is cleared only on success.
    // The SQL appears in it cut to 200 characters.
    why = QStringLiteral("Запрос не может быть выполнен через сервер реестра: ") + sql.simplified().left(200);
    const OrderClause order = SplitOrderBy(sql);
    const qsizetype from = FindTopLevelKeyword(order.head, QStringLiteral("from"), true);
    if (!IsSelectStatement(sql) || from < 0)
        return false;
    QString rest = order.head.mid(from + 4);
    const qsizetype where = FindTopLevelKeyword(rest, QStringLiteral("where"));
    const QString source = (where < 0 ? rest : rest.left(where)).simplified();
    const QStringList words = source.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The source must be one table with at most an alias: "klv_ps_smo s" passes, but "a, b" or
    // anything with parentheses is refused.
    if (words.isEmpty() || words.size() > 2 || source.contains(QLatin1Char(',')) ||
        source.contains(QLatin1Char('(')))
        return false;
    select = {};
    select.table = bareName(words[0]);
    if (where >= 0) {
        // The only accepted WHERE compares one column with one named parameter: "s.SMO_ID = :ID"
        // gives column SMO_ID and parameter ID. Combined conditions and literals are refused.
        static const QRegularExpression condition(
            QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_.\"]*)\\s*=\\s*:([A-Za-z_][A-Za-z0-9_]*)\\s*$"));
        const QRegularExpressionMatch match = condition.match(rest.mid(where + 5));
        if (!match.hasMatch())
            return false;
        select.whereColumn = bareName(match.captured(1));
        select.whereParameter = match.captured(2);
    }
    const QStringList terms = SplitTopLevel(order.terms.trimmed());
    // Only the first ORDER BY term is kept. A term of more than two words is refused, and any
    // second word other than desc reads as ascending.
    if (!order.terms.trimmed().isEmpty() && !terms.isEmpty()) {
        const QStringList parts = terms.front().simplified().split(QLatin1Char(' '));
        select.orderColumn = bareName(parts.value(0));
        select.descending = parts.value(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
        if (parts.size() > 2)
            return false;
    }
    why.clear();
    return true;
}

int RemoteRows::packetRows() const
{
    return PacketRows;
}

void RemoteRows::open(const QString& sql, const QVariantMap& params)
{
    QString why;
    if (!ParseRemoteSelect(sql, m_select, why))
        throw Error(why);
    // The parameter is looked up under its upper-cased name, so params must use upper-case keys.
    m_value = params.value(m_select.whereParameter.toUpper());
    m_names.clear();
    m_types.clear();
    // -1 marks the count as not yet known.
    m_count = -1;
    const QJsonObject answer = m_client->Call(m_select.whereColumn.isEmpty() ? BrowsePath : LookupPath,
                                              request(0, PacketRows, nullptr));
    for (const QJsonValue& column : answer.value(QStringLiteral("columns")).toArray()) {
        m_names << column.toObject().value(QStringLiteral("name")).toString();
        m_types << column.toObject().value(QStringLiteral("type")).toString();
    }
    // An unknown key or order column gives -1; later requests then page by offset, and position
    // answers -1.
    m_keyColumn = indexOf(m_names, answer.value(QStringLiteral("key")).toString());
    m_orderColumn = m_select.orderColumn.isEmpty() ? m_keyColumn : indexOf(m_names, m_select.orderColumn);
    if (answer.contains(QStringLiteral("count")))
        m_count = answer.value(QStringLiteral("count")).toInt();
    m_firstPacket = takeRows(answer);
    m_firstPacketHeld = true;
}

// A filtered request pages by offset only. A browse request continues after the previous row's
// order and key values when both columns are known, and otherwise starts at row number first.
QJsonObject RemoteRows::request(int first, int limit, const QVector<QVariant>* previous) const
{
    QJsonObject body{{QStringLiteral("table"), m_select.table}, {QStringLiteral("limit"), limit}};
    if (!m_select.whereColumn.isEmpty()) {
        body.insert(QStringLiteral("column"), m_select.whereColumn);
        body.insert(QStringLiteral("value"), QJsonValue::fromVariant(m_value));
        body.insert(QStringLiteral("offset"), first);
        return body;
    }
    if (!m_select.orderColumn.isEmpty())
        body.insert(QStringLiteral("order"), m_select.orderColumn);
    body.insert(QStringLiteral("descending"), m_select.descending);
    if (previous && m_orderColumn >= 0 && m_keyColumn >= 0)
        body.insert(QStringLiteral("after"),
                    QJsonArray{QJsonValue::fromVariant(previous->value(m_orderColumn)),
                               QJsonValue::fromVariant(previous->value(m_keyColumn))});
    else
        body.insert(QStringLiteral("offset"), first);
    return body;
}

QVector<QVector<QVariant>> RemoteRows::takeRows(const QJsonObject& answer) const
{
    QVector<QVector<QVariant>> rows;
    for (const QJsonValue& item : answer.value(QStringLiteral("rows")).toArray()) {
        const QJsonArray values = item.toArray();
        // Each row has exactly the announced number of columns: a missing value reads as undefined
        // and so null, and extra values are ignored.
        QVector<QVariant> row(m_names.size());
        for (int c = 0; c < row.size(); ++c)
            row[c] = typedValue(values.at(c), m_types.value(c));
        rows << row;
    }
    return rows;
}

QVector<QVector<QVariant>> RemoteRows::rows(int first, int limit, const QVector<QVariant>* previous)
{
    // The packet kept by open answers the first request for row 0 once, cut to the limit; later
    // requests for row 0 go to the server.
    if (first == 0 && m_firstPacketHeld) {
        m_firstPacketHeld = false;
        QVector<QVector<QVariant>> rows = std::move(m_firstPacket);
        if (rows.size() > limit)
            rows.resize(limit);
        return rows;
    }
    const char* path = m_select.whereColumn.isEmpty() ? BrowsePath : LookupPath;
    // A request never asks for more than PacketRows rows.
    return takeRows(m_client->Call(path, request(first, std::min(limit, PacketRows), previous)));
}

int RemoteRows::count()
{
    // A count carried by the first answer is reused; otherwise every call asks the server again.
    if (m_count >= 0)
        return m_count;
    return m_client->Call(CountPath, {{QStringLiteral("table"), m_select.table}})
        .value(QStringLiteral("count"))
        .toInt();
}

int RemoteRows::position(const QStringList& fields, const QVariantList& values)
{
    // Only an unfiltered select located by its key column alone can be positioned; anything else
    // answers -1 without a request.
    if (!m_select.whereColumn.isEmpty() || fields.size() != 1 || m_keyColumn < 0 ||
        fields.front().compare(m_names[m_keyColumn], Qt::CaseInsensitive) != 0)
        return -1;
    QJsonObject body{{QStringLiteral("table"), m_select.table},
                     {QStringLiteral("descending"), m_select.descending},
                     {QStringLiteral("value"), QJsonValue::fromVariant(values.value(0))}};
    if (!m_select.orderColumn.isEmpty())
        body.insert(QStringLiteral("order"), m_select.orderColumn);
    // A missing "row" field also reads as -1.
    return m_client->Call(LocatePath, body).value(QStringLiteral("row")).toInt(-1);
}
