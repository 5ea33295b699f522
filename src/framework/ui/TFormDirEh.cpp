/*
 * Implements a register window: a search panel, a grid bound to a data set, a button row and a
 * status bar. Commands are QActions that the speed buttons and the context menu mirror, and they
 * run through Guarded, which turns any std::exception into an error box. A search goes from Sql
 * through SetSqlText into the data set, then ApplyParams and OpenAndLocate, which reopens at the
 * current key. Create must be called once after construction; the first non-spontaneous show runs
 * FormShow and done runs FormClose. ShowCard disables the window until its card closes.
 */
#include "framework/ui/TFormDirEh.h"

#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/GridLayout.h"
#include "framework/GridSort.h"
#include "framework/Progress.h"
#include "framework/WriteTransaction.h"
#include "framework/sDate.h"
#include "framework/sSettings.h"
#include "framework/sStr.h"
#include "framework/ui/DirGridHeader.h"
#include "framework/ui/KeyHandlers.h"
#include "framework/ui/RegisterCard.h"
#include "framework/ui/WindowPlacement.h"
#include "framework/ui/sMsg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Joins and splits the stored field, caption and width lists.
const QString separator = QString(ListSeparator);
const QString queryText = QStringLiteral("Выполнение запроса...");

// One export handler shared by every register window: a function-local static that
// SetGridExportHandler replaces.
TFormDirEh::GridExportHandler& exportHandler()
{
    static TFormDirEh::GridExportHandler handler;
    return handler;
}

// The search kinds: closing the list hands the focus on (the window decides where).
class FindKindCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> onCloseUp;

    // The callback runs after every close of the popup, whether or not an entry was chosen.
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (onCloseUp)
            onCloseUp();
    }
};

QToolButton* speedButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(false);
    // NoFocus keeps a click on a speed button from taking the focus from the grid or the search
    // box.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A speed button runs its action and follows its visibility and availability; its caption is the
// window's to change.
void bindButton(QToolButton* button, QAction* action)
{
    // The text and the tooltip are copied once, so later text changes of the action do not reach
    // the button; visibility and the enabled state follow through changed.
    button->setText(action->text());
    button->setToolTip(action->toolTip());
    QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
    auto follow = [button, action] {
        button->setVisible(action->isVisible());
        button->setEnabled(action->isEnabled());
    };
    // The button is the connection's context, so the link ends when the button is destroyed.
    QObject::connect(action, &QAction::changed, button, follow);
    follow();
}

} // namespace

TFormDirEh::TFormDirEh(QWidget* parent, DeferCreate) : QDialog(parent)
{
    // A dialog with minimize and maximize buttons and no help button, resizable by its grip.
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);
    buildControls();
    buildActions();
    buildPopupMenu();

    // The drawing and cell-parameter hooks call methods that are empty here, for a register to
    // override.
    DBGrid1->setDrawCellHook(
        [this](QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
            DBGridEh1DrawColumnCell(painter, option, index);
        });
    DBGrid1->setCellParamsHook([this](CellParams& params) { DBGrid1GetCellParams(params); });
    // Sort and filter requests reopen the data set inside Guarded, so a failing query shows an
    // error box instead of leaving the signal.
    connect(DBGrid1, &DirGrid::sortRequested, this, [this] { Guarded([this] { ApplySorting(DBGrid1); }); });
    connect(DBGrid1, &DirGrid::filterRequested, this,
            [this] { Guarded([this] { ApplyGridFilter(DBGrid1); }); });
    connect(DBGrid1, &DirGrid::rowDoubleClicked, this, &TFormDirEh::onRowDoubleClicked);
    // activated fires only on the user's choice, not on setCurrentIndex from code, so restoring
    // the stored search kind runs no search.
    connect(ComboBoxFind, &QComboBox::activated, this, [this] { Guarded([this] { ComboBoxFindChange(); }); });
    // Picking a remembered text from the search box runs the search, unless that text is empty.
    connect(EditFind, &QComboBox::activated, this, [this] {
        if (!EditFind->currentText().isEmpty())
            ActionFind->trigger();
    });

    // The window sees the keys of its controls before they do.
    new WindowKeyPreview(this, [this](QWidget* control, QKeyEvent* key) { return previewKey(control, key); });
    // The button captions depend on which of the grid and the search box holds the focus
    // (onFocusChanged).
    connect(qApp, &QApplication::focusChanged, this, &TFormDirEh::onFocusChanged);
    RefreshButtonCaptions();
}

TFormDirEh::~TFormDirEh()
{
    // The focus leaves the controls while the dialog part is being destroyed.
    disconnect(qApp, nullptr, this, nullptr);
    // The data set can outlive the window, so its signals to the window and to the change notifier
    // are cut first.
    if (m_dataSet) {
        disconnect(m_dataSet, nullptr, this, nullptr);
        disconnect(m_dataSet, nullptr, Changes(), nullptr);
        // The data set is shared: the filter of this window's filter row must not outlive it.
        if (!m_dataSet->filter().isEmpty()) {
            // Closing after clearing the filter makes the next opener read the rows again without
            // it.
            m_dataSet->setFilter(QString());
            m_dataSet->close();
        }
    }
}

void TFormDirEh::Create()
{
    // Create runs once; later calls do nothing.
    if (m_created)
        return;
    m_created = true;
    FormCreate();
    // Restored after FormCreate, so items that FormCreate puts into ComboBoxFind are there; an
    // index outside them is ignored.
    restoreSearchKind();
}

