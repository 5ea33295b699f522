/*
 * Exercises the complaint exchange writer. Each test fills a six-column table through the fixture
 * and selects it as a data set whose first column is the record tag. It then writes the data set
 * with WriteComplaintDocument and checks the raw bytes of the file, the rows a TSXmlOVReader loads
 * back from it, or both. ValueText is also checked by itself for the text of each value. The comma
 * locale, the shared progress and the stop flag are process-wide, so the tests that change them
 * put them back before they end.
 */
#include "exchangeformat/TSXmlOVReader.h"
#include "exchangeformat/TSXmlOVWriter.h"
#include "framework/DataSet.h"
#include "framework/Progress.h"
#include "framework/sDate.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

#include <locale>

namespace {

// Returns the whole file. When the file cannot be opened, the test is marked failed but an empty
// array comes back, so the comparisons that follow fail instead of stopping the run.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A progress that asks to stop after a number of steps, as the break command of the progress window
// does.
class StoppingProgress : public NullProgress
{
public:
    explicit StoppingProgress(int stopAfter) : m_stopAfter(stopAfter) {}
    // Only counts calls and ignores the bool argument. With stopAfter 3, the first two calls do
    // nothing and the third raises the stop flag, which stays raised for every later call.
    void Step(bool) override
    {
        if (++m_steps >= m_stopAfter)
            SetStopFlag(true);
    }

private:
    int m_stopAfter;
    int m_steps = 0;
};

// A locale whose decimal separator is the comma, for the program (QLocale) and the C++ library.
class CommaLocale
{
public:
    // Saves the current default QLocale and the global C++ locale before replacing them, so the
    // destructor can restore both when the scope ends. The global std::locale takes over the new
    // facet and frees it with the last locale that uses it.
    CommaLocale() : m_qt(QLocale()), m_std(std::locale())
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        std::locale::global(std::locale(std::locale::classic(), new Comma));
    }
    ~CommaLocale()
    {
        QLocale::setDefault(m_qt);
        std::locale::global(m_std);
    }

private:
    // Changes only the decimal point. The base numpunct gives no grouping, so numbers formatted
    // through the C++ library differ from the classic locale only by the comma.
    struct Comma : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    QLocale m_qt;
    std::locale m_std;
};

class ExchangeWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pins the program clock, so anything derived from the current time is the same on every
        // run; the byte-for-byte comparison depends on that.
        SetClockOverride(QDateTime(QDate(2016, 2, 1), QTime(10, 11, 12)));
        // One column for each kind of value that gets formatted: integer, text, date, date-time
        // and real, plus a second text column that most rows leave null.
        database.exec(QStringLiteral("create table t (compl_id integer, d_name text, in_dat date, "
                                     "dateins datetime, cres_1_1 real, ex_1 text)"));
    }

    void addRow(const QVariantList& values)
    {
        // Binds the six values by position, in the order the table declares its columns; a default
        // QVariant becomes SQL null.
        database.exec(QStringLiteral("insert into t values (?, ?, ?, ?, ?, ?)"), values);
    }

    // Reuses the fixture's single data set, closing it first so the new SQL can be set and opened.
    // The constant TAG_ column names each record element. extraColumns must start with a comma
    // because it is spliced in right after TAG_. Ordering by compl_id fixes the record order in
    // the file. The returned pointer belongs to the fixture.
    DataSet* complaints(const QString& extraColumns = {})
    {
        DataSet* query = &exported;
        query->close();
        query->setSql(
            QStringLiteral("select 'COMPLAINT' as TAG_") + extraColumns +
            QStringLiteral(", compl_id, d_name, in_dat, dateins, cres_1_1, ex_1 from t order by compl_id"));
        query->open();
        return query;
    }

    // Writes the rows and reads them back.
    TSXmlOVReader& roundTrip(DataSet* rows)
    {
        // A failed write is reported, but reading goes on, so the reader's own errors show too.
        EXPECT_TRUE(WriteComplaintDocument(path(), rows));
        reader.SetFileName(path());
        reader.SetDocTag(QStringLiteral("COMPLAINT_DOC"));
        reader.SetRecordTag(QStringLiteral("COMPLAINT"));
        reader.SetActive(true);
        // After activation, LoadAll fills Table(); the tests read it through the returned reader.
        reader.LoadAll();
        return reader;
    }

    // The output file sits in the subfolder out under the test database's own folder.
    QString path() const { return database.file(QStringLiteral("out/compl.xml")); }

    TestDatabase database;
    DataSet exported{TDM::LocalConnection};
    // Declared before reader, which keeps a pointer to it. Members are built in order and
    // destroyed in reverse, so quiet outlives the reader.
    NullProgress quiet;
    TSXmlOVReader reader{&quiet};
};

