/*
 * Checks that TSXmlOVReader refuses malformed or suspicious exchange files with a Russian message
 * that names the file, and that anything the writer writes reads back. document() wraps records in
 * the MAIN/DATAMAIN/DOCUMENTS/COMPLAINT_DOC frame under a Windows-1251 declaration, with a
 * PROTOCOL header by default. The HostileFile fixture's readError() opens and fully loads a file
 * and returns the error text, or an empty string. Parameterised cases match each refusal reason;
 * further tests check the parser's own messages, the import protocol, and a writer-to-reader round
 * trip over almost every character.
 */
#include "ExchangeFiles.h"

#include "exchange/ExchangeImport.h"
#include "exchangeformat/TSXmlOVReader.h"
#include "exchangeformat/TSXmlOVWriter.h"
#include "framework/Error.h"
#include "framework/ImportProtocol.h"
#include "framework/Progress.h"
#include "support/TestEnv.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The declaration ends in CR LF. Cases that need a frame other than document()'s build on it
// directly.
const QByteArray Declaration = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n";

// The header sits before DATAMAIN and can be replaced, as the HeaderTwice and NestedTooDeep cases
// do.
QByteArray document(const QByteArray& records,
                    const QByteArray& header = "<PROTOCOL>COMPLAINT_REESTR</PROTOCOL>")
{
    return Declaration + "<MAIN>" + header + "<DATAMAIN><DOCUMENTS><COMPLAINT_DOC>" + records +
           "</COMPLAINT_DOC></DOCUMENTS></DATAMAIN></MAIN>";
}

struct HostileCase
{
    const char* name;
    QByteArray bytes;
    const char* reason; // a part of the refusal's text
};

// Files that the reader cannot read faithfully: each is refused with its reason, never read
// differently from what it says.
class HostileFile : public ::testing::TestWithParam<HostileCase>
{
protected:
    // The error of reading the whole file; empty when it was read.
    QString readError(const QString& path)
    {
        // Errors from SetActive (opening) and from LoadAll (reading every record) both come back
        // as text.
        TSXmlOVReader reader(&quiet);
        reader.SetFileName(path);
        reader.SetDocTag(QStringLiteral("COMPLAINT_DOC"));
        reader.SetRecordTag(QStringLiteral("COMPLAINT"));
        try {
            reader.SetActive(true);
            reader.LoadAll();
        } catch (const Error& e) {
            return e.text();
        }
        return {};
    }

    // Each test gets its own folder for the files it writes.
    TestProgramFolder folder;
    NullProgress quiet;
};

QByteArray hugeValue()
{
    // The value is 1048577 bytes, one byte past 1 << 20.
    return document("<COMPLAINT><a>" + QByteArray((1 << 20) + 1, 'x') + "</a></COMPLAINT>");
}

QByteArray deeplyNested()
{
    // 300 nested elements go into the header, beyond the 256 levels named in the reason.
    return document("<COMPLAINT><a>1</a></COMPLAINT>",
                    QByteArray("<b>").repeated(300) + QByteArray("</b>").repeated(300));
}

QByteArray longAttribute()
{
    // 10000001 characters, one more than the limit named in the reason.
    return document("<COMPLAINT n=\"" + QByteArray(10000001, 'x') + "\"><a>1</a></COMPLAINT>");
}

QByteArray cutOff()
{
    const QByteArray whole = document("<COMPLAINT><a>1</a><b>2</b></COMPLAINT>");
    // The bytes stop just before "<b>", so the record and every outer element stay open.
    return whole.left(whole.indexOf("<b>"));
}