void TFormDirEh::buildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    PanelTop = new QFrame(this);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setFixedHeight(40);
    auto* top = new QHBoxLayout(PanelTop);
    top->setContentsMargins(6, 4, 6, 4);
    Label1 = new QLabel(QStringLiteral("Искать"), PanelTop);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* kinds = new FindKindCombo(PanelTop);
    // Closing the search-kind list moves the focus to the search text, but only while the window
    // is visible.
    kinds->onCloseUp = [this] {
        if (isVisible())
            EditFind->setFocus();
    };
    ComboBoxFind = kinds;
    ComboBoxFind->setObjectName(QStringLiteral("ComboBoxFind"));
    ComboBoxFind->setMaxVisibleItems(20);
    ComboBoxFind->setMinimumWidth(160);
    ComboBoxFind->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Label2 = new QLabel(QStringLiteral("(F8)"), PanelTop);
    Label2->setObjectName(QStringLiteral("Label2"));
    EditFind = new QComboBox(PanelTop);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    // An editable box that never adds typed texts to its own list.
    EditFind->setEditable(true);
    EditFind->setInsertPolicy(QComboBox::NoInsert);
    EditFind->setMinimumWidth(160);
    SpeedButtonFind = speedButton(PanelTop, QStringLiteral("SpeedButtonFind"));
    SpeedButtonClearFindCondition = speedButton(PanelTop, QStringLiteral("SpeedButtonClearFindCondition"));
    top->addWidget(Label1);
    top->addWidget(ComboBoxFind);
    top->addWidget(Label2);
    top->addWidget(EditFind, 1);
    top->addWidget(SpeedButtonFind);
    top->addWidget(SpeedButtonClearFindCondition);
    root->addWidget(PanelTop);

    DBGrid1 = new DirGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    root->addWidget(DBGrid1, 1);

    PanelHint = new QFrame(this);
    PanelHint->setObjectName(QStringLiteral("PanelHint"));
    PanelHint->setFixedHeight(25);
    auto* hint = new QHBoxLayout(PanelHint);
    hint->setContentsMargins(6, 2, 6, 2);
    LabelHint = new QLabel(PanelHint);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
    hint->addWidget(LabelHint, 1);
    // The hint panel starts hidden.
    PanelHint->hide();
    root->addWidget(PanelHint);

    PanelButtons = new QFrame(this);
    PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
    PanelButtons->setFixedHeight(37);
    auto* buttons = new QHBoxLayout(PanelButtons);
    buttons->setContentsMargins(6, 4, 6, 4);
    SpeedButtonEditor = speedButton(PanelButtons, QStringLiteral("SpeedButtonEditor"));
    SpeedButtonInsert = speedButton(PanelButtons, QStringLiteral("SpeedButtonInsert"));
    SpeedButtonDelete = speedButton(PanelButtons, QStringLiteral("SpeedButtonDelete"));
    SpeedButtonEdit = speedButton(PanelButtons, QStringLiteral("SpeedButtonEdit"));
    SpeedButtonOk = speedButton(PanelButtons, QStringLiteral("SpeedButtonOk"));
    SpeedButtonCancelEdit = speedButton(PanelButtons, QStringLiteral("SpeedButtonCancelEdit"));
    SpeedButtonCancelSelect = speedButton(PanelButtons, QStringLiteral("SpeedButtonCancelSelect"));
    // The card commands sit at the left; the stretch pushes OK and the exits to the right.
    for (QToolButton* button : {SpeedButtonEditor, SpeedButtonInsert, SpeedButtonDelete, SpeedButtonEdit})
        buttons->addWidget(button);
    buttons->addStretch(1);
    for (QToolButton* button : {SpeedButtonOk, SpeedButtonCancelEdit, SpeedButtonCancelSelect})
        buttons->addWidget(button);
    root->addWidget(PanelButtons);

    SpTBXStatusBar1 = new QStatusBar(this);
    SpTBXStatusBar1->setObjectName(QStringLiteral("SpTBXStatusBar1"));
    SpTBXStatusBar1->setSizeGripEnabled(false);
    StatusBarPanel0 = new QLabel(QStringLiteral("0/0"), SpTBXStatusBar1);
    StatusBarPanel0->setObjectName(QStringLiteral("StatusBarPanel0"));
    StatusBarPanel0->setFixedWidth(120);
    StatusBarPanel1 = new QLabel(SpTBXStatusBar1);
    StatusBarPanel1->setObjectName(QStringLiteral("StatusBarPanel1"));
    SpTBXStatusBar1->addWidget(StatusBarPanel0);
    SpTBXStatusBar1->addWidget(StatusBarPanel1, 1);
    root->addWidget(SpTBXStatusBar1);
}

