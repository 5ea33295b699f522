// Writes the empty-database template: the schema at the program's version and the rows that come
// with the database file (the fund's units).
//
//   orvela-mkdb --out Orvela.md_ [--fund data/fund.tsv]

#include "directories/DirectoryFile.h"
#include "framework/Error.h"
#include "shell/JetFunctions.h"
#include "shell/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace {

// Inserts each row of the fund file as a Fund record with its TerrName and Name trimmed; the first
// failed insert throws, and main then deletes the whole output file.
void loadFund(QSqlDatabase db, const QString& path)
{
    const DirectorySource source = ReadDirectorySource(path);
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into Fund (TerrName, Name) values (?, ?)"));
    for (const QStringList& row : source.rows) {
        insert.bindValue(0, source.value(row, QStringLiteral("TerrName")).trimmed());
        insert.bindValue(1, source.value(row, QStringLiteral("Name")).trimmed());
        if (!insert.exec())
            throw Error(insert.lastError().text());
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A missing --out makes indexOf return -1 and value(0) yield the program path, which is why
    // the index is checked again below; a trailing --out yields an empty name.
    const QString out = args.value(args.indexOf(QStringLiteral("--out")) + 1);
    // Index 0 is the program itself, so only a value above 0 means --fund was given.
    const qsizetype fundAt = args.indexOf(QStringLiteral("--fund"));
    if (args.indexOf(QStringLiteral("--out")) < 0 || out.isEmpty()) {
        std::fprintf(stderr, "usage: orvela-mkdb --out FILE [--fund FILE]\n");
        return 2;
    }
    // The template is always built into a new file, never over an old one.
    QFile::remove(out);
    try {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mkdb"));
            db.setDatabaseName(out);
            if (!db.open())
                throw Error(db.lastError().text());
            RegisterJetFunctions(SqliteHandle(db));
            // The schema and the fund rows are committed together in one transaction.
            db.transaction();
            CreateSchema(db);
            if (fundAt > 0)
                loadFund(db, args.value(fundAt + 1));
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("mkdb"));
    } catch (const Error& e) {
        std::fprintf(stderr, "orvela-mkdb: %s\n", e.what());
        // A failed run leaves no half-built template behind.
        QFile::remove(out);
        return 1;
    }
    return 0;
}
