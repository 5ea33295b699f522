#pragma once

#include "framework/RegisterSql.h"
#include "framework/ui/ChildRoles.h"
#include "framework/ui/DirGrid.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <functional>

class DataSet;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QToolButton;
class RegisterCard;

// The base of every register (directory) window: a grid over one data set, the search panel, the
// SQL in parts, re-finding the current record after every requery, marks, the view/edit/select
// modes with their buttons and keys, clipboard, filter row, sorting on the database and the stored
// column layout.
//
// A subclass derives with the deferring constructor and calls Create() at the end of its own
// constructor; Create() runs FormCreate() (the subclass's override first calls the inherited one)
// and then restores the search kind. In its FormCreate a subclass sets, in this order: KeyFields,
// SetDataSet(...), the SQL parts (Sql.SqlSelect, Sql.SqlWhereDefault, Sql.SqlFilter, Sql.SqlOrder),
// the first open (RunFind() or OpenAndLocate), FieldList/CaptionList/WidthList, the caption,
// SetMode(1) for registers, SetShowFindPanel and the items of ComboBoxFind. Its ActionFindExecute
// sets the search condition with its parameters (Sql.SetWhere) from ComboBoxFind and EditFind and
// then calls the inherited one; ApplyParams may still give the query parameters by name before
// every open.
class TFormDirEh : public QDialog, public RegisterChild
{
    Q_OBJECT

public:
    enum Mode { dmView = 0, dmEdit = 1, dmSelect = 2 };

    ~TFormDirEh() override;

    // Runs FormCreate once, then restores the search kind from the settings.
    void Create();

    // State.
    bool MultiSelect() const { return m_multiSelect; }
    bool ShowFindPanel() const { return m_showFindPanel; }
    int DirMode() const { return m_dirMode; }
    ::DataSet* GetDataSet() const { return m_dataSet; }
    // Binds the grid to the data set; its own filter is switched off.
    void SetDataSet(::DataSet* dataSet);

    QStringList KeyFields;
    QStringList SelectedKeys; // per key field, the values of the marked rows joined by blanks
    // The SQL in parts with their parameters; the window runs Sql.Statement() and binds Sql's
    // parameters before ApplyParams on every open of its data set.
    RegisterSql Sql;
    QString FieldList; // backquote lists of the default columns
    QString CaptionList;
    QString WidthList;

    // Operations.
    void SetMultiSelect(bool on);
    void SetShowFindPanel(bool show);
    void SetMode(int mode);
    void RunFind();
    void Requery();
    // Reopens (the window's data set when none is given) and returns to the same record by
    // KeyFields; a null SQL keeps the statement.
    bool Reopen(::DataSet* dataSet = nullptr, const QString& sql = QString());
    bool OpenAndLocate(::DataSet* dataSet, const QString& sql, const QVariantList& values,
                       const QStringList& names);
    void ClearFindCondition();
    // After a card saved the record `key` into this register (matched on `keyColumn` in the
    // statement, found again by KeyFields): reopens the register on it. When the register then holds
    // that record alone (rowsHeld counts it), the record is followed: it stays in view beyond the
    // search and the year, and so does every record saved into the register after it, until the next
    // search. Otherwise the statement runs again as it stands.
    void ShowSavedRecord(const QVariant& key, int rowsHeld, const QString& keyColumn);
    // The register's open card, if any: a register has at most one, waits for it while it is open
    // and does not close before it.
    RegisterCard* OpenCard() const;
    void CollectSelectedKeys(const QString& separator);
    QString GetSelectedValues(const QString& fieldName, const QString& separator);
    QString GetStr(const QString& fieldName) const;
    int GetInt(const QString& fieldName) const;
    double GetFloat(const QString& fieldName) const;
    bool GetBool(const QString& fieldName) const;
    bool SetStr(const QString& fieldName, const QString& text);
    double QuerySeconds() const { return m_querySeconds; } // of the last query
    void StartTiming();
    void ShowTiming(const QString& prefix = QStringLiteral("Запрос выполнен за "));

    // The statement of the window's data set (the data-access variants implement them).
    virtual void SetSqlText(const QString& text) = 0;
    virtual QString GetSqlText() const = 0;

