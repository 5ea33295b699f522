/*
 * Checks the MEE act editor's values before writing and supplies the directory lookups they need.
 * CheckMeeAct first normalises the texts, then tests the date formats, the amount, the required
 * fields, the facility and the diagnosis codes, in that fixed order. It returns the first failure
 * with its message, page and control, and that control is the one the editor moves to. Checking
 * also rewrites the values: blanks and passports are normalised, the amount is reformatted, and
 * the territory and facility get their directory spelling and number. LocalMeeDirectory answers
 * the lookups from the local database.
 */
#include "mee/MeeChecks.h"

#include "directories/Directories.h"
#include "framework/Error.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

using Result = std::optional<MeeCheckFailure>;

MeeCheckFailure failure(const QString& message, int page, const char* control, bool dropDown = false)
{
    // dropDown marks a failure whose control is a combo box to be opened for a choice.
    return {message, page, QLatin1String(control), dropDown};
}

bool isEmptyDate(const QString& text)
{
    return ReadDateText(text) == DateTextState::Empty;
}

bool isWholeNumber(const QString& text)
{
    bool ok = false;
    text.toLongLong(&ok);
    // Signs are refused although toLongLong accepts them, so "-5" and "+5" fail. A value beyond
    // the 64-bit range fails the conversion itself.
    return ok && !text.startsWith(QLatin1Char('+')) && !text.startsWith(QLatin1Char('-'));
}

bool listed(const QStringList& items, const QString& text)
{
    // An empty text is never listed, even if the list holds an empty item.
    return !text.isEmpty() && items.contains(text, Qt::CaseInsensitive);
}

QSqlQuery localQuery(const QSqlDatabase& local, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(local);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    // Values bind positionally in list order; a failed query throws with the driver's message
    // instead of returning an empty result.
    if (!query.exec())
        throw Error(query.lastError().text());
    return query;
}

void normalizeTexts(MeeActValues& v)
{
    for (QString* text : {&v.inNumb, &v.eName, &v.eSmo, &v.dSmo, &v.dName, &v.dAddr, &v.dTel, &v.dPaspAuth,
                          &v.pPaspAuth, &v.pName, &v.pAddr, &v.pTel, &v.rText})
        *text = NormalizeBlanks(*text);
    v.dPasp = NormalizePassport(v.dPasp);
    v.pPasp = NormalizePassport(v.pPasp);
    v.mMkb = NormalizeBlanks(v.mMkb.toUpper());
    v.mMkb2 = NormalizeBlanks(v.mMkb2.toUpper());
}

Result checkFacility(MeeActValues& v, const MeeDirectory& directory)
{
    // The number is cleared first, so any failure leaves no number from an earlier facility.
    v.lpuNpp.clear();
    const QString territory = v.terr.trimmed();
    if (!listed(directory.Territories(), territory))
        return failure(QStringLiteral("Указано некорректное наименование территории. Выберите подходящее из "
                                      "выпадающего списка."),
                       mpPersonal, "ComboBoxTerr", true);
    const QString name = v.lpu.trimmed();
    if (!listed(directory.FacilityNames(territory), name))
        return failure(QStringLiteral("Указано некорректное наименование ЛПУ. Выберите подходящее из "
                                      "выпадающего списка."),
                       mpPersonal, "ComboBoxLpu", true);
    QString dirTerritory;
    QString dirName;
    QString npp;
    // Both names may already be listed and still have no lpu row together, so the row is looked up
    // as a last step.
    if (!directory.Facility(territory, name, dirTerritory, dirName, npp))
        return failure(QStringLiteral("Укажите территорию и ЛПУ из справочника."), mpPersonal, "ComboBoxLpu");
    // The user's text is replaced by the directory's spelling, since the lists and the row compare
    // without regard to case.
    v.terr = dirTerritory;
    v.lpu = dirName;
    v.lpuNpp = npp;
    return {};
}

