#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

// How a text lands in a cell: integers and decimal numbers written in the user's locale become
// numbers, everything else stays text (never a formula). Codes with leading zeros and numbers of
// more than 15 digits stay text too: as numbers they would lose their zeros or their last digits.
struct CellNumber
{
    bool isNumber = false;
    QByteArray xmlValue; // the number as the sheet stores it ("12.5")
};
CellNumber NumberFromText(const QString& text, const QLocale& locale = QLocale());

// A text that a report writes exactly as it is, never as a number: the labels, row numbers and codes
// of a report's rows ("1.10" stays "1.10", a code "4" stays text beside "4.1"). Only values that
// stand for numbers are written as numbers; the texts that make up a report's layout are not.
struct LiteralText
{
    QString text;
};
QVariant ReportText(const QString& text);
bool IsReportText(const QVariant& value);

// The text of a value as the user reads it: numbers with the locale's decimal separator and no
// group separators, dates as dd.MM.yyyy, a ReportText as it is.
QString ValueText(const QVariant& value, const QLocale& locale = QLocale());