    // The column layout under a settings section.
    void LoadGridLayout(DirGrid* grid, const QString& section, QString fieldList, QString captionList,
                        QString widthList);
    void SaveGridLayout(DirGrid* grid, const QString& section);
    // The settings section of this window: its class name.
    virtual QString SettingsSection() const;

    // The window's size and position are stored only while this is on.
    void SetPropStorageActive(bool active) { m_propStorageActive = active; }
    bool IsMdiChild() const;
    // The grid the grid actions work on: the focused grid of this window, else DBGrid1.
    DirGrid* ActiveGrid() const;

    // RegisterChild.
    ::DataSet* RegisterDataSet() const override { return m_dataSet; }
    bool CanInsert() const override;
    void InsertRecord() override;
    void EditRecord() override;
    void DeleteRecords() override;
    void FocusSearch() override;

    // Exporting the grid to a spreadsheet is provided by the export unit.
    using GridExportHandler = std::function<void(TFormDirEh* window, DirGrid* grid, bool allRows)>;
    static void SetGridExportHandler(GridExportHandler handler);

    // Controls.
    QFrame* PanelTop;
    QLabel* Label1;
    QComboBox* ComboBoxFind;
    QLabel* Label2;
    QComboBox* EditFind;
    QToolButton* SpeedButtonFind;
    QToolButton* SpeedButtonClearFindCondition;
    DirGrid* DBGrid1;
    QFrame* PanelHint;
    QLabel* LabelHint;
    QFrame* PanelButtons;
    QToolButton* SpeedButtonEditor;
    QToolButton* SpeedButtonInsert;
    QToolButton* SpeedButtonDelete;
    QToolButton* SpeedButtonEdit;
    QToolButton* SpeedButtonOk;
    QToolButton* SpeedButtonCancelEdit;
    QToolButton* SpeedButtonCancelSelect;
    QStatusBar* SpTBXStatusBar1;
    QLabel* StatusBarPanel0;
    QLabel* StatusBarPanel1;
    QMenu* PopupMenu1;

    QAction* ActionInsert;
    QAction* ActionDelete;
    QAction* ActionEdit;
    QAction* ActionEditor;
    QAction* ActionOk;
    QAction* ActionCancelEdit;
    QAction* ActionCancelSelect;
    QAction* ActionFind;
    QAction* ActionClearFindCondition;
    QAction* ActionFindDialog;
    QAction* ActionCopyToClipboard;
    QAction* ActionCopyRowToClipboard;
    QAction* ActionPaste;
    QAction* ActionToExcelAll;
    QAction* ActionToExcelSelected;
    QAction* ActionSelectAll;
    QAction* ActionClearSelection;
    QAction* ActionAutoFitColWidths;
    QAction* ActionShowHideFilter;

protected:
    struct DeferCreate
    {
    };
    // Builds the controls; the most derived class calls Create().
    TFormDirEh(QWidget* parent, DeferCreate);

    // Handlers a subclass may override (call the inherited one where it does real work).
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose();
    // Keys the window sees before its controls; true when the key was handled.
    virtual bool FormKeyDown(QKeyEvent* event);
    virtual void DBGridEh1DrawColumnCell(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index);
    // How a cell is drawn; registers colour rows here (reading the row with RowStr).
    virtual void DBGrid1GetCellParams(CellParams& params);
    virtual void RefreshButtonCaptions();
    virtual void ActionEditorExecute();
    virtual void ActionEditExecute();
    virtual void ActionInsertExecute();
    virtual void ActionDeleteExecute();
    virtual void ActionOkExecute();
    virtual void ActionFindExecute();
    virtual void ActionClearFindConditionExecute();
    virtual bool DBGrid1KeyDown(QKeyEvent* event);
    virtual void ComboBoxFindChange();
    virtual void DataSource1DataChange();

    virtual void RecordToEditor() {}
    virtual void EditorToRecord() {}
    // Deletes the current record of the data set; registers delete dependent rows too.
    virtual void Delete();
    // Gives the query its parameters before every open.
    virtual void ApplyParams(::DataSet* dataSet);