void TFormDirEh::buildActions()
{
    // Each action is added to the window with WidgetWithChildrenShortcut, so its shortcut works
    // only while the focus is inside this window.
    auto make = [this](const char* name, const QString& text, const QKeySequence& shortcut = {}) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        return action;
    };
    // The handler is a pointer to member, so a register's override of a virtual handler is the one
    // called.
    auto run = [this](QAction* action, void (TFormDirEh::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    // Grid commands act on ActiveGrid at trigger time: the focused grid of this window, otherwise
    // DBGrid1.
    auto runOnGrid = [this](QAction* action, void (DirGrid::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { Guarded([this, handler] { (ActiveGrid()->*handler)(); }); });
    };

    ActionInsert = make("ActionInsert", QStringLiteral("Добавить (F2)"), Qt::Key_F2);
    ActionDelete = make("ActionDelete", QStringLiteral("Удалить (F3)"), Qt::Key_F3);
    ActionEdit = make("ActionEdit", QStringLiteral("Изменить (F4)"), Qt::Key_F4);
    ActionEditor = make("ActionEditor", QStringLiteral("Редактор (F5)"), Qt::Key_F5);
    // OK and the exits have no shortcut: Enter and Esc reach them through FormKeyDown and
    // DBGrid1KeyDown.
    ActionOk = make("ActionOk", QStringLiteral("ОК (Enter)"));
    ActionCancelEdit = make("ActionCancelEdit", QStringLiteral("Выход (Esc)"));
    ActionCancelSelect = make("ActionCancelSelect", QStringLiteral("Выход (Esc)"));
    ActionFind = make("ActionFind", QStringLiteral("Найти"));
    ActionClearFindCondition = make("ActionClearFindCondition", QStringLiteral("Очистить"));
    ActionClearFindCondition->setToolTip(QStringLiteral("Очистить критерии поиска"));
    ActionFindDialog =
        make("ActionFindDialog", QStringLiteral("Поиск в найденном"), QKeySequence(Qt::CTRL | Qt::Key_F));
    ActionCopyToClipboard =
        make("ActionCopyToClipboard", QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C));
    ActionCopyRowToClipboard = make("ActionCopyRowToClipboard", QStringLiteral("Копировать выделенное"));
    ActionCopyRowToClipboard->setToolTip(QStringLiteral("Копировать выделенные записи"));
    ActionPaste = make("ActionPaste", QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V));
    ActionPaste->setToolTip(QStringLiteral("Вставить"));
    ActionPaste->setStatusTip(QStringLiteral("Вставить из буфера"));
    ActionToExcelAll = make("ActionToExcelAll", QStringLiteral("Перенести в Excel все"));
    ActionToExcelAll->setToolTip(QStringLiteral("Перенести в Excel все записи"));
    ActionToExcelSelected = make("ActionToExcelSelected", QStringLiteral("Перенести в Excel выделенное"));
    ActionToExcelSelected->setToolTip(QStringLiteral("Перенести в Excel выделенные записи"));
    ActionSelectAll =
        make("ActionSelectAll", QStringLiteral("Выделить все"), QKeySequence(Qt::CTRL | Qt::Key_A));
    ActionClearSelection =
        make("ActionClearSelection", QStringLiteral("Снять выделение"), QKeySequence(Qt::ALT | Qt::Key_C));
    ActionAutoFitColWidths = make("ActionAutoFitColWidths", QStringLiteral("Подобрать ширину колонок"));
    ActionShowHideFilter = make("ActionShowHideFilter", QStringLiteral("Фильтр"));
    ActionShowHideFilter->setCheckable(true);

    run(ActionInsert, &TFormDirEh::ActionInsertExecute);
    run(ActionDelete, &TFormDirEh::ActionDeleteExecute);
    run(ActionEdit, &TFormDirEh::ActionEditExecute);
    run(ActionEditor, &TFormDirEh::ActionEditorExecute);
    run(ActionOk, &TFormDirEh::ActionOkExecute);
    run(ActionFind, &TFormDirEh::ActionFindExecute);
    run(ActionClearFindCondition, &TFormDirEh::ActionClearFindConditionExecute);
    // Both exits close with Rejected; SetMode decides which of them is shown.
    connect(ActionCancelEdit, &QAction::triggered, this, [this] { CloseWithResult(QDialog::Rejected); });
    connect(ActionCancelSelect, &QAction::triggered, this, [this] { CloseWithResult(QDialog::Rejected); });
    runOnGrid(ActionFindDialog, &DirGrid::showFindDialog);
    runOnGrid(ActionCopyToClipboard, &DirGrid::copyToClipboard);
    runOnGrid(ActionCopyRowToClipboard, &DirGrid::copyMarkedRowsToClipboard);
    runOnGrid(ActionSelectAll, &DirGrid::selectAllRows);
    runOnGrid(ActionClearSelection, &DirGrid::clearMarks);
    runOnGrid(ActionAutoFitColWidths, &DirGrid::autoFitColumnWidths);
    // Paste goes to the focused line edit or to the line edit of a focused editable combo box;
    // with any other focus it does nothing.
    connect(ActionPaste, &QAction::triggered, this, [] {
        QWidget* focus = QApplication::focusWidget();
        if (auto* edit = qobject_cast<QLineEdit*>(focus))
            edit->paste();
        else if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->lineEdit())
            combo->lineEdit()->paste();
    });
    for (QAction* action : {ActionToExcelAll, ActionToExcelSelected}) {
        const bool all = action == ActionToExcelAll;
        // The enabled state is read when the window is built: a window built before
        // SetGridExportHandler keeps both export actions disabled.
        action->setEnabled(bool(exportHandler()));
        connect(action, &QAction::triggered, this, [this, all] {
            Guarded([this, all] {
                if (exportHandler())
                    exportHandler()(this, ActiveGrid(), all);
            });
        });
    }
    // Hiding the filter row also clears its filter and reopens the data set; showing it changes no
    // data.
    connect(ActionShowHideFilter, &QAction::toggled, this, [this](bool shown) {
        Guarded([this, shown] {
            DirGrid* grid = ActiveGrid();
            grid->setFilterRowVisible(shown);
            if (!shown)
                ClearGridFilter(grid);
        });
    });

    bindButton(SpeedButtonFind, ActionFind);
    bindButton(SpeedButtonClearFindCondition, ActionClearFindCondition);
    // The clear button shows only a cross; its tooltip stays the action's.
    SpeedButtonClearFindCondition->setText(QStringLiteral("×"));
    bindButton(SpeedButtonEditor, ActionEditor);
    bindButton(SpeedButtonInsert, ActionInsert);
    // Changes of Insert's availability reach the main window's commands.
    connect(ActionInsert, &QAction::changed, Changes(), &ChildChanges::changed);
    bindButton(SpeedButtonDelete, ActionDelete);
    bindButton(SpeedButtonEdit, ActionEdit);
    bindButton(SpeedButtonOk, ActionOk);
    bindButton(SpeedButtonCancelEdit, ActionCancelEdit);
    bindButton(SpeedButtonCancelSelect, ActionCancelSelect);
}

void TFormDirEh::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({ActionCopyToClipboard, ActionPaste, ActionToExcelSelected, ActionToExcelAll,
                            ActionSelectAll, ActionClearSelection, ActionAutoFitColWidths});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({ActionShowHideFilter, ActionFindDialog});
    PopupMenu1->addSeparator();
    // The card commands without the key hints of their captions.
    const QList<QPair<QAction*, QString>> cardCommands = {{ActionInsert, QStringLiteral("Добавить")},
                                                          {ActionDelete, QStringLiteral("Удалить")},
                                                          {ActionEdit, QStringLiteral("Изменить")},
                                                          {ActionEditor, QStringLiteral("Редактор")}};
    // Each menu item triggers its action and mirrors its visibility and enabled state, so the item
    // can carry a caption without the key hint.
    for (const auto& [action, caption] : cardCommands) {
        auto* item = PopupMenu1->addAction(caption);
        item->setObjectName(action->objectName() + QStringLiteral("Item"));
        connect(item, &QAction::triggered, action, &QAction::trigger);
        auto follow = [item, action = action] {
            item->setVisible(action->isVisible());
            item->setEnabled(action->isEnabled());
        };
        connect(action, &QAction::changed, item, follow);
        follow();
    }
    // The requested position is in the grid viewport's coordinates and is mapped to the screen for
    // the popup.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
}

void TFormDirEh::SetGridExportHandler(GridExportHandler handler)
{
    exportHandler() = std::move(handler);
}

// State.

void TFormDirEh::SetDataSet(::DataSet* dataSet)
{
    // The old data set's signals are cut before the new one is bound.
    if (m_dataSet) {
        disconnect(m_dataSet, nullptr, this, nullptr);
        disconnect(m_dataSet, nullptr, Changes(), nullptr);
    }
    m_dataSet = dataSet;
    if (m_dataSet) {
        // A new data set starts with no filter, so a filter left on a shared set by another window
        // is dropped.
        m_dataSet->setFilter(QString());
        BindKeyFields();
        connect(m_dataSet, &DataSet::currentRowChanged, this, [this] { DataSource1DataChange(); });
        connect(m_dataSet, &DataSet::countKnown, this, [this] { DataSource1DataChange(); });
        // What the main window's commands depend on: whether there is a current row.
        ChildChanges* changes = Changes();
        connect(m_dataSet, &DataSet::changed, changes, &ChildChanges::changed);
        connect(m_dataSet, &DataSet::rowAppended, changes, &ChildChanges::changed);
        connect(m_dataSet, &DataSet::countKnown, changes, &ChildChanges::changed);
        connect(m_dataSet, &DataSet::currentRowChanged, changes, &ChildChanges::changed);
        // When the data set is destroyed the pointer is cleared, so later calls see no data set.
        connect(m_dataSet, &QObject::destroyed, this, [this] { m_dataSet = nullptr; });
    }
    DBGrid1->setDataSet(m_dataSet);
    DataSource1DataChange();
    Q_EMIT Changes()->changed();
}

void TFormDirEh::BindKeyFields()
{
    // Key fields are handed over only while the data set is closed; an open one keeps those it was
    // opened with.
    if (m_dataSet && !m_dataSet->isOpen())
        m_dataSet->setKeyFields(KeyFields);
}

