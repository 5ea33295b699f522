/*
 * Holds the fixed item lists of the appeal card's combo boxes and its reason table. A control's
 * chosen position indexes straight into its list, and the checks compare those positions as
 * numbers, e.g. suit initiators 3 to 6 and suit results 0 and 1. Reordering an item therefore
 * changes what stored positions mean. ComplTypeOfChoice turns the kind and statement sub-kind
 * positions into the stored c_type. Each list is a function-local static, built on the first call
 * and returned by reference.
 */
#include "appeals/ComplCodes.h"

#include <QList>

const QStringList& ComplKindItems()
{
    // The order matches the ComplKind enum, which card values store as kind.
    static const QStringList items{QStringLiteral("жалоба"), QStringLiteral("заявление"),
                                   QStringLiteral("обращение за консультацией"),
                                   QStringLiteral("предложение")};
    return items;
}

const QStringList& StatementSubKindItems()
{
    // Positions are ComplCardValues::subKind. ComplTypeOfChoice gives 0 and 1–2 their own stored
    // types; every other position stays a plain statement.
    static const QStringList items{
        QStringLiteral("о выделении средств для оплаты мед. помощи в рамках террпрограммы"),
        QStringLiteral("о выборе СМО"),
        QStringLiteral("о замене СМО"),
        QStringLiteral("ходатайство о регистрации в качестве застрахованного лица"),
        QStringLiteral("ходатайство об идентификации в качестве застрахованного лица"),
        QStringLiteral("о переоформлении полиса"),
        QStringLiteral("о выдаче дубликата полиса"),
        QStringLiteral("другое"),
        QStringLiteral("другое, не относящееся к сфере ОМС")};
    return items;
}

int ComplTypeOfChoice(int kindIndex, int subKind)
{
    // For example, kind 1 with subKind 2 ("о замене СМО") gives ctCompany, and kind 1 with subKind
    // -1 (nothing chosen) gives ctStatement. Any kind outside 0 to 2, including -1, falls to
    // ctProposal.
    switch (kindIndex) {
    case 0:
        return ctComplaint;
    case 1:
        if (subKind == 0)
            return ctFunds;
        if (subKind == 1 || subKind == 2)
            return ctCompany;
        return ctStatement;
    case 2:
        return ctConsultation;
    default:
        return ctProposal;
    }
}

const QStringList& ApplicantTypeItems()
{
    // Position 0 is a citizen. ComplControlState carries the citizen flag that the card uses for
    // the applicant's other boxes.
    static const QStringList items{QStringLiteral("гражданин"), QStringLiteral("юридическое лицо")};
    return items;
}

const QStringList& ApplicantSexItems()
{
    // The third item is empty, so one position of the sex box shows no text.
    static const QStringList items{QStringLiteral("жен"), QStringLiteral("муж"), QString()};
    return items;
}

const QStringList& ApplicantStatusItems()
{
    static const QStringList items{QStringLiteral("неработающий"), QStringLiteral("работающий")};
    return items;
}

const QStringList& ApplicantCategoryItems()
{
    // The positions are stored as dCateg. The default 0 is the first item, "прочие".
    static const QStringList items{QStringLiteral("прочие"),
                                   QStringLiteral("государственный служащий"),
                                   QStringLiteral("служащий"),
                                   QStringLiteral("рабочий"),
                                   QStringLiteral("аграрий или сельскохозяйственный рабочий"),
                                   QStringLiteral("предприниматель"),
                                   QStringLiteral("инвалид ВОВ"),
                                   QStringLiteral("участник ВОВ"),
                                   QStringLiteral("ветеран боевых действий"),
                                   QStringLiteral("труженник тыла"),
                                   QStringLiteral("инвалид вооруженных сил"),
                                   QStringLiteral("инвалид по общему заболеванию 1 группы"),
                                   QStringLiteral("инвалид по общему заболеванию 2 группы "),
                                   QStringLiteral("инвалид по общему заболеванию 3 группы"),
                                   QStringLiteral("инвалид труда"),
                                   QStringLiteral("ветеран труда"),
                                   QStringLiteral("учащийся или студент"),
                                   QStringLiteral("пострадавший от радиации"),
                                   QStringLiteral("пострадавший от репрессий")};
    return items;
}

