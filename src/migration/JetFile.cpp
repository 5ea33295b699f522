/*
 * Checks and reads Access (Jet/ACE) database files so their tables can be migrated. CheckJetFile
 * reads the start of the file, and CheckJetHeader tests the magic, header length, version byte,
 * file size and database password in that order, putting the first failure into a user message
 * instead of throwing. OpenJetDatabase runs that check first and then opens the file through
 * libmdbtools. The handle is wrapped in a JetHandle that JetDatabase shares with every JetTable it
 * opens, so the file stays open while any of them is alive. JetTable reads rows one at a time and
 * turns each libmdb column type into a QVariant through DecodeJetText, JetDateTime,
 * JetCurrencyText and numericText, throwing Error with a Russian message on damaged data.
 */
#include "migration/JetFile.h"

#include "framework/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUuid>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

extern "C" {
#include <mdbtools.h>
}

namespace {

// Every header offset used below lies inside this prefix: the password bytes end at 0x42+40 =
// 0x6A, the creation date at 0x72+8 = 0x7A, and the unmasked span at 0x18+128 = 0x98.
constexpr int JetHeaderEnd = 0x98; // the end of the masked part of the first page
constexpr int PasswordOffset = 0x42;
constexpr int CreationDateOffset = 0x72;
// CheckJetHeader refuses any version byte above this as unreadable.
constexpr int LastKnownVersion = MDB_VER_ACCDB_2019;

// The display name of the header's version byte; an unknown value shows its number.
QString versionName(int version)
{
    switch (version) {
    case MDB_VER_JET3:
        return QStringLiteral("Jet 3 (Access 97)");
    case MDB_VER_JET4:
        return QStringLiteral("Jet 4 (Access 2000-2003)");
    case MDB_VER_ACCDB_2007:
        return QStringLiteral("Access 2007");
    case MDB_VER_ACCDB_2010:
        return QStringLiteral("Access 2010");
    case MDB_VER_ACCDB_2013:
        return QStringLiteral("Access 2013");
    case MDB_VER_ACCDB_2016:
        return QStringLiteral("Access 2016");
    case MDB_VER_ACCDB_2019:
        return QStringLiteral("Access 2019");
    default:
        return QStringLiteral("неизвестный формат %1").arg(version);
    }
}

// The part of the first page from 0x18 on is masked with the RC4 stream of a fixed key, the same in
// every file.
void unmaskHeader(QByteArray& page, int length)
{
    const std::array<unsigned char, 4> key{0xC7, 0xDA, 0x39, 0x6B};
    std::array<unsigned char, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[size_t(i)] = static_cast<unsigned char>(i);
    // Standard RC4 key scheduling, then the keystream XORed over `length` bytes from 0x18. Callers
    // pass 126 or 128, so the span ends at 0x96 or 0x98, inside the copied JetHeaderEnd bytes.
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[size_t(i)] + key[size_t(i) % key.size()]) & 0xFF;
        std::swap(s[size_t(i)], s[size_t(j)]);
    }
    int i = 0;
    int j = 0;
    for (int n = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[size_t(i)]) & 0xFF;
        std::swap(s[size_t(i)], s[size_t(j)]);
        page[0x18 + n] = char(page[0x18 + n] ^ char(s[size_t((s[size_t(i)] + s[size_t(j)]) & 0xFF)]));
    }
}

// Little-endian, whatever the host byte order. The bytes are combined unsigned and then cast, so
// the sign comes from p[3].
qint32 readInt32(const unsigned char* p)
{
    return qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
}