    // The register's card. CloseCard asks the open card to close (it may ask about its changes);
    // false when it stays open: a register opens a card only after closing the open one. ShowCard
    // makes `card` the register's card: it opens as a child of the window the register is in (or on
    // its own) and is deleted when closed, `focus` takes the focus, and the register takes no input
    // until the card closes; then a row the card left unsaved is dropped and the register comes back
    // to the front with the focus on its grid.
    bool CloseCard();
    void ShowCard(RegisterCard* card, QWidget* focus = nullptr);
    // The window a card of this register opens in: the one whose child the register is; none for a
    // register in a window of its own.
    ChildHost* CardHost() const;
    // For a card of a row of the data set: opens the (empty) list of a register that has not searched
    // yet, then puts a new row with `newValues` (insert) or the current row in edit state; false when
    // the list cannot be opened.
    bool StartCardRecord(bool insert, const QVariantMap& newValues = {});

    // The edit of the current record through a card: puts the data set in edit state, calls
    // RecordToEditor, runs showCard (true when the card ended with OK), then calls EditorToRecord
    // and posts, or cancels.
    void EditCurrentRecord(const std::function<bool()>& showCard);
    // The text of a field in any row (for cell colours).
    QString RowStr(int row, const QString& fieldName) const;
    // Sets the data set's key fields from KeyFields while it is closed.
    void BindKeyFields();
    // The statement of the window's data set, for the variants' SetSqlText and GetSqlText; a window
    // without a data set raises Error.
    void SetDataSetSql(const QString& text);
    QString DataSetSql() const;
    // Closes with OK or Cancel: an MDI child closes its sub-window, a dialog ends.
    void CloseWithResult(int result);
    // Runs a handler, showing an error in the standard error box instead of letting it escape.
    void Guarded(const std::function<void()>& handler);
    // The sorting of the grid's markers, run on the database.
    void ApplySorting(DirGrid* grid);
    // The filter row's condition put on the data set and reopened; and the filter row hidden, which
    // removes it. A register with a filter of its own combines the two here.
    virtual void ApplyGridFilter(DirGrid* grid);
    virtual void ClearGridFilter(DirGrid* grid);

    void showEvent(QShowEvent* event) override;
    // A register with an open card closes it first; it stays open while the card does.
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void buildActions();
    void buildPopupMenu();
    void showAction(QAction* action, bool show);
    void onFocusChanged(QWidget* old, QWidget* now);
    bool previewKey(QWidget* control, QKeyEvent* key);
    void onRowDoubleClicked();
    void cardClosed();
    void restoreSearchKind();
    void selectNextSearchKind();
    // The row numbers ActionDelete deletes, from the last: the marked rows, else the current row.
    QList<int> rowsToDelete() const;
    bool editFindFocused() const;
    qint64 Tick() const;

    ::DataSet* m_dataSet = nullptr;
    QPointer<RegisterCard> m_card;
    bool m_created = false;
    bool m_multiSelect = true;
    bool m_showFindPanel = true;
    int m_dirMode = dmView;
    qint64 m_queryStart = 0;
    double m_querySeconds = 0;
    bool m_propStorageActive = true;
    bool m_shown = false; // between show and close
};

// Opens a selection window through the factory and returns the key field of the chosen row: at
// once without flag 2, else only when the window ended with OK (empty when cancelled). The window is
// released in every case.
using SelectWindowFactory = std::function<TFormDirEh*(QWidget* owner, const QString& keyField,
                                                      const QString& value, const QString& extra, int flags)>;
QString SelectValue(const SelectWindowFactory& factory, const QString& keyField, const QString& value,
                    int flags);

// Flags of the selection windows.
enum SelectFlag { sfOpenAndLocate = 1, sfModal = 2, sfModeless = 4 };

// Shows the register of the class in the host (the main window): the one already open that `same`
// accepts (any of the class without it) is brought to the front, else `make` creates one and the
// host adds it.
QWidget* ShowChildOnce(ChildHost& host, const std::function<bool(QWidget*)>& same,
                       const std::function<QWidget*()>& make);
template <class Register>
Register* ShowRegister(
    ChildHost& host, const std::function<bool(const Register&)>& same = {},
    const std::function<Register*()>& make = [] { return new Register; })
{
    return static_cast<Register*>(ShowChildOnce(
        host,
        [&same](QWidget* child) {
            auto* open = dynamic_cast<Register*>(child);
            return open && (!same || same(*open));
        },
        [&make]() -> QWidget* { return make(); }));
}
