#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class Progress;
class TFormReportXls2k;

// The printouts of a register's current row as filled paper forms: the act of medical-economic
// expertise ("card_mee") and, through the same building steps, the registration card of an appeal.
// The row is read through `RowField` by column name, as the register's query gives it.

using RowField = std::function<QVariant(const QString& column)>;
using Placeholders = QList<QPair<QString, QVariant>>;

// An underline of the result sheet: the cell in column A of `row`, and the text to underline (a
// single blank: the text after the cell's first blank).
struct Underline
{
    int row;
    QString text;
    bool operator==(const Underline&) const = default;
};

// What one printout is made of.
struct PrintoutContent
{
    QString templateName;
    QString title;     // the result's title (its file name)
    QString subfolder; // "yyyy_MM" of the row's date
    Placeholders placeholders;
    QList<Underline> underlines;
};

// The checks of the row before an MEE act is printed: the message, empty when it can be printed.
QString MeeActPrintCheck(const RowField& row);
PrintoutContent MeeActPrintout(const RowField& row);

// Builds the printout into `resultPath` (the engine's result path of the title when empty) and
// returns the path written; empty when the template cannot be opened (after the engine's message).
QString BuildPrintout(TFormReportXls2k& engine, const PrintoutContent& content, Progress& progress,
                      const QString& resultPath = {});

// A date of the row as dd.MM.yyyy (empty when there is none).
QString PrintDate(const QVariant& value);

// The row of an act of `db` by its key through the register's query; false when there is no such act.
bool ReadMeeActRow(const QSqlDatabase& db, qlonglong key, QVariantMap& row);

// The checks of an appeal's row before its card is printed, and the card's content.
QString ComplCardPrintCheck(const RowField& row);
PrintoutContent ComplCardPrintout(const RowField& row);
// The row of an appeal of `db` by its key through the appeals register's query.
bool ReadComplRow(const QSqlDatabase& db, qlonglong key, QVariantMap& row);
