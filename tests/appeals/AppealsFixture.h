#pragma once

#include "support/WorkplaceFixture.h"

#include <QSqlError>
#include <QSqlQuery>

// A database with the local workplace and a way to add appeals column by column. Today is
// 15 March 2025 in every test that uses it.
class AppealsFixture : public WorkplaceFixture
{
protected:
    // Inserts an appeal of the local workplace; its key.
    qlonglong addAppeal(const QVariantMap& columns)
    {
        return addRow(QStringLiteral("compl"), QStringLiteral("compl_id"), columns);
    }
};