// Each reason is a substring of the expected error. Record numbers start at 1. "B" and "b" count
// as the same element, and bytes written as UTF-8 under a Windows-1251 declaration are refused
// rather than read as other letters.
const HostileCase Cases[] = {
    {"ValueTwiceInTheFirstRecord", document("<COMPLAINT><a>2</a><a>99</a></COMPLAINT>"),
     "элемент a повторяется в записи 1"},
    {"ValueTwiceInAnotherCase",
     document("<COMPLAINT><a>1</a><b>1</b></COMPLAINT><COMPLAINT><a>2</a><B>9</B><b>9</b></COMPLAINT>"),
     "повторяется в записи 2"},
    {"Doctype",
     Declaration +
         "<!DOCTYPE MAIN [<!ENTITY x \"99\">]><MAIN><DATAMAIN><DOCUMENTS><COMPLAINT_DOC><COMPLAINT><a>&x;</a>"
         "</COMPLAINT></COMPLAINT_DOC></DOCUMENTS></DATAMAIN></MAIN>",
     "DOCTYPE"},
    {"ExternalEntity",
     Declaration +
         "<!DOCTYPE MAIN [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><MAIN><DATAMAIN><DOCUMENTS>"
         "<COMPLAINT_DOC><COMPLAINT><a>&x;</a></COMPLAINT></COMPLAINT_DOC></DOCUMENTS></DATAMAIN></MAIN>",
     "DOCTYPE"},
    {"UndefinedEntity", document("<COMPLAINT><a>&x;</a></COMPLAINT>"), "Ошибка чтения XML-файла"},
    {"Gzip", QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + QByteArray(64, '\0'),
     "сжат архиватором"},
    {"Utf8DeclaredWindows1251", document(QStringLiteral("<COMPLAINT><a>Иванов</a></COMPLAINT>").toUtf8()),
     "записан в UTF-8"},
    {"HeaderTwice",
     document("<COMPLAINT><a>1</a></COMPLAINT>", "<PROTOCOL>A</PROTOCOL><PROTOCOL>B</PROTOCOL>"),
     "элемент заголовка PROTOCOL повторяется"},
    {"HugeValue", hugeValue(), "длиннее"},
    {"Empty", QByteArray(), "пуст"},
    {"DeclarationOnly", Declaration, "в файле нет ни одного элемента XML"},
    {"CutOff", cutOff(), "файл оборван"},
    {"TextAfterTheEnd", document("<COMPLAINT><a>1</a></COMPLAINT>") + "junk", "лишний текст после конца"},
    {"NestedTooDeep", deeplyNested(), "элементы вложены глубже 256 уровней"},
    {"AttributeTooLong", longAttribute(), "значение атрибута длиннее 10 000 000 символов"},
    {"ByteUndefinedInWindows1251", document("<COMPLAINT><a>AB\x98</a></COMPLAINT>"),
     "байт 0x98 не определен в кодировке Windows-1251"},
    {"ElementInsideAValueOfTheFirstRecord", document("<COMPLAINT><a>AB<i/>CD</a></COMPLAINT>"),
     "элемент i внутри значения a в записи 1"},
    {"ElementInsideAValueOfALaterRecord",
     document("<COMPLAINT><a>1</a></COMPLAINT><COMPLAINT><a>AB<i>x</i>CD</a></COMPLAINT>"),
     "элемент i внутри значения в записи 2"},
};

