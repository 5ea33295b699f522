/*
 * Turns a typed policy number into one parameterised condition on the register's person query, and
 * reads the matching rows into a PersonLookupResult. ChoosePolicyCondition first rearranges
 * series-first input, then picks the condition by the number's shape: a space means number and
 * series, 16 characters a unified policy, 9 characters on the appeal card a series-prefixed old
 * policy, and anything else the plain number. LookUpPerson runs the statement over the central
 * connection and hands its rows to PersonLookupFromRows. The register client also uses
 * PersonLookupFromRows for rows that arrive as JSON, so both paths share one row layout and one
 * conflict check.
 */
#include "registerclient/PersonLookup.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The register's person with the insurer's name and the issuing office.
const QString PersonSelect = QStringLiteral(
    "select coalesce(p.FAMILY,'')||' '||coalesce(p.NAME,'')||' '||coalesce(p.FATHER,'') FIO, p.BDAY, p.SEX, "
    "coalesce(p.NSDOC,'')||' '||coalesce(p.SDOC,'')||' '||coalesce(p.NDOC,'') PASP, "
    "kelvo.GetAddr(p.CITY_ID,p.STREET_NPP,p.HOUSE,p.IND_H,p.ROOM,p.IND_R) ADDR, "
    "(select NAME from klv_ps_smo where SMO_ID=p.SMO_ID) SmoName, p.STATUS, p.PHONE, o.SHORTNAME, o.FULLNAME "
    "from klv_ps_policy p left join klv_ps_office o on o.OFFICE_ID=p.OFFICE_ID "
    "and o.TERR_ID=coalesce(p.OFCTERR_ID,p.TERR_ID) where NPOLICE+0>0");

// True only for non-empty text made of ASCII digits; isDigit alone would also accept digits of
// other scripts, which the c.unicode() > 127 test rejects.
bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    }
    return true;
}

// The shown number puts the series after the number: number "123456" with series "AB" gives
// "123456 AB". An empty series shows just the number but is still bound as a value.
PolicyCondition oldPolicy(const QString& number, const QString& series)
{
    PolicyCondition c;
    c.number = series.isEmpty() ? number : number + QLatin1Char(' ') + series;
    c.condition = QStringLiteral(" and NPOLIC=? and SPOLIC=? ");
    c.values = {number, series};
    c.form = PolicyForm::OldPolicy;
    return c;
}

// Gives -1 for a null or non-numeric value, matching the -1 defaults of InsuredPerson's sex and
// status; the isNull test keeps a null from reading as 0.
int intOrMissing(const QVariant& value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok && !value.isNull() ? number : -1;
}

// A birth date as the central connection gives it (a date) or as the register server sends it (ISO text).
QDate dateOf(const QVariant& value)
{
    // A QDate passes through unchanged. Anything else is read as text whose first 10 characters
    // are an ISO date, so "1980-05-17T00:00:00" gives 17 May 1980, and unreadable text gives an
    // invalid date.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

} // namespace

// Only the first two words count: "AB 123456" becomes "123456 AB". A single word, or a first word
// longer than three characters, returns the trimmed text as it was.
QString RearrangePolicyNumber(const QString& text)
{
    const QStringList words = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2 || words[0].size() > 3)
        return text.trimmed();
    return QString(words[1] + QLatin1Char(' ') + words[0]).trimmed();
}

PolicyCondition ChoosePolicyCondition(const QString& typed, PersonLookupKind kind)
{
    const QString number = RearrangePolicyNumber(typed);
    const QStringList words = number.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The number is already trimmed, so any space here lies inside it and separates the rearranged
    // number from its series.
    if (number.indexOf(QLatin1Char(' ')) > 0) {
        PolicyCondition c = oldPolicy(words.value(0), words.value(1));
        c.number = number;
        return c;
    }
    // Binds the whole number, characters 2–9, and characters 10–14 as an integer:
    // "1234567890123456" binds "34567890" and 12345. Non-numeric text in that last slice marks the
    // condition as matching nothing.
    if (number.size() == 16) {
        PolicyCondition c;
        c.number = number;
        c.condition = QStringLiteral(" and UIP=? and UIPFACET=? and UIPNPP=?");
        c.form = PolicyForm::UnifiedAnyKind;
        if (kind == PersonLookupKind::AppealCard) {
            c.condition += QStringLiteral(" and VPOLIC=3");
            c.form = PolicyForm::Unified;
        }
        bool ok = false;
        const int npp = number.mid(10, 5).toInt(&ok);
        c.values = {number, number.mid(2, 8), npp};
        c.matchesNothing = !ok;
        return c;
    }
    // On the appeal card, a 9-character number is a 3-character series followed by a 6-character
    // number: "ABC123456" gives number "123456" and series "ABC".
    if (number.size() == 9 && kind == PersonLookupKind::AppealCard)
        return oldPolicy(number.mid(3, 6), number.left(3));
    PolicyCondition c;
    c.number = number;
    c.condition = QStringLiteral(" and NPOLICE=?");
    // The plain policy number is a number in the register; other text cannot match it.
    bool ok = false;
    // toLongLong alone would accept a sign, so allDigits also gates the condition; an empty or
    // overflowing number matches nothing.
    const qlonglong value = words.value(0).toLongLong(&ok);
    c.values = {value};
    c.matchesNothing = !allDigits(words.value(0)) || !ok;
    return c;
}