void TFormDirEh::SetMultiSelect(bool on)
{
    m_multiSelect = on;
    DBGrid1->setMultiSelect(on);
}

void TFormDirEh::SetShowFindPanel(bool show)
{
    m_showFindPanel = show;
    PanelTop->setVisible(show);
    RefreshButtonCaptions();
}

void TFormDirEh::showAction(QAction* action, bool show)
{
    action->setVisible(show);
    // Enabled always follows visible here, so a hidden command cannot be triggered through its
    // shortcut.
    action->setEnabled(show);
}

void TFormDirEh::SetMode(int mode)
{
    m_dirMode = mode;
    // Edit mode shows the card commands and the edit exit and hides OK and the select exit; select
    // mode does the reverse.
    switch (mode) {
    case dmEdit:
        for (QAction* action : {ActionEdit, ActionInsert, ActionDelete, ActionCancelEdit})
            showAction(action, true);
        for (QAction* action : {ActionOk, ActionCancelSelect})
            showAction(action, false);
        break;
    case dmSelect:
        for (QAction* action : {ActionOk, ActionCancelSelect})
            showAction(action, true);
        for (QAction* action : {ActionEdit, ActionInsert, ActionDelete, ActionCancelEdit})
            showAction(action, false);
        break;
    // Any other mode, view mode among them, hides only the editor and the select exit; the other
    // commands keep whatever state they had.
    default:
        for (QAction* action : {ActionEditor, ActionCancelSelect})
            showAction(action, false);
        break;
    }
}

bool TFormDirEh::IsMdiChild() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget()) != nullptr;
}

DirGrid* TFormDirEh::ActiveGrid() const
{
    auto* focused = qobject_cast<DirGrid*>(QApplication::focusWidget());
    // A grid focused in another window is ignored.
    return focused && isAncestorOf(focused) ? focused : DBGrid1;
}

QString TFormDirEh::SettingsSection() const
{
    // The class name of the most derived class with Q_OBJECT, so each register keeps its own
    // settings section.
    return QString::fromLatin1(metaObject()->className());
}

// Handlers.

void TFormDirEh::FormCreate()
{
    // Starts from a clean state: no data set, keys, statement or column lists; multi-select and
    // the search panel on, view mode.
    SetDataSet(nullptr);
    KeyFields.clear();
    SelectedKeys.clear();
    Sql.Clear();
    FieldList.clear();
    CaptionList.clear();
    WidthList.clear();
    EditFind->clearEditText();
    SetMultiSelect(true);
    SetShowFindPanel(true);
    SetMode(dmView);
}

void TFormDirEh::restoreSearchKind()
{
    bool ok = false;
    // A stored value that is not a number, or outside the current items, leaves the choice as it
    // is; the default "0" picks the first kind.
    const int index =
        RegReadString(SettingsSection(), QStringLiteral("ComboBoxFind.ItemIndex"), QStringLiteral("0"))
            .toInt(&ok);
    if (ok && index >= 0 && index < ComboBoxFind->count())
        ComboBoxFind->setCurrentIndex(index);
}

void TFormDirEh::FormShow()
{
    const QString section = SettingsSection();
    // A register inside an MDI area is placed through its subwindow frame.
    QWidget* frame = IsMdiChild() ? parentWidget() : this;
    // The stored placement wins only when storing is active; otherwise a first size is given,
    // unless the opener already resized a top-level window.
    if (m_propStorageActive && HasStoredPlacement(section))
        RestoreWindowPlacement(frame, section);
    else if (IsMdiChild() || !testAttribute(Qt::WA_Resized)) // a size its opener chose stays
        GiveFirstSize(frame);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // A register opens in the normal state over the whole area rather than maximized; the area
        // may maximize a new child after showing it, hence the second look.
        auto normalize = [sub] {
            if (sub->isMaximized() && sub->mdiArea()) {
                const QSize area = sub->mdiArea()->viewport()->size();
                sub->showNormal();
                sub->setGeometry(0, 0, area.width() - 4, area.height() - 4);
            }
        };
        normalize();
        // The second look runs on the next pass of the event loop.
        QTimer::singleShot(0, sub, normalize);
    }
    LoadGridLayout(DBGrid1, section, FieldList, CaptionList, WidthList);
    RefreshButtonCaptions();
    DataSource1DataChange();
}

void TFormDirEh::FormClose()
{
    const QString section = SettingsSection();
    QStringList fields;
    QStringList titles;
    // Only the visible columns' fields and titles are stored; LoadGridLayout reads them back as
    // the layout.
    for (int column : DBGrid1->visibleColumns()) {
        fields << DBGrid1->gridModel()->columnField(column);
        titles << DBGrid1->gridModel()->columnTitle(column);
    }
    RegWriteString(section, QStringLiteral("AllField"), fields.join(separator));
    RegWriteString(section, QStringLiteral("AllCaption"), titles.join(separator));
    SaveGridLayout(DBGrid1, section);
    // The stored search kind is -1 when none is chosen, which restoreSearchKind ignores.
    RegWriteString(section, QStringLiteral("ComboBoxFind.ItemIndex"),
                   QString::number(ComboBoxFind->currentIndex()));
    if (m_propStorageActive)
        StoreWindowPlacement(IsMdiChild() ? parentWidget() : this, section);
}

bool TFormDirEh::editFindFocused() const
{
    // An editable box's focus is usually on its line edit, so both are checked.
    return EditFind->hasFocus() || (EditFind->lineEdit() && EditFind->lineEdit()->hasFocus());
}

void TFormDirEh::selectNextSearchKind()
{
    ComboBoxFind->setFocus();
    const int count = ComboBoxFind->count();
    if (count == 0)
        return;
    // Wraps around: with 3 kinds, index 2 goes to 0, and no choice (-1) goes to 0; the list then
    // opens, and closing it moves the focus to the search text.
    ComboBoxFind->setCurrentIndex((ComboBoxFind->currentIndex() + 1) % count);
    ComboBoxFind->showPopup();
}

bool TFormDirEh::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // With a search panel, Esc first takes the focus to the search text; only an Esc pressed
        // there closes the window. Without the panel Esc closes at once, and it is consumed even
        // when no exit is enabled.
        if (m_showFindPanel && !editFindFocused()) {
            EditFind->setFocus();
            EditFind->lineEdit()->selectAll();
            return true;
        }
        if (ActionCancelEdit->isEnabled())
            ActionCancelEdit->trigger();
        else if (ActionCancelSelect->isEnabled())
            ActionCancelSelect->trigger();
        return true;
    case Qt::Key_F8:
        // Without a search panel F8 is not consumed.
        if (!m_showFindPanel)
            return false;
        selectNextSearchKind();
        return true;
    default:
        return false;
    }
}

