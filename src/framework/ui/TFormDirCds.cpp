/*
 * A register window whose SQL text lives in its data set, with a factory for selection windows
 * over the shared central selection data set.
 */
#include "framework/ui/TFormDirCds.h"

#include "framework/SharedDataSets.h"
#include "framework/ui/SelectWindow.h"

// The deferring constructor builds the window without running Create; this one runs it afterwards.
TFormDirCds::TFormDirCds(QWidget* parent) : TFormDirCds(parent, DeferCreate{})
{
    Create();
}

TFormDirCds::TFormDirCds(QWidget* parent, DeferCreate defer) : TFormDirEh(parent, defer) {}

void TFormDirCds::SetSqlText(const QString& text)
{
    SetDataSetSql(text);
}

QString TFormDirCds::GetSqlText() const
{
    return DataSetSql();
}

TFormDirCds* ShowSelectCds(const QString& caption, const QString& sql, const QString& keyField, int flags,
                           const QString& keyValue)
{
    // If any setup step throws, ShowSelectWindow's unique_ptr frees the window before the
    // exception leaves.
    return ShowSelectWindow(new TFormDirCds(), GetSharedDataSet(SharedDataSet::CentralSelect), caption, sql,
                            keyField, flags, keyValue);
}