QString PersonLookupStatement(const PolicyCondition& condition)
{
    // Each condition starts with " and", so it appends directly to the select's existing where
    // clause.
    return PersonSelect + condition.condition;
}

QString PolicyFormName(PolicyForm form)
{
    switch (form) {
    case PolicyForm::Plain:
        return QStringLiteral("plain");
    case PolicyForm::Unified:
        return QStringLiteral("unified");
    case PolicyForm::UnifiedAnyKind:
        return QStringLiteral("unified_any_kind");
    case PolicyForm::OldPolicy:
        return QStringLiteral("old_policy");
    }
    // Reached only for a value outside the enumerators; it gives an empty name.
    return {};
}

// With no rows, the result stays NotFound with only the number set. The first row becomes the
// person, and later rows only decide whether the result is conflicting.
PersonLookupResult PersonLookupFromRows(const QString& number, const QList<QVariantList>& rows)
{
    PersonLookupResult result;
    result.number = number;
    if (rows.isEmpty())
        return result;
    result.status = PersonLookupStatus::Found;
    const QVariantList& row = rows.front();
    InsuredPerson& p = result.person;
    // simplified collapses the extra spaces that the select's concatenation leaves when a name or
    // document part is null.
    p.fio = row.value(0).toString().simplified();
    p.birthDate = dateOf(row.value(1));
    p.sex = intOrMissing(row.value(2));
    p.passport = row.value(3).toString().simplified();
    p.address = row.value(4).toString();
    p.company = row.value(5).toString();
    p.status = intOrMissing(row.value(6));
    p.phone = row.value(7).toString();
    p.officeShortName = row.value(8).toString();
    p.officeFullName = row.value(9).toString();
    // The loop stops at the first later row whose birth date or sex differs from the first row's.
    for (qsizetype i = 1; i < rows.size() && !result.conflicting; ++i)
        result.conflicting =
            dateOf(rows[i].value(1)) != p.birthDate || intOrMissing(rows[i].value(2)) != p.sex;
    return result;
}

PersonLookupResult LookUpPerson(const QSqlDatabase& central, const QString& typed, PersonLookupKind kind)
{
    PersonLookupResult result;
    const PolicyCondition condition = ChoosePolicyCondition(typed, kind);
    result.number = condition.number;
    // An empty or impossible number is NotFound without touching the database.
    if (condition.number.isEmpty() || condition.matchesNothing)
        return result;
    if (!central.isOpen()) {
        result.status = PersonLookupStatus::Failed;
        result.error = QStringLiteral("нет подключения к центральной базе данных");
        return result;
    }
    QSqlQuery query(central);
    query.setForwardOnly(true);
    if (!query.prepare(PersonLookupStatement(condition))) {
        result.status = PersonLookupStatus::Failed;
        result.error = query.lastError().text();
        return result;
    }
    // Values bind by position, in the order of the condition's question marks.
    for (const QVariant& value : condition.values)
        query.addBindValue(value);
    if (!query.exec()) {
        result.status = PersonLookupStatus::Failed;
        result.error = query.lastError().text();
        return result;
    }
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        // Each row copies exactly as many columns as PersonLookupColumns lists, which is the order
        // the select produces them in.
        for (qsizetype c = 0; c < PersonLookupColumns.size(); ++c)
            row << query.value(int(c));
        rows << row;
    }
    return PersonLookupFromRows(condition.number, rows);
}
