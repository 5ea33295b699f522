/*
 * Tests the Jet database reader against sample files and a reference exporter: mdb-tables for the
 * table names and MdbExport for the rows. Each sample must report its format version, list the
 * same tables, and give the same rows and values, with compare deciding for each column type what
 * counts as equal. Smaller tests cover the column types and currency text of one sample, dates the
 * reference cannot print, the decoding of compressed and plain text, the day-number date
 * conversion and the currency text. The last part writes broken, shortened, password-marked and
 * missing copies into a temporary directory; both CheckJetFile and OpenJetDatabase must refuse
 * each one with its message.
 */
#include "MigrationFixture.h"
#include "framework/Error.h"
#include "migration/JetFile.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QString sample(const QString& name)
{
    // Builds the path of a sample inside the JetSamples() directory.
    return JetSamples() + QLatin1Char('/') + name;
}

QStringList referenceTables(const QString& file)
{
    // mdb-tables -1 prints one table name per line. The call waits at most 60 s, and
    // SkipEmptyParts drops the empty piece after the last newline.
    QProcess process;
    process.start(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), file});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The reference prints a date it cannot convert (before 1900 or after about 2700) as day 0.
bool referenceLacksDate(const QString& text)
{
    // A reference date printed with day 00 is recognised by "-00 " before the time part.
    return text.contains(QLatin1String("-00 "));
}

// Compares one value of the reader with the field the reference printed for it; the problem's
// text, empty when they agree.
QString compare(const QVariant& value, SourceType type, const CsvField& field)
{
    // Every type except Boolean treats null or invalid as a match only for an empty, unquoted
    // field, so a quoted empty string is not taken for NULL. Boolean falls through to the integer
    // comparison.
    if (type != SourceType::Boolean && (value.isNull() || !value.isValid()))
        return field.text.isEmpty() && !field.quoted ? QString()
                                                     : QStringLiteral("NULL, ожидалось ") + field.text;
    switch (type) {
    case SourceType::Text:
    case SourceType::Memo:
    case SourceType::Guid:
    case SourceType::Currency:
    case SourceType::Numeric:
        // These types are compared as exact text, so a currency value must keep its four decimals,
        // for example "18.0000".
        return value.toString() == field.text ? QString()
                                              : value.toString() + QStringLiteral(" != ") + field.text;
    case SourceType::Boolean:
    case SourceType::Byte:
    case SourceType::Integer:
    case SourceType::Long:
        return QString::number(value.toLongLong()) == field.text
                   ? QString()
                   : value.toString() + QStringLiteral(" != ") + field.text;
    case SourceType::Single:
        // Both sides are rounded to float before comparing, so the differing digits the two sides
        // print do not matter.
        return float(value.toDouble()) == std::strtof(field.text.toLatin1().constData(), nullptr)
                   ? QString()
                   : value.toString() + QStringLiteral(" != ") + field.text;
    case SourceType::Double: {
        const double expected = std::strtod(field.text.toLatin1().constData(), nullptr);
        // This is a relative tolerance of 1e-15 of the expected value; when the reference prints
        // 0, only an exact 0 passes.
        return std::fabs(value.toDouble() - expected) <= 1e-15 * std::fabs(expected)
                   ? QString()
                   : value.toString() + QStringLiteral(" != ") + field.text;
    }
    case SourceType::DateTime: {
        // Dates the reference could not print are not compared at all.
        if (referenceLacksDate(field.text))
            return {};
        const QString text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return text == field.text ? QString() : text + QStringLiteral(" != ") + field.text;
    }
    case SourceType::Binary: {
        // Binary values are compared as upper-case hex; the message does not repeat the bytes.
        const QString hex = QString::fromLatin1(value.toByteArray().toHex().toUpper());
        return hex == field.text ? QString() : QStringLiteral("двоичное значение другое");
    }
    }
    // This is reached only for a type the switch does not list.
    return QStringLiteral("неизвестный тип");
}

// A sample file and the format version CheckJetFile must report for it.
struct SampleFile
{
    const char* name;
    int version;
};

class JetSampleFiles : public ::testing::TestWithParam<SampleFile>
{
};