bool TFormDirEh::DBGrid1KeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter chooses in select mode, otherwise opens the card; it is consumed even when neither
        // is enabled.
        if (ActionOk->isEnabled())
            ActionOk->trigger();
        else if (ActionEdit->isEnabled())
            ActionEdit->trigger();
        return true;
    case Qt::Key_Space:
        // Space is left to the grid while its incremental search runs or when any modifier is
        // held.
        if (DBGrid1->incrementalSearchActive() || event->modifiers() != Qt::NoModifier)
            return false;
        // With multi-select, Space toggles the current row's mark and moves one row down; without
        // it Space is swallowed.
        if (m_multiSelect) {
            const int row = DBGrid1->currentRow();
            DBGrid1->toggleRowMark(row);
            DBGrid1->moveToRow(row + 1);
        }
        return true;
    default:
        return false;
    }
}

void TFormDirEh::DBGridEh1DrawColumnCell(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) {}

void TFormDirEh::DBGrid1GetCellParams(CellParams&) {}

void TFormDirEh::RefreshButtonCaptions()
{
    // In the grid, Enter means OK and, with a search panel, Esc first goes to the search text, so
    // the exits lose their Esc hint; elsewhere Enter runs the search.
    if (DBGrid1->hasFocus()) {
        SpeedButtonFind->setText(QStringLiteral("Найти"));
        SpeedButtonOk->setText(QStringLiteral("ОК (Enter)"));
        const QString exit = m_showFindPanel ? QStringLiteral("Выход") : QStringLiteral("Выход (Esc)");
        SpeedButtonCancelEdit->setText(exit);
        SpeedButtonCancelSelect->setText(exit);
    } else {
        SpeedButtonFind->setText(QStringLiteral("Найти (Enter)"));
        SpeedButtonOk->setText(QStringLiteral("ОК"));
        SpeedButtonCancelEdit->setText(QStringLiteral("Выход (Esc)"));
        SpeedButtonCancelSelect->setText(QStringLiteral("Выход (Esc)"));
    }
}

void TFormDirEh::onFocusChanged(QWidget* old, QWidget* now)
{
    // The line edit inside EditFind usually holds the focus, so it is watched too.
    const QList<QWidget*> watched = {DBGrid1, EditFind, EditFind->lineEdit()};
    if (watched.contains(old) || watched.contains(now))
        RefreshButtonCaptions();
}

void TFormDirEh::ActionEditorExecute()
{
    // Nothing happens without an open data set.
    if (!m_dataSet || !m_dataSet->isOpen())
        return;
    // Refreshing keeps the record number.
    m_dataSet->refresh();
}

// Empty here: a register gives its own card commands.
void TFormDirEh::ActionEditExecute() {}

void TFormDirEh::ActionInsertExecute() {}

void TFormDirEh::ActionDeleteExecute()
{
    // Without an open, non-empty data set there is nothing to delete.
    if (!m_dataSet || !m_dataSet->isOpen() || m_dataSet->isEmpty())
        return;
    const QList<int> rows = rowsToDelete();
    const int count = int(rows.size());
    // The question names all marked rows only when more than one row is to go.
    const QString question = count == 1
                                 ? QStringLiteral("Вы действительно хотите удалить запись?")
                                 : QStringLiteral("Вы действительно хотите удалить ВСЕ ВЫДЕЛЕННЫЕ записи?");
    if (!AskYesNo(question, QMessageBox::Information, this))
        return;
    Progress& progress = RegisterProgress();
    bool deletedAny = false;
    try {
        // The progress counts one step per deleted row.
        progress.Start(count, queryText);
        progress.ProcessEvents();
        // All rows or none: a failure part-way rolls back the rows deleted before it.
        WriteTransaction transaction(m_dataSet->database());
        // Rows arrive from the highest number down (rowsToDelete), so each setRecNo still reaches
        // the intended row.
        for (int row : rows) {
            if (!m_dataSet->setRecNo(row))
                continue; // gone meanwhile
            Delete();
            deletedAny = true;
            progress.Step();
        }
        // The marks are cleared and the data reopened only after the commit.
        transaction.commit();
        progress.Finish();
        DBGrid1->clearMarks();
        Reopen();
    } catch (const std::exception& e) {
        progress.Finish();
        ErrorBox(errorText(e), QMessageBox::Ok, this);
        // The data set's pending state is cancelled before it is read again.
        m_dataSet->cancel();
        // The rows deleted before the failure are back: the result is read again at the same record.
        if (deletedAny && m_dataSet->isOpen())
            Guarded([this] { Reopen(); });
    }
}

QList<int> TFormDirEh::rowsToDelete() const
{
    // Without marks, only the current row is deleted.
    if (!DBGrid1->hasMarks())
        return {m_dataSet->recNo()};
    // The marked rows' numbers, found in one pass, from the last: deleting a row moves only the
    // rows after it, so the numbers of the rows still to delete stay right.
    QList<int> rows;
    // No columns are read: only the row numbers are needed.
    DBGrid1->forEachMarkedRow({}, [&](int row, const QVector<QVariant>&) {
        rows << row;
        return true;
    });
    // E.g. marks on rows 2, 5 and 9 give 9, 5, 2; deleting row 9 leaves rows 5 and 2 where they
    // were.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    return rows;
}

void TFormDirEh::Delete()
{
    if (m_dataSet)
        m_dataSet->deleteRecord();
}

void TFormDirEh::ApplyParams(::DataSet*) {}

void TFormDirEh::ActionOkExecute()
{
    // The keys of the marked rows, or of the current row, are joined with spaces into SelectedKeys
    // before the window closes as accepted.
    CollectSelectedKeys(QStringLiteral(" "));
    CloseWithResult(QDialog::Accepted);
}

void TFormDirEh::CloseWithResult(int result)
{
    // Inside an MDI area the result is set and the subwindow closed; a top-level dialog ends
    // through done, which runs FormClose.
    if (IsMdiChild()) {
        setResult(result);
        parentWidget()->close();
    } else {
        done(result);
    }
}

void TFormDirEh::ActionFindExecute()
{
    RunFind();
}

void TFormDirEh::ActionClearFindConditionExecute()
{
    ClearFindCondition();
}

void TFormDirEh::ComboBoxFindChange()
{
    // A search kind whose text starts with "..." runs the search as soon as it is chosen.
    if (ComboBoxFind->currentText().startsWith(QStringLiteral("...")))
        ActionFind->trigger();
}

void TFormDirEh::DataSource1DataChange()
{
    // The position shows a blank with no open data set or no current row.
    if (!m_dataSet || !m_dataSet->isOpen() || m_dataSet->recNo() < 0) {
        StatusBarPanel0->setText(QStringLiteral(" "));
        return;
    }
    // The position is 1-based: recNo 4 with 120 known rows shows "5 из 120"; a negative count, not
    // yet known, shows an ellipsis.
    const int count = m_dataSet->knownRecordCount();
    StatusBarPanel0->setText(QString::number(m_dataSet->recNo() + 1) + QStringLiteral(" из ") +
                             (count >= 0 ? QString::number(count) : QStringLiteral("…")));
}

