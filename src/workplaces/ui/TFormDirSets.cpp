/*
 * Builds the workplace list window over DM->ADOQuerySets2 and the two functions that show it.
 * FormCreate sets the select, the column lists and the edit mode, restores the FilterNew box
 * without firing its handler, then filters and runs the first query. Every filter change, from the
 * box or from DBGrid1's filter row, goes through applyFilters, which rebuilds the whole condition,
 * and is followed by Reopen. Edits go through the TFormSets card in row mode, and
 * m_localRowChanged records whether a saved edit touched this workplace's row.
 */
#include "workplaces/ui/TFormDirSets.h"

#include "framework/DataSet.h"
#include "framework/sDate.h"
#include "framework/sSettings.h"
#include "framework/sStr.h"
#include "shell/TDM.h"
#include "workplaces/WorkplaceList.h"
#include "workplaces/ui/TFormSets.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>

#include <memory>

namespace {

// Key of the check box state within the window's settings section, stored as "1" or "0".
const QString FilterNewSetting = QStringLiteral("FilterNew");

QString joinList(const QStringList& items)
{
    // The column settings are single strings with ListSeparator between entries.
    return items.join(QString(ListSeparator));
}

// The add and delete commands stay visible as the mode shows them, but never run.
void disableAddAndDelete(TFormDirEh& window)
{
    window.ActionInsert->setEnabled(false);
    window.ActionDelete->setEnabled(false);
}

// Does nothing for an empty key or a data set that is missing or closed. The locate result is
// ignored.
void locateWorkplace(TFormDirEh& window, const QString& workplaceGuid)
{
    DataSet* rows = window.GetDataSet();
    if (!workplaceGuid.isEmpty() && rows && rows->isOpen())
        rows->locate({QStringLiteral("GUID_")}, {workplaceGuid});
}

} // namespace

// The box is created and wired before Create() is called; DeferCreate tells the base not to create
// on its own.
TFormDirSets::TFormDirSets(QWidget* parent) : TFormDirAdo(parent, DeferCreate{})
{
    CheckBoxFilterNew =
        new QCheckBox(QStringLiteral("Отображать только работавших в текущем году"), PanelButtons);
    CheckBoxFilterNew->setObjectName(QStringLiteral("CheckBoxFilterNew"));
    // After the edit buttons, before the space that pushes OK and Exit to the right.
    static_cast<QHBoxLayout*>(PanelButtons->layout())->insertWidget(4, CheckBoxFilterNew);
    // Each toggle runs through Guarded, then refilters and reopens.
    connect(CheckBoxFilterNew, &QCheckBox::toggled, this,
            [this] { Guarded([this] { CheckBoxFilterNewClick(); }); });
    Create();
}

void TFormDirSets::FormCreate()
{
    TFormDirAdo::FormCreate();
    // Rows are identified by SETS_ID. The counts and date ranges come from WorkplaceListSelect.
    KeyFields = QStringList{QStringLiteral("SETS_ID")};
    SetDataSet(DM->ADOQuerySets2);
    Sql.SqlSelect = WorkplaceListSelect();
    Sql.SqlOrder = WorkplaceListOrder();
    for (const QString& column : WorkplaceListDateColumns())
        GetDataSet()->declareFieldType(column, QStringLiteral("date"));
    // The field, caption and width lists line up by position, 17 entries each. For example, the
    // fifth entry is CNT, "Жалобы|Записей", width 50.
    FieldList =
        joinList({QStringLiteral("SMO_"), QStringLiteral("SMONAME"), QStringLiteral("CLIENT"),
                  QStringLiteral("TERRNAME"), QStringLiteral("CNT"), QStringLiteral("IN_DAT_MIN"),
                  QStringLiteral("IN_DAT_MAX"), QStringLiteral("F_CNT"), QStringLiteral("F_IN_DAT_MIN"),
                  QStringLiteral("F_IN_DAT_MAX"), QStringLiteral("M_CNT"), QStringLiteral("M_IN_DAT_MIN"),
                  QStringLiteral("M_IN_DAT_MAX"), QStringLiteral("SMO_ID"), QStringLiteral("SETS_ID"),
                  QStringLiteral("VER"), QStringLiteral("GUID_")});
    CaptionList = joinList({QStringLiteral("Место"), QStringLiteral("Наименование СМО/филиала TARVIS"),
                            QStringLiteral("Наименование базы данных"), QStringLiteral("Территория"),
                            QStringLiteral("Жалобы|Записей"), QStringLiteral("Жалобы|С даты"),
                            QStringLiteral("Жалобы|По дату"), QStringLiteral("Анкеты|Записей"),
                            QStringLiteral("Анкеты|С даты"), QStringLiteral("Анкеты|По дату"),
                            QStringLiteral("МЭЭ|Записей"), QStringLiteral("МЭЭ|С даты"),
                            QStringLiteral("МЭЭ|По дату"), QStringLiteral("Код СМО/ филиала TARVIS"),
                            QStringLiteral("Код"), QStringLiteral("Версия"), QStringLiteral("Глоб. код")});
    WidthList =
        joinList({QStringLiteral("50"), QStringLiteral("181"), QStringLiteral("328"), QStringLiteral("89"),
                  QStringLiteral("50"), QStringLiteral("60"), QStringLiteral("60"), QStringLiteral("50"),
                  QStringLiteral("60"), QStringLiteral("60"), QStringLiteral("50"), QStringLiteral("60"),
                  QStringLiteral("60"), QStringLiteral("58"), QStringLiteral("25"), QStringLiteral("40"),
                  QStringLiteral("40")});
    setWindowTitle(QStringLiteral("Список рабочих мест"));
    // Add and delete are disabled after the mode is set. SelectWorkplace repeats this after
    // switching to select mode.
    SetMode(dmEdit);
    disableAddAndDelete(*this);
    SetShowFindPanel(false);

    // Read once at creation. While it is null, no row counts as this workplace's own.
    m_localId = LocalWorkplaceId(DM->Local());
    {
        // Signals are blocked so that restoring the saved state does not refilter and reopen
        // before the first RunFind.
        const QSignalBlocker quiet(CheckBoxFilterNew);
        CheckBoxFilterNew->setChecked(
            RegReadString(SettingsSection(), FilterNewSetting, QStringLiteral("0")) == QLatin1String("1"));
    }
    // The restored filter is on the data set before the first query runs.
    applyFilters();
    RunFind();
}