TEST_P(JetSampleFiles, EveryTableReadsAsTheReferenceExporterPrintsIt)
{
    REQUIRE_JET_SAMPLES();
    const QString file = sample(QString::fromLatin1(GetParam().name));
    // The version is checked before opening, and the table list must match the reference in
    // content and order.
    EXPECT_EQ(CheckJetFile(file).version, GetParam().version);
    const std::unique_ptr<SourceDatabase> database = OpenJetDatabase(file);
    ASSERT_EQ(database->tableNames(), referenceTables(file));
    for (const QString& name : database->tableNames()) {
        SCOPED_TRACE(name.toStdString());
        const std::unique_ptr<SourceTable> table = database->openTable(name);
        const QList<CsvRow> reference = MdbExport(file, name);
        QList<QVariantList> rows;
        QVariantList row;
        while (table->next(row))
            rows << row;
        // A row count mismatch stops this table before rows are indexed. The table's declared
        // count must also equal the rows actually read.
        ASSERT_EQ(rows.size(), reference.size());
        EXPECT_EQ(table->declaredRowCount(), rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            ASSERT_EQ(rows[r].size(), table->columns().size());
            // Row numbers in messages count from 1.
            ASSERT_EQ(reference[r].size(), table->columns().size()) << "строка " << r + 1;
            for (int c = 0; c < table->columns().size(); ++c) {
                const QString problem = compare(rows[r][c], table->columns()[c].type, reference[r][c]);
                EXPECT_TRUE(problem.isEmpty())
                    << "строка " << r + 1 << ", столбец " << table->columns()[c].name.toStdString() << ": "
                    << problem.toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, JetSampleFiles,
                         ::testing::Values(SampleFile{"nwind.mdb", 0}, SampleFile{"DateTestDatabase.mdb", 1},
                                           SampleFile{"ASampleDatabase.accdb", 2}));

TEST(JetReader, ReadsTheColumnKindsOfTheSamples)
{
    REQUIRE_JET_SAMPLES();
    const std::unique_ptr<SourceDatabase> database = OpenJetDatabase(sample(QStringLiteral("nwind.mdb")));
    const std::unique_ptr<SourceTable> products = database->openTable(QStringLiteral("Products"));
    QList<SourceType> types;
    for (const SourceColumn& column : products->columns())
        types << column.type;
    EXPECT_EQ(types,
              QList<SourceType>({SourceType::Long, SourceType::Text, SourceType::Long, SourceType::Long,
                                 SourceType::Text, SourceType::Currency, SourceType::Integer,
                                 SourceType::Integer, SourceType::Integer, SourceType::Boolean}));
    // The first column is an autonumber, and the Currency column reads as text with four decimals.
    EXPECT_TRUE(products->columns().first().autoNumber);
    QVariantList row;
    ASSERT_TRUE(products->next(row));
    EXPECT_EQ(row[5], QVariant(QStringLiteral("18.0000")));
}

// Dates the reference exporter cannot print: before 1900, long before 1000 and the year 9999.
TEST(JetReader, DatesOutsideTheTwentiethCenturyKeepTheirDay)
{
    REQUIRE_JET_SAMPLES();
    const std::unique_ptr<SourceDatabase> database =
        OpenJetDatabase(sample(QStringLiteral("DateTestDatabase.mdb")));
    const std::unique_ptr<SourceTable> table = database->openTable(QStringLiteral("DateTest"));
    QStringList dates;
    QVariantList row;
    // Column 0 is skipped; the three date columns are reduced to their day, which is the part this
    // test pins.
    while (table->next(row))
        dates << row[1].toDateTime().date().toString(Qt::ISODate) + QLatin1Char(' ') +
                     row[2].toDateTime().date().toString(Qt::ISODate) + QLatin1Char(' ') +
                     row[3].toDateTime().date().toString(Qt::ISODate);
    EXPECT_EQ(dates, QStringList({QStringLiteral("2021-12-02 2021-12-02 2021-12-02"),
                                  QStringLiteral("9999-01-01 9999-01-01 9999-01-01"),
                                  QStringLiteral("1898-01-01 1899-01-01 1900-01-01"),
                                  QStringLiteral("0632-01-01 0633-01-01 0634-01-01"),
                                  QStringLiteral("2021-12-02 2021-12-02 2021-12-02"),
                                  QStringLiteral("2021-12-02 2021-12-02 2021-12-02")}));
}

TEST(JetText, CompressedAndPlainUnicodeAndTheCodePageOfJet3)
{
    // "Иванов 00123": compressed, the digits and the blank one byte each, the Cyrillic two.
    QByteArray compressed("\xFF\xFE", 2);
    // After the marker, a zero byte switches to two-byte little-endian characters and the next
    // zero switches back to one byte each; c != 0 skips the literal's terminator.
    compressed.append('\0');
    for (const char16_t c : u"Иванов")
        if (c != 0)
            compressed.append(char(c & 0xFF)).append(char(c >> 8));
    compressed.append('\0');
    compressed.append(" 00123");
    // The second argument selects Unicode decoding; the code page passed with it does not change
    // the Cyrillic result.
    EXPECT_EQ(DecodeJetText(compressed, 1, 1252), QStringLiteral("Иванов 00123"));

    // Without the marker, the bytes are read as plain two-byte little-endian text.
    QByteArray plain;
    for (const char16_t c : u"Ёлка №5")
        if (c != 0)
            plain.append(char(c & 0xFF)).append(char(c >> 8));
    EXPECT_EQ(DecodeJetText(plain, 1, 1252), QStringLiteral("Ёлка №5"));

    // With 0 as the second argument, the bytes are read in the given code page, so the same
    // decoder serves both single-byte samples.
    EXPECT_EQ(DecodeJetText(QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2"), 0, 1251), QStringLiteral("Привет"));
    EXPECT_EQ(DecodeJetText(QByteArray("Ums\xE4tze"), 0, 1252), QStringLiteral("Umsätze"));
}

TEST(JetText, LongCompressedTextKeepsEveryCharacter)
{
    // A memo of 100,000 characters alternating Latin and Cyrillic runs.
    QByteArray bytes("\xFF\xFE", 2);
    QString expected;
    // 10,000 rounds of ten characters make 100,000 characters, and the mode switches 20,000 times.
    for (int i = 0; i < 10000; ++i) {
        bytes.append("abcde");
        expected += QStringLiteral("abcde");
        bytes.append('\0');
        for (const char16_t c : u"жзикл")
            if (c != 0)
                bytes.append(char(c & 0xFF)).append(char(c >> 8));
        expected += QStringLiteral("жзикл");
        bytes.append('\0');
    }
    EXPECT_EQ(DecodeJetText(bytes, 1, 1252), expected);
}

TEST(JetDates, DaysAndTheFractionOfTheDay)
{
    const struct
    {
        double value;
        const char* expected;
    } cases[] = {
        {0.0, "1899-12-30 00:00:00"},         {2.5, "1900-01-01 12:00:00"},
        {-1.25, "1899-12-29 06:00:00"},       {-728.0, "1898-01-01 00:00:00"},
        {17875.0, "1948-12-08 00:00:00"},     {25569.75, "1970-01-01 18:00:00"},
        {0.999999999, "1899-12-31 00:00:00"}, {45000.5 + 1.0 / 86400.0, "2023-03-15 12:00:01"},
    };
    // The whole part counts days from day 0 and the fraction gives the time of day. For -1.25, the
    // day goes one back and the time is a quarter day forward, 06:00. 0.999999999 gives
    // 86399.99991 s, which rounds up to the next midnight, so times are rounded to whole seconds.
    for (const auto& c : cases)
        EXPECT_EQ(JetDateTime(c.value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString(),
                  c.expected)
            << c.value;
    // Values far outside the supported range, and NaN, give an invalid QDateTime.
    EXPECT_FALSE(JetDateTime(3.0e6).isValid());
    EXPECT_FALSE(JetDateTime(-7.0e5).isValid());
    EXPECT_FALSE(JetDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
}

TEST(JetCurrency, FourDecimalsExactly)
{
    // The integer counts ten-thousandths: 19955000 is 1995.5000 and -5 is -0.0005. Both extremes
    // of qint64 must print exactly.
    EXPECT_EQ(JetCurrencyText(0), QStringLiteral("0.0000"));
    EXPECT_EQ(JetCurrencyText(19955000), QStringLiteral("1995.5000"));
    EXPECT_EQ(JetCurrencyText(12345), QStringLiteral("1.2345"));
    EXPECT_EQ(JetCurrencyText(-5), QStringLiteral("-0.0005"));
    EXPECT_EQ(JetCurrencyText(std::numeric_limits<qint64>::max()), QStringLiteral("922337203685477.5807"));
    EXPECT_EQ(JetCurrencyText(std::numeric_limits<qint64>::min()), QStringLiteral("-922337203685477.5808"));
}

// ---- files the reader refuses ----

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // Gives an empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString writeCopy(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    // The path is returned even when writing fails.
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// A database password as the formats store it: XORed into the masked header at 0x42 (from Jet 4 on
// in UTF-16).
QByteArray withPassword(QByteArray bytes, const QByteArray& password)
{
    // The bytes are taken by value, so the change lands in a copy.
    for (int i = 0; i < password.size(); ++i)
        bytes[0x42 + i] = char(bytes[0x42 + i] ^ password[i]);
    return bytes;
}

TEST(JetFileRefused, EachReasonHasItsMessage)
{
    REQUIRE_JET_SAMPLES();
    QTemporaryDir dir;
    const QByteArray jet3 = readAll(sample(QStringLiteral("nwind.mdb")));
    const QByteArray jet4 = readAll(sample(QStringLiteral("DateTestDatabase.mdb")));
    const QByteArray accdb = readAll(sample(QStringLiteral("ASampleDatabase.accdb")));
    QByteArray unknownFormat = accdb;
    // One header byte is overwritten with a value the reader must refuse as an unreadable format.
    unknownFormat[0x14] = char(0x20);

    const struct
    {
        QString file;
        QString message;
    } cases[] = {
        {writeCopy(dir, QStringLiteral("text.mdb"), "Это не база данных\n"),
         QStringLiteral("не является базой данных Access")},
        {writeCopy(dir, QStringLiteral("cut.mdb"), jet3.left(jet3.size() / 2 + 100)),
         QStringLiteral("поврежден")},
        {writeCopy(dir, QStringLiteral("header.mdb"), jet4.left(0x40)), QStringLiteral("поврежден")},
        {writeCopy(dir, QStringLiteral("locked3.mdb"), withPassword(jet3, "secret")),
         QStringLiteral("защищена паролем")},
        {writeCopy(dir, QStringLiteral("locked4.mdb"), withPassword(jet4, QByteArray("s\0e\0c", 5))),
         QStringLiteral("защищена паролем")},
        {writeCopy(dir, QStringLiteral("locked.accdb"), withPassword(accdb, QByteArray("x\0", 2))),
         QStringLiteral("защищена паролем")},
        {writeCopy(dir, QStringLiteral("future.accdb"), unknownFormat),
         QStringLiteral("не удается прочитать")},
        {dir.filePath(QStringLiteral("missing.mdb")), QStringLiteral("файл не найден")},
    };
    // Every broken copy, and the path never written, is checked twice: CheckJetFile must report
    // the message, and OpenJetDatabase must throw an Error containing it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_TRUE(CheckJetFile(c.file).problem.contains(c.message))
            << CheckJetFile(c.file).problem.toStdString();
        try {
            OpenJetDatabase(c.file);
            ADD_FAILURE() << "файл открыт";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(c.message)) << e.text().toStdString();
        }
    }
}

TEST(JetFileRefused, TheSamplesPassTheChecks)
{
    REQUIRE_JET_SAMPLES();
    // The untouched samples report no problem at all.
    for (const char* name : {"nwind.mdb", "DateTestDatabase.mdb", "ASampleDatabase.accdb"})
        EXPECT_EQ(CheckJetFile(sample(QString::fromLatin1(name))).problem, QString()) << name;
}

} // namespace
