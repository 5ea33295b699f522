/*
 * Reads and writes directory files, and turns a tab-separated text source into one. The three
 * WriteDirectoryFile overloads all end in writeDirectoryFile, which writes a temporary file and
 * commits it only after the document is closed; the row-based overloads go through
 * writeDirectoryRows, which pulls one row at a time from a callback. ConvertDirectorySource parses
 * the text with ReadDirectorySource, copies the rows into a scratch in-memory table, and writes a
 * query over that table as a DataSet.
 */
#include "directories/DirectoryFile.h"

#include "exchangeformat/MemTable.h"
#include "exchangeformat/TSXmlOVReader.h"
#include "exchangeformat/TSXmlOVWriter.h"
#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/OutputFile.h"
#include "framework/Progress.h"
#include "framework/ScratchDatabase.h"
#include "framework/SqlText.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QUuid>

#include <functional>

bool ReadDirectoryFile(const QString& path, MemTable& table)
{
    // Cleared first, so every false return leaves the caller's table empty rather than holding an
    // earlier file.
    table.clear();
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        return false;
    NullProgress quiet; // lists read directory files while windows open: no progress for them
    TSXmlOVReader reader(&quiet);
    reader.SetFileName(path);
    reader.SetDocTag(DirectoryDocTag);
    reader.SetRecordTag(DirectoryRecordTag);
    reader.SetActive(true);
    // A file the reader cannot activate is reported as absent (false), not as an error.
    if (!reader.Active())
        return false;
    reader.LoadAll();
    table = reader.Table();
    table.first();
    return !table.isEmpty();
}

namespace {

// Writes a directory file under a temporary name and puts it in place only when it is complete.
int writeDirectoryFile(const QString& path, const std::function<void(TSXmlOVWriter&)>& writeRows)
{
    // Directory files are the fund's lists, read by every workplace: no personal data.
    ResultFile result(path, FileAccess::Ordinary);
    int count = 0;
    {
        // The writer lives only in this block, so it is destroyed before commit moves the
        // temporary file into place; if writeRows throws, commit is never reached.
        TSXmlOVWriter writer(result.temporaryPath());
        writer.BeginFile(DirectoryProtocol);
        writeRows(writer);
        writer.EndFile();
        // Read inside the block because the writer no longer exists after it.
        count = writer.Count();
    }
    result.commit();
    return count;
}

} // namespace

int WriteDirectoryFile(const QString& path, DataSet* rows)
{
    return writeDirectoryFile(
        path, [rows](TSXmlOVWriter& writer) { writer.WriteDocTable(rows, DirectoryDocTag, false); });
}

namespace {

// One record element a row, one value element a column named as given; `next` gives the rows in turn
// and false after the last.
int writeDirectoryRows(const QString& path, const QStringList& columns,
                       const std::function<bool(QVariantList&)>& next)
{
    // One empty type per column, so every value is written without a declared type.
    const QStringList noDeclaredTypes(columns.size(), QString());
    return writeDirectoryFile(path, [&](TSXmlOVWriter& writer) {
        writer.BeginDocument(DirectoryDocTag);
        QVariantList values;
        while (next(values))
            writer.WriteRecordValues(DirectoryRecordTag, columns, values, noDeclaredTypes);
        writer.EndDocument();
    });
}

} // namespace

int WriteDirectoryFile(const QString& path, QSqlQuery& rows)
{
    QStringList columns;
    const QSqlRecord record = rows.record();
    for (int c = 0; c < record.count(); ++c)
        columns << record.fieldName(c);
    return writeDirectoryRows(path, columns, [&](QVariantList& values) {
        // Continues from the query's current position, so the query must be executed and not yet
        // stepped; rows already passed are not written.
        if (!rows.next())
            return false;
        values.clear();
        // Values are taken by position, matching the column names read from the record above.
        for (int c = 0; c < columns.size(); ++c)
            values << rows.value(c);
        return true;
    });
}

int WriteDirectoryFile(const QString& path, const QStringList& columns, const QList<QVariantList>& rows)
{
    // Captured by reference and advanced once per call, so each row is handed out once, in list
    // order.
    qsizetype next = 0;
    return writeDirectoryRows(path, columns, [&](QVariantList& values) {
        if (next >= rows.size())
            return false;
        values = rows.at(next++);
        return true;
    });
}

DirectorySource ReadDirectorySource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        throw Error(QStringLiteral("Файл %1 не в кодировке UTF-8").arg(path));
    // A leading byte-order mark is dropped so it does not become part of the first column name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    DirectorySource table;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The '#' test is on the untrimmed line, so only a '#' in the first position marks a
        // comment.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // The first remaining line is the header; only header names are trimmed, data fields keep
        // their spaces.
        if (table.columns.isEmpty()) {
            for (const QString& name : fields)
                table.columns << name.trimmed();
            continue;
        }
        if (fields.size() > table.columns.size())
            throw Error(QStringLiteral("%1, строка %2: полей %3, а в заголовке %4")
                            .arg(path)
                            .arg(i + 1)
                            .arg(fields.size())
                            .arg(table.columns.size()));
        table.rows << fields;
    }
    if (table.columns.isEmpty())
        throw Error(QStringLiteral("В файле %1 нет строки заголовка").arg(path));
    return table;
}

int ConvertDirectorySource(const QString& sourcePath, const QString& targetPath)
{
    const DirectorySource source = ReadDirectorySource(sourcePath);
    const ScratchDatabase memory(QStringLiteral("directory_source"));
    QSqlDatabase db = memory.db();
    QStringList quoted;
    for (const QString& column : source.columns)
        quoted << QuoteIdentifier(column);
    QSqlQuery query(db);
    // Every column is text; a repeated column name makes this create fail and raises its error.
    if (!query.exec(QStringLiteral("create table source_rows (") + quoted.join(QStringLiteral(" text, ")) +
                    QStringLiteral(" text)")))
        throw Error(query.lastError().text());
    QStringList marks;
    for (qsizetype c = 0; c < source.columns.size(); ++c)
        marks << QStringLiteral("?");
    if (!query.prepare(QStringLiteral("insert into source_rows values (") + marks.join(QLatin1Char(',')) +
                       QLatin1Char(')')))
        throw Error(query.lastError().text());
    db.transaction();
    for (const QStringList& row : source.rows) {
        for (int c = 0; c < source.columns.size(); ++c) {
            const QString value = row.value(c);
            // row.value gives an empty string past a short row's end, and empty values are stored
            // as NULL.
            query.bindValue(c, value.isEmpty() ? QVariant() : QVariant(value));
        }
        if (!query.exec())
            throw Error(query.lastError().text());
    }
    db.commit();

    DataSet rows(memory.name());
    // The constant TAG_ column comes first because the DataSet overload expects it there; ordering
    // by rowid keeps the source line order.
    rows.setSql(QStringLiteral("select '") + DirectoryRecordTag + QStringLiteral("' as TAG_, ") +
                quoted.join(QStringLiteral(", ")) + QStringLiteral(" from source_rows order by rowid"));
    rows.open();
    return WriteDirectoryFile(targetPath, &rows);
}
