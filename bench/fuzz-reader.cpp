// libFuzzer target: any bytes as an exchange file, scanned and read as appeals. A file may be
// refused with an error; it may not crash, hang, or trip a sanitizer.

#include "exchangeformat/TSXmlOVReader.h"
#include "framework/Error.h"
#include "framework/Progress.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input.xml"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    NullProgress quiet;
    TSXmlOVReader reader(&quiet);
    reader.SetFileName(path);
    reader.SetDocTag(QStringLiteral("COMPLAINT_DOC"));
    reader.SetRecordTag(QStringLiteral("COMPLAINT"));
    try {
        reader.SetActive(true);
        reader.LoadAll();
        for (int row = 0; row < reader.Table().recordCount(); ++row)
            for (int column = 0; column < reader.Table().fieldCount(); ++column)
                (void)reader.Table().value(row, column);
    } catch (const Error&) {
    }
    return 0;
}
