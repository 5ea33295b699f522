#pragma once

#include "framework/DataSet.h"
#include "framework/sDate.h"
#include "support/TestEnv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>
#include <gtest/gtest.h>

// A database with the local workplace and a way to add appeals column by column. Today is
// 15 March 2025 in every test that uses it.
class AppealsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetClockOverride(QDateTime(Today2025(), QTime(10, 0)));
        guid = db.addWorkplace();
    }

    static QDate Today2025() { return QDate(2025, 3, 15); }

    // Inserts an appeal of the local workplace; its key.
    qlonglong addAppeal(QVariantMap columns)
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
        db.exec(QStringLiteral("insert into compl (") + names.join(QLatin1Char(',')) +
                    QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                values);
        return db.scalar(QStringLiteral("select max(compl_id) from compl")).toLongLong();
    }

    // The names of the appeals a statement over "compl c, sets s" lists, in its order.
    QStringList names(const QString& sql, const QVariantMap& params)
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