void TFormDirSets::FormClose()
{
    TFormDirAdo::FormClose();
    // Any stored value other than "1" reads back as unchecked at the next opening.
    RegWriteString(SettingsSection(), FilterNewSetting,
                   CheckBoxFilterNew->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TFormDirSets::applyFilters()
{
    DataSet* rows = GetDataSet();
    if (!rows)
        return;
    QString condition;
    QVariantMap params;
    // The filter row counts only while it is visible. While hidden, its values are not applied.
    if (DBGrid1->filterRowVisible()) {
        DBGrid1->applyFilterToDataSet();
        condition = rows->filter();
        params = rows->filterParams();
    }
    if (CheckBoxFilterNew->isChecked()) {
        const WorkplaceListFilter workedThisYear = WorkedThisYearFilter(m_localId, Today());
        // The grid condition is parenthesised before "and". For example, grid "a or b" with year
        // condition c gives "(a or b) and c", so the grid's "or" cannot bypass the year test.
        condition = condition.isEmpty()
                        ? workedThisYear.condition
                        : QLatin1Char('(') + condition + QStringLiteral(") and ") + workedThisYear.condition;
        // Both parameter maps are merged into one. A key present in both takes the year filter's
        // value.
        params.insert(workedThisYear.params);
    }
    // An empty condition clears the filter. Nothing is reopened here, so every caller reopens
    // itself.
    rows->setFilter(condition, params);
}

void TFormDirSets::CheckBoxFilterNewClick()
{
    applyFilters();
    Reopen();
}

void TFormDirSets::ApplyGridFilter(DirGrid* grid)
{
    // Other grids keep the base behaviour. For DBGrid1 the whole condition is rebuilt so that the
    // year condition stays in it.
    if (grid != DBGrid1) {
        TFormDirAdo::ApplyGridFilter(grid);
        return;
    }
    applyFilters();
    Reopen();
}

void TFormDirSets::ClearGridFilter(DirGrid* grid)
{
    // Rebuilt the same way, so clearing the grid filter keeps the year condition while the box is
    // checked.
    if (grid != DBGrid1) {
        TFormDirAdo::ClearGridFilter(grid);
        return;
    }
    applyFilters();
    Reopen();
}

bool TFormDirSets::currentRowIsLocal() const
{
    // Compared as text: the current row's SETS_ID against m_localId converted to a string.
    return !m_localId.isNull() && GetStr(QStringLiteral("SETS_ID")) == m_localId.toString();
}

void TFormDirSets::ActionEditExecute()
{
    DataSet* rows = GetDataSet();
    // Nothing is edited on a missing, closed or empty list.
    if (!rows || !rows->isOpen() || rows->isEmpty())
        return;
    const bool local = currentRowIsLocal();
    bool saved = false;
    // The card writes and posts the row itself on OK; anything else cancels the edit.
    TFormSets card(this, TFormSets::Mode::WorkplaceRow);
    // The lambda's result tells EditCurrentRecord whether the card saved. saved keeps that result
    // for after the call.
    EditCurrentRecord([&] {
        card.LoadFromRow(rows);
        saved = card.exec() == QDialog::Accepted;
        return saved;
    });
    if (!saved) {
        // A year deleted from the card changed the counts of the list.
        if (card.YearDeleted())
            Reopen();
        return;
    }
    // Once an edit of this workplace's row is saved, the flag stays true for the window's life.
    // ShowWorkplaces returns it.
    m_localRowChanged = m_localRowChanged || local;
    // The place, the order and the derived columns follow the saved values.
    Reopen();
}

void TFormDirSets::ActionOkExecute()
{
    // Keys are collected before the empty check. OK on an empty list leaves the window open.
    CollectSelectedKeys(QStringLiteral(" "));
    DataSet* rows = GetDataSet();
    if (rows && rows->isOpen() && !rows->isEmpty())
        CloseWithResult(QDialog::Accepted);
}

bool ShowWorkplaces(QWidget* parent, const QString& workplaceGuid)
{
    // Lives on the stack. Only the local-row flag is read after exec returns.
    TFormDirSets window(parent);
    locateWorkplace(window, workplaceGuid);
    window.exec();
    return window.LocalRowChanged();
}

TFormDirSets* SelectWorkplace(QWidget* owner, const QString& workplaceGuid)
{
    // Held in a unique_ptr until release, so the window is freed if a setup step raises before the
    // hand-over.
    auto window = std::make_unique<TFormDirSets>(owner);
    // Select mode is set after construction, where FormCreate chose edit mode, so add and delete
    // are disabled again just below.
    window->SetMode(TFormDirEh::dmSelect);
    disableAddAndDelete(*window);
    locateWorkplace(*window, workplaceGuid);
    return window.release();
}
