/*
 * Builds the register's tables and rows over a named Qt SQL connection. Each filling step reads a
 * SQL script whose path is a compile-time macro, runs the script text as its first statement, then
 * runs fixed inserts. Each step stops at the first failure and leaves the driver's or the file's
 * message in `error`. The order of calls is OpenCentralConnection, CreateCentralRegister,
 * FillCentralRegister's persons, then FillCentralDirectories, whose update of insurer 2 needs the
 * rows CreateCentralRegister inserted.
 */
#include "support/CentralRegister.h"

#include "support/PgServer.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// One query object runs the statements in list order, and the first failure stops the run, so
// later statements never run on a half-made schema. A whole script file is a single list entry and
// reaches the driver in one exec.
bool runStatements(QSqlDatabase db, const QStringList& statements, QString& error)
{
    QSqlQuery query(db);
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            error = query.lastError().text();
            return false;
        }
    }
    return true;
}

// Reads the whole file as UTF-8. If the file cannot be opened, `text` is left untouched and
// `error` gets QFile's message.
bool readSchema(const QString& path, QString& text, QString& error)
{
    QFile schema(path);
    if (!schema.open(QIODevice::ReadOnly)) {
        error = schema.errorString();
        return false;
    }
    text = QString::fromUtf8(schema.readAll());
    return true;
}

} // namespace

// Registers the connection under the given name and opens it; if the open fails, the driver's
// message goes to `error`.
bool OpenCentralConnection(const PgServer& server, const QString& connectionName, QString& error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    // A host that is a folder path makes libpq use the Unix socket in that folder instead of TCP,
    // which matches a server with no listen address.
    db.setHostName(server.socketFolder());
    db.setPort(server.port());
    db.setDatabaseName(server.database());
    // No password is set because the server was made with trust authentication for this user.
    db.setUserName(server.user());
    if (db.open())
        return true;
    error = db.lastError().text();
    return false;
}

bool CreateCentralRegister(const QString& connectionName, QString& error)
{
    QString schema;
    if (!readSchema(QStringLiteral(ORVELA_CENTRAL_SCHEMA), schema, error))
        return false;
    const QStringList statements{
        schema,
        QStringLiteral("insert into klv_ps_smo values (1, 'СК Велмарск-Мед'), (2, 'СК Надежда')"),
        QStringLiteral(
            "insert into klv_ps_office values (10, 27, 'Офис на Ленина', 'Офис СК на ул. Ленина')"),
        QStringLiteral("insert into klv_ps_city values (27, 'г. Велмарск')"),
        QStringLiteral("insert into klv_ps_street values (27, 5, 'ул. Садовая')"),
    };
    // database(name, false) fetches the connection OpenCentralConnection already opened without
    // trying to open it again.
    return runStatements(QSqlDatabase::database(connectionName, false), statements, error);
}

bool FillCentralRegister(const PgServer& server, const QString& connectionName, QString& error)
{
    // Because the check short-circuits, a failed open skips the schema, and either failure keeps
    // its own message in `error`.
    if (!OpenCentralConnection(server, connectionName, error) ||
        !CreateCentralRegister(connectionName, error))
        return false;
    // The three persons use different key shapes: a plain number only, a unified number split into
    // parts with vpolic 3, and a number and series in separate columns. Birth date '1980-05-17'
    // reaches the card as 17.05.1980, and sex 0 with status 1 is what the card shows as female and
    // working.
    const QStringList statements{
        QStringLiteral(
            "insert into klv_ps_policy (npolice, family, name, father, bday, sex, smo_id, status, city_id, "
            "street_npp, house, room, office_id, terr_id) values "
            "(1234567890, 'СМИРНОВА', 'АННА', 'ПЕТРОВНА', '1980-05-17', 0, 1, 1, 27, 5, '12', '4', 10, 27)"),
        QStringLiteral(
            "insert into klv_ps_policy (npolice, uip, uipfacet, uipnpp, vpolic, family, name, bday, "
            "sex, smo_id, status) values "
            "(55, '7750000012345678', '50000012', 34567, 3, 'КОВАЛЕВ', 'ИГОРЬ', '1975-01-02', 1, 2, 0)"),
        QStringLiteral(
            "insert into klv_ps_policy (npolice, npolic, spolic, family, name, father, bday, sex, status) "
            "values (77, '123456', 'АБВ', 'ЛЕБЕДЕВ', 'ОЛЕГ', 'ИВАНОВИЧ', '1990-12-31', 1, 0)"),
    };
    return runStatements(QSqlDatabase::database(connectionName, false), statements, error);
}

bool FillCentralDirectories(const QString& connectionName, QString& error)
{
    QString schema;
    if (!readSchema(QStringLiteral(ORVELA_CENTRAL_DIRECTORIES), schema, error))
        return false;
    // After the script runs, insurer 0 is added, and insurer 2 gets an end date of 2020-01-01,
    // which marks it as no longer working.
    const QStringList statements{
        schema,
        QStringLiteral("insert into klv_ps_smo (smo_id, name) values (0, 'Без СМО')"),
        QStringLiteral("update klv_ps_smo set d_end = '2020-01-01' where smo_id = 2"),
        QStringLiteral("insert into klv_ps_lpu_v values "
                       "(27, 0, 'Велмарск', 'Велмарск', 'город Велмарск'), "
                       "(22, 27, 'Заречный р-н', 'Заречный р-н', 'Заречный район'), "
                       "(45, 27, 'Озерный р-н', 'Озерный р-н', 'Озерный район'), "
                       "(2701, 1, 'ГБУЗ \"Больница. №1\"', 'Велмарск', 'город Велмарск'), "
                       "(2201, 2, 'ФАП с. Луговое', 'Заречный р-н', 'Заречный район'), "
                       "(4001, 40, 'Администрация', 'Велмарск', 'город Велмарск')"),
        QStringLiteral("insert into klv_ps_terr values (22, 3)"),
        QStringLiteral("insert into klv_filial values (12, 'Дирекция по городу Велмарску'), "
                       "(3, 'Заречный ММФ №3')"),
        QStringLiteral("insert into klv_ps_mkb values ('A00', 'Холера'), "
                       "('I10', 'Эссенциальная (первичная) гипертензия'), "
                       "('J45.0', 'Астма с преобладанием аллергического компонента')"),
    };
    return runStatements(QSqlDatabase::database(connectionName, false), statements, error);
}
