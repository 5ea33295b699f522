/*
 * Decides how texts and values appear in sheet cells: NumberFromText accepts only an optional
 * minus, a plain integer part and digits after the locale's decimal point, ReportText wraps a
 * layout text in LiteralText so that it is recognised and kept as text, and ValueText gives any
 * value, LiteralText included, its display text.
 */
#include "reports/CellText.h"

#include <QDate>
#include <QDateTime>

namespace {

constexpr int MaxExactDigits = 15;

bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool plainInteger(QStringView digits)
{
    return allDigits(digits) && (digits.size() == 1 || digits[0] != u'0');
}

} // namespace

CellNumber NumberFromText(const QString& text, const QLocale& locale)
{
    QStringView body(text);
    const bool negative = body.startsWith(u'-');
    if (negative)
        body = body.mid(1);
    const QString point = locale.decimalPoint();
    const qsizetype split = body.indexOf(point);
    const QStringView whole = split < 0 ? body : body.left(split);
    const QStringView fraction = split < 0 ? QStringView() : body.mid(split + point.size());
    // With a comma as decimal point "-12,5" gives whole "12" and fraction "5", stored as "-12.5";
    // "007", "12,", "+1" and "1 000" stay text.
    if (!plainInteger(whole) || (split >= 0 && !allDigits(fraction)))
        return {};
    if (whole.size() + fraction.size() > MaxExactDigits)
        return {};
    QByteArray value = (negative ? QByteArray("-") : QByteArray()) + whole.toLatin1();
    if (!fraction.isEmpty())
        value += '.' + fraction.toLatin1();
    return {true, value};
}

QVariant ReportText(const QString& text)
{
    // Whoever reads the value as text (toString) gets the text itself.
    static const bool converts = QMetaType::registerConverter<LiteralText, QString>(
        [](const LiteralText& literal) { return literal.text; });
    // The static is initialised once, on the first call, so the converter is registered only once.
    Q_UNUSED(converts);
    return QVariant::fromValue(LiteralText{text});
}

bool IsReportText(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<LiteralText>();
}

QString ValueText(const QVariant& value, const QLocale& locale)
{
    if (IsReportText(value))
        return value.value<LiteralText>().text;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // 'g' with 15 significant digits drops trailing zeros, so 2.50 becomes "2.5" and then
        // "2,5" with a comma as decimal point.
        QString text = QString::number(value.toDouble(), 'g', MaxExactDigits);
        return text.replace(u'.', locale.decimalPoint());
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    default:
        return value.toString();
    }
}
