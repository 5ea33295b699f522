/*
 * Reads the register server's JSON configuration into a ServerConfig, starting from the values the
 * struct already holds and overriding only what the file gives. The listen, tls, database,
 * sessions, logins and auditLog sections fill plain fields. The tables and users are checked by
 * readTables and readUsers, and the first failure stops the read with its reason prefixed by the
 * file path. Table and column names must pass IsPlainSqlName because they are written into SQL
 * statements as they stand. table() and user() then serve the running server's look-ups.
 */
#include "registerd/ServerConfig.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// A missing or non-array value gives an empty list. Each element is trimmed and lowercased, and a
// non-string element becomes an empty name, which IsPlainSqlName later rejects.
QStringList lowerNames(const QJsonValue& value)
{
    QStringList names;
    for (const QJsonValue& item : value.toArray())
        names << item.toString().trimmed().toLower();
    return names;
}

// A missing, non-integer, zero or negative setting keeps the fallback; for example, "threads": 0
// leaves 64.
int positive(const QJsonObject& object, const char* name, int fallback)
{
    const int value = object.value(QLatin1String(name)).toInt(fallback);
    return value > 0 ? value : fallback;
}

bool readTable(const QJsonObject& object, ServedTable& table, QString& error)
{
    // Names are stored in lower case, so table() can match them after lowercasing the asked name.
    table.name = object.value(QStringLiteral("name")).toString().trimmed().toLower();
    table.key = object.value(QStringLiteral("key")).toString().trimmed().toLower();
    table.columns = lowerNames(object.value(QStringLiteral("columns")));
    table.lookupColumns = lowerNames(object.value(QStringLiteral("lookup")));
    // Without a lookup list, the key is the only column a value may be looked up by.
    if (table.lookupColumns.isEmpty())
        table.lookupColumns = {table.key};
    // Every name, the key and lookup columns included, must be plain because it goes into
    // statements; an empty name fails here.
    QStringList names{table.name, table.key};
    names << table.columns << table.lookupColumns;
    for (const QString& name : names) {
        if (!IsPlainSqlName(name)) {
            error = QStringLiteral("недопустимое имя таблицы или столбца \"%1\"").arg(name);
            return false;
        }
    }
    // The key and every lookup column must also be among the served columns; otherwise the table
    // is refused.
    if (!table.columns.contains(table.key)) {
        error = QStringLiteral("ключ %1 таблицы %2 не входит в ее столбцы").arg(table.key, table.name);
        return false;
    }
    for (const QString& column : table.lookupColumns) {
        if (!table.columns.contains(column)) {
            error =
                QStringLiteral("столбец поиска %1 таблицы %2 не входит в ее столбцы").arg(column, table.name);
            return false;
        }
    }
    return true;
}

bool readTables(const QJsonValue& value, QList<ServedTable>& tables, QString& error)
{
    // Only an absent "tables" gives the defaults. A value that is present but empty or not an
    // array gives no tables at all.
    if (value.isUndefined()) {
        tables = DefaultServedTables();
        return true;
    }
    for (const QJsonValue& item : value.toArray()) {
        ServedTable table;
        if (!readTable(item.toObject(), table, error))
            return false;
        tables << table;
    }
    return true;
}

// Each user needs a name and a password field that already holds an Argon2id hash; a plain
// password is refused with a hint to the hashing option.
bool readUsers(const QJsonValue& value, QList<ServerUser>& users, QString& error)
{
    for (const QJsonValue& item : value.toArray()) {
        const QJsonObject object = item.toObject();
        ServerUser user{object.value(QStringLiteral("name")).toString().trimmed(),
                        object.value(QStringLiteral("password")).toString()};
        if (user.name.isEmpty() || !user.passwordHash.startsWith(QLatin1String("$argon2id$"))) {
            error = QStringLiteral("у пользователя \"%1\" нет имени или хеша пароля Argon2id "
                                   "(orvela-registerd --hash-password)")
                        .arg(user.name);
            return false;
        }
        users << user;
    }
    return true;
}

} // namespace

const ServedTable* ServerConfig::table(const QString& name) const
{
    // The match ignores case and surrounding spaces, so " KLV_PS_SMO" finds klv_ps_smo.
    const QString wanted = name.trimmed().toLower();
    for (const ServedTable& t : tables) {
        if (t.name == wanted)
            return &t;
    }
    return nullptr;
}

const ServerUser* ServerConfig::user(const QString& name) const
{
    // User names are compared exactly, case included; login() trims the name before calling.
    for (const ServerUser& u : users) {
        if (u.name == name)
            return &u;
    }
    return nullptr;
}

