/*
 * Holds the SQL text and the grid layout of the MEE act register. The select joins each act with
 * its workplace row from sets. The order keeps rows stable, and the column list gives the fields,
 * captions and widths that the register form joins into its grid settings.
 */
#include "mee/MeeSql.h"

QString MeeRegisterSelect()
{
    // The iif columns read 1 as the first caption and anything else, 0 or NULL included, as the
    // second; for example, after_pay=0 gives "до расчета с ЛПУ". A number or code missing from lpu
    // or mkb gives NULL in its subquery. The text ends on the join so callers can append " and
    // ..." conditions.
    return QStringLiteral(
        "select c.* , iif(c.after_pay=1, 'после расчета с ЛПУ', 'до расчета с ЛПУ') as after_pay_v ,"
        " (select NAME from lpu where NPP=c.LPUNPP) as Lpu ,"
        " iif(c.r_type=1, 'представитель застрахованного', 'застрахованный') as r_type_v ,"
        " iif(c.m_type=1, 'амбулаторная карта', 'история болезни') as m_type_v ,"
        " (select NMKB from mkb where KMKB=c.M_MKB) as m_mkb_v ,"
        " (select NMKB from mkb where KMKB=c.M_MKB2) as m_mkb2_v ,"
        " s.Client, s.Ver, s.Smo, s.SmoName, s.TerrName, s.Smo_id from mee c, sets s where c.GUID_=s.GUID_");
}

QString MeeRegisterOrder()
{
    // MEE_ID comes last so that acts with the same date and number still keep one fixed order.
    return QStringLiteral(" order by c.IN_DAT, c.IN_NUMB, c.MEE_ID");
}

const QList<MeeRegisterColumn>& MeeRegisterColumns()
{
    // Each field must be a column or alias of MeeRegisterSelect, such as after_pay_v or Lpu.
    // Captions sharing the text before "|" share an upper title; for example, "Пациент|ФИО" and
    // "Пациент|Д.Р." both sit under "Пациент".
    static const QList<MeeRegisterColumn> columns{
        {"in_dat", "Дата акта", 58},
        {"in_numb", "Номер акта", 38},
        {"after_pay_v", "Заявление подано", 62},
        {"Terr", "Территория ЛПУ", 91},
        {"Lpu", "Наименование ЛПУ", 146},
        {"d_name", "Пациент|ФИО", 98},
        {"d_dr", "Пациент|Д.Р.", 58},
        {"d_pasp", "Пациент|Паспорт", 47},
        {"d_paspauth", "Пациент|Паспорт выдан", 82},
        {"d_npol", "Данные полиса|Номер", 38},
        {"d_smo", "Данные полиса|Страховая компания", 110},
        {"r_type_v", "Заявление подал", 91},
        {"r_text", "Реквизиты заявления", 63},
        {"p_name", "Представитель застрахованного|ФИО", 92},
        {"p_dr", "Представитель застрахованного|Д.Р.", 58},
        {"p_pasp", "Представитель застрахованного|Паспорт", 47},
        {"p_paspauth", "Представитель застрахованного|Паспорт выдан", 82},
        {"fdoc", "Документы, подтверждающие оплату мед. помощи", 112},
        {"q1", "1. Подверждаются факты заявления?", 102},
        {"q2", "2. В мед. док-ии зафиксировано назначение?", 88},
        {"q3", "3. Подлежит возврату гражданину", 70},
        {"q4", "4. Другие вопросы", 107},
        {"m_type_v", "Первичная мед. док-ия", 59},
        {"m_num", "Номер", 38},
        {"m_db", "Период, с...", 63},
        {"m_de", "по...", 58},
        {"m_dat", "Дата обращения в ЛПУ", 64},
        {"m_mkb", "Диагноз основной|Код", 23},
        {"m_mkb_v", "Диагноз основной|Наименование", 80},
        {"m_mkb2", "Диагноз сопустств.|Код", 32},
        {"m_mkb2_v", "Диагноз сопустств.|Наименование", 80},
        {"m_recom", "Рекомендации", 123},
        {"e_smo", "СМО, организовавшая экспертизу", 79},
        {"e_name", "Эксперт-организатор", 113},
        {"smoname", "Наименовение СМО/филиала TARVIS", 118},
        {"client", "Наименование базы данных", 112},
        {"dateins", "Добавлено", 61},
        {"dateoper", "Изменено", 58},
    };
    return columns;
}
