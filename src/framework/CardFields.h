#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The fields every card has in common, read and shown one way for all of them: sums of money, dates
// and whole numbers. A text that is none of these is refused before anything is written, with a
// message that names the field, and the card turns to the field's page and focuses it.

// Where a card's check turns to: the page and the control (its object name in the card).
struct CardCheckFailure
{
    QString message;
    int page = 0;
    QString control;
    bool dropDown = false; // the control's list drops down
    bool operator==(const CardCheckFailure&) const = default;
};

// A field as the user knows it: its caption, its page and its control.
struct CardField
{
    QString caption;
    int page = 0;
    QString control;
};

// ---- sums of money ----

// Reads a sum of roubles typed with a decimal comma or point and at most two decimals ("2500",
// "2500,5", "2500.50", ",75"); blanks around it are ignored and empty text is 0. Nothing when the
// text is no sum (letters, blanks inside, a sign, a third decimal, two separators).
std::optional<double> ReadAmount(const QString& text);
// A sum as the cards show and print it: two decimals after a comma ("2500,50").
QString AmountText(double amount);
// A stored sum as an amount edit shows it: empty for none or 0, otherwise AmountText.
QString AmountEditText(double amount);
QString FieldAmountMessage(const QString& caption, const QString& text);

// ---- dates ----

enum class DateTextState { Empty, Valid, Invalid };
// A date field's text: blank or the bare mask "__.__.____" is Empty; dd.MM.yyyy of a day that exists
// is Valid (and gives the date); anything else ("31.02.2026", "12.__.2025") is Invalid.
DateTextState ReadDateText(const QString& text, QDate* date = nullptr);
QString FieldDateMessage(const QString& caption, const QString& text);

// A date a card is about to write, with its field.
struct DateFieldText
{
    QString text;
    CardField field;
};
// The first of the dates that is no date, as a check failure naming its field; none when every date
// is empty or a day that exists.
std::optional<CardCheckFailure> FirstInvalidDate(const QList<DateFieldText>& dates);

// ---- whole numbers ----

// Reads a whole number without a sign; blanks around it are ignored. Nothing for empty text or text
// that is not such a number.
std::optional<qlonglong> ReadWholeNumber(const QString& text);
QString FieldNumberMessage(const QString& caption, const QString& text);
