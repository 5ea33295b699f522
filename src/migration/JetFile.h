#pragma once

#include "migration/SourceTables.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// Old databases in the Jet and Access file formats (.mdb, .accdb), read with libmdb. The file is
// opened for reading only and never written.

// What the first page of a file says about it.
struct JetFileCheck
{
    QString problem;    // the message for the user; empty when the reader can read the file
    int version = -1;   // the format byte (0 Jet 3, 1 Jet 4, 2.. Access 2007 and later)
    QString formatName; // "Jet 3 (Access 97)", ...
};

// Checks a file before it is read: that it is a Jet or Access database of a format the reader knows,
// whole (at least two pages, its size a whole number of pages), and not protected by a database
// password. The reader itself would read a protected file without asking for its password.
JetFileCheck CheckJetFile(const QString& path);
// The same over the first page (at least the first 0x98 bytes) and the size of the file.
JetFileCheck CheckJetHeader(QByteArrayView firstPage, qint64 fileSize, const QString& path);

// Opens a database for reading after CheckJetFile; a file that fails the check or whose list of
// tables cannot be read raises Error with the message for the user.
std::unique_ptr<SourceDatabase> OpenJetDatabase(const QString& path);

// Text as Jet stores it: Jet 4 and later in UTF-16 little-endian, compressed when it begins with
// FF FE (then every 00 byte switches between one byte a character, for characters up to U+00FF, and
// two); Jet 3 in the code page of the database (1252, 1251, ...). Raises Error for a code page the
// platform cannot decode.
QString DecodeJetText(QByteArrayView bytes, int version, int codePage);

// A Jet date/time: days since 30.12.1899, the fraction the time of day (for days before that date
// the fraction still counts forward from midnight), rounded to the second. Invalid outside the
// years 100..9999.
QDateTime JetDateTime(double value);

// Currency as exact decimal text with four decimals: the stored 64-bit integer of ten-thousandths.
QString JetCurrencyText(qint64 tenThousandths);