TEST_F(ExchangeWriter, WritesASmallDocumentByteForByte)
{
    // The first row mixes every markup character, a null and a date-time with a time of day. The
    // second row has letters outside the code page, date-only text in the date-time column and a
    // whole number in the real column.
    addRow({1, QStringLiteral("Иванов & \"Сын\" <Ёлкин> '№5'"), QStringLiteral("2016-02-01"),
            QStringLiteral("2016-02-01 10:05:00"), 12.5, QVariant()});
    addRow({2, QStringLiteral("Łukasz Wąs"), QStringLiteral("2016-02-29"), QStringLiteral("2016-02-29"), 3,
            QStringLiteral("Отдел")});
    ASSERT_TRUE(WriteComplaintDocument(path(), complaints()));
    // The bytes are compared exactly, so any change to line endings, indentation, escaping or
    // header content breaks this check.
    EXPECT_EQ(readBytes(path()),
              readBytes(QStringLiteral(ORVELA_TEST_FIXTURES "/exchange/small_complaints.xml")));
}

TEST_F(ExchangeWriter, ValuesKeepTheirFormatsUnderACommaLocale)
{
    // Lives for the whole test, so both ValueText and the round trip below run with a comma as the
    // decimal separator. The expected dots show that the written numbers do not follow the locale.
    const CommaLocale comma;
    // An empty declaredType leaves the choice to the value's own QVariant type. A named type
    // decides whether text is read as a date.
    struct Case
    {
        QVariant value;
        QString declaredType;
        QString expected;
    };
    // A date-time at midnight loses its time part, and a time of day is written with seconds. ISO
    // text becomes dd.MM.yyyy only when declared date or datetime; text that is no date passes
    // through. 0.1 + 0.2 comes out as 0.3, 1e16 has no exponent and a 64-bit integer stays whole.
    // A null gives a null string.
    const Case cases[] = {
        {QDateTime(QDate(2016, 2, 1), QTime(0, 0)), {}, QStringLiteral("01.02.2016")},
        {QDateTime(QDate(2016, 2, 1), QTime(10, 5)), {}, QStringLiteral("01.02.2016 10:05:00")},
        {QDate(2016, 2, 1), {}, QStringLiteral("01.02.2016")},
        {QStringLiteral("2016-02-01"), QStringLiteral("date"), QStringLiteral("01.02.2016")},
        {QStringLiteral("2016-02-01 00:00:00"), QStringLiteral("datetime"), QStringLiteral("01.02.2016")},
        {QStringLiteral("2016-02-01 10:05:00"), QStringLiteral("datetime"),
         QStringLiteral("01.02.2016 10:05:00")},
        {QStringLiteral("2016-02-01"), QStringLiteral("text"), QStringLiteral("2016-02-01")},
        {QStringLiteral("не дата"), QStringLiteral("date"), QStringLiteral("не дата")},
        {12.5, {}, QStringLiteral("12.5")},
        {0.1 + 0.2, {}, QStringLiteral("0.3")},
        {-1234567.25, {}, QStringLiteral("-1234567.25")},
        {1e16, {}, QStringLiteral("10000000000000000")},
        {qlonglong(9000000000), {}, QStringLiteral("9000000000")},
        {QStringLiteral("1,5"), QStringLiteral("text"), QStringLiteral("1,5")},
        {QVariant(), QStringLiteral("date"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSXmlOVWriter::ValueText(c.value, c.declaredType), c.expected)
            << c.value.toString().toStdString() << " " << c.declaredType.toStdString();

    // A single row through the writer and the reader, to confirm the same formats survive the file
    // under the comma locale.
    addRow({1,
            QStringLiteral("x"),
            QStringLiteral("2016-02-01"),
            QStringLiteral("2016-02-01 10:05:00"),
            12.5,
            {}});
    roundTrip(complaints());
    EXPECT_EQ(reader.Table().fieldValue(QStringLiteral("cres_1_1")), QStringLiteral("12.5"));
    EXPECT_EQ(reader.Table().fieldValue(QStringLiteral("in_dat")), QStringLiteral("01.02.2016"));
    EXPECT_EQ(reader.Table().fieldValue(QStringLiteral("dateins")), QStringLiteral("01.02.2016 10:05:00"));
}

TEST_F(ExchangeWriter, MarkupCharactersAreEscapedAndReadBackUnchanged)
{
    // Already escaped text must be escaped again, and CDATA markers stay plain text. Blanks,
    // newlines and tabs must come back untrimmed and unchanged.
    const QStringList values = {
        QStringLiteral("A & B <c> \"d\" 'e'"),    QStringLiteral("&amp; stays &amp;"),
        QStringLiteral("]]> and <![CDATA[x]]>"),  QStringLiteral("  leading and trailing blanks  "),
        QStringLiteral("two\nlines\twith a tab"),
    };
    // compl_id is the index i, so ordering by it keeps the rows in list order, and value(i, ...)
    // can be compared to values[i].
    for (int i = 0; i < values.size(); ++i)
        addRow({i, values[i], {}, {}, {}, {}});
    roundTrip(complaints());
    const QByteArray bytes = readBytes(path());
    EXPECT_TRUE(bytes.contains("<d_name>A &amp; B &lt;c&gt; &quot;d&quot; &apos;e&apos;</d_name>"));
    // Each & is escaped once more, so &amp; becomes &amp;amp;.
    EXPECT_TRUE(bytes.contains("<d_name>&amp;amp; stays &amp;amp;</d_name>"));
    ASSERT_EQ(reader.Table().recordCount(), values.size());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(reader.Table().value(i, reader.Table().fieldIndex(QStringLiteral("d_name"))), values[i]);
}

TEST_F(ExchangeWriter, NullIsAnEmptyElementAndReadsBackAsNull)
{
    // Every column except compl_id is null, apart from ex_1, which holds an empty string. The loop
    // below expects ex_1 to read back as null too, so empty text and null end up the same.
    addRow({1, QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("")});
    roundTrip(complaints());
    const QByteArray bytes = readBytes(path());
    // Pins the CRLF line ending, the ten-space indent of a field, and an explicit start and end
    // tag rather than a self-closing one.
    EXPECT_TRUE(bytes.contains("\r\n          <d_name></d_name>\r\n"));
    EXPECT_TRUE(bytes.contains("<in_dat></in_dat>"));
    const MemTable& table = reader.Table();
    for (const char* column : {"d_name", "in_dat", "dateins", "cres_1_1", "ex_1"})
        EXPECT_TRUE(table.fieldIsNull(QString::fromLatin1(column))) << column;
    EXPECT_FALSE(table.fieldIsNull(QStringLiteral("compl_id")));
}

TEST_F(ExchangeWriter, CharactersOutsideTheCodePageSurviveAsCharacterReferences)
{
    // Mixes letters outside the code page, characters inside it and a code point beyond the 16-bit
    // range.
    const QString foreign = QStringLiteral("Łódź, Straße, ½, € № Ё, 😀, 中文");
    addRow({1, foreign, {}, {}, {}, {}});
    // Control characters are dropped: XML cannot carry them, even as references.
    addRow({2,
            QStringLiteral("a\x01"
                           "b\x1f"
                           "c\x7f"),
            {},
            {},
            {},
            {}});
    roundTrip(complaints());
    const QByteArray bytes = readBytes(path());
    // Letters missing from the code page become decimal references to their code points, while
    // ASCII stays raw. In Łódź, three of the four characters become references.
    EXPECT_TRUE(bytes.contains("&#321;&#243;d&#378;")) << bytes.toStdString();
    // The emoji becomes one reference to its full code point, not one for each UTF-16 surrogate.
    EXPECT_TRUE(bytes.contains("&#128512;"));
    EXPECT_TRUE(bytes.contains("\x88 \xb9 \xa8")) << "€ № Ё are in the code page";
    const int name = reader.Table().fieldIndex(QStringLiteral("d_name"));
    EXPECT_EQ(reader.Table().value(0, name), foreign);
    // \x01 and \x1f are gone, while \x7f is kept, since XML allows that character.
    EXPECT_EQ(reader.Table().value(1, name), QStringLiteral("abc\x7f"));
}

TEST_F(ExchangeWriter, LongValuesAreKeptWhole)
{
    QString longText;
    // 10 one-digit, 90 two-digit and 500 three-digit pieces of 10, 11 and 12 characters give 7090
    // characters, well past the 5000 asserted below.
    for (int i = 0; i < 600; ++i)
        longText += QStringLiteral("Жалоба %1. ").arg(i);
    ASSERT_GT(longText.size(), 5000);
    addRow({1, longText, {}, {}, {}, {}});
    roundTrip(complaints());
    EXPECT_EQ(reader.Table().fieldValue(QStringLiteral("d_name")), longText);
}

TEST_F(ExchangeWriter, TheAttributeColumnGoesIntoTheRecordTag)
{
    addRow({1, QStringLiteral("x"), {}, {}, {}, {}});
    // The attribute column's text is copied into the record start tag as it stands. The reader
    // gives it back as a TAG_ATTR_ field after the element fields, while TAG_ itself never becomes
    // a field.
    roundTrip(complaints(QStringLiteral(", 'a=\"1\" b=\"x\"' as TAG_ATTR_")));
    // The record tag is indented eight spaces, two fewer than its fields.
    EXPECT_TRUE(
        readBytes(path()).contains("\r\n        <COMPLAINT a=\"1\" b=\"x\">\r\n          <compl_id>1"));
    EXPECT_EQ(reader.Table().fieldValue(QStringLiteral("TAG_ATTR_")), QStringLiteral("a=\"1\" b=\"x\""));
    EXPECT_EQ(reader.Table().fieldNames(),
              QStringList({QStringLiteral("compl_id"), QStringLiteral("d_name"), QStringLiteral("in_dat"),
                           QStringLiteral("dateins"), QStringLiteral("cres_1_1"), QStringLiteral("ex_1"),
                           QStringLiteral("TAG_ATTR_")}));
}

TEST_F(ExchangeWriter, CancellingLeavesAnUnfinishedFile)
{
    for (int i = 1; i <= 5; ++i)
        addRow({i, QStringLiteral("x"), {}, {}, {}, {}});
    // The third Step call raises the stop flag; with five rows, the file is expected to hold two
    // records.
    StoppingProgress progress(3);
    SetSharedProgress(nullptr, &progress);
    SetStopFlag(true); // a request left from an earlier operation does not count
    const bool finished = WriteComplaintDocument(path(), complaints());
    // Shared progress and the stop flag are process-wide, so both are reset before any check,
    // leaving nothing behind for later tests.
    SetSharedProgress(nullptr, nullptr);
    SetStopFlag(false);
    EXPECT_FALSE(finished);
    const QByteArray bytes = readBytes(path());
    EXPECT_EQ(bytes.count("<COMPLAINT>"), 2);
    EXPECT_FALSE(bytes.contains("</MAIN>"));
    reader.SetFileName(path());
    reader.SetDocTag(QStringLiteral("COMPLAINT_DOC"));
    reader.SetRecordTag(QStringLiteral("COMPLAINT"));
    // Without the closing root tag the file is not well formed, so activation throws and the
    // reader stays inactive.
    EXPECT_ANY_THROW(reader.SetActive(true));
    EXPECT_FALSE(reader.Active());
}

TEST_F(ExchangeWriter, AnEmptyDataSetGivesAnEmptyDocument)
{
    // Even with no rows, the whole nesting is written, with an empty COMPLAINT_DOC and nothing
    // after the closing root tag.
    ASSERT_TRUE(WriteComplaintDocument(path(), complaints()));
    EXPECT_TRUE(readBytes(path()).endsWith("\r\n      <COMPLAINT_DOC>\r\n      </COMPLAINT_DOC>\r\n    "
                                           "</DOCUMENTS>\r\n  </DATAMAIN>\r\n</MAIN>"));
    reader.SetFileName(path());
    reader.SetDocTag(QStringLiteral("COMPLAINT_DOC"));
    reader.SetRecordTag(QStringLiteral("COMPLAINT"));
    reader.SetActive(true);
    // With no records, the reader stays inactive, yet the header has already been read.
    EXPECT_FALSE(reader.Active());
    EXPECT_EQ(reader.Header().Protocol, QStringLiteral("COMPLAINT_REESTR"));
}

} // namespace
