#include "framework/ui/TFormDirCds.h"

#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/ui/SelectWindow.h"
#include "shell/TDM.h"

TFormDirCds::TFormDirCds(QWidget* parent) : TFormDirCds(parent, DeferCreate{})
{
    Create();
}

TFormDirCds::TFormDirCds(QWidget* parent, DeferCreate defer) : TFormDirEh(parent, defer) {}

void TFormDirCds::SetSqlText(const QString& text)
{
    if (!GetDataSet())
        throw Error(QStringLiteral("У окна %1 нет набора данных").arg(windowTitle()));
    GetDataSet()->setSql(text);
    BindKeyFields();
}

QString TFormDirCds::GetSqlText() const
{
    if (!GetDataSet())
        throw Error(QStringLiteral("У окна %1 нет набора данных").arg(windowTitle()));
    return GetDataSet()->sql();
}

TFormDirCds* ShowSelectCds(const QString& caption, const QString& sql, const QString& keyField, int flags,
                           const QString& keyValue)
{
    return ShowSelectWindow(new TFormDirCds(), DM->CdsSel, caption, sql, keyField, flags, keyValue);
}