// Queries.

// A monotonic clock: a change of the system time while a query runs must not change its duration.
qint64 TFormDirEh::Tick() const
{
    // One clock for every window, started on the first call; its values are used only as
    // differences.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

void TFormDirEh::StartTiming()
{
    m_queryStart = Tick();
    StatusBarPanel1->clear();
}

void TFormDirEh::ShowTiming(const QString& prefix)
{
    // E.g. a start at 1000 ms and a tick of 2234 ms show 1.23 with the seconds unit.
    m_querySeconds = double(Tick() - m_queryStart) / 1000.0;
    StatusBarPanel1->setText(prefix + QString::number(m_querySeconds, 'f', 2) + QStringLiteral(" с"));
}

void TFormDirEh::RunFind()
{
    // Ends the following that ShowSavedRecord starts, before the statement is rebuilt.
    Sql.StopFollowing();
    const qint64 start = Tick();
    Requery();
    // OpenAndLocate inside Requery restarts the timing; the earlier start is put back, so the time
    // shown covers the whole requery, closing included.
    m_queryStart = start;
    ShowTiming();
}

void TFormDirEh::Requery()
{
    if (!m_dataSet)
        return;
    if (m_dataSet->isOpen())
        m_dataSet->close();
    // A search returns to the register's own order.
    DBGrid1->clearSortMarkers();
    // The statement is rebuilt from Sql and handed to the data set before the key fields and
    // parameters are bound.
    SetSqlText(Sql.Statement());
    BindKeyFields();
    ApplyParams(m_dataSet);
    Reopen();
    // A closed or empty result takes the focus to the search text, but only if the box and its
    // panel are visible and enabled; otherwise the grid gets the focus.
    if (!m_dataSet->isOpen() || m_dataSet->isEmpty()) {
        if (isVisible() && EditFind->isVisible() && EditFind->parentWidget()->isVisible() &&
            EditFind->isEnabled() && EditFind->parentWidget()->isEnabled()) {
            EditFind->setFocus();
            EditFind->lineEdit()->selectAll();
            return;
        }
    }
    if (isVisible())
        DBGrid1->setFocus();
}

bool TFormDirEh::Reopen(::DataSet* dataSet, const QString& sql)
{
    if (!dataSet)
        dataSet = m_dataSet;
    if (!dataSet)
        return false;
    QVariantList values;
    // The current key values come only from an open, non-empty data set; otherwise OpenAndLocate
    // gets none and opens at the start.
    if (!KeyFields.isEmpty() && dataSet->isOpen() && !dataSet->isEmpty()) {
        for (const QString& key : KeyFields)
            values << dataSet->fieldValue(key);
    }
    return OpenAndLocate(dataSet, sql, values, KeyFields);
}

bool TFormDirEh::OpenAndLocate(::DataSet* dataSet, const QString& sql, const QVariantList& values,
                               const QStringList& names)
{
    StartTiming();
    Progress& progress = RegisterProgress();
    progress.Start(0, queryText);
    progress.ProcessEvents();
    bool found = false;
    try {
        dataSet->close();
        // A null sql keeps the data set's statement; an empty but non-null one replaces it.
        if (!sql.isNull()) {
            // The window's own data set takes the text through the virtual SetSqlText, any other
            // data set directly.
            if (dataSet == m_dataSet)
                SetSqlText(sql);
            else
                dataSet->setSql(sql);
        }
        if (dataSet == m_dataSet) {
            BindKeyFields();
            Sql.BindParams(*dataSet);
        }
        ApplyParams(dataSet);
        // Reopened at the record that was current: the chunk read is the one that holds it.
        if (!values.isEmpty() && !names.isEmpty())
            found = dataSet->openAt(names, values);
        else
            dataSet->open();
    } catch (...) {
        // On failure the progress is closed too, and the exception goes on to the caller.
        progress.Finish();
        throw;
    }
    // The time is shown only after a successful open.
    ShowTiming();
    progress.Finish();
    return found;
}

void TFormDirEh::ClearFindCondition()
{
    EditFind->clearEditText();
    Sql.ClearWhere();
    DBGrid1->clearSortMarkers();
    Reopen(m_dataSet, Sql.Statement());
}

void TFormDirEh::ShowSavedRecord(const QVariant& key, int rowsHeld, const QString& keyColumn)
{
    if (!m_dataSet)
        return;
    // The saved record is followed only when it is the one row held, or the register already
    // follows saved records; otherwise the register's own statement is reopened at the key. E.g.
    // rowsHeld 1 follows it, rowsHeld 5 does not.
    if (rowsHeld != 1 && !Sql.FollowsSaved()) {
        OpenAndLocate(m_dataSet, QString(), {key}, KeyFields);
        return;
    }
    Sql.FollowSaved(keyColumn, key);
    DBGrid1->clearSortMarkers();
    OpenAndLocate(m_dataSet, Sql.Statement(), {key}, KeyFields);
}

RegisterCard* TFormDirEh::OpenCard() const
{
    return m_card;
}

bool TFormDirEh::CloseCard()
{
    if (!m_card)
        return true;
    m_card->CancelCard();
    // Success only when m_card is empty after CancelCard; cardClosed clears it when the card
    // closes, and a card that stays open answers false.
    return !m_card;
}

void TFormDirEh::ShowCard(RegisterCard* card, QWidget* focus)
{
    m_card = card;
    // The card is deleted when it closes.
    card->setAttribute(Qt::WA_DeleteOnClose);
    connect(card, &TFormEdit::cardClosed, this, [this] { cardClosed(); });
    // The register stays disabled while its card is open; cardClosed enables it again.
    setEnabled(false);
    // A card goes into the host found above an MDI register; otherwise it is shown as a window of
    // its own.
    if (ChildHost* host = CardHost())
        host->AddChild(card);
    else
        card->show();
    if (focus)
        focus->setFocus();
}

ChildHost* TFormDirEh::CardHost() const
{
    ChildHost* host = nullptr;
    // Searched only for an MDI child, from its subwindow upward; a top-level register has no host.
    for (QWidget* w = IsMdiChild() ? parentWidget() : nullptr; w && !host; w = w->parentWidget())
        host = dynamic_cast<ChildHost*>(w);
    return host;
}

void TFormDirEh::cardClosed()
{
    m_card = nullptr;
    // An unsaved new row is discarded, an unsaved change forgotten.
    if (m_dataSet && m_dataSet->isOpen())
        m_dataSet->cancel();
    // The register comes back to life only after its data set's pending row is dropped.
    setEnabled(true);
    // Back to the register, over whatever window the area would bring up next.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    DBGrid1->setFocus();
}

bool TFormDirEh::StartCardRecord(bool insert, const QVariantMap& newValues)
{
    if (!m_dataSet)
        return false;
    if (!m_dataSet->isOpen() && !OpenAndLocate(m_dataSet, Sql.Statement(), {}, {}))
        return false;
    if (!insert) {
        m_dataSet->edit();
        return true;
    }
    m_dataSet->insert();
    // The new row's fields are filled from newValues by name.
    for (auto it = newValues.cbegin(); it != newValues.cend(); ++it)
        m_dataSet->setFieldValue(it.key(), it.value());
    return true;
}

void TFormDirEh::closeEvent(QCloseEvent* event)
{
    // The register stays open when its card refuses to close.
    if (!CloseCard()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

QWidget* ShowChildOnce(ChildHost& host, const std::function<bool(QWidget*)>& same,
                       const std::function<QWidget*()>& make)
{
    // The first existing child for which same is true is brought back in the normal state and
    // activated; only when none matches is a new window made and added.
    for (QWidget* child : host.ChildWindows()) {
        if (!same(child))
            continue;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget())) {
            sub->showNormal();
            if (QMdiArea* area = sub->mdiArea())
                area->setActiveSubWindow(sub);
        }
        return child;
    }
    QWidget* window = make();
    host.AddChild(window);
    return window;
}

void TFormDirEh::ApplySorting(DirGrid* grid)
{
    ::DataSet* dataSet = grid->dataSet();
    if (!dataSet)
        return;
    // The window's own SQL comes through the virtual GetSqlText, a second grid's from its data
    // set.
    const QString sql = dataSet == m_dataSet ? GetSqlText() : dataSet->sql();
    // The statement's ORDER BY is replaced by the grid's sort terms as column ordinals, and the
    // data set reopened at its current key.
    Reopen(dataSet, ReplaceOrderBy(sql, OrderByOrdinals(grid->sortTerms())));
}

void TFormDirEh::ApplyGridFilter(DirGrid* grid)
{
    if (!grid->dataSet())
        return;
    // The filter row's conditions go into the data set first, then it is reopened at its current
    // key.
    grid->applyFilterToDataSet();
    Reopen(grid->dataSet());
}

void TFormDirEh::ClearGridFilter(DirGrid* grid)
{
    ::DataSet* dataSet = grid->dataSet();
    // With nothing to clear, the data set is not reopened.
    if (!dataSet || dataSet->filter().isEmpty())
        return;
    dataSet->setFilter(QString());
    Reopen(dataSet);
}

// Marks and fields.

void TFormDirEh::CollectSelectedKeys(const QString& separatorText)
{
    SelectedKeys.clear();
    if (!m_dataSet || !m_dataSet->isOpen() || m_dataSet->isEmpty() || KeyFields.isEmpty())
        return;
    // One string per key field: e.g. with two key fields and marked rows (1, A) and (2, B), a
    // space separator gives "1 2" and "A B".
    SelectedKeys = QStringList(KeyFields.size());
    // With no marks the current row is marked, so that it is collected; the mark stays afterwards.
    if (!DBGrid1->hasMarks())
        DBGrid1->markCurrentRow();
    QVector<int> columns;
    for (const QString& key : KeyFields)
        columns << m_dataSet->fieldIndex(key);
    DBGrid1->forEachMarkedRow(columns, [&](int, const QVector<QVariant>& values) {
        for (int j = 0; j < values.size(); ++j) {
            // Each value is turned into text by its column's format before joining.
            const QString text = m_dataSet->columnText(columns[j], values[j]);
            if (!SelectedKeys[j].isEmpty())
                SelectedKeys[j] += separatorText;
            SelectedKeys[j] += text;
        }
        return true;
    });
}

QString TFormDirEh::GetSelectedValues(const QString& fieldName, const QString& separatorText)
{
    if (!m_dataSet || !m_dataSet->isOpen() || m_dataSet->isEmpty())
        return {};
    if (!DBGrid1->hasMarks())
        DBGrid1->markCurrentRow();
    QStringList values;
    const int column = m_dataSet->fieldIndex(fieldName);
    DBGrid1->forEachMarkedRow({column}, [&](int, const QVector<QVariant>& row) {
        // A row that returned no value adds the text of an empty QVariant.
        values << m_dataSet->columnText(column, row.value(0));
        return true;
    });
    return values.join(separatorText);
}

QString TFormDirEh::GetStr(const QString& fieldName) const
{
    // A missing field or a closed data set gives an empty string.
    if (!m_dataSet || !m_dataSet->isOpen() || !m_dataSet->hasField(fieldName))
        return {};
    return m_dataSet->fieldText(fieldName).trimmed();
}

int TFormDirEh::GetInt(const QString& fieldName) const
{
    bool ok = false;
    const int value = GetStr(fieldName).toInt(&ok);
    // A text that is not an integer gives 0.
    return ok ? value : 0;
}

double TFormDirEh::GetFloat(const QString& fieldName) const
{
    // An empty field gives 0; a string value takes a decimal comma, so "12,5" gives 12.5.
    if (GetStr(fieldName).isEmpty())
        return 0;
    const QVariant value = m_dataSet->fieldValue(fieldName);
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    return value.toDouble();
}

bool TFormDirEh::GetBool(const QString& fieldName) const
{
    // Only a trimmed text of exactly "1" counts as true.
    return GetStr(fieldName) == QStringLiteral("1");
}

bool TFormDirEh::SetStr(const QString& fieldName, const QString& text)
{
    // Returns false only when there is no data set or no such field.
    if (!m_dataSet || !m_dataSet->hasField(fieldName))
        return false;
    m_dataSet->setFieldValue(fieldName, text);
    return true;
}

void TFormDirEh::EditCurrentRecord(const std::function<bool()>& showCard)
{
    if (!m_dataSet || !m_dataSet->isOpen() || m_dataSet->isEmpty())
        return;
    // The row goes into edit state before the editor is filled; showCard's answer posts the edited
    // values or cancels them, and any exception cancels before being rethrown.
    m_dataSet->edit();
    try {
        RecordToEditor();
        if (showCard()) {
            EditorToRecord();
            m_dataSet->post();
        } else {
            m_dataSet->cancel();
        }
    } catch (...) {
        m_dataSet->cancel();
        throw;
    }
}

QString TFormDirEh::RowStr(int row, const QString& fieldName) const
{
    if (!m_dataSet || !m_dataSet->isOpen())
        return {};
    const int column = m_dataSet->fieldIndex(fieldName);
    // An unknown field gives an empty string.
    return column < 0 ? QString() : m_dataSet->columnText(column, m_dataSet->value(row, column)).trimmed();
}

// Column layout.

void TFormDirEh::LoadGridLayout(DirGrid* grid, const QString& section, QString fieldList, QString captionList,
                                QString widthList)
{
    const QString storedFields = RegReadString(section, QStringLiteral("AllField"));
    const QString storedCaptions = RegReadString(section, QStringLiteral("AllCaption"));
    // Stored field and caption lists replace the designed ones.
    if (!storedFields.isEmpty())
        fieldList = storedFields;
    if (!storedCaptions.isEmpty())
        captionList = storedCaptions;
    ::DataSet* dataSet = grid->dataSet();
    // With no field list and no open data set there are no columns to lay out.
    if (fieldList.isEmpty() && !(dataSet && dataSet->isOpen()))
        return;

    // The designed widths grow with the grid font; a layout the user stored keeps its own widths.
    widthList = ScaleWidthList(widthList, DesignedWidthScale(grid->font()));
    // Stored widths replace the scaled designed widths.
    QString widths = RegReadString(section, QStringLiteral("AllWidth"), widthList);
    const QString rowHeight =
        RegReadString(section, QStringLiteral("RowHeight"), QString::number(grid->rowHeightSetting()));
    // A stored row height that is not a number becomes 0.
    grid->setRowHeightSetting(rowHeight.trimmed().toInt());

    if (fieldList.isEmpty()) {
        // Every field of the data set up to the "BLANK_" column, named by the field.
        grid->setAutoColumns();
        QStringList fields;
        QStringList titles;
        QStringList currentWidths;
        const QList<GridColumn> columns = grid->gridColumns();
        for (int i = 0; i < columns.size(); ++i) {
            // The first column named BLANK_, in any case, ends the list; it and every column after
            // it are left out.
            if (columns[i].field.compare(QStringLiteral("BLANK_"), Qt::CaseInsensitive) == 0)
                break;
            fields << columns[i].field;
            titles << columns[i].title;
            currentWidths << QString::number(grid->columnWidth(i));
        }
        fieldList = fields.join(separator);
        if (captionList.isEmpty())
            captionList = titles.join(separator);
        if (widths.isEmpty())
            widths = currentWidths.join(separator);
    }
    const QString widthItems =
        RebuildWidthList(widths, widthList, fieldList, captionList, grid->columnWidths());
    grid->applyLayout(LayoutColumns(fieldList, captionList, widthItems));
}

void TFormDirEh::SaveGridLayout(DirGrid* grid, const QString& section)
{
    QStringList widths;
    for (int column : grid->visibleColumns())
        widths << QString::number(grid->columnWidth(column));
    RegWriteString(section, QStringLiteral("AllWidth"), widths.join(separator));
    RegWriteString(section, QStringLiteral("RowHeight"), QString::number(grid->rowHeightSetting()));
}

// RegisterChild.

bool TFormDirEh::CanInsert() const
{
    // Insert counts only when its command is both shown and enabled.
    return ActionInsert->isVisible() && ActionInsert->isEnabled();
}

void TFormDirEh::InsertRecord()
{
    ActionInsert->trigger();
}

void TFormDirEh::EditRecord()
{
    ActionEdit->trigger();
}

void TFormDirEh::DeleteRecords()
{
    ActionDelete->trigger();
}

void TFormDirEh::FocusSearch()
{
    // Without a search panel the focus stays where it is.
    if (!m_showFindPanel)
        return;
    EditFind->setFocus();
    EditFind->lineEdit()->selectAll();
}

// Events.

void TFormDirEh::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        // The progress is closed, so a failed handler leaves no progress indicator behind.
        RegisterProgress().Finish();
        ErrorBox(errorText(e), QMessageBox::Ok, this);
    }
}

