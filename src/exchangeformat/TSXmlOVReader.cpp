#include "exchangeformat/TSXmlOVReader.h"

#include "exchangeformat/TSXmlWriter.h"
#include "framework/DatabaseFiles.h"
#include "framework/Error.h"
#include "framework/Progress.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <sys/stat.h>

namespace {

QString fromXml(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// The largest value a record element may hold, and the most value elements a record may have:
// far above what the writer produces, low enough that a hostile file cannot exhaust the memory.
constexpr qsizetype MaxValueLength = 1 << 20;
constexpr int MaxColumns = 4096;

const QSet<QString> HeaderElements = {QStringLiteral("PROTOCOL"),    QStringLiteral("VER"),
                                      QStringLiteral("CREATE_BY"),   QStringLiteral("APP_BUILD"),
                                      QStringLiteral("CREATE_TIME"), QStringLiteral("TITLE"),
                                      QStringLiteral("ECP")};

// Whether a text is all valid UTF-8 and holds a two-byte Cyrillic letter (D0 or D1 followed by a
// continuation byte): a Windows-1251 text in Russian is never valid UTF-8, so such a file declared
// Windows-1251 was written in UTF-8 and would load as mojibake. Fed chunk by chunk.
class Utf8Watch
{
public:
    void feed(const char* data, qsizetype size)
    {
        for (qsizetype i = 0; i < size && m_valid; ++i) {
            const auto byte = static_cast<unsigned char>(data[i]);
            if (m_pending > 0) {
                if ((byte & 0xC0) != 0x80) {
                    m_valid = false;
                    return;
                }
                if (m_pending == 1 && (m_lead == 0xD0 || m_lead == 0xD1))
                    m_cyrillic = true;
                --m_pending;
                continue;
            }
            m_lead = byte;
            if (byte < 0x80)
                continue;
            if (byte >= 0xC2 && byte <= 0xDF)
                m_pending = 1;
            else if (byte >= 0xE0 && byte <= 0xEF)
                m_pending = 2;
            else if (byte >= 0xF0 && byte <= 0xF4)
                m_pending = 3;
            else
                m_valid = false;
        }
    }
    bool utf8Cyrillic() const { return m_valid && m_pending == 0 && m_cyrillic; }

private:
    bool m_valid = true;
    bool m_cyrillic = false;
    int m_pending = 0;
    unsigned char m_lead = 0;
};

// The one byte that Windows-1251 leaves undefined.
constexpr char UndefinedCp1251Byte = char(0x98);

// The file as the parser reads it: plain bytes, never unpacked (the parser would unpack a gzip file
// on its own, and a small file could become hundreds of megabytes). It reads the reader's open file
// from its beginning, so that every pass reads the same file even when another one has taken its
// name meanwhile.
class FileInput
{
public:
    FileInput(QFile& file, const QString& fileName) : m_file(file)
    {
        if (!m_file.seek(0))
            throw Error(
                QStringLiteral("Не удалось прочитать файл %1: %2").arg(fileName, m_file.errorString()));
        if (m_file.size() == 0)
            throw Error(QStringLiteral("Файл %1 пуст").arg(fileName));
        const QByteArray head = m_file.peek(512);
        if (isCompressed(head))
            throw Error(
                QStringLiteral("Файл %1 сжат архиватором; распакуйте его перед загрузкой").arg(fileName));
        m_declaredCp1251 =
            declaredEncoding(head).compare(QLatin1String("windows-1251"), Qt::CaseInsensitive) == 0;
    }

    static int read(void* context, char* buffer, int length)
    {
        auto* input = static_cast<FileInput*>(context);
        const qint64 got = input->m_file.read(buffer, length);
        if (got <= 0) {
            input->m_atEnd = got == 0;
            return int(got);
        }
        input->m_watch.feed(buffer, got);
        if (input->m_declaredCp1251) {
            const char* undefined =
                static_cast<const char*>(std::memchr(buffer, UndefinedCp1251Byte, size_t(got)));
            input->m_lines +=
                int(std::count(static_cast<const char*>(buffer), undefined ? undefined : buffer + got, '\n'));
            if (undefined) {
                // The parser's converter would stop here with lines of its own on standard error.
                input->m_undefinedByteLine = input->m_lines;
                return -1;
            }
        }
        return int(got);
    }
    static int close(void*) { return 0; }

    // Declared Windows-1251, and what was read so far is UTF-8 with Cyrillic letters.
    bool mislabelled() const { return m_declaredCp1251 && m_watch.utf8Cyrillic(); }
    // The line of a byte that Windows-1251 does not define; 0 when none was met.
    int undefinedByteLine() const { return m_undefinedByteLine; }
    // Whether the whole file has been read.
    bool atEnd() const { return m_atEnd; }

private:
    static bool isCompressed(const QByteArray& head)
    {
        static const QByteArray signatures[] = {QByteArray("\x1f\x8b", 2),
                                                QByteArray("\xfd"
                                                           "7zXZ",
                                                           5),
                                                QByteArray("PK\x03\x04", 4),
                                                QByteArray("BZh", 3),
                                                QByteArray("7z\xbc\xaf", 4),
                                                QByteArray("Rar!", 4)};
        for (const QByteArray& signature : signatures)
            if (head.startsWith(signature))
                return true;
        return false;
    }
    static QString declaredEncoding(const QByteArray& head)
    {
        if (!head.startsWith("<?xml"))
            return {};
        const qsizetype end = head.indexOf("?>");
        const QByteArray declaration = head.left(end < 0 ? head.size() : end);
        const qsizetype at = declaration.indexOf("encoding");
        if (at < 0)
            return {};
        const qsizetype open =
            declaration.indexOf('"', at) >= 0 ? declaration.indexOf('"', at) : declaration.indexOf('\'', at);
        if (open < 0)
            return {};
        const qsizetype close = declaration.indexOf(declaration.at(open), open + 1);
        return QString::fromLatin1(declaration.mid(open + 1, close - open - 1));
    }

    QFile& m_file;
    Utf8Watch m_watch;
    bool m_declaredCp1251 = false;
    bool m_atEnd = false;
    int m_lines = 1;
    int m_undefinedByteLine = 0;
};

// The errors by which the parser says that the document stopped in the middle of something.
bool endsTooEarly(int code)
{
    switch (code) {
    case XML_ERR_DOCUMENT_END: // the pull parser's word for a document that stops inside its elements
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_GT_REQUIRED:
    case XML_ERR_LTSLASH_REQUIRED:
    case XML_ERR_NAME_REQUIRED:
    case XML_ERR_LT_REQUIRED:
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_LITERAL_NOT_FINISHED:
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
        return true;
    default:
        return false;
    }
}

// A limit of the parser that the document exceeds, in the words of the protocol; empty for other
// errors. The limits share their codes with other faults; the parser's message tells them apart.
QString parserLimit(const xmlError& error)
{
    const QByteArray message(error.message ? error.message : "");
    if (message.contains("Excessive depth"))
        return QStringLiteral("элементы вложены глубже 256 уровней");
    if (message.contains("AttValue length too long"))
        return QStringLiteral("значение атрибута длиннее 10 000 000 символов");
    if (message.contains("huge text node"))
        return QStringLiteral("текст элемента длиннее 10 000 000 символов");
    if (message.contains("Name too long"))
        return QStringLiteral("имя элемента или атрибута слишком длинное");
    return {};
}

// The parser's reason in the words of the protocol: its own messages are English.
QString parseErrorReason(const xmlError& error)
{
    if (const QString limit = parserLimit(error); !limit.isEmpty())
        return limit;
    switch (error.code) {
    case XML_ERR_DOCUMENT_EMPTY:
        return QStringLiteral("файл пуст или не является документом XML");
    case XML_ERR_DOCUMENT_END:
        return QStringLiteral("лишний текст после конца документа");
    case XML_ERR_UNDECLARED_ENTITY:
        return QStringLiteral("ссылка на неизвестную сущность");
    case XML_ERR_GT_REQUIRED:
    case XML_ERR_LTSLASH_REQUIRED:
    case XML_ERR_TAG_NOT_FINISHED:
        return QStringLiteral("элемент не закрыт: файл оборван или испорчен");
    case XML_ERR_TAG_NAME_MISMATCH:
        return QStringLiteral("закрывающий тег не соответствует открывающему");
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_ENCODING:
        return QStringLiteral("недопустимый символ");
    default:
        return QStringLiteral("нарушена разметка XML (код ошибки %1)").arg(error.code);
    }
}

// libxml2 writes some of its errors (those of the encoding converter among them) to standard error
// on its own; the reader reports every error itself, in Russian.
void ignoreParserOutput(void*, const char*, ...) {}

void silenceParserOutput()
{
    static const bool silenced = [] {
        xmlSetGenericErrorFunc(nullptr, &ignoreParserOutput);
        return true;
    }();
    Q_UNUSED(silenced);
}

// A pull parser over a file, with the parser's errors collected instead of printed. A document type
// declaration is refused: its entities would change the values silently, or multiply them.
class XmlPull
{
public:
    XmlPull(QFile& file, const QString& fileName) : m_fileName(fileName), m_input(file, fileName)
    {
        silenceParserOutput();
        // No network access, no external entities, no DTD loading, no entity substitution.
        m_reader =
            xmlReaderForIO(&FileInput::read, &FileInput::close, &m_input, nullptr, nullptr, XML_PARSE_NONET);
        if (!m_reader)
            throw Error(QStringLiteral("Не удалось открыть файл ") + fileName);
        xmlTextReaderSetStructuredErrorHandler(m_reader, &XmlPull::collectError, this);
    }
    ~XmlPull() { xmlFreeTextReader(m_reader); }
    XmlPull(const XmlPull&) = delete;
    XmlPull& operator=(const XmlPull&) = delete;

    // The next node; false at the end of the document. A parse error raises Error.
    bool read() { return checked(xmlTextReaderRead(m_reader)); }

    // The node after the current one's subtree (its end tag included), read but not reported.
    bool next() { return checked(xmlTextReaderNext(m_reader)); }

    [[noreturn]] void fail(const QString& reason) const
    {
        throw Error(QStringLiteral("Ошибка чтения XML-файла %1: %2").arg(m_fileName, reason));
    }

    int type() const { return xmlTextReaderNodeType(m_reader); }
    QString name() const { return fromXml(xmlTextReaderConstName(m_reader)); }
    // The name as the parser's dictionary holds it: one pointer for every element of that name.
    const xmlChar* internedName() const { return xmlTextReaderConstName(m_reader); }
    int depth() const { return xmlTextReaderDepth(m_reader); }
    QString value() const { return fromXml(xmlTextReaderConstValue(m_reader)); }
    bool isEmptyElement() const { return xmlTextReaderIsEmptyElement(m_reader) == 1; }
    long offset() const { return xmlTextReaderByteConsumed(m_reader); }

    // The attributes of the current element as name="value" pairs joined by one blank; the values
    // escaped again, so that the text can be written back into a tag as it is.
    QString attributes()
    {
        QStringList pairs;
        while (xmlTextReaderMoveToNextAttribute(m_reader) == 1)
            pairs << name() + QStringLiteral("=\"") + TSXmlWriter::Escape(value()) + QLatin1Char('"');
        xmlTextReaderMoveToElement(m_reader);
        return pairs.join(QLatin1Char(' '));
    }

private:
    bool checked(int result)
    {
        const bool failed = result < 0 || m_errorCode != 0;
        // A UTF-8 text read as Windows-1251 either fails to decode or ends as mojibake.
        if ((result <= 0 || failed) && m_input.mislabelled())
            fail(QStringLiteral("файл объявлен в кодировке Windows-1251, но записан в UTF-8"));
        if (failed && m_input.undefinedByteLine() > 0)
            fail(QStringLiteral("строка %1: байт 0x98 не определен в кодировке Windows-1251 (файл испорчен "
                                "или записан в другой кодировке)")
                     .arg(m_input.undefinedByteLine()));
        if (failed && m_input.atEnd() && endsTooEarly(m_errorCode) && !m_limitExceeded) {
            if (!m_elementSeen)
                fail(QStringLiteral("строка %1: в файле нет ни одного элемента XML").arg(m_errorLine));
            if (m_openElements > 0)
                fail(QStringLiteral("строка %1: файл оборван, он кончается раньше, чем закрыты его элементы")
                         .arg(m_errorLine));
        }
        if (failed)
            fail(m_error.isEmpty() ? QStringLiteral("неверный формат") : m_error);
        if (result == 1) {
            const int nodeType = type();
            if (nodeType == XML_READER_TYPE_DOCUMENT_TYPE)
                fail(QStringLiteral(
                    "документ содержит объявление DOCTYPE, которого не бывает в файлах обмена"));
            // The elements still open after this node, so that an error at the end can tell a file
            // cut off from one with text after its end.
            if (nodeType == XML_READER_TYPE_ELEMENT) {
                m_elementSeen = true;
                m_openElements = depth() + (isEmptyElement() ? 0 : 1);
            } else if (nodeType == XML_READER_TYPE_END_ELEMENT) {
                m_openElements = depth();
            }
        }
        return result == 1;
    }

    static void collectError(void* self, xmlErrorPtr error)
    {
        if (!error || error->level < XML_ERR_ERROR)
            return;
        auto* pull = static_cast<XmlPull*>(self);
        if (pull->m_errorCode == 0) {
            pull->m_errorCode = error->code == 0 ? -1 : error->code;
            pull->m_errorLine = error->line;
            pull->m_limitExceeded = !parserLimit(*error).isEmpty();
            pull->m_error = QStringLiteral("строка %1: %2").arg(error->line).arg(parseErrorReason(*error));
        }
    }

    QString m_fileName;
    FileInput m_input;
    xmlTextReaderPtr m_reader = nullptr;
    QString m_error;
    int m_errorCode = 0;
    int m_errorLine = 0;
    bool m_limitExceeded = false;
    bool m_elementSeen = false;
    int m_openElements = 0;
};

bool isText(int type)
{
    return type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
           type == XML_READER_TYPE_WHITESPACE || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
}

// The progress works with int positions; large files are counted in kilobytes.
struct ByteScale
{
    explicit ByteScale(qint64 size) : shift(size > INT_MAX ? 10 : 0), maximum(int(size >> shift)) {}
    int position(long offset) const { return int(qint64(offset) >> shift); }
    int shift;
    int maximum;
};

// The open elements from the root, each name followed by "\".
class ElementPath
{
public:
    void push(const QString& name)
    {
        m_lengths << m_text.size();
        m_text += name + QLatin1Char('\\');
        m_names << name;
    }
    void pop()
    {
        if (m_names.isEmpty())
            return;
        m_text.truncate(m_lengths.takeLast());
        m_names.removeLast();
    }
    int depth() const { return int(m_names.size()); }
    const QString& text() const { return m_text; }
    QString last() const { return m_names.isEmpty() ? QString() : m_names.last(); }

private:
    QString m_text;
    QStringList m_names;
    QList<qsizetype> m_lengths;
};

constexpr int ProgressEveryNodes = 4096;

} // namespace

// What tells that the open file was written to: its size and the time of its last write (not the
// time of its last change, which its removal or a new name changes too).
struct TSXmlOVReader::FileStamp
{
    qint64 size = -1;
    qint64 modified = 0;
    bool operator==(const FileStamp&) const = default;
};

TSXmlOVReader::FileStamp TSXmlOVReader::stamp() const
{
    struct stat info
    {
    };
    if (!m_file || fstat(m_file->handle(), &info) != 0)
        return {};
    return {qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void TSXmlOVReader::requireUnchanged() const
{
    if (!(stamp() == *m_stamp))
        throw Error(QStringLiteral("Файл %1 изменился во время загрузки; загрузите его еще раз, когда запись "
                                   "файла будет закончена")
                        .arg(m_fileName));
}

TSXmlOVReader::TSXmlOVReader(Progress* progress)
    : m_progress(progress), m_stamp(std::make_unique<FileStamp>())
{
}

TSXmlOVReader::~TSXmlOVReader() = default;

void TSXmlOVReader::SetFileName(const QString& fileName)
{
    deactivate();
    m_fileName = fileName;
}

void TSXmlOVReader::SetDocTag(const QString& tag)
{
    deactivate();
    m_docTag = tag;
}

void TSXmlOVReader::SetRecordTag(const QString& tag)
{
    deactivate();
    m_recordTag = tag;
}

void TSXmlOVReader::SetActive(bool active)
{
    if (active == m_active)
        return;
    if (!active) {
        deactivate();
        return;
    }
    try {
        scan();
    } catch (...) {
        deactivate();
        throw;
    }
}

void TSXmlOVReader::deactivate()
{
    m_active = false;
    m_file.reset();
    m_table.clear();
    m_recordPath.clear();
    m_recordDepth = -1;
    m_recordCount = 0;
}

void TSXmlOVReader::scan()
{
    deactivate();
    m_header.Clear();
    // Reading it would drop the locks SQLite holds on it.
    if (IsOpenDatabaseFile(m_fileName))
        throw Error(QStringLiteral("Файл %1 является файлом базы данных программы и не может быть загружен")
                        .arg(m_fileName));
    // The file is opened once: every later pass reads this one, whatever takes its name meanwhile.
    m_file = std::make_unique<QFile>(m_fileName);
    if (!m_file->open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось открыть файл %1: %2").arg(m_fileName, m_file->errorString()));
    *m_stamp = stamp();
    Progress& progress = m_progress ? *m_progress : OperationProgress();
    const ByteScale scale(m_stamp->size);
    progress.Start(scale.maximum, QStringLiteral("Сканирование структуры документа..."));
    ProgressGuard finish(progress);

    XmlPull pull(*m_file, m_fileName);
    ElementPath path;
    QString docPath;
    bool inRecord = false;
    bool tableCreated = false;
    QVector<QString> firstValues;
    int valueColumn = -1;
    QString createTime;
    QSet<QString> headerSeen;
    bool skipRecord = false;

    auto createTable = [&] {
        m_table.addColumn(AttrColumn);
        tableCreated = true;
    };
    auto open = [&](const QString& name) {
        path.push(name);
        if (path.depth() == 2 && path.text().startsWith(QLatin1String("MAIN\\")) &&
            HeaderElements.contains(name)) {
            if (headerSeen.contains(name))
                pull.fail(QStringLiteral("элемент заголовка %1 повторяется").arg(name));
            headerSeen.insert(name);
        }
        if (docPath.isEmpty() && name == m_docTag)
            docPath = path.text();
        else if (m_recordPath.isEmpty() && !docPath.isEmpty() && name == m_recordTag) {
            m_recordPath = path.text();
            m_recordDepth = path.depth();
        }
        valueColumn = -1;
        if (!m_recordPath.isEmpty() && path.text() == m_recordPath) {
            ++m_recordCount;
            inRecord = true;
            if (m_recordCount == 1) {
                firstValues.resize(1);
                firstValues[0] = pull.attributes(); // kept aside until TAG_ATTR_ exists
            }
            if (m_recordCount == 2 && !tableCreated)
                createTable();
            // The columns are known: later records are only counted (the load reads them).
            skipRecord = tableCreated;
        } else if (inRecord && path.depth() > m_recordDepth + 1) {
            // A value is text only: an element inside it would cut it short.
            pull.fail(QStringLiteral("элемент %1 внутри значения %2 в записи 1")
                          .arg(name, m_table.fieldName(m_table.fieldCount() - 1)));
        } else if (inRecord && !tableCreated && path.depth() == m_recordDepth + 1) {
            if (m_table.hasField(name))
                pull.fail(QStringLiteral("элемент %1 повторяется в записи 1").arg(name));
            if (m_table.fieldCount() >= MaxColumns)
                pull.fail(QStringLiteral("в записи больше %1 элементов").arg(MaxColumns));
            valueColumn = m_table.addColumn(name);
        }
    };
    auto close = [&] {
        if (inRecord && path.depth() == m_recordDepth)
            inRecord = false;
        valueColumn = -1;
        path.pop();
    };
    auto text = [&](const QString& value) {
        if (path.depth() == 2 || path.depth() == 3) {
            const QString& p = path.text();
            if (p == QLatin1String("MAIN\\PROTOCOL\\"))
                m_header.Protocol += value;
            else if (p == QLatin1String("MAIN\\VER\\"))
                m_header.Ver += value;
            else if (p == QLatin1String("MAIN\\CREATE_TIME\\"))
                createTime += value;
            else if (p == QLatin1String("MAIN\\CREATE_BY\\"))
                m_header.CreateBy += value;
            else if (p == QLatin1String("MAIN\\APP_BUILD\\"))
                m_header.AppBuild += value;
            else if (p == QLatin1String("MAIN\\TITLE\\"))
                m_header.Title += value;
            else if (p == QLatin1String("MAIN\\ECP\\"))
                m_header.Ecp += value;
        }
        if (valueColumn >= 0 && m_recordCount == 1) {
            // Column 0 of firstValues holds the attributes; column c of the table is at c + 1.
            if (firstValues.size() < valueColumn + 2)
                firstValues.resize(valueColumn + 2);
            firstValues[valueColumn + 1] += value;
            if (firstValues[valueColumn + 1].size() > MaxValueLength)
                pull.fail(QStringLiteral("значение элемента %1 длиннее %2 символов")
                              .arg(m_table.fieldName(valueColumn))
                              .arg(MaxValueLength));
        }
    };

    int nodes = 0;
    bool skipped = false;
    while (skipped ? pull.next() : pull.read()) {
        skipped = false;
        const int type = pull.type();
        if (type == XML_READER_TYPE_ELEMENT) {
            const bool empty = pull.isEmptyElement();
            open(pull.name());
            if (skipRecord) {
                skipRecord = false;
                inRecord = false;
                path.pop();
                skipped = !empty;
                if (empty)
                    continue;
            } else if (empty)
                close();
        } else if (type == XML_READER_TYPE_END_ELEMENT) {
            close();
        } else if (isText(type)) {
            text(pull.value());
        }
        if (++nodes % ProgressEveryNodes == 0) {
            progress.SetPosition(scale.position(pull.offset()));
            progress.ProcessEvents();
            if (StopRequested())
                throw Error(QStringLiteral("Чтение файла %1 прервано пользователем").arg(m_fileName));
        }
    }
    progress.SetPosition(scale.maximum);

    if (!createTime.isEmpty()) {
        QString normalized = createTime.trimmed();
        const qsizetype t = normalized.indexOf(QLatin1Char('T'));
        if (t >= 0)
            normalized[t] = QLatin1Char(' ');
        m_header.CreateTime = QDateTime::fromString(normalized, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    requireUnchanged();
    if (m_table.fieldCount() > 0 && !tableCreated)
        createTable();
    if (!tableCreated)
        return;

    // The first record, so that the active reader stands on it.
    QVector<QString> row(m_table.fieldCount());
    for (int c = 0; c + 1 < m_table.fieldCount(); ++c)
        row[c] = firstValues.value(c + 1);
    const QString attributes = firstValues.value(0);
    row[m_table.fieldIndex(AttrColumn)] = attributes.isEmpty() ? QString() : attributes;
    m_table.appendRow(row);
    m_table.first();
    m_active = true;
}

void TSXmlOVReader::LoadAll()
{
    if (!m_active)
        return;
    m_table.clearRows();
    try {
        ForEachRecord([this](int, const QVector<QString>& values) {
            m_table.appendRow(values);
            return true;
        });
    } catch (...) {
        m_table.clearRows();
        throw;
    }
    m_table.first();
}

bool TSXmlOVReader::ForEachRecord(const RecordVisitor& visit)
{
    if (!m_active)
        return true;
    requireUnchanged();
    Progress& progress = m_progress ? *m_progress : OperationProgress();
    const ByteScale scale(m_stamp->size);
    progress.Start(scale.maximum, QStringLiteral("Чтение документа..."));
    ProgressGuard finish(progress);
    const int attrColumn = m_table.fieldIndex(AttrColumn);

    XmlPull pull(*m_file, m_fileName);
    ElementPath path;
    bool inRecord = false;
    bool stopped = false;
    int valueColumn = -1;
    int read = 0;
    QVector<QString> row;
    QVector<bool> present;

    // Inside a record only the depth below the record element matters: no path is built for its
    // values, and a value element's column is found once per name (the parser interns the names).
    int innerDepth = 0;
    QHash<const xmlChar*, int> columnOfName;
    auto endRecord = [&] {
        inRecord = false;
        ++read;
        stopped = !visit(read, row);
        path.pop();
    };
    auto valueElement = [&] {
        const xmlChar* interned = pull.internedName();
        auto known = columnOfName.constFind(interned);
        int column = known == columnOfName.constEnd() ? -1 : *known;
        if (known == columnOfName.constEnd()) {
            const QString name = pull.name();
            column = m_table.fieldIndex(name);
            if (column < 0 || column == attrColumn)
                throw Error(
                    QStringLiteral("Запись %1 файла %2 содержит элемент %3, которого нет в первой записи")
                        .arg(read + 1)
                        .arg(m_fileName, name));
            columnOfName.insert(interned, column);
        }
        if (present[column])
            pull.fail(QStringLiteral("элемент %1 повторяется в записи %2").arg(pull.name()).arg(read + 1));
        present[column] = true;
        return column;
    };

    int nodes = 0;
    while (!stopped && read < m_recordCount && pull.read()) {
        const int type = pull.type();
        if (type == XML_READER_TYPE_ELEMENT) {
            const bool empty = pull.isEmptyElement();
            valueColumn = -1;
            if (inRecord) {
                if (++innerDepth == 1)
                    valueColumn = valueElement();
                else
                    // A value is text only: an element inside it would cut it short.
                    pull.fail(QStringLiteral("элемент %1 внутри значения в записи %2")
                                  .arg(pull.name())
                                  .arg(read + 1));
                if (empty) {
                    --innerDepth;
                    valueColumn = -1;
                }
            } else {
                path.push(pull.name());
                if (path.text() == m_recordPath) {
                    row = QVector<QString>(m_table.fieldCount());
                    present = QVector<bool>(m_table.fieldCount());
                    const QString attributes = pull.attributes();
                    if (!attributes.isEmpty())
                        row[attrColumn] = attributes;
                    inRecord = true;
                    innerDepth = 0;
                    if (empty)
                        endRecord();
                } else if (empty) {
                    path.pop();
                }
            }
        } else if (type == XML_READER_TYPE_END_ELEMENT) {
            valueColumn = -1;
            if (!inRecord)
                path.pop();
            else if (innerDepth == 0)
                endRecord();
            else
                --innerDepth;
        } else if (isText(type) && valueColumn >= 0) {
            row[valueColumn] += pull.value();
            if (row[valueColumn].size() > MaxValueLength)
                pull.fail(QStringLiteral("значение элемента %1 в записи %2 длиннее %3 символов")
                              .arg(m_table.fieldName(valueColumn))
                              .arg(read + 1)
                              .arg(MaxValueLength));
        }
        if (++nodes % ProgressEveryNodes == 0) {
            progress.SetPosition(scale.position(pull.offset()));
            progress.ProcessEvents();
        }
    }
    requireUnchanged();
    return !stopped;
}
