#pragma once

#include <QList>
#include <QString>

// The register's query over mee with the alias "c": every column, the captions of the codes
// (after_pay_v, r_type_v, m_type_v), the facility's name (Lpu) read from the facility directory by
// its number, the diagnosis names (m_mkb_v, m_mkb2_v), and the workplace's Client, Ver, Smo,
// SmoName, TerrName and Smo_id. Every further condition is appended with a leading " and".
QString MeeRegisterSelect();
// The register's order: act date, act number, key.
QString MeeRegisterOrder();

struct MeeRegisterColumn
{
    QString field;
    QString caption; // "|" separates the levels of the title
    int width;
};
// The 38 columns of the register in their order.
const QList<MeeRegisterColumn>& MeeRegisterColumns();