void TFormDirEh::onRowDoubleClicked()
{
    // In edit mode a double click opens the card; in any other mode it chooses the row when OK is
    // enabled.
    if (m_dirMode == dmEdit) {
        if (ActionEdit->isEnabled())
            Guarded([this] { ActionEditExecute(); });
    } else if (ActionOk->isEnabled()) {
        Guarded([this] { ActionOkExecute(); });
    }
}

void TFormDirEh::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first non-spontaneous show runs FormShow; a show coming from the window system does
    // not.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    Guarded([this] { FormShow(); });
}

void TFormDirEh::done(int result)
{
    // FormClose runs once per showing; clearing m_shown lets the next show run FormShow again.
    if (m_shown) {
        m_shown = false;
        Guarded([this] { FormClose(); });
    }
    QDialog::done(result);
}

void TFormDirEh::keyPressEvent(QKeyEvent* event)
{
    // Esc and Enter belong to the window's key handling, not to the dialog's default buttons.
    switch (event->key()) {
    // Accepting Esc and Enter here keeps them from the dialog's own handling.
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TFormDirEh::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Only a top-level register takes the main window along; an MDI child just minimizes inside
    // its area.
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || IsMdiChild())
        return;
    // A minimized register window takes the whole program with it.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Only the first visible main window is minimized.
        if (auto* main = qobject_cast<QMainWindow*>(widget); main && main->isVisible()) {
            main->showMinimized();
            break;
        }
    }
}

