#pragma once

#include <QDateTime>
#include <QString>

// The header of an exchange file: what the writer puts under the root before the documents and
// what the reader found there.
struct TSXmlOVHeader
{
    QString Protocol;
    QString Ver;
    QString CreateBy;
    QString AppBuild;
    QDateTime CreateTime; // invalid when cleared or not read
    QString Title;
    QString Ecp;

    // A header for a new file: Ver "1.0", CreateBy "Orvela", CreateTime now, the rest empty.
    static TSXmlOVHeader Fresh();
    // Every field empty and no time: the reader's starting state.
    void Clear() { *this = TSXmlOVHeader(); }
};
