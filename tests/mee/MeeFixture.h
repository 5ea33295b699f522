#pragma once

#include "support/WorkplaceFixture.h"

// A database with the local workplace, a small facility and diagnosis directory, and a way to add
// acts column by column. Today is 15 March 2025 unless a test sets the clock itself.
class MeeFixture : public WorkplaceFixture
{
protected:
    void SetUp() override
    {
        WorkplaceFixture::SetUp();
        // One facility name in two territories: the directory's first row is Тверь's.
        db.exec(QStringLiteral("insert into lpu (Npp, TerrName, Name) values "
                               "(11, 'Тверь', 'ГБУЗ Городская больница №1'),"
                               "(12, 'Тверь', 'ГБУЗ Областная больница'),"
                               "(21, 'Ржев', 'ГБУЗ Городская больница №1')"));
        db.exec(QStringLiteral("insert into mkb (KMKB, NMKB) values ('J06.9', 'Острая инфекция'),"
                               "('I10', 'Гипертензия')"));
    }

    qlonglong addAct(const QVariantMap& columns)
    {
        return addRow(QStringLiteral("mee"), QStringLiteral("mee_id"), columns);
    }
};