bool TFormDirEh::previewKey(QWidget* control, QKeyEvent* key)
{
    // Only key presses are previewed; the shortcut-override step passes, so shortcuts still fire.
    if (key->type() != QEvent::KeyPress)
        return false;
    bool handled = false;
    // The window's keys come first, then the grid's keys for the grid, then Enter in the search
    // box.
    Guarded([&] { handled = FormKeyDown(key); });
    if (!handled && control == DBGrid1)
        Guarded([&] { handled = DBGrid1KeyDown(key); });
    if (!handled && (control == EditFind || control == EditFind->lineEdit()) &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        ActionFind->trigger();
        handled = true;
    }
    return handled;
}

// Selection windows.

QString SelectValue(const SelectWindowFactory& factory, const QString& keyField, const QString& value,
                    int flags)
{
    // The window has no parent, and the unique_ptr frees it when the function returns.
    std::unique_ptr<TFormDirEh> window(factory(nullptr, keyField, value, QString(), flags));
    if (!window)
        return {};
    // A modal window closed other than by OK gives an empty value; without the modal flag the key
    // is read from the window's current row at once.
    if ((flags & sfModal) && window->result() != QDialog::Accepted)
        return {};
    return window->GetStr(keyField);
}

void TFormDirEh::SetDataSetSql(const QString& text)
{
    // Without a data set both methods throw an Error naming the window's title.
    if (!GetDataSet())
        throw Error(QStringLiteral("У окна %1 нет набора данных").arg(windowTitle()));
    GetDataSet()->setSql(text);
    // The key fields are bound again after the new statement; an open data set keeps its own.
    BindKeyFields();
}

QString TFormDirEh::DataSetSql() const
{
    if (!GetDataSet())
        throw Error(QStringLiteral("У окна %1 нет набора данных").arg(windowTitle()));
    return GetDataSet()->sql();
}
