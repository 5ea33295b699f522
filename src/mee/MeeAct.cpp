/*
 * Converts between the MEE act editor's values and the columns of a mee row, and provides the text
 * helpers the editor and its checks share. MeeRecordOf writes values that have passed the checks.
 * The date mask becomes null, list positions stay integers and the amount is stored as a number.
 * MeeValuesOfRecord reads a row back through a field getter, turning dates into the display form
 * or the mask and amounts into editor text. NormalizeBlanks, NormalizePassport and
 * PassportAcceptsChar give the rules for blanks and passport input.
 */
#include "mee/MeeAct.h"

#include "framework/CardFields.h"
#include "framework/DataSet.h"

#include <QRegularExpression>

namespace {

QVariant dateValue(const QString& text)
{
    // Both a blank field and the bare mask mean "no date" and are stored as null; any other text
    // is stored as written.
    if (text.trimmed().isEmpty() || text == EmptyDateMask)
        return {};
    return text;
}

QString dateText(const QVariant& value)
{
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return EmptyDateMask;
    const QDateTime dt = ParseAnyDateTime(text);
    // A stored value that cannot be parsed is shown as the empty mask rather than as raw text.
    return dt.isValid() ? DisplayDate(dt.date()) : EmptyDateMask;
}

int position(const QVariant& value)
{
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    // Only 0 and 1 are valid positions; null, text or "2" all read as 0.
    return ok && (number == 0 || number == 1) ? number : 0;
}

} // namespace

QString NormalizeBlanks(const QString& text)
{
    // Only the blank character is collapsed; tabs are left as they are.
    static const QRegularExpression runs(QStringLiteral(" {2,}"));
    QString result = text;
    result.replace(runs, QStringLiteral(" "));
    // After collapsing, at most one blank remains at each end: "  a   b " becomes " a b ", then "a
    // b".
    if (result.startsWith(QLatin1Char(' ')))
        result.remove(0, 1);
    if (result.endsWith(QLatin1Char(' ')))
        result.chop(1);
    return result;
}

QString NormalizePassport(const QString& text)
{
    QString result = NormalizeBlanks(text);
    // The length counts blanks after normalising. "1234 567890" (11) becomes "12 34 567890".
    if (result.size() >= 5 && result.size() <= 11) {
        result.remove(QLatin1Char(' '));
        result = result.left(2) + QLatin1Char(' ') + result.mid(2, 2) + QLatin1Char(' ') + result.mid(4);
    }
    // A short value leaves trailing blanks from the empty parts: "1 2 3" gives "123", then "12 3
    // ", and trimming yields "12 3".
    return result.trimmed();
}

bool PassportAcceptsChar(QChar c)
{
    // What passes is exactly what lies outside the refused codes of the Cyrillic code page: the
    // blank, the digits, the Latin letters and the Cyrillic letters А-я (codes 192-255; Ё and ё are
    // 168 and 184, inside the refused range).
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
           (u >= 0x0410 && u <= 0x044F);
}

QString MeeAmountText(double amount)
{
    // Zero is shown as a bare "0" rather than in the two-decimal amount format.
    return amount == 0 ? QStringLiteral("0") : AmountText(amount);
}

