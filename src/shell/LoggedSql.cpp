#include "shell/LoggedSql.h"

#include "framework/Error.h"
#include "framework/sAdo.h"
#include "framework/sLog.h"
#include "shell/TDM.h"

int RunLoggedSql(const QString& sql, const QVariantMap& params)
{
    LogOperation(QStringLiteral("SQL: ") + sql);
    DataSet* query = DM->ADOQueryUpd;
    try {
        query->close();
        query->setSql(sql);
        query->clearParams();
        for (auto it = params.begin(); it != params.end(); ++it)
            query->setParam(it.key(), it.value());
        const int rows = RunQuery(query);
        LogOperation(QStringLiteral("Rows: ") + QString::number(rows));
        return rows;
    } catch (const std::exception& e) {
        LogOperation(errorText(e));
        throw;
    }
}
