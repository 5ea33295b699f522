/*
 * Tests TSXmlOVReader, which reads the records of one tag inside one document element of a
 * Windows-1251 XML exchange file into a MemTable. open() writes the document and then sets the
 * file, the document tag and the record tag before activating the reader. Activation reads the
 * header, fixes the columns and the record count, and leaves the table on the first record;
 * LoadAll then fills the table with every record. The tests cover the header, column order, nulls,
 * attributes, refused files and deactivation.
 */
#include "exchangeformat/Cp1251.h"
#include "exchangeformat/TSXmlOVReader.h"
#include "framework/Error.h"
#include "framework/Progress.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

class ExchangeReader : public ::testing::Test
{
protected:
    // Writes the document (Windows-1251, with its declaration) and activates a reader of
    // COMPLAINT records on it.
    void open(const QString& body)
    {
        // The text is encoded to Windows-1251, so the bytes match the declaration put in front of
        // the body.
        folder.writeFile(
            QStringLiteral("in.xml"),
            EncodeCp1251Xml(
                QString(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n") + body)));
        reader.SetFileName(folder.file(QStringLiteral("in.xml")));
        reader.SetDocTag(QStringLiteral("COMPLAINT_DOC"));
        reader.SetRecordTag(QStringLiteral("COMPLAINT"));
        // Activated last: changing a tag deactivates the reader, so setting tags after this would
        // undo it.
        reader.SetActive(true);
    }

    static QString document(const QString& records, const QString& root = QStringLiteral("MAIN"),
                            const QString& header = {})
    {
        // The header goes directly under the root, before DATAMAIN; the records go inside
        // COMPLAINT_DOC.
        return QLatin1Char('<') + root + QLatin1Char('>') + header +
               QStringLiteral("<DATAMAIN><DOCUMENTS><COMPLAINT_DOC>") + records +
               QStringLiteral("</COMPLAINT_DOC></DOCUMENTS></DATAMAIN></") + root + QLatin1Char('>');
    }

    const MemTable& table() const { return reader.Table(); }
    QString at(int row, const char* column) const
    {
        // Looks the column up by name and reads it at the given row.
        return table().value(row, table().fieldIndex(QString::fromLatin1(column)));
    }

    TestProgramFolder folder;
    NullProgress quiet;
    // The reader keeps a pointer to quiet; quiet is declared first, so it is built before the
    // reader and destroyed after it.
    TSXmlOVReader reader{&quiet};
};

TEST_F(ExchangeReader, ReadsTheHeader)
{
    open(document(
        QStringLiteral("<COMPLAINT><a>1</a></COMPLAINT>"), QStringLiteral("MAIN"),
        QStringLiteral("<PROTOCOL>COMPLAINT_REESTR</PROTOCOL><VER>1.0</VER><CREATE_BY>Орвела</CREATE_BY>"
                       "<CREATE_TIME>2016-02-01T10:11:12</CREATE_TIME><APP_BUILD>77</APP_BUILD>"
                       "<TITLE>Реестр</TITLE><ECP>подпись</ECP>")));
    const TSXmlOVHeader& header = reader.Header();
    EXPECT_EQ(header.Protocol, QStringLiteral("COMPLAINT_REESTR"));
    EXPECT_EQ(header.Ver, QStringLiteral("1.0"));
    EXPECT_EQ(header.CreateBy, QStringLiteral("Орвела"));
    // CREATE_TIME in ISO form is parsed into a QDateTime.
    EXPECT_EQ(header.CreateTime, QDateTime(QDate(2016, 2, 1), QTime(10, 11, 12)));
    EXPECT_EQ(header.AppBuild, QStringLiteral("77"));
    EXPECT_EQ(header.Title, QStringLiteral("Реестр"));
    EXPECT_EQ(header.Ecp, QStringLiteral("подпись"));
}

TEST_F(ExchangeReader, ColumnsFollowTheirFirstAppearanceAndMissingValuesAreNull)
{
    open(document(QStringLiteral("<COMPLAINT><a>1</a><b>2</b><c/></COMPLAINT>"
                                 "<COMPLAINT><c>3</c><a>4</a></COMPLAINT>"
                                 "<COMPLAINT><b></b></COMPLAINT>")));
    ASSERT_TRUE(reader.Active());
    EXPECT_EQ(reader.RecordCount(), 3);
    // Columns come in the order they first appear in the first record, and TAG_ATTR_ is appended
    // last. The count of 3 is known before LoadAll.
    EXPECT_EQ(table().fieldNames(), QStringList({QStringLiteral("a"), QStringLiteral("b"),
                                                 QStringLiteral("c"), QStringLiteral("TAG_ATTR_")}));
    reader.LoadAll();
    ASSERT_EQ(table().recordCount(), 3);
    EXPECT_EQ(table().recNo(), 0);
    EXPECT_EQ(at(0, "a"), QStringLiteral("1"));
    // An empty element such as <c/> is read as null, just like an absent one.
    EXPECT_TRUE(table().isNull(0, table().fieldIndex(QStringLiteral("c"))));
    EXPECT_EQ(at(1, "c"), QStringLiteral("3"));
    EXPECT_EQ(at(1, "a"), QStringLiteral("4"));
    EXPECT_TRUE(table().isNull(1, table().fieldIndex(QStringLiteral("b"))));
    // The third record has only an empty b, so every column of its row is null.
    for (int column = 0; column < table().fieldCount(); ++column)
        EXPECT_TRUE(table().isNull(2, column)) << column;
}

TEST_F(ExchangeReader, AFileWithOneRecordHasAllItsColumns)
{
    open(document(QStringLiteral("<COMPLAINT><compl_id>7</compl_id><d_name>Иванов</d_name></COMPLAINT>")));
    ASSERT_TRUE(reader.Active());
    EXPECT_EQ(table().fieldNames(), QStringList({QStringLiteral("compl_id"), QStringLiteral("d_name"),
                                                 QStringLiteral("TAG_ATTR_")}));
    EXPECT_EQ(table().recordCount(), 1) << "the active reader stands on the first record";
    EXPECT_EQ(table().fieldValue(QStringLiteral("d_name")), QStringLiteral("Иванов"));
    reader.LoadAll();
    ASSERT_EQ(table().recordCount(), 1);
    EXPECT_EQ(FieldInt(QStringLiteral("compl_id"), table()), 7);
    // With no attributes on the record, TAG_ATTR_ stays null.
    EXPECT_TRUE(table().fieldIsNull(QStringLiteral("TAG_ATTR_")));
}

TEST_F(ExchangeReader, AttributesOfARecordAreCollected)
{
    open(document(QStringLiteral("<COMPLAINT a=\"1\" b='x'><v>1</v></COMPLAINT>"
                                 "<COMPLAINT c=\"&lt;&amp;&quot;\"><v>2</v></COMPLAINT>")));
    reader.LoadAll();
    // Attributes are joined as name="value" with single spaces, and single quotes become double
    // quotes.
    EXPECT_EQ(at(0, "TAG_ATTR_"), QStringLiteral("a=\"1\" b=\"x\""));
    // Written back into a tag as it is, the text must stay well-formed.
    EXPECT_EQ(at(1, "TAG_ATTR_"), QStringLiteral("c=\"&lt;&amp;&quot;\""));
}

TEST_F(ExchangeReader, ARootOtherThanMainIsReadWithoutAHeader)
{
    open(document(QStringLiteral("<COMPLAINT><v>1</v></COMPLAINT><COMPLAINT><v>2</v></COMPLAINT>"),
                  QStringLiteral("ROOT"),
                  QStringLiteral("<PROTOCOL>COMPLAINT_REESTR</PROTOCOL><VER>1.0</VER>")));
    ASSERT_TRUE(reader.Active());
    reader.LoadAll();
    EXPECT_EQ(table().recordCount(), 2);
    EXPECT_EQ(at(1, "v"), QStringLiteral("2"));
    // Under a root other than MAIN, the header elements are ignored and every header field stays
    // empty or invalid.
    EXPECT_TRUE(reader.Header().Protocol.isEmpty());
    EXPECT_TRUE(reader.Header().Ver.isEmpty());
    EXPECT_FALSE(reader.Header().CreateTime.isValid());
}

TEST_F(ExchangeReader, AValueElementAbsentFromTheFirstRecordFailsTheLoad)
{
    open(document(
        QStringLiteral("<COMPLAINT><a>1</a></COMPLAINT><COMPLAINT><a>2</a><extra>x</extra></COMPLAINT>")));
    ASSERT_TRUE(reader.Active());
    try {
        reader.LoadAll();
        FAIL() << "the load must fail";
    } catch (const Error& e) {
        // The columns are fixed by the first record, so "extra" in the second throws an Error that
        // names it.
        EXPECT_TRUE(e.text().contains(QStringLiteral("extra"))) << e.what();
    }
    EXPECT_TRUE(table().isEmpty()) << "nothing half loaded";
}

TEST_F(ExchangeReader, AFileWithoutTheExpectedRecordsLeavesTheReaderInactive)
{
    open(document(QStringLiteral("<FORM><a>1</a></FORM>")));
    // The file has no COMPLAINT records, so activation leaves the reader inactive and LoadAll does
    // nothing.
    EXPECT_FALSE(reader.Active());
    EXPECT_EQ(reader.RecordCount(), 0);
    reader.LoadAll();
    EXPECT_TRUE(table().isEmpty());
}

TEST_F(ExchangeReader, RecordsOutsideTheDocumentElementAreNotCounted)
{
    // A COMPLAINT directly under MAIN lies outside COMPLAINT_DOC, so its x column never appears.
    open(QStringLiteral("<MAIN><COMPLAINT><x>0</x></COMPLAINT>") +
         QStringLiteral("<DATAMAIN><DOCUMENTS><COMPLAINT_DOC><COMPLAINT><a>1</a></COMPLAINT></COMPLAINT_DOC>"
                        "</DOCUMENTS></DATAMAIN></MAIN>"));
    ASSERT_TRUE(reader.Active());
    reader.LoadAll();
    EXPECT_EQ(table().fieldNames(), QStringList({QStringLiteral("a"), QStringLiteral("TAG_ATTR_")}));
    EXPECT_EQ(table().recordCount(), 1);
}

TEST_F(ExchangeReader, AMalformedFileIsRefused)
{
    // The mismatched end tag makes activation inside open() throw an Error; a file that does not
    // exist throws as well.
    EXPECT_THROW(open(QStringLiteral("<MAIN><DATAMAIN><COMPLAINT_DOC><COMPLAINT><a>1</b></COMPLAINT>")),
                 Error);
    EXPECT_FALSE(reader.Active());
    reader.SetFileName(folder.file(QStringLiteral("missing.xml")));
    EXPECT_THROW(reader.SetActive(true), Error);
}

TEST_F(ExchangeReader, ChangingTheFileDeactivates)
{
    open(document(QStringLiteral("<COMPLAINT><a>1</a></COMPLAINT>")));
    ASSERT_TRUE(reader.Active());
    // Changing the record tag deactivates the reader and clears its columns.
    reader.SetRecordTag(QStringLiteral("FORM"));
    EXPECT_FALSE(reader.Active());
    EXPECT_EQ(table().fieldCount(), 0);
}

} // namespace