QVariantMap MeeRecordOf(const MeeActValues& v, bool isNew, const QDateTime& now)
{
    QVariantMap r;
    auto put = [&r](const char* column, const QVariant& value) { r.insert(QLatin1String(column), value); };
    // The insert stamp is written only for a new row, so an edit keeps the original dateins.
    if (isNew)
        put("dateins", now);
    put("dateoper", now);
    put("in_dat", dateValue(v.inDat));
    put("in_numb", v.inNumb);
    put("after_pay", v.afterPay);
    // An empty facility number is stored as null rather than as text.
    put("LpuNpp", v.lpuNpp.isEmpty() ? QVariant() : QVariant(v.lpuNpp.toLongLong()));
    put("Terr", v.terr);
    put("e_smo", v.eSmo);
    put("e_name", v.eName);
    put("d_npol", v.dNpol);
    put("d_smo", v.dSmo);
    put("d_name", v.dName);
    put("d_dr", dateValue(v.dDr));
    put("d_addr", v.dAddr);
    put("d_tel", v.dTel);
    put("d_pasp", v.dPasp);
    put("d_paspauth", v.dPaspAuth);
    put("r_type", v.rType);
    put("r_text", v.rText);
    put("p_name", v.pName);
    put("p_dr", dateValue(v.pDr));
    put("p_addr", v.pAddr);
    put("p_tel", v.pTel);
    put("p_pasp", v.pPasp);
    put("p_paspauth", v.pPaspAuth);
    put("fdoc", v.fdoc);
    put("q1", v.q1);
    put("q2", v.q2);
    // An amount that ReadAmount cannot read is stored as 0.
    put("q3", ReadAmount(v.q3).value_or(0));
    put("q4", v.q4);
    put("m_type", v.mType);
    put("m_num", v.mNum);
    put("m_db", dateValue(v.mDb));
    put("m_de", dateValue(v.mDe));
    put("m_dat", dateValue(v.mDat));
    put("m_mkb", v.mMkb);
    put("m_mkb2", v.mMkb2);
    put("m_recom", v.mRecom);
    return r;
}

MeeActValues MeeValuesOfRecord(const std::function<QVariant(const QString&)>& field)
{
    auto text = [&field](const char* column) { return field(QLatin1String(column)).toString(); };
    auto date = [&field](const char* column) { return dateText(field(QLatin1String(column))); };
    MeeActValues v;
    // The stamps are shown as DataSet displays them, not converted through dateText.
    v.dateIns = DataSet::displayText(field(QStringLiteral("dateins")));
    v.dateOper = DataSet::displayText(field(QStringLiteral("dateoper")));
    v.inDat = date("in_dat");
    v.inNumb = text("in_numb");
    v.afterPay = position(field(QStringLiteral("after_pay")));
    v.lpuNpp = text("LpuNpp");
    v.terr = text("Terr");
    // "Lpu" is the register's derived name column; MeeRecordOf writes only LpuNpp back.
    v.lpu = text("Lpu");
    v.eSmo = text("e_smo");
    v.eName = text("e_name");
    v.dNpol = text("d_npol");
    v.dSmo = text("d_smo");
    v.dName = text("d_name");
    v.dDr = date("d_dr");
    v.dAddr = text("d_addr");
    v.dTel = text("d_tel");
    v.dPasp = text("d_pasp");
    v.dPaspAuth = text("d_paspauth");
    v.rType = position(field(QStringLiteral("r_type")));
    v.rText = text("r_text");
    v.pName = text("p_name");
    v.pDr = date("p_dr");
    v.pAddr = text("p_addr");
    v.pTel = text("p_tel");
    v.pPasp = text("p_pasp");
    v.pPaspAuth = text("p_paspauth");
    v.fdoc = text("fdoc");
    v.q1 = text("q1");
    v.q2 = text("q2");
    const QVariant q3 = field(QStringLiteral("q3"));
    bool number = false;
    const double amount = q3.toDouble(&number);
    // Null gives an empty box, and a number gets the editor's amount format. Any other stored
    // value is shown as DataSet displays it.
    v.q3 = q3.isNull() ? QString() : number ? MeeAmountText(amount) : DataSet::displayText(q3);
    v.q4 = text("q4");
    v.mType = position(field(QStringLiteral("m_type")));
    v.mNum = text("m_num");
    v.mDb = date("m_db");
    v.mDe = date("m_de");
    v.mDat = date("m_dat");
    v.mMkb = text("m_mkb");
    v.mMkb2 = text("m_mkb2");
    v.mRecom = text("m_recom");
    return v;
}
