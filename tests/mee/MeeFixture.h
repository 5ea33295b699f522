#pragma once

#include "framework/DataSet.h"
#include "framework/sDate.h"
#include "support/TestEnv.h"

#include <QStringList>
#include <QVariantMap>
#include <gtest/gtest.h>

// A database with the local workplace, a small facility and diagnosis directory, and a way to add
// acts column by column. Today is 15 March 2025 unless a test sets the clock itself.
class MeeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetClockOverride(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
        guid = db.addWorkplace();
        // One facility name in two territories: the directory's first row is Тверь's.
        db.exec(QStringLiteral("insert into lpu (Npp, TerrName, Name) values "
                               "(11, 'Тверь', 'ГБУЗ Городская больница №1'),"
                               "(12, 'Тверь', 'ГБУЗ Областная больница'),"
                               "(21, 'Ржев', 'ГБУЗ Городская больница №1')"));
        db.exec(QStringLiteral("insert into mkb (KMKB, NMKB) values ('J06.9', 'Острая инфекция'),"
                               "('I10', 'Гипертензия')"));
    }
    void TearDown() override { SetClockOverride({}); }

    qlonglong addAct(QVariantMap columns)
    {
        if (!columns.contains(QStringLiteral("guid_")))
            columns.insert(QStringLiteral("guid_"), guid);
        if (!columns.contains(QStringLiteral("in_dat")))
            columns.insert(QStringLiteral("in_dat"), QStringLiteral("2025-03-01"));
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        db.exec(QStringLiteral("insert into mee (") + names.join(QLatin1Char(',')) +
                    QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                values);
        return db.scalar(QStringLiteral("select max(mee_id) from mee")).toLongLong();
    }

    // The d_name of every row a statement lists, in its order.
    QStringList names(const QString& sql, const QVariantMap& params = {})
    {
        DataSet rows(db.dm().LocalConnection);
        rows.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            rows.setParam(it.key(), it.value());
        rows.open();
        QStringList result;
        for (int row = 0; row < rows.recordCount(); ++row)
            result << rows.value(row, rows.fieldIndex(QStringLiteral("d_name"))).toString();
        return result;
    }

    TestDatabase db;
    QString guid;
};
