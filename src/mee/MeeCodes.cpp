/*
 * Supplies the fixed choice lists and captions for the codes of an MEE act. Each list is a
 * function-local static that is built once on first call and returned by reference. Each caption
 * function maps the code 1 to one text and every other value, including 0 or an unexpected number,
 * to the other.
 */
#include "mee/MeeCodes.h"

const QStringList& MeeAfterPayItems()
{
    static const QStringList items{QStringLiteral("ДО расчета СМО с мед. учреждением по данному случаю"),
                                   QStringLiteral("ПОСЛЕ расчета СМО с мед. учреждением по данному случаю")};
    return items;
}

const QStringList& MeeApplicantItems()
{
    static const QStringList items{QStringLiteral("обращение застрахованного"),
                                   QStringLiteral("обращение представителя застрахованного")};
    return items;
}

const QStringList& MeeRecordKindItems()
{
    static const QStringList items{QStringLiteral("история болезни"), QStringLiteral("амбулаторная карта")};
    return items;
}

const QStringList& MeeAnswerItems()
{
    static const QStringList items{QStringLiteral("да"), QStringLiteral("нет")};
    return items;
}

QString MeeAfterPayCaption(int afterPay)
{
    return afterPay == 1 ? QStringLiteral("после расчета с ЛПУ") : QStringLiteral("до расчета с ЛПУ");
}

QString MeeApplicantCaption(int rType)
{
    return rType == 1 ? QStringLiteral("представитель застрахованного") : QStringLiteral("застрахованный");
}

QString MeeRecordKindCaption(int mType)
{
    // Any m_type other than 1 picks index 0, so value() never gets an out-of-range index.
    return MeeRecordKindItems().value(mType == 1 ? 1 : 0);
}

const QStringList& MeePageNames()
{
    static const QStringList names{QStringLiteral("Перс. данные"), QStringLiteral("Вопросы МЭЭ")};
    return names;
}