// The dates the editor writes, each with its field.
QList<DateFieldText> writtenDates(const MeeActValues& v)
{
    auto date = [](const QString& text, const char* caption, int page, const char* control) {
        return DateFieldText{text, {QString::fromUtf8(caption), page, QLatin1String(control)}};
    };
    // The dates go to FirstInvalidDate in this order, so the act's date is reported before the
    // others.
    return {date(v.inDat, "Дата акта", mpPersonal, "EditInDat"),
            date(v.dDr, "Дата рождения", mpPersonal, "EditDDr"),
            date(v.pDr, "Дата рождения представителя", mpPersonal, "EditPDr"),
            date(v.mDb, "Период лечения: в период с", mpQuestions, "EditMDb"),
            date(v.mDe, "Период лечения: по", mpQuestions, "EditMDe"),
            date(v.mDat, "Дата обращения гражданина в медицинское учреждение", mpQuestions, "EditMDat")};
}

} // namespace

QStringList LocalMeeDirectory::Territories() const
{
    return ::Territories();
}

QStringList LocalMeeDirectory::FacilityNames(const QString& territory) const
{
    return ::FacilityNames(m_local, territory);
}

bool LocalMeeDirectory::Facility(const QString& territory, const QString& name, QString& dirTerritory,
                                 QString& dirName, QString& npp) const
{
    QSqlQuery query = localQuery(m_local,
                                 QStringLiteral("select TerrName, Name, Npp from lpu where "
                                                "lcase(TerrName)=lcase(?) and lcase(Name)=lcase(?)"),
                                 {territory, name});
    // The first matching row is used when several match.
    if (!query.next())
        return false;
    dirTerritory = query.value(0).toString();
    dirName = query.value(1).toString();
    npp = query.value(2).toString();
    return true;
}

bool LocalMeeDirectory::DiagnosisExists(const QString& code) const
{
    // The match is exact, so the callers upper-case the code before the lookup.
    return localQuery(m_local, QStringLiteral("select KMKB from mkb where KMKB=?"), {code}).next();
}

std::optional<MeeCheckFailure> CheckMeeAct(MeeActValues& v, const MeeDirectory& directory)
{
    // Normalisation comes first, so the emptiness checks below see, for example, a text of only
    // blanks as empty.
    normalizeTexts(v);
    if (Result result = FirstInvalidDate(writtenDates(v)))
        return result;
    const std::optional<double> amount = ReadAmount(v.q3);
    if (!amount)
        return failure(FieldAmountMessage(MeeRefundCaption, v.q3), mpQuestions, "EditQ3");
    // From here on q3 holds the editor's form of the amount that was read, for example "0" for
    // zero.
    v.q3 = MeeAmountText(*amount);
    if (isEmptyDate(v.inDat))
        return failure(QStringLiteral("Не указана дата составления акта МЭЭ"), mpPersonal, "EditInDat");
    if (v.inNumb.isEmpty())
        return failure(QStringLiteral("Не указан номер акта МЭЭ"), mpPersonal, "EditInNumb");
    // The column holds whole numbers (new numbers are counted from them): text is refused here
    // rather than failing the write.
    if (!isWholeNumber(v.inNumb))
        return failure(MeeNumberNotWholeMessage, mpPersonal, "EditInNumb");
    if (Result result = checkFacility(v, directory))
        return result;
    if (v.dName.isEmpty())
        return failure(QStringLiteral("Не указаны ФИО гражданина"), mpPersonal, "EditDName");
    if (v.rText.isEmpty())
        return failure(QStringLiteral("Не указаны реквизиты документа, содержащего обращение"), mpPersonal,
                       "EditRText");
    // The representative's name is required only when the list position is 1.
    if (v.representative() && v.pName.isEmpty())
        return failure(QStringLiteral("Не указаны ФИО представителя застрахованного"), mpPersonal,
                       "EditPName");
    if (isEmptyDate(v.mDat))
        return failure(QStringLiteral("Не указана дата обращения гражданина в медицинское учреждение"),
                       mpQuestions, "EditMDat");
    // An empty code is allowed; a code that is given must exist in the mkb table.
    if (!v.mMkb.isEmpty() && !directory.DiagnosisExists(v.mMkb))
        return failure(QStringLiteral("Укажите код МКБ из справочника."), mpQuestions, "EditMMkb");
    if (!v.mMkb2.isEmpty() && !directory.DiagnosisExists(v.mMkb2))
        return failure(QStringLiteral("Укажите код МКБ из справочника."), mpQuestions, "EditMMkb2");
    return {};
}
