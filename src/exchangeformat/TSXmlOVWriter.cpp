/*
 * Produces exchange files. The header opens MAIN, DATAMAIN and DOCUMENTS, a document element wraps
 * the records, and EndFile closes the three outer elements and the file. Records come either from
 * a data set, row by row through WriteDataSet and WriteRecord, or one at a time through
 * BeginDocument, WriteRecordValues and EndDocument. Every value passes through ValueText, which
 * chooses its text by the value's runtime type and, for text, by the column's declared type. The
 * free functions combine these into one call per file, and a module-wide flag decides whether they
 * show and step the operations progress.
 */
#include "exchangeformat/TSXmlOVWriter.h"

#include "framework/DataSet.h"
#include "framework/Progress.h"
#include "framework/sDate.h"

#include <QLocale>
#include <cmath>

namespace {

// Shared by every export in the process; writeTableDocument and the short WriteDocument overload
// read it once per file.
bool progressShown = true;

const QString TagColumn = QStringLiteral("TAG_");
const QString AttrColumn = QStringLiteral("TAG_ATTR_");

// Only an exact midnight counts as having no time of day: 00:00:00 gives the date part alone,
// while 00:00:01 adds the time with seconds.
QString dateText(const QDateTime& value)
{
    if (value.time() == QTime(0, 0))
        return value.toString(QStringLiteral("dd.MM.yyyy"));
    return value.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Rounded to 15 significant digits, then written in the shortest fixed-point form.
    const double rounded = QString::number(value, 'g', 15).toDouble();
    return QLocale::c().toString(rounded, 'f', QLocale::FloatingPointShortest);
}

// A case-sensitive substring test: "date", "datetime" and "time" all match, but "DATE" does not.
bool isDateType(const QString& declaredType)
{
    return declaredType.contains(QLatin1String("date")) || declaredType.contains(QLatin1String("time"));
}

} // namespace

// Protocol stays empty here; BeginFile fills it in before the header is written.
TSXmlOVHeader TSXmlOVHeader::Fresh()
{
    TSXmlOVHeader header;
    header.Ver = QStringLiteral("1.0");
    header.CreateBy = QStringLiteral("Orvela");
    header.CreateTime = Now();
    return header;
}

TSXmlOVWriter::TSXmlOVWriter(const QString& fileName) : TSXmlWriter(fileName), Header(TSXmlOVHeader::Fresh())
{
}

// Always true, so in WriteDocument's chained test only WriteDocTable can fail.
bool TSXmlOVWriter::BeginFile(const QString& protocol)
{
    Header.Protocol = protocol;
    WriteHeader();
    return true;
}