QList<ServedTable> DefaultServedTables()
{
    // Each entry gives the name, the key, the columns and the lookup columns in that order, and
    // every key is among its columns.
    return {
        {QStringLiteral("klv_ps_smo"),
         QStringLiteral("smo_id"),
         {QStringLiteral("smo_id"), QStringLiteral("name")},
         {QStringLiteral("smo_id"), QStringLiteral("name")}},
        {QStringLiteral("klv_ps_lpu_v"),
         QStringLiteral("npp"),
         {QStringLiteral("npp"), QStringLiteral("nppprev"), QStringLiteral("name"),
          QStringLiteral("terrname"), QStringLiteral("terrfullname")},
         {QStringLiteral("npp"), QStringLiteral("nppprev")}},
        {QStringLiteral("klv_ps_terr"),
         QStringLiteral("lputerr"),
         {QStringLiteral("lputerr"), QStringLiteral("filial_id")},
         {QStringLiteral("lputerr")}},
        {QStringLiteral("klv_ps_mkb"),
         QStringLiteral("kmkb"),
         {QStringLiteral("kmkb"), QStringLiteral("nmkb")},
         {QStringLiteral("kmkb")}},
    };
}

bool IsPlainSqlName(const QString& name)
{
    // For example, "public.klv_ps_smo" passes, while "Name" (upper case), "klv ps" (space) and
    // "a.b.c" (two dots) fail.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*(\\.[a-z_][a-z0-9_]*)?$"));
    return plain.match(name).hasMatch();
}

bool ReadServerConfig(const QString& path, ServerConfig& config, QString& error)
{
    const auto fail = [&](const QString& why) {
        error = QStringLiteral("Файл настроек %1: %2").arg(path, why);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject())
        return fail(QStringLiteral("не JSON-объект (%1)").arg(parseError.errorString()));
    const QJsonObject root = document.object();

    const QJsonObject listen = root.value(QStringLiteral("listen")).toObject();
    config.listenAddress = listen.value(QStringLiteral("address")).toString(config.listenAddress);
    // The port has no positivity check, so 0 reaches start(), which then binds any free port.
    config.listenPort = listen.value(QStringLiteral("port")).toInt(config.listenPort);
    config.threads = positive(listen, "threads", config.threads);
    config.keepAliveSeconds = positive(listen, "keepAliveSeconds", config.keepAliveSeconds);

    const QJsonObject tls = root.value(QStringLiteral("tls")).toObject();
    config.certificateFile = tls.value(QStringLiteral("certificate")).toString();
    config.keyFile = tls.value(QStringLiteral("key")).toString();
    if (config.certificateFile.isEmpty() || config.keyFile.isEmpty())
        return fail(QStringLiteral("не указаны сертификат и ключ сервера (tls.certificate, tls.key)"));

    const QJsonObject database = root.value(QStringLiteral("database")).toObject();
    // connections and statementTimeoutMs set the server's own fields, and every other key passes
    // through as a libpq keyword pair. A number is turned into integer text, so "port": 5432
    // becomes "5432".
    for (auto it = database.begin(); it != database.end(); ++it) {
        if (it.key() == QLatin1String("connections"))
            config.databaseConnections = positive(database, "connections", config.databaseConnections);
        else if (it.key() == QLatin1String("statementTimeoutMs"))
            config.statementTimeoutMs = positive(database, "statementTimeoutMs", config.statementTimeoutMs);
        else if (it.key() == QLatin1String("password"))
            return fail(QStringLiteral("пароль базы данных в файле настроек не хранится: укажите passfile"));
        else
            config.database.append(
                {it.key(), it->isDouble() ? QString::number(it->toInt()) : it->toString()});
    }

    const QJsonObject sessions = root.value(QStringLiteral("sessions")).toObject();
    config.sessionSeconds = positive(sessions, "seconds", config.sessionSeconds);
    config.sessionKeyFile = sessions.value(QStringLiteral("keyFile")).toString();

    const QJsonObject logins = root.value(QStringLiteral("logins")).toObject();
    // failureDelayMs is read with toInt only, so 0 is accepted and turns the delay off.
    config.failureDelayMs = logins.value(QStringLiteral("failureDelayMs")).toInt(config.failureDelayMs);
    config.lockoutFailures = positive(logins, "lockoutFailures", config.lockoutFailures);
    config.lockoutSeconds = positive(logins, "lockoutSeconds", config.lockoutSeconds);

    config.auditLog = root.value(QStringLiteral("auditLog")).toString();

    QString why;
    // Tables are read before users, and whichever fails first gives the reason.
    if (!readTables(root.value(QStringLiteral("tables")), config.tables, why) ||
        !readUsers(root.value(QStringLiteral("users")), config.users, why))
        return fail(why);
    return true;
}
