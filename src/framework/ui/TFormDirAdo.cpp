/*
 * A register window whose SQL text lives in its data set, with a factory for selection windows
 * over the shared local selection data set.
 */
#include "framework/ui/TFormDirAdo.h"

#include "framework/SharedDataSets.h"
#include "framework/ui/SelectWindow.h"

// The deferring constructor builds the window without running Create; this one runs it afterwards.
TFormDirAdo::TFormDirAdo(QWidget* parent) : TFormDirAdo(parent, DeferCreate{})
{
    Create();
}

TFormDirAdo::TFormDirAdo(QWidget* parent, DeferCreate defer) : TFormDirEh(parent, defer) {}

void TFormDirAdo::SetSqlText(const QString& text)
{
    SetDataSetSql(text);
}

QString TFormDirAdo::GetSqlText() const
{
    return DataSetSql();
}

TFormDirAdo* ShowSelectAdo(const QString& caption, const QString& sql, const QString& keyField, int flags,
                           const QString& keyValue)
{
    // If any setup step throws, ShowSelectWindow's unique_ptr frees the window before the
    // exception leaves.
    return ShowSelectWindow(new TFormDirAdo(), GetSharedDataSet(SharedDataSet::LocalSelect), caption, sql,
                            keyField, flags, keyValue);
}