void TSXmlOVWriter::WriteHeader()
{
    Write(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>"));
    OpenTag(QStringLiteral("MAIN"));
    WriteElement(QStringLiteral("PROTOCOL"), Header.Protocol);
    WriteElement(QStringLiteral("VER"), Header.Ver);
    WriteElement(QStringLiteral("CREATE_BY"), Header.CreateBy);
    // The header time uses a year-first form with a literal T, unlike the dd.MM.yyyy form of
    // record values.
    WriteElement(QStringLiteral("CREATE_TIME"),
                 Header.CreateTime.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
    // DATAMAIN and DOCUMENTS stay open, so every document element written afterwards nests inside
    // them until EndFile closes them in reverse order.
    OpenTag(QStringLiteral("DATAMAIN"));
    OpenTag(QStringLiteral("DOCUMENTS"));
}

bool TSXmlOVWriter::WriteDocTable(DataSet* dataSet, const QString& docTag, bool progressSteps)
{
    // WriteDataSet reads m_docTag, so it has to be set first.
    m_docTag = docTag;
    return WriteDataSet(dataSet, progressSteps);
}

bool TSXmlOVWriter::WriteDataSet(DataSet* dataSet, bool progressSteps)
{
    // Clears any earlier cancellation so that it cannot stop this table at its first row.
    SetStopFlag(false);
    OpenTag(m_docTag);
    m_count = 0;
    Progress& progress = OperationProgress();
    dataSet->first();
    // first() followed by eof() decides whether there is any row at all; an empty data set still
    // gives an empty document element.
    for (bool more = !dataSet->eof(); more; more = dataSet->next()) {
        if (progressSteps)
            progress.Step();
        if (StopRequested())
            return false;
        WriteRecord(dataSet);
        ++m_count;
    }
    CloseTag(m_docTag);
    return true;
}

void TSXmlOVWriter::WriteRecord(DataSet* dataSet)
{
    const int tagColumn = dataSet->fieldIndex(TagColumn);
    const int attrColumn = dataSet->fieldIndex(AttrColumn);
    // When TAG_ is absent or empty, the values are written straight into the document element,
    // with no record element around them.
    const QString name = tagColumn < 0 ? QString() : dataSet->fieldValue(tagColumn).toString();
    if (!name.isEmpty()) {
        // The attribute text is markup: written as it is inside the opening tag.
        if (attrColumn >= 0)
            OpenTag(name + QLatin1Char(' ') + dataSet->fieldValue(attrColumn).toString());
        else
            OpenTag(name);
    }
    // TAG_ and TAG_ATTR_ are skipped. With both present among five columns, three value elements
    // are written, empty values included, because WriteElement writes an element even when its
    // value is empty.
    for (int c = 0; c < dataSet->fieldCount(); ++c) {
        if (c == tagColumn || c == attrColumn)
            continue;
        WriteElement(dataSet->fieldName(c), ValueText(dataSet->fieldValue(c), dataSet->fieldDeclaredType(c)));
    }
    if (!name.isEmpty())
        CloseTag(name);
}

void TSXmlOVWriter::WriteRecordValues(const QString& recordTag, const QStringList& columns,
                                      const QVariantList& values, const QStringList& declaredTypes)
{
    OpenTag(recordTag);
    for (int c = 0; c < columns.size(); ++c)
        WriteElement(columns[c], ValueText(values.value(c), declaredTypes.value(c)));
    CloseTag(recordTag);
    ++m_count;
}

void TSXmlOVWriter::BeginDocument(const QString& docTag)
{
    m_docTag = docTag;
    // The count restarts for each document; EndDocument must close the same tag.
    m_count = 0;
    OpenTag(m_docTag);
}

void TSXmlOVWriter::EndDocument()
{
    CloseTag(m_docTag);
}

void TSXmlOVWriter::EndFile()
{
    CloseTag(QStringLiteral("DOCUMENTS"));
    CloseTag(QStringLiteral("DATAMAIN"));
    CloseTag(QStringLiteral("MAIN"));
    Close();
}

QString TSXmlOVWriter::ValueText(const QVariant& value, const QString& declaredType)
{
    // The runtime type decides first; only types not listed below, mostly text, reach the
    // declared-type check.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return dateText(value.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    default:
        break;
    }
    const QString text = value.toString();
    // Text in a date column is reformatted like a QDateTime only when ParseIsoDateTime accepts it;
    // otherwise it is written unchanged.
    if (isDateType(declaredType)) {
        const QDateTime date = ParseIsoDateTime(text);
        if (date.isValid())
            return dateText(date);
    }
    return text;
}

bool ExportProgressShown()
{
    return progressShown;
}

void SetExportProgressShown(bool shown)
{
    progressShown = shown;
}

bool WriteDocument(const QString& fileName, const QString& protocol, const QString& docTag, DataSet* dataSet)
{
    return WriteDocument(fileName, protocol, docTag, dataSet, ExportProgressShown());
}

bool WriteDocument(const QString& fileName, const QString& protocol, const QString& docTag, DataSet* dataSet,
                   bool progressSteps)
{
    // On cancel the writer's destructor still writes whatever is in its buffer, so the file keeps
    // its partial content without closing tags.
    TSXmlOVWriter writer(fileName);
    if (!writer.BeginFile(protocol) || !writer.WriteDocTable(dataSet, docTag, progressSteps))
        return false;
    writer.EndFile();
    return true;
}

namespace {

bool writeTableDocument(const QString& fileName, DataSet* dataSet, const QString& protocol,
                        const QString& docTag)
{
    // Opening first makes recordCount usable as the total for the progress.
    if (!dataSet->isOpen())
        dataSet->open();
    const bool shown = ExportProgressShown();
    Progress& progress = OperationProgress();
    // The same flag controls both Start and the per-row steps passed to WriteDocument.
    if (shown)
        progress.Start(dataSet->recordCount(), fileName);
    ProgressGuard finish(progress, shown);
    return WriteDocument(fileName, protocol, docTag, dataSet, shown);
}

} // namespace

bool WriteComplaintDocument(const QString& fileName, DataSet* dataSet)
{
    // The three wrappers differ only in the protocol and document tag names.
    return writeTableDocument(fileName, dataSet, QStringLiteral("COMPLAINT_REESTR"),
                              QStringLiteral("COMPLAINT_DOC"));
}

bool WriteFormDocument(const QString& fileName, DataSet* dataSet)
{
    return writeTableDocument(fileName, dataSet, QStringLiteral("FORM_REESTR"), QStringLiteral("FORM_DOC"));
}

bool WriteMeeDocument(const QString& fileName, DataSet* dataSet)
{
    return writeTableDocument(fileName, dataSet, QStringLiteral("MEE_REESTR"), QStringLiteral("MEE_DOC"));
}
