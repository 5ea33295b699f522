#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// A produced .xlsx read back independently of the engine's sheet code: the unzipped parts parsed
// with a DOM, so that tests see what a spreadsheet program would see.
struct ReadCell
{
    QString kind; // "number", "text", "formula", "empty"
    QString text; // the number as stored, or the text
    int style = 0;
};

struct ReadSheet
{
    QMap<QString, ReadCell> cells; // by address ("B3")
    QStringList merges;
    QMap<int, double> widths;  // by column number
    QMap<int, double> heights; // by row number, custom heights only
    QString sheetXml;

    QString text(const QString& ref) const { return cells.value(ref).text; }
    QString kind(const QString& ref) const { return cells.value(ref).kind; }
};

struct ReadBook
{
    QStringList sheetNames;
    QString workbookXml;
    QString stylesXml;
    QStringList parts;
    QList<ReadSheet> sheets;
};

// Reads every sheet of the book; fails the test when the file is not a readable package.
ReadBook ReadXlsx(const QString& path);

// The texts of the underlined runs of a cell, in their order.
QStringList UnderlinedIn(const ReadSheet& sheet, const QString& cell);
