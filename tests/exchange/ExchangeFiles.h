#pragma once

#include "exchangeformat/Cp1251.h"
#include "exchangeformat/TSXmlOVReader.h"
#include "exchangeformat/TSXmlWriter.h"
#include "framework/Progress.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

// Exchange files written by hand for the import tests: records as lists of (element, text) pairs.
using FileRecord = QList<QPair<QString, QString>>;

inline const QString OtherGuid = QStringLiteral("{AAAAAAAA-2222-3333-4444-555555555555}");
inline const QString ThirdGuid = QStringLiteral("{BBBBBBBB-2222-3333-4444-555555555555}");

// The document of the kind's elements with these records, in Windows-1251.
inline QByteArray ExchangeDocument(const QString& docTag, const QString& recordTag,
                                   const QList<FileRecord>& records)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n<MAIN>\r\n"
                                  "  <PROTOCOL>X</PROTOCOL>\r\n  <DATAMAIN>\r\n    <DOCUMENTS>\r\n      <") +
                   docTag + QLatin1Char('>');
    for (const FileRecord& record : records) {
        text += QStringLiteral("\r\n        <") + recordTag + QLatin1Char('>');
        for (const auto& [name, value] : record)
            text += QStringLiteral("\r\n          <") + name + QLatin1Char('>') + TSXmlWriter::Escape(value) +
                    QStringLiteral("</") + name + QLatin1Char('>');
        text += QStringLiteral("\r\n        </") + recordTag + QLatin1Char('>');
    }
    text += QStringLiteral("\r\n      </") + docTag +
            QStringLiteral(">\r\n    </DOCUMENTS>\r\n  </DATAMAIN>\r\n</MAIN>");
    return EncodeCp1251Xml(text);
}

// An appeal of a workplace with the columns given on top of the workplace's.
inline FileRecord Appeal(const QString& guid, const QString& date, const FileRecord& more = {},
                         const QString& client = QStringLiteral("Филиал"))
{
    FileRecord record = {{QStringLiteral("guid_"), guid},
                         {QStringLiteral("in_dat"), date},
                         {QStringLiteral("in_numb"), QStringLiteral("1")}};
    record << more;
    record << FileRecord{{QStringLiteral("Client"), client},
                         {QStringLiteral("Ver"), QStringLiteral("0.98")},
                         {QStringLiteral("SmoName"), QStringLiteral("Компания")},
                         {QStringLiteral("TerrName"), QStringLiteral("Район")}};
    return record;
}

// The reader set on the appeals of a file and activated: the file scanned, its records counted.
inline void ActivateAppealsReader(TSXmlOVReader& reader, const QString& path)
{
    reader.SetFileName(path);
    reader.SetDocTag(QStringLiteral("COMPLAINT_DOC"));
    reader.SetRecordTag(QStringLiteral("COMPLAINT"));
    reader.SetActive(true);
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A progress that asks to stop at the given step.
class StoppingProgress : public NullProgress
{
public:
    explicit StoppingProgress(int step) : m_left(step) {}
    void Step(bool) override
    {
        if (--m_left == 0)
            SetStopFlag(true);
    }

private:
    int m_left;
};