// The eight bytes are assembled little-endian (p[7] most significant), then reinterpreted as an
// IEEE double through memcpy.
double readDouble(const unsigned char* p)
{
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float readSingle(const unsigned char* p)
{
    const quint32 bits = quint32(readInt32(p));
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A database password is stored at 0x42, masked (from Jet 4 on) with the whole days of the creation
// date; a file without one holds zeros there once unmasked.
bool hasPassword(const QByteArray& page, int version)
{
    // Jet 3 keeps 20 password bytes unmasked. Later versions keep 40, XORed with the four
    // little-endian bytes of the whole days, cycling. For example, created 36526.5 gives days
    // 36526 = 0x8EAE, so the mask is AE 8E 00 00.
    const int length = version == MDB_VER_JET3 ? 20 : 40;
    std::array<unsigned char, 4> mask{};
    if (version != MDB_VER_JET3) {
        const double created =
            readDouble(reinterpret_cast<const unsigned char*>(page.constData()) + CreationDateOffset);
        qint32 days = 0;
        // A NaN or infinite date leaves days at 0, which is no mask. The clamp keeps the
        // double-to-int conversion in range.
        if (std::isfinite(created))
            days = qint32(std::clamp(created, double(std::numeric_limits<qint32>::min()),
                                     double(std::numeric_limits<qint32>::max())));
        for (int b = 0; b < 4; ++b)
            mask[size_t(b)] = static_cast<unsigned char>(quint32(days) >> (8 * b));
    }
    for (int i = 0; i < length; ++i) {
        if ((static_cast<unsigned char>(page[PasswordOffset + i]) ^ mask[size_t(i % 4)]) != 0)
            return true;
    }
    return false;
}

// The message for a file that looks like Access but fails a structural check. It names the path
// with native separators and advises Access's compact-and-repair.
QString damaged(const QString& path, const QString& detail)
{
    return QStringLiteral("Файл %1 поврежден: %2.\r\nВосстановите базу данных в Access (\"Сжать и "
                          "восстановить базу данных\") и повторите перенос.")
        .arg(QDir::toNativeSeparators(path), detail);
}

} // namespace

JetFileCheck CheckJetHeader(QByteArrayView firstPage, qint64 fileSize, const QString& path)
{
    JetFileCheck check;
    const QString name = QDir::toNativeSeparators(path);
    // The explicit length of 19 is needed because the literals begin with zero bytes, which would
    // otherwise end the string.
    static const QByteArray jetMagic("\x00\x01\x00\x00Standard Jet DB", 19);
    static const QByteArray aceMagic("\x00\x01\x00\x00Standard ACE DB", 19);
    // At most 19 bytes are compared. A shorter page gives a shorter view that can equal neither
    // magic, so a tiny file is reported as not an Access file, not as damaged.
    const QByteArrayView start = firstPage.first(qMin<qsizetype>(firstPage.size(), jetMagic.size()));
    if (start != jetMagic && start != aceMagic) {
        check.problem = QStringLiteral("Файл %1 не является базой данных Access (.mdb, .accdb).").arg(name);
        return check;
    }
    if (firstPage.size() < JetHeaderEnd) {
        check.problem = damaged(path, QStringLiteral("файл короче заголовка базы данных"));
        return check;
    }
    // The version and format name are filled in from here on, so the size and password failures
    // still carry them.
    check.version = static_cast<unsigned char>(firstPage[0x14]);
    check.formatName = versionName(check.version);
    if (check.version > LastKnownVersion) {
        check.problem = QStringLiteral("Формат базы данных в файле %1 (%2) не удается прочитать.\r\n"
                                       "Сохраните базу данных в Access в формате Access 2000-2003 (.mdb) "
                                       "и повторите перенос.")
                            .arg(name, check.formatName);
        return check;
    }
    // The file must hold at least two whole pages. A 10,000-byte Jet 4 file fails because 10000 %
    // 4096 = 1808.
    const qint64 pageSize = check.version == MDB_VER_JET3 ? 2048 : 4096;
    if (fileSize < 2 * pageSize || fileSize % pageSize != 0) {
        check.problem = damaged(path, QStringLiteral("его размер (%1 байт) не кратен размеру страницы "
                                                     "базы данных (%2 байт)")
                                          .arg(fileSize)
                                          .arg(pageSize));
        return check;
    }
    // A copy is taken because firstPage is a read-only view and unmasking rewrites bytes in place.
    QByteArray page = firstPage.first(JetHeaderEnd).toByteArray();
    unmaskHeader(page, check.version == MDB_VER_JET3 ? 126 : 128);
    if (hasPassword(page, check.version))
        check.problem = QStringLiteral("База данных в файле %1 защищена паролем.\r\n"
                                       "Снимите пароль базы данных в Access и повторите перенос.")
                            .arg(name);
    return check;
}

// Opens the file only to read the first JetHeaderEnd bytes and its size. A missing path is
// reported as "file not found"; any other open failure gets QFile's error text.
JetFileCheck CheckJetFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        JetFileCheck check;
        check.problem =
            QStringLiteral("Не удалось открыть файл %1: %2")
                .arg(QDir::toNativeSeparators(path),
                     QFileInfo::exists(path) ? file.errorString() : QStringLiteral("файл не найден"));
        return check;
    }
    return CheckJetHeader(file.read(JetHeaderEnd), file.size(), path);
}

