#pragma once

#include "framework/RowSource.h"

#include <QJsonObject>

class RegisterClient;

// A statement of the program read as the register server takes a request: one table after "from"
// (with an alias or none), at most one condition "column=:parameter", and an order by one column.
// The server checks the table and the columns against its own list.
struct RemoteSelect
{
    QString table;
    QString whereColumn; // empty: the whole table
    QString whereParameter;
    QString orderColumn; // empty: the order of the table's key
    bool descending = false;
};

// False with the reason when the statement asks for more than that.
bool ParseRemoteSelect(const QString& sql, RemoteSelect& select, QString& why);

// The rows of the central register's tables read through the register server: a whole table in an
// order (the browse of a selection window, a packet after the last row held), or the rows of one
// column's value (a code looked up).
class RemoteRows : public RowSource
{
public:
    explicit RemoteRows(RegisterClient* client) : m_client(client) {}

    void open(const QString& sql, const QVariantMap& params) override;
    QStringList fieldNames() const override { return m_names; }
    QStringList fieldTypes() const override { return m_types; }
    int packetRows() const override;
    QVector<QVector<QVariant>> rows(int first, int limit, const QVector<QVariant>* previous) override;
    int count() override;
    int position(const QStringList& fields, const QVariantList& values) override;

private:
    QJsonObject request(int first, int limit, const QVector<QVariant>* previous) const;
    QVector<QVector<QVariant>> takeRows(const QJsonObject& answer) const;

    RegisterClient* m_client;
    RemoteSelect m_select;
    QVariant m_value;
    QStringList m_names;
    QStringList m_types;
    int m_keyColumn = -1;
    int m_orderColumn = -1;
    int m_count = -1; // known from a look-up's answer
    QVector<QVector<QVariant>> m_firstPacket;
    bool m_firstPacketHeld = false;
};
