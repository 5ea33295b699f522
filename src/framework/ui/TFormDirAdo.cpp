#include "framework/ui/TFormDirAdo.h"

#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/ui/SelectWindow.h"
#include "shell/TDM.h"

TFormDirAdo::TFormDirAdo(QWidget* parent) : TFormDirAdo(parent, DeferCreate{})
{
    Create();
}

TFormDirAdo::TFormDirAdo(QWidget* parent, DeferCreate defer) : TFormDirEh(parent, defer) {}

void TFormDirAdo::SetSqlText(const QString& text)
{
    if (!GetDataSet())
        throw Error(QStringLiteral("У окна %1 нет запроса").arg(windowTitle()));
    GetDataSet()->setSql(text);
    BindKeyFields();
}

QString TFormDirAdo::GetSqlText() const
{
    if (!GetDataSet())
        throw Error(QStringLiteral("У окна %1 нет запроса").arg(windowTitle()));
    return GetDataSet()->sql();
}

TFormDirAdo* ShowSelectAdo(const QString& caption, const QString& sql, const QString& keyField, int flags,
                           const QString& keyValue)
{
    return ShowSelectWindow(new TFormDirAdo(), DM->ADOQuerySel, caption, sql, keyField, flags, keyValue);
}
