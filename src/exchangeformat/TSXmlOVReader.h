#pragma once

#include "exchangeformat/MemTable.h"
#include "exchangeformat/TSXmlOVHeader.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QFile;

class Progress;

// Reads the records of an exchange file into a table of text columns, streaming: the file is never
// held whole in memory, neither as text nor as a tree.
//
// Activating it scans the file: the header, the document element DocTag, the record elements
// RecordTag within it, and the columns: one per child element of the first record, in order of first
// appearance, then TAG_ATTR_ (the record element's attributes as name="value" pairs). LoadAll then
// reads every record; a record with a value element that the first record lacks fails the load.
// Only the element paths matter, so a root other than MAIN is read too (its header stays empty).
//
// The file is opened once, by the scan, and kept open while the reader is active: every pass reads
// that file, even when another file has taken its name meanwhile; a file written to between or
// during the passes fails them. A value holds text only: an element inside a value fails the scan
// or the load.
class TSXmlOVReader
{
public:
    // Progress of the scan and the load goes to the given progress (the operations progress when
    // none is given).
    explicit TSXmlOVReader(Progress* progress = nullptr);
    ~TSXmlOVReader();
    void SetProgress(Progress* progress) { m_progress = progress; }
    TSXmlOVReader(const TSXmlOVReader&) = delete;
    TSXmlOVReader& operator=(const TSXmlOVReader&) = delete;

    // Changing any of these deactivates the reader.
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName);
    QString DocTag() const { return m_docTag; }
    void SetDocTag(const QString& tag);
    QString RecordTag() const { return m_recordTag; }
    void SetRecordTag(const QString& tag);

    // On: scans the file; the reader becomes active when a record was found (the table then holds
    // the first record) and stays inactive otherwise. An unreadable file raises Error. Off: discards
    // the table and the counters.
    bool Active() const { return m_active; }
    void SetActive(bool active);

    const TSXmlOVHeader& Header() const { return m_header; }
    int RecordCount() const { return m_recordCount; } // records counted by the scan

    // Reads all records into the table and positions on the first row. Nothing happens when the
    // reader is inactive. Raises Error (leaving the table without rows) when the file cannot be read
    // or a record has a value element that is not a column.
    void LoadAll();

    // Streams the records one at a time, in document order, without keeping them: the visitor gets
    // the record's position (from 1) and its values in the order of the table's columns, and
    // returns false to stop. False when the visitor stopped. Raises Error like LoadAll.
    using RecordVisitor = std::function<bool(int number, const QVector<QString>& values)>;
    bool ForEachRecord(const RecordVisitor& visit);

    MemTable& Table() { return m_table; }
    const MemTable& Table() const { return m_table; }

    static inline const QString AttrColumn = QStringLiteral("TAG_ATTR_");

private:
    struct FileStamp;
    void scan();
    void deactivate();
    FileStamp stamp() const;
    // Raises Error when the open file was written to since the scan began.
    void requireUnchanged() const;

    Progress* m_progress;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<FileStamp> m_stamp;
    QString m_fileName;
    QString m_docTag;
    QString m_recordTag;
    bool m_active = false;
    TSXmlOVHeader m_header;
    MemTable m_table;
    QString m_recordPath;
    int m_recordDepth = -1;
    int m_recordCount = 0;
};
