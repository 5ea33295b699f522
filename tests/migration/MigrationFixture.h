#pragma once

#include "framework/Error.h"
#include "migration/SourceTables.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <map>

// The folder of the public Jet sample files (nwind.mdb, DateTestDatabase.mdb,
// ASampleDatabase.accdb): ORVELA_TESTDATA, else the shared test data beside the repository; empty
// when it is missing.
inline QString JetSamples()
{
    QString root = qEnvironmentVariable("ORVELA_TESTDATA");
    if (root.isEmpty())
        root = QStringLiteral(ORVELA_TESTDATA_DIR);
    const QString folder = QDir::cleanPath(root + QStringLiteral("/jet"));
    return QFileInfo(folder + QStringLiteral("/nwind.mdb")).isFile() ? folder : QString();
}

// Skips the test when the sample files or the reference exporter are missing.
#define REQUIRE_JET_SAMPLES()                                                                                \
    if (JetSamples().isEmpty())                                                                              \
        GTEST_SKIP() << "Нет образцов баз Jet (shared/testdata/jet или ORVELA_TESTDATA): тест пропущен";     \
    if (QStandardPaths::findExecutable(QStringLiteral("mdb-export")).isEmpty())                              \
    GTEST_SKIP() << "Нет программы mdb-export (пакет mdbtools): тест пропущен"

// One CSV field of the reference exporter: its text, and whether it was quoted (an unquoted empty
// field is NULL).
struct CsvField
{
    QString text;
    bool quoted = false;
};
using CsvRow = QList<CsvField>;

// The rows of a table as the reference exporter prints them: dates as "yyyy-MM-dd HH:mm:ss",
// binary values in hexadecimal, without the header line.
inline QList<CsvRow> MdbExport(const QString& file, const QString& table)
{
    QProcess process;
    process.start(QStringLiteral("mdb-export"),
                  {QStringLiteral("-H"), QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M:%S"),
                   QStringLiteral("-b"), QStringLiteral("hex"), file, table});
    process.waitForFinished(60000);
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    QList<CsvRow> rows;
    CsvRow row;
    CsvField field;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field.text += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                field.text += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            field.quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field = {};
        } else if (c == QLatin1Char('\n')) {
            row << field;
            rows << row;
            row.clear();
            field = {};
        } else {
            field.text += c;
        }
    }
    return rows;
}

// A source database of rows the test makes: tables of named columns of the given types.
class MemorySource : public SourceDatabase
{
public:
    struct Table
    {
        QString name;
        QList<SourceColumn> columns;
        QList<QVariantList> rows;
        qint64 declared = -1; // the rows the source says it holds; -1: as many as it has
        int failAfter = -1;   // raises Error when this many rows were read; -1: never
    };

    Table& add(const QString& name, const QList<SourceColumn>& columns)
    {
        m_tables.push_back({name, columns, {}, -1, -1});
        return m_tables.back();
    }
    Table& table(const QString& name)
    {
        for (Table& table : m_tables) {
            if (table.name == name)
                return table;
        }
        throw Error(QStringLiteral("no table ") + name);
    }

    QStringList tableNames() const override
    {
        QStringList names;
        for (const Table& table : m_tables)
            names << table.name;
        return names;
    }

    std::unique_ptr<SourceTable> openTable(const QString& name) override
    {
        return std::make_unique<Reader>(table(name));
    }

private:
    class Reader : public SourceTable
    {
    public:
        explicit Reader(const Table& table) : m_table(table) {}
        QString name() const override { return m_table.name; }
        const QList<SourceColumn>& columns() const override { return m_table.columns; }
        qint64 declaredRowCount() const override
        {
            return m_table.declared >= 0 ? m_table.declared : m_table.rows.size();
        }
        bool next(QVariantList& row) override
        {
            if (m_table.failAfter >= 0 && m_next >= m_table.failAfter)
                throw Error(QStringLiteral("Не удалось прочитать строку таблицы ") + m_table.name);
            if (m_next >= m_table.rows.size())
                return false;
            row = m_table.rows[m_next++];
            return true;
        }

    private:
        const Table& m_table;
        int m_next = 0;
    };

    std::list<Table> m_tables;
};

// A connection of the test's own to a database file, removed when it goes out of scope.
class OpenedDatabase
{
public:
    explicit OpenedDatabase(const QString& path);
    ~OpenedDatabase();
    OpenedDatabase(const OpenedDatabase&) = delete;
    OpenedDatabase& operator=(const OpenedDatabase&) = delete;
    QSqlDatabase db() const;
    // The first column of every row, as text ("NULL" for NULL); fails the test on error.
    QStringList column(const QString& sql) const;
    QVariant scalar(const QString& sql) const;

private:
    QString m_name;
};

// The program's table at the template's structure, less the named columns, as an old Jet database
// holds it: the keys autonumbers, flags and codes bytes or longs, the amounts currency or double,
// the long texts memos.
MemorySource::Table& AddProgramTable(MemorySource& source, const QString& name,
                                     const QStringList& without = {});

// A row of a table of the source: the named values (by column name, without regard to case), NULL
// for the others.
QVariantList SourceRow(const MemorySource::Table& table, const QVariantMap& values);

// A database of the program at a version: sets, bdinfo, compl, form, form_quest, quest, mee, files,
// lpu, mkb, Fund (and mareas from 0.56 on), with the columns of later steps taken away at older
// versions, and one workplace row.
void FillProgramSource(MemorySource& source, const QString& version, const QString& guid);

// The files of a folder, sorted.
QStringList FolderFiles(const QString& folder);
