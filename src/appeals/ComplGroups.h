#pragma once

#include "appeals/ComplReportSql.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <string>
#include <vector>

struct sqlite3_context;
struct sqlite3_value;

// Appeals counted per distinct combination of the few values that decide a report's rows, in one
// pass: an aggregate function registered for the scan receives each appeal's values and counts it
// in a hash of compact keys, with no result row per appeal. A report then works out its rows once
// per combination (a few dozen to some tens of thousands) instead of once per appeal.
//
// SQLite only: on another database read() gives false and the caller sums over the appeals.
class ComplGroups
{
public:
    struct Group
    {
        QVector<QVariant> keys;
        qint64 count = 0;
        QVector<double> amounts;
    };

    // `keys` tell the groups apart and `amounts` are summed per group: SQL expressions over the
    // appeals' alias "c".
    ComplGroups(const QSqlDatabase& db, const QStringList& keys, const QStringList& amounts = {});

    // Only the appeals that meet `condition` (SQL over "c", no leading " and") are counted.
    void setFilter(const QString& condition) { m_filter = condition; }

    // Counts the rows of " from ... where ..." with the report's parameters; false when the
    // connection is no SQLite one or a key's value is a blob, which the grouping does not cover.
    // Database errors raise Error.
    bool read(const QString& fromWhere, const ComplReportRequest& request,
              const ComplReportConditions& conditions);
    // The same for several sets of groups in one pass over the appeals.
    static bool Read(const QList<ComplGroups*>& all, const QString& fromWhere,
                     const ComplReportRequest& request, const ComplReportConditions& conditions);

    const std::vector<Group>& groups() const { return m_groups; }
    int keyCount() const { return m_keyCount; }
    int amountCount() const { return m_amountCount; }

private:
    bool appendKey(sqlite3_value* value);
    void reserveKey(size_t more);
    size_t addGroup(size_t hash, size_t slot, int argc, sqlite3_value** argv);
    size_t findOrAdd(int argc, sqlite3_value** argv);
    void grow();
    void count(int argc, sqlite3_value** argv);
    static void countStep(sqlite3_context* context, int argc, sqlite3_value** argv);
    QString call(const QString& function) const;

    QSqlDatabase m_db;
    QStringList m_keys;
    QStringList m_amounts;
    int m_keyCount;
    int m_amountCount;
    QString m_filter;
    std::vector<Group> m_groups;
    bool m_unsupported = false;

    // The key of the appeal at hand (m_keySize bytes at m_key, which holds m_keyCapacity), and the
    // groups by their keys: an open-addressing table of group numbers + 1 (0 for a free slot), its
    // size a power of two. Group g's key is m_keyBytes from m_keyStarts[g] to m_keyStarts[g + 1].
    // The counting runs once per appeal, so it goes through plain buffers.
    std::vector<char> m_keyBuffer;
    char* m_key = nullptr;
    size_t m_keyCapacity = 0;
    size_t m_keySize = 0;
    std::vector<char> m_keyBytes;
    std::vector<size_t> m_keyStarts{0};
    std::vector<size_t> m_groupHashes;
    std::vector<size_t> m_slots;
};

// The groups as the temporary table `Name` for statements over them: the columns `keyNames` (one a
// key), then n_ (the appeals of the group), then a_0, a_1, ... (the amounts). The table goes with
// this object.
class ComplGroupTable
{
public:
    static const QString Name;

    ComplGroupTable(const QSqlDatabase& db, const ComplGroups& groups, const QStringList& keyNames);
    ~ComplGroupTable();
    ComplGroupTable(const ComplGroupTable&) = delete;
    ComplGroupTable& operator=(const ComplGroupTable&) = delete;

private:
    void insert(const ComplGroups& groups, int columns);

    QSqlDatabase m_db;
};

// The columns of compl that a run of SQL texts reads (lower case, in the order first met).
QStringList ComplColumnsRead(const QSqlDatabase& db, const QStringList& texts);
