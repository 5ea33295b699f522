/*
 * Describes the twelve questionnaire kinds. A static table gives each kind's register and card
 * titles, card family and range of question numbers. Free functions derive from the kind its
 * question list, its care types and the choice lists of its cards. FormKind checks the kind and
 * raises Error for an unknown one; several list functions instead switch on the kind number
 * directly and send any value not named to a default branch.
 */
#include "questionnaires/FormKinds.h"

#include "framework/Error.h"

#include <array>

namespace {

using F = FormCardFamily;

// Built once on first call; entry n-1 holds kind n, and FormKind's lookup relies on that order.
const std::array<FormKindInfo, 12>& Kinds()
{
    static const std::array<FormKindInfo, 12> kinds{{
        {1, QStringLiteral("Реестр анкет пациентов поликлиники (старые)"),
         QStringLiteral("Анкета пациента поликлиники"), F::Old, 1, 15},
        {2, QStringLiteral("Реестр анкет пациентов стационара (старые)"),
         QStringLiteral("Анкета пациента стационара"), F::Old, 1001, 1013},
        {3, QStringLiteral("Реестр анкет пациентов поликлиники"),
         QStringLiteral("Анкета пациента поликлиники"), F::OldA, 2001, 2017},
        {4, QStringLiteral("Реестр анкет пациентов стационара"), QStringLiteral("Анкета пациента стационара"),
         F::OldA, 3001, 3023},
        {5, QStringLiteral("Реестр анкет доступности и качества медпомощи"),
         QStringLiteral("Анкета доступности и качества медпомощи"), F::Old5, 5001, 5033},
        {6, QStringLiteral("Реестр анкет доступности и качества СМП"),
         QStringLiteral("Анкета пациента скорой медпомощи"), F::Old, 6001, 6008},
        {7, QStringLiteral("Реестр анкет проведения опроса 1-го уровня в поликлинике"),
         QStringLiteral("Анкета проведения опроса 1-го уровня в поликлинике"), F::Survey2016, 7101, 7113},
        {8, QStringLiteral("Реестр анкет проведения опроса 1-го уровня в дневном стационаре"),
         QStringLiteral("Анкета проведения опроса 1-го уровня в дневном стационаре"), F::Survey2016, 7201,
         7210},
        {9, QStringLiteral("Реестр анкет проведения опроса 1-го уровня в стационаре"),
         QStringLiteral("Анкета проведения опроса 1-го уровня в стационаре"), F::Survey2016, 7301, 7311},
        {10, QStringLiteral("Реестр анкет проведения опроса 2-го уровня в поликлинике"),
         QStringLiteral("Анкета проведения опроса 2-го уровня в поликлинике"), F::Survey2016, 8001, 8117},
        {11, QStringLiteral("Реестр анкет проведения опроса 2-го уровня в дневном стационаре"),
         QStringLiteral("Анкета проведения опроса 2-го уровня в дневном стационаре"), F::Survey2016, 8201,
         8293},
        {12, QStringLiteral("Реестр анкет проведения опроса 2-го уровня в стационаре"),
         QStringLiteral("Анкета проведения опроса 2-го уровня в стационаре"), F::Survey2016, 8401, 8497},
    }};
    return kinds;
}

// Both ends are included, so Numbers(10, 110) gives 101 items; from above to gives an empty list.
QStringList Numbers(int from, int to)
{
    QStringList items;
    for (int n = from; n <= to; ++n)
        items << QString::number(n);
    return items;
}

} // namespace

bool IsFormKind(qint64 kind)
{
    return kind >= 1 && kind <= LastFormKind;
}

const FormKindInfo& FormKind(int kind)
{
    // Example: kind 0 raises Error with a message ending in "F_TYPE=0".
    if (!IsFormKind(kind))
        throw Error(QStringLiteral("Не определен алгоритм для обработки анкет типа F_TYPE=") +
                    QString::number(kind));
    return Kinds()[static_cast<size_t>(kind - 1)];
}

QList<int> FormQuestIds(int kind)
{
    // Example: kind 3 covers questions 2001 to 2017, 17 ids, and the reserve uses the same count.
    const FormKindInfo& info = FormKind(kind);
    QList<int> ids;
    ids.reserve(info.lastQuestId - info.firstQuestId + 1);
    for (int id = info.firstQuestId; id <= info.lastQuestId; ++id)
        ids << id;
    return ids;
}

QString QuestCareTypeName(int kind)
{
    // The kind is not checked here, so any value not listed, such as 6 or 0, gives the ambulance
    // name.
    switch (kind) {
    case 1:
    case 3:
    case 7:
    case 10:
        return QStringLiteral("Поликлиника");
    case 2:
    case 4:
    case 9:
    case 12:
        return QStringLiteral("Стационар");
    case 8:
    case 11:
        return QStringLiteral("Дневной стационар");
    case 5:
        return QStringLiteral("ДКМ");
    default:
        return QStringLiteral("Скорая МП");
    }
}

