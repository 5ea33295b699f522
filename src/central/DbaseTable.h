#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// A dBASE table (".dbf", without memo fields) read whole, as the fund prepares the district and
// question directories. Deleted records are left out; character fields are decoded from the code
// page of the file; numbers are kept as the exact decimal text the file holds; dates become ISO text
// (YYYY-MM-DD); logical fields 1 or 0; an empty field is NULL.
struct DbaseTable
{
    QStringList columns;
    QList<QVariantList> rows;
};

// The name of the code page of a dBASE file: the content of the ".cpg" file beside it when there is
// one ("866", "cp1251", "windows-1251", ...), else its language-driver byte (38 and 101 for cp866,
// 201 for cp1251, ...); empty when neither names one this program knows.
QString DbaseCodePage(const QString& cpgText, int languageDriver);

// Reads the table; a missing or unreadable file, or one whose code page is not known, raises Error
// with the reason.
DbaseTable ReadDbaseTable(const QString& path);
