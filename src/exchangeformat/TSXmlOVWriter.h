#pragma once

#include "exchangeformat/TSXmlOVHeader.h"
#include "exchangeformat/TSXmlWriter.h"

#include <QStringList>
#include <QVariant>

class DataSet;
class Progress;

// Writes an exchange file: the declaration, the root MAIN with the header, then DATAMAIN, DOCUMENTS,
// one document element and one record element per row of a data set. The record element is named by
// the row's column TAG_; every other column (except TAG_ATTR_) becomes a value element.
class TSXmlOVWriter : public TSXmlWriter
{
public:
    explicit TSXmlOVWriter(const QString& fileName);

    TSXmlOVHeader Header;

    // Header Protocol := protocol, then the header is written. Returns true (not cancelled).
    bool BeginFile(const QString& protocol);
    void WriteHeader();
    // The rows of the data set in a document element of the given name; with progress steps, one
    // step per row on the operations progress. False when the user cancelled.
    bool WriteDocTable(DataSet* dataSet, const QString& docTag, bool progressSteps = false);
    bool WriteDataSet(DataSet* dataSet, bool progressSteps);
    void WriteRecord(DataSet* dataSet);
    // One record element of the given name with one value element per column; the values are
    // written in the formats of ValueText, by the columns' declared types.
    void WriteRecordValues(const QString& recordTag, const QStringList& columns, const QVariantList& values,
                           const QStringList& declaredTypes);
    // Opens and closes a document element around records written one at a time.
    void BeginDocument(const QString& docTag);
    void EndDocument();
    // Closes DOCUMENTS, DATAMAIN and MAIN, and the file.
    void EndFile();

    QString DocTag() const { return m_docTag; }
    int Count() const { return m_count; } // records written to the current document

    // The text of a value: null as empty; a date without time of day as dd.MM.yyyy, otherwise
    // dd.MM.yyyy hh:mm:ss; numbers with "." as the decimal separator whatever the locale (fractions
    // in their shortest form of up to 15 significant digits); text as it is. A text value counts as a
    // date when its column is declared a date or date-time.
    static QString ValueText(const QVariant& value, const QString& declaredType = {});

private:
    QString m_docTag;
    int m_count = 0;
};

// Whether the writer routines show and step the progress (on by default; the split export turns it
// off for its single files).
bool ExportProgressShown();
void SetExportProgressShown(bool shown);

// Writes a whole exchange file from an open data set whose first column is TAG_. Returns false when
// the user cancelled: the file then stays as far as it was written, without its closing tags, and so
// cannot be read as an exchange file.
bool WriteDocument(const QString& fileName, const QString& protocol, const QString& docTag, DataSet* dataSet);
bool WriteDocument(const QString& fileName, const QString& protocol, const QString& docTag, DataSet* dataSet,
                   bool progressSteps);

// The exchange files of appeals, questionnaires and MEE acts: the data set is opened when closed;
// with the progress display on, the progress shows the number of rows and the file name.
bool WriteComplaintDocument(const QString& fileName, DataSet* dataSet);
bool WriteFormDocument(const QString& fileName, DataSet* dataSet);
bool WriteMeeDocument(const QString& fileName, DataSet* dataSet);