const QStringList& ComplModeItems()
{
    // Positions are the mode: 0 oral, 1 written. Only mode 1 goes through the answer checks, and
    // mode 1 enables the internet boxes.
    static const QStringList items{QStringLiteral("устное"), QStringLiteral("письменное")};
    return items;
}

const QStringList& ComplChannelItems()
{
    // The first item is empty. The three channels follow it in the order hotline, internet,
    // internet office.
    static const QStringList items{QString(), QStringLiteral("по телефону \"горячей линии\""),
                                   QStringLiteral("по сети \"интернет\""),
                                   QStringLiteral("в интернет-приемную")};
    return items;
}

const QStringList& LpuDeptItems()
{
    // The texts of the facility department box, in the order the card lists them.
    static const QStringList items{QStringLiteral("Поликлиника"),
                                   QStringLiteral("Стационар"),
                                   QStringLiteral("Скорая медпомощь"),
                                   QStringLiteral("ДС при АПУ"),
                                   QStringLiteral("ДС при стационаре"),
                                   QStringLiteral("ДС на дому"),
                                   QStringLiteral("Другое")};
    return items;
}

const QStringList& ComplValidItems()
{
    // Position 1 is the valid complaint that checkLawsuit requires. The card's default cValid of 2
    // is "не рассматривалась".
    static const QStringList items{QStringLiteral("необоснованная"), QStringLiteral("обоснованная"),
                                   QStringLiteral("не рассматривалась")};
    return items;
}

const QStringList& ComplResultItems()
{
    // Position 1 is the court result that, together with a valid complaint, brings in the lawsuit
    // checks.
    static const QStringList items{QStringLiteral("удовлетворена в досудебном порядке"),
                                   QStringLiteral("рассматривается в судебном порядке"),
                                   QStringLiteral("не удовлетворена"), QStringLiteral("прочее")};
    return items;
}

const QStringList& SuitInitiatorItems()
{
    // Positions are cres2. checkLawsuit allows 3 and 4 only before 01.10.2011, and 5 and 6 only
    // from that day.
    static const QStringList items{
        QStringLiteral("пациента"),   QStringLiteral("TARVIS"),
        QStringLiteral("СМО"),        QStringLiteral("страхователя"),
        QStringLiteral("других"),     QStringLiteral("представителя застрахованного"),
        QStringLiteral("прокуратуры")};
    return items;
}

const QStringList& SuitResultItems()
{
    // Positions are cres22. Only 0 and 1 require a decision date. The card's default of 2 is "в
    // производстве".
    static const QStringList items{QStringLiteral("отказано"), QStringLiteral("удовлетворено"),
                                   QStringLiteral("в производстве"), QStringLiteral("прекращено дело")};
    return items;
}

const QStringList& AnswerStateItems()
{
    // Positions are the codes AnswerByTerm returns: 0 on time, 1 term broken, 2 prolonged when a
    // date cannot be read.
    static const QStringList items{QStringLiteral("в срок"), QStringLiteral("нарушены сроки ответа"),
                                   QStringLiteral("Продлены сроки ответа")};
    return items;
}

