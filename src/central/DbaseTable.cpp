/*
 * Reads a whole dBASE table into memory through shapelib, turning each live record into a list of
 * QVariants in column order. The code page comes from a sibling .cpg file when it has text,
 * otherwise from the language-driver byte of the header. Field names and values are all decoded
 * with that code page. Deleted records are skipped, dates become ISO text, logicals become 1 or 0,
 * empty or null fields become null. A missing file, an unknown code page, a memo field, an
 * unreadable record or text outside the code page throws Error.
 */
#include "central/DbaseTable.h"

#include "framework/Error.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <shapefil.h>

namespace {

// A language-driver byte of the file header and its code page.
struct LanguageDriver
{
    int id;
    const char* codePage;
};
// Searched linearly by DbaseCodePage; a byte not listed gives no code page.
constexpr LanguageDriver LanguageDrivers[] = {
    {0x01, "IBM437"}, {0x02, "IBM850"}, {0x03, "windows-1252"}, {0x26, "IBM866"},
    {0x64, "IBM852"}, {0x65, "IBM866"}, {0xC8, "windows-1250"}, {0xC9, "windows-1251"},
};

// The language-driver byte at offset 29 of the header.
int languageDriverOf(const QString& path)
{
    // An unreadable file or a header shorter than 30 bytes gives 0, which matches no entry in
    // LanguageDrivers.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = file.read(32);
    // Read as unsigned so bytes above 0x7F stay positive and can match the table.
    return header.size() > 29 ? static_cast<unsigned char>(header[29]) : 0;
}

QString cpgTextOf(const QString& path)
{
    // Looked for beside the table under the same base name: data/people.dbf gives data/people.cpg,
    // and completeBaseName keeps inner dots, so a.b.dbf gives a.b.cpg.
    QFile file(QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(path).completeBaseName() +
               QStringLiteral(".cpg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing file gives empty text, which lets DbaseCodePage fall back to the header byte.
    return QString::fromLatin1(file.readAll()).trimmed();
}

struct DbfFile
{
    // Opened read-only; a failed open leaves handle null, which the caller checks and the
    // destructor skips.
    explicit DbfFile(const QString& path) : handle(DBFOpen(QFile::encodeName(path).constData(), "rb")) {}
    ~DbfFile()
    {
        if (handle)
            DBFClose(handle);
    }
    // Not copyable, so the handle is closed exactly once.
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;
    DBFHandle handle;
};

QVariant fieldValue(const QString& raw, char type)
{
    // Empty text becomes null whatever the field type.
    if (raw.isEmpty())
        return {};
    switch (type) {
    case 'D': {
        // Date fields hold eight digits, year, month and day, and become ISO text with dashes;
        // text that is not a valid date is kept as it was.
        const QDate date = QDate::fromString(raw, QStringLiteral("yyyyMMdd"));
        return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(raw);
    }
    case 'L':
        // Judged by the first character only: T, t, Y or y gives 1, F, f, N or n gives 0, anything
        // else such as '?' gives null.
        if (QStringLiteral("TtYy").contains(raw.at(0)))
            return 1;
        if (QStringLiteral("FfNn").contains(raw.at(0)))
            return 0;
        return {};
    default:
        // Numeric and character fields are returned as the decoded text.
        return raw;
    }
}

} // namespace

QString DbaseCodePage(const QString& cpgText, int languageDriver)
{
    // Non-empty .cpg text decides alone, matched by substring ignoring case: "CP1251" gives
    // windows-1251, and text matching none gives an empty result even when the header byte is
    // known.
    if (!cpgText.isEmpty()) {
        const QString text = cpgText.toLower();
        // 866 is tested first, so text holding both 866 and 1251 gives IBM866.
        if (text.contains(QLatin1String("866")))
            return QStringLiteral("IBM866");
        if (text.contains(QLatin1String("1251")))
            return QStringLiteral("windows-1251");
        if (text.contains(QLatin1String("utf-8")) || text.contains(QLatin1String("utf8")))
            return QStringLiteral("UTF-8");
        if (text.contains(QLatin1String("1252")))
            return QStringLiteral("windows-1252");
        return {};
    }
    // Without .cpg text the header byte decides; 0 or an unlisted byte gives an empty result.
    for (const LanguageDriver& driver : LanguageDrivers) {
        if (driver.id == languageDriver)
            return QString::fromLatin1(driver.codePage);
    }
    return {};
}

DbaseTable ReadDbaseTable(const QString& path)
{
    const QString name = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("Файл не найден: ") + name);
    const QString cpg = cpgTextOf(path);
    const int driver = languageDriverOf(path);
    const QString codePage = DbaseCodePage(cpg, driver);
    // The read stops before the table is opened, and the message names the .cpg text and header
    // byte that were found.
    if (codePage.isEmpty())
        throw Error(
            QStringLiteral("Не удается определить кодовую страницу файла %1 (файл .cpg: \"%2\", байт "
                           "драйвера языка: %3). Положите рядом с ним файл %4.cpg с текстом 866 или 1251.")
                .arg(name, cpg)
                .arg(driver)
                .arg(QFileInfo(path).completeBaseName()));
    DbfFile file(path);
    if (!file.handle)
        throw Error(QStringLiteral("Файл %1 не является таблицей dBASE или поврежден").arg(name));
    // Built from the codec name; a name Qt does not know leaves it invalid and the read stops.
    QStringDecoder decoder(codePage.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        throw Error(QStringLiteral("Кодовая страница %1 недоступна").arg(codePage));

    DbaseTable table;
    const int fields = DBFGetFieldCount(file.handle);
    QList<char> types;
    for (int f = 0; f < fields; ++f) {
        // Zero-filled and one longer than the library's name length, so the name always ends in a
        // terminator.
        char fieldName[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(file.handle, f, fieldName, &width, &decimals);
        table.columns
            << QString(decoder.decode(QByteArrayView(fieldName, qsizetype(qstrlen(fieldName))))).trimmed();
        types << DBFGetNativeFieldType(file.handle, f);
        // A memo field stops the read during the field scan, before any record is read.
        if (types.last() == 'M')
            throw Error(QStringLiteral("В файле %1 есть поле примечаний (memo) %2: такие таблицы не читаются")
                            .arg(name, table.columns.last()));
    }
    if (fields <= 0)
        throw Error(QStringLiteral("В файле %1 нет полей").arg(name));
    const int records = DBFGetRecordCount(file.handle);
    for (int r = 0; r < records; ++r) {
        // Deleted records leave no row, so a row's index in table.rows can differ from its record
        // number; messages use the one-based record number.
        if (DBFIsRecordDeleted(file.handle, r))
            continue;
        QVariantList row;
        for (int f = 0; f < fields; ++f) {
            const char* raw = DBFReadStringAttribute(file.handle, r, f);
            if (!raw)
                throw Error(QStringLiteral("Не удалось прочитать запись %1 файла %2").arg(r + 1).arg(name));
            const QString text = decoder.decode(QByteArrayView(raw, qsizetype(qstrlen(raw))));
            // The null test comes first, so a field shapelib reports as null becomes null whatever
            // its text.
            row << (DBFIsAttributeNULL(file.handle, r, f) ? QVariant() : fieldValue(text, types[f]));
        }
        // Checked once per record after all its fields are decoded; the message names the
        // one-based record and the code page.
        if (decoder.hasError())
            throw Error(
                QStringLiteral("Запись %1 файла %2 не в кодировке %3").arg(r + 1).arg(name, codePage));
        table.rows << row;
    }
    return table;
}