QString DecodeJetText(QByteArrayView bytes, int version, int codePage)
{
    // Jet 3 text is in the database's code page, decoded as windows-<codePage>. A code page Qt
    // cannot decode throws.
    if (version == MDB_VER_JET3) {
        const QByteArray name = "windows-" + QByteArray::number(codePage);
        QStringDecoder decoder(name.constData());
        if (!decoder.isValid())
            throw Error(QStringLiteral("Кодовая страница %1 базы данных не поддерживается").arg(codePage));
        return decoder.decode(bytes);
    }
    QString text;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype n = bytes.size();
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        // Compressed: one byte a character until a 00 byte switches to two, and back.
        text.reserve(n);
        bool oneByte = true;
        for (qsizetype i = 2; i < n;) {
            if (p[i] == 0) {
                oneByte = !oneByte;
                ++i;
            } else if (oneByte) {
                text.append(QChar(char16_t(p[i])));
                ++i;
            } else if (i + 1 < n) {
                text.append(QChar(char16_t(p[i] | p[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
        return text;
    }
    // Uncompressed text is UTF-16LE with n/2 characters; an odd trailing byte is dropped.
    text.resize(n / 2);
    for (qsizetype i = 0; i + 1 < n; i += 2)
        text[i / 2] = QChar(char16_t(p[i] | p[i + 1] << 8));
    return text;
}

// The value counts days from 30.12.1899, and its fraction is the time of day. The result is tagged
// UTC with no zone conversion.
QDateTime JetDateTime(double value)
{
    // 1.1.100 and 31.12.9999 23:59:59, the range Jet accepts.
    if (!std::isfinite(value) || value < -657434.0 || value >= 2958466.0)
        return {};
    const double days = std::trunc(value);
    // The fraction is taken unsigned, so a negative value still counts time forward from midnight.
    // For example, -1.25 gives 29.12.1899 06:00, since 0.25*86400 = 21600 seconds.
    qint64 seconds = std::llround(std::fabs(value - days) * 86400.0);
    QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    // Rounding to whole seconds can reach 86400, for example from 0.9999999, which rolls over to
    // 00:00 of the next day. That is why the year check comes after this step.
    if (seconds >= 86400) {
        seconds -= 86400;
        date = date.addDays(1);
    }
    if (date.year() > 9999)
        return {};
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds)), Qt::UTC);
}

// Currency is an integer count of ten-thousandths, printed with exactly four decimals. For
// example, -12345 gives "-1.2345" and 5 gives "0.0005".
QString JetCurrencyText(qint64 tenThousandths)
{
    const bool negative = tenThousandths < 0;
    // The magnitude as unsigned, so that the smallest value has one too.
    const quint64 magnitude = negative ? quint64(0) - quint64(tenThousandths) : quint64(tenThousandths);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 10000) +
           QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

namespace {

// A decimal column: a sign byte, then a 128-bit magnitude in four 32-bit words, the most
// significant first, each little-endian; the scale places the decimal point.
QString numericText(const unsigned char* p, int scale)
{
    std::array<quint32, 4> words{};
    for (int w = 0; w < 4; ++w)
        words[size_t(w)] = quint32(readInt32(p + 1 + 4 * w));
    QString digits;
    bool zero = false;
    // Each pass divides the 128-bit magnitude by 10 word by word, from the most significant word
    // down, and prepends the remainder as the next lower digit. A zero magnitude still yields "0"
    // after one pass.
    while (!zero) {
        quint64 remainder = 0;
        zero = true;
        for (quint32& word : words) {
            const quint64 current = remainder << 32 | word;
            word = quint32(current / 10);
            remainder = current % 10;
            zero = zero && word == 0;
        }
        digits.prepend(QChar(u'0' + char16_t(remainder)));
    }
    scale = qBound(0, scale, 38);
    // Zeros are padded so at least one digit stays left of the point. For example, digits "5" with
    // scale 4 become "00005" and then "0.0005", while "12345" with scale 2 becomes "123.45".
    if (digits.size() <= scale)
        digits.prepend(QString(scale - digits.size() + 1, QLatin1Char('0')));
    if (scale > 0)
        digits.insert(digits.size() - scale, QLatin1Char('.'));
    // The minus sign comes from bit 0x80 of the sign byte, and only when some digit is non-zero,
    // so a negative zero prints without it.
    if ((p[0] & 0x80) != 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        digits.prepend(QLatin1Char('-'));
    return digits;
}

// Maps libmdb column types to the migration's types. Any type not listed, OLE among them, becomes
// Binary.
SourceType sourceType(int mdbType)
{
    switch (mdbType) {
    case MDB_BOOL:
        return SourceType::Boolean;
    case MDB_BYTE:
        return SourceType::Byte;
    case MDB_INT:
        return SourceType::Integer;
    case MDB_LONGINT:
    case MDB_COMPLEX: // the key of the rows of a multi-valued column, kept in a hidden table
        return SourceType::Long;
    case MDB_MONEY:
        return SourceType::Currency;
    case MDB_FLOAT:
        return SourceType::Single;
    case MDB_DOUBLE:
        return SourceType::Double;
    case MDB_DATETIME:
        return SourceType::DateTime;
    case MDB_TEXT:
        return SourceType::Text;
    case MDB_MEMO:
        return SourceType::Memo;
    case MDB_NUMERIC:
        return SourceType::Numeric;
    case MDB_REPID:
        return SourceType::Guid;
    default:
        return SourceType::Binary;
    }
}

// The libmdb handle of one file.
struct JetHandle
{
    // Owns one MdbHandle and closes it on destruction. Copying is deleted so the handle is closed
    // once; sharing goes through shared_ptr.
    explicit JetHandle(MdbHandle* handle) : mdb(handle) {}
    ~JetHandle()
    {
        if (mdb)
            mdb_close(mdb);
    }
    JetHandle(const JetHandle&) = delete;
    JetHandle& operator=(const JetHandle&) = delete;
    MdbHandle* mdb;
};

class JetTable : public SourceTable
{
public:
    // Takes ownership of the table definition, which the destructor frees. Name, type and
    // autonumber go to m_columns, with the libmdb type and scale kept at the same index. The table
    // is rewound so the first next() reads the first row.
    JetTable(std::shared_ptr<JetHandle> handle, MdbTableDef* table, int version, int codePage)
        : m_handle(std::move(handle)), m_table(table), m_version(version), m_codePage(codePage)
    {
        for (unsigned int c = 0; c < table->num_cols; ++c) {
            const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, c));
            SourceColumn source;
            source.name = QString::fromUtf8(column->name);
            source.type = sourceType(column->col_type);
            source.autoNumber = column->is_long_auto != 0;
            m_columns << source;
            m_mdbTypes << column->col_type;
            m_scales << column->col_scale;
        }
        // At least one field is allocated so m_fields.data() is a usable buffer even for a table
        // with no columns.
        m_fields.resize(qMax<unsigned int>(table->num_cols, 1));
        mdb_rewind_table(table);
    }
    ~JetTable() override { mdb_free_tabledef(m_table); }

    QString name() const override { return QString::fromUtf8(m_table->name); }
    const QList<SourceColumn>& columns() const override { return m_columns; }
    qint64 declaredRowCount() const override { return m_table->num_rows; }

    bool next(QVariantList& row) override
    {
        // A table without columns reports no rows.
        if (m_columns.isEmpty() || !mdb_fetch_row(m_table))
            return false;
        MdbHandle* mdb = m_handle->mdb;
        // mdb_fetch_row has read the row on the current page; it is cracked again here to tell a
        // NULL from an empty value, which the bound values do not.
        int start = 0;
        size_t length = 0;
        // The row just fetched is cur_row - 1. Its bytes are located again so mdb_crack_row can
        // fill m_fields with null flags and raw values.
        if (mdb_find_row(mdb, int(m_table->cur_row) - 1, &start, &length) != 0)
            throw Error(unreadable());
        start &= 0x1FFF;
        const int count = mdb_crack_row(m_table, start, length, m_fields.data());
        // A field count other than the column count is treated as a damaged file.
        if (count != int(m_columns.size()))
            throw Error(unreadable());
        row = QVariantList(m_columns.size());
        for (int f = 0; f < count; ++f) {
            const MdbField& field = m_fields[size_t(f)];
            if (field.colnum < 0 || field.colnum >= m_columns.size())
                throw Error(unreadable());
            // Each field goes to the slot of its colnum, not its position in the cracked order,
            // after the colnum is range-checked.
            row[field.colnum] = value(field, m_mdbTypes[field.colnum], m_scales[field.colnum]);
        }
        return true;
    }

private:
    QString unreadable() const
    {
        return QStringLiteral("Не удалось прочитать строку таблицы %1: файл поврежден").arg(name());
    }

    // Converts one cracked field. The need() check throws before any read longer than field.siz,
    // so a short field is reported as damage rather than read past.
    QVariant value(const MdbField& field, int type, int scale)
    {
        // A yes/no value is the bit of the null mask: a cleared bit is "no".
        if (type == MDB_BOOL)
            return qlonglong(field.is_null ? 0 : 1);
        if (field.is_null)
            return {};
        const auto* p = static_cast<const unsigned char*>(field.value);
        const int size = field.siz;
        auto need = [&](int bytes) {
            if (size < bytes)
                throw Error(unreadable());
        };
        switch (type) {
        case MDB_BYTE:
            need(1);
            return qlonglong(p[0]);
        case MDB_INT:
            need(2);
            // Sign-extended through qint16, so bytes FF FF give -1.
            return qlonglong(qint16(quint16(p[0] | p[1] << 8)));
        case MDB_LONGINT:
        case MDB_COMPLEX:
            need(4);
            return qlonglong(readInt32(p));
        case MDB_FLOAT: {
            need(4);
            // The number the single shows, not the binary fraction its bits hold exactly.
            const float single = readSingle(p);
            // For example, a stored 0.1f returns 0.1 rather than 0.100000001490116.
            return QLocale::c().toDouble(QString::number(single, 'g', QLocale::FloatingPointShortest));
        }
        case MDB_DOUBLE:
            need(8);
            return readDouble(p);
        case MDB_MONEY: {
            need(8);
            // The low word is unsigned and the high word signed, so together they form the signed
            // 64-bit count of ten-thousandths.
            const qint64 low = qint64(quint32(readInt32(p)));
            const qint64 high = qint64(readInt32(p + 4));
            return JetCurrencyText(qint64(quint64(high) << 32 | quint64(low)));
        }
        case MDB_NUMERIC:
            // One sign byte plus the four 32-bit words that numericText reads.
            need(17);
            return numericText(p, scale);
        case MDB_DATETIME: {
            need(8);
            // An out-of-range date is an error, not a NULL.
            const QDateTime dateTime = JetDateTime(readDouble(p));
            if (!dateTime.isValid())
                throw Error(QStringLiteral("В таблице %1 дата вне допустимого диапазона").arg(name()));
            return dateTime;
        }
        case MDB_TEXT:
            return DecodeJetText(QByteArrayView(p, size), m_version, m_codePage);
        case MDB_MEMO:
            // Memo bytes are gathered by longValue and then decoded like text; OLE bytes are
            // returned raw.
            return DecodeJetText(longValue(p, size), m_version, m_codePage);
        case MDB_OLE:
            return longValue(p, size);
        case MDB_REPID: {
            need(16);
            // The first three GUID groups are little-endian and the last eight bytes are taken as
            // stored. The result is upper-case with braces.
            const QUuid uuid(quint32(readInt32(p)), quint16(p[4] | p[5] << 8), quint16(p[6] | p[7] << 8),
                             p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
            return uuid.toString(QUuid::WithBraces).toUpper();
        }
        default:
            return QByteArray(reinterpret_cast<const char*>(p), size);
        }
    }

    // A memo or OLE value: a 12-byte reference (length with flags, page and row) to bytes kept in the
    // row itself, on one other page or on a chain of pages.
    QByteArray longValue(const unsigned char* p, int size)
    {
        if (size < MDB_MEMO_OVERHEAD)
            return {};
        MdbHandle* mdb = m_handle->mdb;
        const quint32 header = quint32(readInt32(p));
        // The low 30 bits are the total length. The top bit marks bytes inline after the 12-byte
        // reference, and the next bit marks a single row on another page.
        const qint64 total = header & 0x3FFFFFFF;
        if (header & 0x80000000)
            return QByteArray(reinterpret_cast<const char*>(p + MDB_MEMO_OVERHEAD), size - MDB_MEMO_OVERHEAD);
        int pageRow = readInt32(p + 4);
        void* buffer = nullptr;
        int offset = 0;
        size_t length = 0;
        if (header & 0x40000000) {
            if (mdb_find_pg_row(mdb, pageRow, &buffer, &offset, &length) != 0)
                throw Error(unreadable());
            return QByteArray(static_cast<const char*>(buffer) + offset, qsizetype(length));
        }
        if ((header & 0xC0000000) != 0)
            throw Error(unreadable());
        QByteArray bytes;
        // The reservation is capped at 64 MiB, so a bad length in the header cannot force a huge
        // allocation up front.
        bytes.reserve(qMin<qint64>(total, 64 * 1024 * 1024));
        // Each chunk starts with the 4-byte page-and-row of the next chunk; 0 ends the chain.
        // Reading stops once the total is reached.
        while (pageRow != 0 && bytes.size() < total) {
            if (mdb_find_pg_row(mdb, pageRow, &buffer, &offset, &length) != 0 || length < 4)
                throw Error(unreadable());
            const auto* chunk = static_cast<const unsigned char*>(buffer) + offset;
            bytes.append(reinterpret_cast<const char*>(chunk + 4), qsizetype(length) - 4);
            pageRow = readInt32(chunk);
        }
        // A chain that ends before the total is damage. Surplus bytes from the last chunk are cut
        // off by the truncate.
        if (bytes.size() < total)
            throw Error(unreadable());
        bytes.truncate(total);
        return bytes;
    }

    std::shared_ptr<JetHandle> m_handle;
    MdbTableDef* m_table;
    int m_version;
    int m_codePage;
    QList<SourceColumn> m_columns;
    QList<int> m_mdbTypes;
    QList<int> m_scales;
    std::vector<MdbField> m_fields;
};

class JetDatabase : public SourceDatabase
{
public:
    // Reads the table catalog once and lists only user tables, so tableNames() returns no system
    // tables.
    JetDatabase(std::shared_ptr<JetHandle> handle, const QString& path)
        : m_handle(std::move(handle)), m_path(path)
    {
        MdbHandle* mdb = m_handle->mdb;
        if (!mdb_read_catalog(mdb, MDB_TABLE))
            throw Error(damaged(path, QStringLiteral("не удалось прочитать список таблиц")));
        for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
                m_tables << QString::fromUtf8(entry->object_name);
        }
    }

    QStringList tableNames() const override { return m_tables; }

    // Looks the name up among every table entry in the catalog, not only user tables. An unknown
    // name gets the same "cannot read table" message as an unreadable one.
    std::unique_ptr<SourceTable> openTable(const QString& name) override
    {
        MdbHandle* mdb = m_handle->mdb;
        MdbCatalogEntry* entry = nullptr;
        for (unsigned int i = 0; i < mdb->num_catalog && !entry; ++i) {
            auto* candidate = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (candidate->object_type == MDB_TABLE && QString::fromUtf8(candidate->object_name) == name)
                entry = candidate;
        }
        MdbTableDef* table = entry ? mdb_read_table(entry) : nullptr;
        if (!table)
            throw Error(damaged(m_path, QStringLiteral("не удалось прочитать таблицу ") + name));
        if (!mdb_read_columns(table)) {
            // Freed here because no JetTable owns the definition yet.
            mdb_free_tabledef(table);
            throw Error(damaged(m_path, QStringLiteral("не удалось прочитать столбцы таблицы ") + name));
        }
        // The new table shares the handle, so the file stays open while the table lives, even if
        // this database object is destroyed first.
        return std::make_unique<JetTable>(m_handle, table, int(mdb->f->jet_version), int(mdb->f->code_page));
    }

private:
    std::shared_ptr<JetHandle> m_handle;
    QString m_path;
    QStringList m_tables;
};

} // namespace

std::unique_ptr<SourceDatabase> OpenJetDatabase(const QString& path)
{
    // The header checks run before libmdb sees the file, so a file that is not Access, is too new,
    // has a bad size or has a password gets its own message.
    const JetFileCheck check = CheckJetFile(path);
    if (!check.problem.isEmpty())
        throw Error(check.problem);
    MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        throw Error(damaged(path, QStringLiteral("не удалось прочитать заголовок базы данных")));
    return std::make_unique<JetDatabase>(std::make_shared<JetHandle>(mdb), path);
}
