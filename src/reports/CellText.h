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

// The text of a value as the user reads it: numbers with the locale's decimal separator and no
// group separators, dates as dd.MM.yyyy.
QString ValueText(const QVariant& value, const QLocale& locale = QLocale());