const QList<ComplReason>& ComplReasons()
{
    // These locals are rebuilt on every call, but only the first call's values enter the static
    // list below.
    const QString lpu = QStringLiteral("Выбор ЛПУ в системе ОМС");
    const QString smo = QStringLiteral("Выбор или замена СМО");
    const QString drugs = QStringLiteral("Лекарственное обеспечение");
    const QString refusal = QStringLiteral("Отказ в медицинской помощи по программе ОМС");
    const QString money = QStringLiteral("Взимание денежных средств за медицинскую помощь по программе ОМС");
    const QString onTerr = QStringLiteral("на территории страхования");
    const QString offTerr = QStringLiteral("вне территории страхования");
    // Each entry begins with the reason's column name, the key of ComplCardValues::reasons and of
    // checks such as cr_1 and cr_14 in checkFacility. Entries of one group share the third field:
    // cr_8_1 to cr_8_4 all take the drug-supply text, and cr_9_1 with cr_9_2 take the refusal
    // text. The list keeps the order the entries are written in here.
    static const QList<ComplReason> reasons{
        {"cr_1", "Обеспечение полисами ОМС (СМО)", {}, "Обеспечение полисами", 71, '1', false},
        {"cr_1_1", "иностранных граждан, беженцев", {}, "в т.ч. иностранных граждан", 70, 'A', true},
        {"cr_2_1", onTerr, lpu, "Выбор ЛПУ|на терр. стр.", 33, '2', false},
        {"cr_2_2", offTerr, lpu, "Выбор ЛПУ|вне терр. стр.", 33, 'B', false},
        {"cr_3", "Выбор врача", {}, "Выбор врача", 37, '3', false},
        {"cr_12", "по постоянному месту жительства", smo, "Выбор СМО|по пост. месту жит-ва", 43, 'L', false},
        {"cr_12_1", "вне постоянного места жительства", smo, "Выбор СМО|вне пост. места жит-ва", 54, 'M',
         false},
        {"cr_12_2", "без регистрации на территории РФ", smo, "Выбор СМО|без регистрации в РФ", 68, 'N',
         false},
        {"cr_4", "Организация работы ЛПУ", {}, "Работа ЛПУ", 43, '4', false},
        {"cr_5", "Санитарно-гигиеническое состояние ЛПУ", {}, "Санит. состояние ЛПУ", 57, '5', false},
        {"cr_13",
         "Материально-техническое обеспечение ЛПУ",
         {},
         "Материально- техническое обеспечение ЛПУ",
         78,
         'O',
         false},
        {"cr_6",
         "Этика и деонтология медицинских работников",
         {},
         "Этика и деонтология мед. работников",
         69,
         '6',
         false},
        {"cr_7", "Качество медицинской помощи", {}, "Качество мед. помощи", 51, '7', false},
        {"cr_8_1", "в стационаре", drugs, "Лекарственное обеспечение|в стационаре", 63, '8', false},
        {"cr_8_2", "в стационаро-замещающем учреждении", drugs,
         "Лекарственное обеспечение|в стационаро- замещ.", 66, 'C', false},
        {"cr_8_3", "в амбулаторно-поликлиническом учреждении", drugs,
         "Лекарственное обеспечение|в амб.- поликл.", 43, 'D', false},
        {"cr_8_4", "по ДЛО отдельных категорий граждан", drugs, {}, 0, 'E', true},
        {"cr_9_1", onTerr, refusal, "Отказ в мед. помощи|на терр. стр.", 33, '9', false},
        {"cr_9_2", offTerr, refusal, "Отказ в мед. помощи|вне терр. стр.", 38, 'F', false},
        {"cr_14",
         "Неисполнение СМО обязанностей по договору",
         {},
         "Неисполнение СМО обязанностей по договору",
         80,
         'P',
         false},
        {"cr_16",
         "Получение мед. помощи по базовой программе ОМС вне территории страхования",
         {},
         "Получение мед. помощи вне терр. страхования",
         74,
         'R',
         false},
        {"cr_10_1", onTerr, money, "Взимание денег за мед. помощь|на терр. стр.", 33, 'G', false},
        {"cr_10_2", offTerr, money, "Взимание денег за мед. помощь|вне терр. стр.", 33, 'H', false},
        {"cr_10_3", "о видах, качестве и условиях предоставления мед. помощи по программе ОМС", money,
         "Взимание денег за мед. помощь|о видах, качестве и условиях медпомощи", 97, 'I', true},
        {"cr_15",
         "Неправомерное распространение персональных данных",
         {},
         "Неправомерное распространение персданных",
         96,
         'Q',
         false},
        {"cr_17",
         "Платные медицинские услуги, оказываемые в ЛПУ",
         {},
         "Платные медуслуги, оказываемые в ЛПУ",
         76,
         'X',
         false},
        {"cr_11", "Прочие причины", {}, "Прочие", 41, 'J', false},
        {"cr_11_1", "вопросы, не относящиеся к сфере ОМС", {}, "в т.ч. не по ОМС", 34, 'K', true},
    };
    return reasons;
}
