#pragma once

#include "framework/DataSet.h"
#include "framework/sDate.h"
#include "support/TestEnv.h"

#include <QDate>
#include <QStringList>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <functional>

// A database with the local workplace and a way to add its rows column by column. Today is
// 15 March 2025 unless a test sets the clock itself.
class WorkplaceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetClockOverride(QDateTime(Today2025(), QTime(10, 0)));
        guid = db.addWorkplace();
    }
    void TearDown() override { SetClockOverride({}); }

    static QDate Today2025() { return QDate(2025, 3, 15); }

    // Inserts a row into the table: of the local workplace and dated 1 March 2025 unless the columns
    // say otherwise. Its key, the largest of the key column.
    qlonglong addRow(const QString& table, const QString& keyColumn, QVariantMap columns);

    // The d_name of every row a statement lists, in its order.
    QStringList names(const QString& sql, const QVariantMap& params = {});

    TestDatabase db;
    QString guid;
};

// Two copies of the program add rows to the table at the same moment: each runs `addOne` `each`
// times on a data set over "select * from <table>", one on this thread, the other on a thread and
// connection of its own. False when the second copy could not connect or failed.
bool AddFromTwoCopies(const QString& databasePath, const QString& table, int each,
                      const std::function<void(DataSet& rows)>& addOne);