QStringList FormCareList(int kind)
{
    // Goes through FormKind, so an unknown kind raises Error; kinds 9 and 12 reach the default
    // hospital entry.
    switch (FormKind(kind).kind) {
    case 1:
    case 3:
    case 7:
    case 10:
        return {QStringLiteral("амбулаторно-поликлиническая")};
    case 2:
    case 4:
        // Kinds 2 and 4 are also the only ones HasHospitalReplacingCare accepts.
        return {QStringLiteral("стационарная"), QStringLiteral("стационарозамещающая")};
    case 5:
        // Kind 5 has no care list.
        return {};
    case 6:
        return {QStringLiteral("Скорая медпомощь")};
    case 8:
    case 11:
        return {QStringLiteral("дневной стационар")};
    default:
        return {QStringLiteral("стационар")};
    }
}

QStringList HospitalReplacingCareList()
{
    return {QStringLiteral("дневной стационар при поликлинике"),
            QStringLiteral("дневной стационар при круглосуточном стационаре"),
            QStringLiteral("стационар на дому")};
}

bool HasHospitalReplacingCare(int kind)
{
    return kind == 2 || kind == 4;
}

QStringList FormAgeItems(int kind)
{
    // AccessFormKind gets four age ranges; the 2016 surveys list every age from 0 to 110, and the
    // other kinds from 10 to 110.
    if (kind == AccessFormKind)
        return {QStringLiteral("до 25 лет"), QStringLiteral("26-45 лет"), QStringLiteral("46-60 лет"),
                QStringLiteral("старше 60 лет")};
    return IsSurvey2016(kind) ? Numbers(0, 110) : Numbers(10, 110);
}

QStringList FormCategoryItems(int kind)
{
    if (IsSurvey2016(kind))
        return {QStringLiteral("предприниматель"),
                QStringLiteral("руководитель"),
                QStringLiteral("служащий"),
                QStringLiteral("ИТР, специалист"),
                QStringLiteral("научный работник, преподаватель, учитель"),
                QStringLiteral("рабочий"),
                QStringLiteral("пенсионер"),
                QStringLiteral("домохозяйка"),
                QStringLiteral("учащийся"),
                QStringLiteral("безработный")};
    QStringList items{
        QStringLiteral("работающий"),
        QStringLiteral("работающий пенсионер"),
        QStringLiteral("неработающий"),
        QStringLiteral("неработающий - учащийся (студент)"),
        QStringLiteral("неработающий - пенсионер по возрасту"),
        QStringLiteral("неработающий - инвалид"),
        QStringLiteral("неработающий - безработный"),
        QStringLiteral("неработающий - домохозяйка"),
        QStringLiteral("неработающий - временно не работающий (декретный отпуск, отпуск по уходу за "
                       "ребенком)"),
        QStringLiteral("другое")};
    // The extra item goes in at index 6, after the disabled item and before the unemployed one, so
    // the later items of this kind move down by one.
    if (kind == AccessFormKind)
        items.insert(6, QStringLiteral("неработающий - участник ВОВ"));
    return items;
}

QStringList FormIncomeItems(int kind)
{
    // AccessFormKind has no income list at all.
    if (kind == AccessFormKind)
        return {};
    if (IsSurvey2016(kind))
        return {QStringLiteral("менее 10.000 рублей"), QStringLiteral("10-15.000 рублей"),
                QStringLiteral("15-20.000 рублей"),    QStringLiteral("20-25.000 рублей"),
                QStringLiteral("25-30.000 рублей"),    QStringLiteral("свыше 30.000 рублей")};
    return {QStringLiteral("ниже 10 тыс. руб."), QStringLiteral("от 10 до 25 тыс. руб."),
            QStringLiteral("свыше 25 тыс. руб.")};
}

QStringList FormDegreeItems()
{
    return {QStringLiteral("неполное среднее"), QStringLiteral("среднее"),
            QStringLiteral("среднее специальное"), QStringLiteral("неполное высшее"),
            QStringLiteral("высшее, в т.ч. ученая степень")};
}

QStringList SexItems()
{
    return {QStringLiteral("жен."), QStringLiteral("муж.")};
}

int Kind5AgeCode(int item)
{
    // One code per age range, by item index; any index outside 0 to 3 gives 0.
    static const int codes[] = {16, 26, 46, 61};
    return item >= 0 && item < 4 ? codes[item] : 0;
}

int Kind5AgeItem(int code)
{
    for (int item = 0; item < 4; ++item)
        if (Kind5AgeCode(item) == code)
            return item;
    // Returns -1 when the code is not one of the four.
    return -1;
}

QString Kind5AgeText(int code)
{
    const int item = Kind5AgeItem(code);
    // An unknown code is shown as the item at index 3.
    return FormAgeItems(5).at(item < 0 ? 3 : item);
}

bool IsFirstLevelSurvey(int kind)
{
    // Kinds 7 to 9 are first-level surveys; the badge colours in the command rows split the kinds
    // the same way.
    return kind >= 7 && kind <= 9;
}
bool IsSurvey2016(int kind)
{
    return kind >= 7 && kind <= LastFormKind;
}