TEST_P(HostileFile, IsRefusedWithItsReason)
{
    const QString path = folder.file(QStringLiteral("hostile.xml"));
    WriteBytes(path, GetParam().bytes);
    const QString error = readError(path);
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().reason))) << error.toStdString();
    // The message must also contain the file's path.
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFile, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileFile, TheParsersReasonIsGivenInRussian)
{
    const QByteArray whole = document("<COMPLAINT><a>1</a></COMPLAINT>");
    // Five files that break the XML in different ways, with none of the reader's own checks
    // involved.
    const QByteArray broken[] = {
        whole.left(whole.indexOf("</a>") + 2),       // cut inside an end tag
        whole.left(whole.indexOf("<a>") + 2),        // cut inside a start tag
        document("<COMPLAINT><a>1</b></COMPLAINT>"), // mismatched end tag
        whole + "<MAIN/>",                           // a second root
        Declaration + "just text",                   // no document at all
    };
    const QString path = folder.file(QStringLiteral("broken.xml"));
    for (const QByteArray& bytes : broken) {
        WriteBytes(path, bytes);
        const QString error = readError(path);
        ASSERT_TRUE(error.startsWith(QStringLiteral("Ошибка чтения XML-файла"))) << error.toStdString();
        // The reason is the text after the path. "XML" is removed from it before checking, so the
        // reason must then mention a line and contain no Latin letter.
        QString reason = error.mid(error.indexOf(path) + path.size());
        reason.remove(QStringLiteral("XML"));
        EXPECT_TRUE(reason.contains(QStringLiteral("строка"))) << error.toStdString();
        EXPECT_FALSE(reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << error.toStdString();
    }
}

TEST(HostileFileImport, TheProtocolNamesTheFileAndTheReason)
{
    TestDatabase database;
    database.addWorkplace();
    const QString path = database.file(QStringLiteral("twice.xml"));
    // d_type and D_TYPE in one record count as a repeated element.
    WriteBytes(
        path,
        document("<COMPLAINT><guid_>{AAAAAAAA-2222-3333-4444-555555555555}</guid_><Client>x</Client>"
                 "<Ver>1</Ver><in_dat>01.01.2016</in_dat><d_type>2</d_type><D_TYPE>99</D_TYPE></COMPLAINT>"));
    ImportProtocol protocol;
    NullProgress quiet;
    EXPECT_EQ(
        ImportFile(database.db(), QStringLiteral("compl"), path, ImportMode::Replace, {}, protocol, quiet),
        ImportResult::NotLoaded);
    EXPECT_TRUE(protocol.Text().contains(QStringLiteral("ОШИБКА при открытии файла.")));
    // The protocol quotes the element as spelled in its second occurrence. The count of 0 shows
    // that the Replace import loaded nothing.
    EXPECT_TRUE(protocol.Text().contains(path + QStringLiteral(": элемент D_TYPE повторяется в записи 1")))
        << protocol.Text().toStdString();
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from compl")).toInt(), 0);
}

// Whatever text the writer is given, the reader returns it (without the characters that XML cannot
// carry at all, which the writer drops).
TEST(WriterAndReader, EveryValueTheWriterWritesReadsBack)
{
    TestProgramFolder folder;
    QString every;
    QString expected;
    // Covers code points 1 to 0x10FFF. Surrogates cannot stand alone and are skipped. Controls
    // below 0x20 other than tab, LF and CR, and U+FFFE and U+FFFF, are dropped by the writer, so
    // they are left out of expected.
    for (char32_t c = 1; c < 0x11000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString character = QString::fromUcs4(&c, 1);
        every += character;
        const bool forbidden =
            (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
        if (!forbidden)
            expected += character;
    }
    // Besides every character, the values include edge spaces, a bare CR LF, a single space, "]]>"
    // and literal "&amp;". Each must read back byte for byte, with no trimming, line-end change or
    // entity decoding.
    const QStringList values = {every,
                                QStringLiteral("  leading and trailing  "),
                                QStringLiteral("\r\n"),
                                QStringLiteral(" "),
                                QStringLiteral("]]>"),
                                QStringLiteral("&amp;")};
    const QString path = folder.file(QStringLiteral("every.xml"));
    {
        TSXmlOVWriter writer(path);
        writer.BeginFile(QStringLiteral("COMPLAINT_REESTR"));
        writer.BeginDocument(QStringLiteral("COMPLAINT_DOC"));
        for (const QString& value : values)
            writer.WriteRecordValues(QStringLiteral("COMPLAINT"), {QStringLiteral("a")}, {value},
                                     {QString()});
        writer.EndDocument();
        writer.EndFile();
    }
    NullProgress quiet;
    TSXmlOVReader reader(&quiet);
    ActivateAppealsReader(reader, path);
    reader.LoadAll();
    ASSERT_EQ(reader.Table().recordCount(), values.size());
    // Compared through EXPECT_TRUE, so a mismatch does not print the long string.
    EXPECT_TRUE(reader.Table().value(0, 0) == expected);
    for (int row = 1; row < values.size(); ++row)
        EXPECT_EQ(reader.Table().value(row, 0).toStdString(), values[row].toStdString());
}

} // namespace
