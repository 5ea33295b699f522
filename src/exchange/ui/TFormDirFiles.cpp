/*
 * Shows the files table of the local database as a selectable list, newest file_id first.
 * FormCreate builds the query and opens it unfiltered. SelectLoadedFiles then narrows the where
 * clause, reopens and positions the list. ActionOkExecute gathers the marked keys before
 * accepting.
 */
#include "exchange/ui/TFormDirFiles.h"

#include "framework/Connections.h"
#include "framework/DataSet.h"
#include "framework/sStr.h"

#include <memory>

TFormDirFiles::TFormDirFiles(QWidget* parent) : TFormDirFiles(parent, DeferCreate{})
{
    // Create runs only once the TFormDirFiles part is fully constructed, so any virtual call it
    // makes reaches this class's overrides.
    Create();
}

TFormDirFiles::TFormDirFiles(QWidget* parent, DeferCreate defer) : TFormDirAdo(parent, defer) {}

void TFormDirFiles::FormCreate()
{
    TFormDirAdo::FormCreate();
    const QString separator = QString(ListSeparator);
    KeyFields = QStringList{QStringLiteral("FILE_ID")};
    // The list reads its own query; it lives as long as the window.
    SetDataSet(new DataSet(LocalConnectionName, this));
    Sql.SqlSelect = QStringLiteral("select * from files where 1=1");
    Sql.SqlOrder = QStringLiteral(" order by file_id desc");
    // The data set is closed before its text is replaced and opened after, so the first open
    // already runs the full select with its order.
    GetDataSet()->close();
    SetSqlText(Sql.Statement());
    GetDataSet()->open();
    // The three lists are parallel and joined with the same separator: entry i of each names,
    // captions and sizes the same column, so editing one needs the others kept in step.
    FieldList = QStringList{QStringLiteral("in_dat"), QStringLiteral("loaded"), QStringLiteral("name"),
                            QStringLiteral("file_id")}
                    .join(separator);
    CaptionList = QStringList{QStringLiteral("Загружен"), QStringLiteral("Записей"),
                              QStringLiteral("Путь к файлу"), QStringLiteral("Код")}
                      .join(separator);
    WidthList =
        QStringList{QStringLiteral("110"), QStringLiteral("50"), QStringLiteral("550"), QStringLiteral("35")}
            .join(separator);
    setWindowTitle(QStringLiteral("Список загруженных файлов"));
    SetShowFindPanel(false);
}

void TFormDirFiles::ActionOkExecute()
{
    // Keys are gathered first; with a closed or empty list the window stays open and Cancel is the
    // only way out.
    CollectSelectedKeys(QStringLiteral(" "));
    if (GetDataSet() && GetDataSet()->isOpen() && !GetDataSet()->isEmpty())
        CloseWithResult(QDialog::Accepted);
}

TFormDirFiles* SelectLoadedFiles(QWidget* owner, const QString& keyField, const QString& keyValue,
                                 const QString& extraCondition, const QVariantMap& params)
{
    // The window is held by unique_ptr until the end, so a throw from SetWhere or the reopen
    // deletes it; release hands it to the caller.
    std::unique_ptr<TFormDirFiles> window(new TFormDirFiles(owner));
    window->SetMode(TFormDirEh::dmSelect);
    // The condition follows "where 1=1": SQLite needs a blank before its "and".
    window->Sql.SetWhere(extraCondition.isEmpty() || extraCondition.front().isSpace()
                             ? extraCondition
                             : QLatin1Char(' ') + extraCondition,
                         params);
    DataSet* files = window->GetDataSet();
    // FormCreate already opened the unfiltered query, so a reopen is needed only when a condition
    // was added.
    if (!extraCondition.isEmpty())
        window->OpenAndLocate(files, window->Sql.Statement(), {}, {});
    if (!keyField.isEmpty() && !keyValue.isEmpty())
        files->locate({keyField}, {keyValue});
    return window.release();
}
