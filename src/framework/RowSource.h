#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Where a data set's rows come from when they are not read with SQL on a connection of the program
// (the register server's rows). The data set hands it its statement and reads the rows in packets
// of the source's size as they are reached; a source is read-only.
class RowSource
{
public:
    virtual ~RowSource() = default;

    // Begins reading the statement's rows with the parameter values (names upper-cased); raises
    // Error when the statement cannot be read so.
    virtual void open(const QString& sql, const QVariantMap& params) = 0;
    virtual QStringList fieldNames() const = 0;
    // The declared types of the columns, lower case ("integer", "date", "text", ...).
    virtual QStringList fieldTypes() const = 0;
    virtual int packetRows() const = 0;

    // At most `limit` rows from the row number `first` on; `previous` is the row just before
    // `first` when the data set holds it (a source may read on from it instead of counting rows).
    virtual QVector<QVector<QVariant>> rows(int first, int limit, const QVector<QVariant>* previous) = 0;
    virtual int count() = 0;
    // The number of the row whose fields hold the values; -1 when no row does or the source cannot
    // tell (the data set then looks for it row by row).
    virtual int position(const QStringList& fields, const QVariantList& values) = 0;
};
