#pragma once

#include "framework/DataSet.h"
#include "framework/ui/TFormDirEh.h"

#include <memory>

// What the two selection factories share: binds the window to its data set, sets it up for picking
// a row of the SQL, opens it at the key (flag 1) and shows it (flag 2 modally, flag 4 without
// waiting). The window is returned to the caller, who releases it; it is released here when opening
// fails.
template <class Window>
Window* ShowSelectWindow(Window* created, DataSet* dataSet, const QString& caption, const QString& sql,
                         const QString& keyField, int flags, const QString& keyValue)
{
    std::unique_ptr<Window> window(created);
    window->SetDataSet(dataSet);
    dataSet->close();
    window->setWindowTitle(caption);
    window->SetShowFindPanel(false);
    window->Sql.Clear();
    window->Sql.SqlSelect = sql;
    window->SetSqlText(window->Sql.Statement());
    window->SetMode(TFormDirEh::dmSelect);
    window->ActionEditor->setVisible(false);
    window->ActionEditor->setEnabled(false);
    window->SetPropStorageActive((flags & (sfModal | sfModeless)) != 0);
    if (flags & sfOpenAndLocate)
        window->OpenAndLocate(dataSet, sql, {keyValue}, {keyField});
    if (flags & sfModal)
        window->exec();
    else if (flags & sfModeless)
        window->show();
    return window.release();
}
