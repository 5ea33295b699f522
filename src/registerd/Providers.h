#pragma once

#include "registerd/ServerConfig.h"

#include <QJsonObject>
#include <QString>

class PgPool;

// A request the server answers with an error: the HTTP status, the code of the protocol and the
// text the program shows as it is.
struct Refusal
{
    int status;
    const char* code;
    QString message;
};

// What the register server reads from the central database for a client. Nothing a client sends
// becomes SQL text: the statements are the server's own, named, over the tables and columns of its
// configuration, and a client's values are bound to them.
class Providers
{
public:
    Providers(const ServerConfig& config, PgPool& pool) : m_config(config), m_pool(pool) {}

    // The insured person by policy number (the appeal card's or the MEE act's look-up). The number
    // looked up is left in `number`, and whether anybody was found in `found`.
    QJsonObject OraProviderTmp(const QJsonObject& request, QString& number, bool& found);
    // A packet of a table's rows in an order.
    QJsonObject OraProviderSel(const QJsonObject& request);
    QJsonObject OraProviderSelCount(const QJsonObject& request);
    QJsonObject OraProviderSelLocate(const QJsonObject& request);
    // The rows whose column holds a value.
    QJsonObject OraProviderFSel(const QJsonObject& request);

private:
    const ServedTable& servedTable(const QJsonObject& request) const;
    QString orderColumn(const ServedTable& table, const QJsonObject& request) const;

    const ServerConfig& m_config;
    PgPool& m_pool;
};
