#pragma once

#include "framework/ui/TFormDirAdo.h"

#include <QVariant>

class QCheckBox;

// "Список рабочих мест": every workplace known to the local database (this one and, at the fund,
// every sender of imported exchange files) with the number and the date range of its appeals,
// questionnaires and MEE acts, over the data module's ADOQuerySets2.
//
// Rows are never added or deleted here; "Изменить (F4)" corrects the current row through the
// settings card in its row-editor mode, leaving this workplace's settings in memory as they are.
// The check box "Отображать только работавших в текущем году" keeps the rows with a record dated in
// the current year and always this workplace's row; its state is the setting FilterNew of the
// window's settings group, read on opening and written on closing.
class TFormDirSets : public TFormDirAdo
{
    Q_OBJECT

public:
    explicit TFormDirSets(QWidget* parent = nullptr);

    // Whether a saved edit changed this workplace's own row.
    bool LocalRowChanged() const { return m_localRowChanged; }

    QCheckBox* CheckBoxFilterNew;

protected:
    void FormCreate() override;
    void FormClose() override;
    void ActionEditExecute() override;
    void ActionInsertExecute() override {}
    void ActionDeleteExecute() override {}
    // OK closes the window only when the list has rows.
    void ActionOkExecute() override;
    void ApplyGridFilter(DirGrid* grid) override;
    void ClearGridFilter(DirGrid* grid) override;

private:
    void CheckBoxFilterNewClick();
    // Puts the filter row's condition (while the row is shown) and the current-year condition (while
    // the box is checked) on the data set; they apply from the next open.
    void applyFilters();
    bool currentRowIsLocal() const;

    QVariant m_localId; // SETS_ID of this workplace
    bool m_localRowChanged = false;
};

// "Рабочие места": the list modal in edit mode, without adding and deleting, positioned on the row
// of the given workplace key (GUID_). True when an edit changed this workplace's own row.
bool ShowWorkplaces(QWidget* parent, const QString& workplaceGuid);

// The list in select mode, without adding and deleting, positioned on the row of the given workplace
// key (GUID_) when there is one. The caller owns it, shows it modally and after OK reads the chosen
// rows: GetSelectedValues("GUID_", separator) gives the keys of the marked rows in marking order (the
// current row when none is marked), GetStr("CLIENT") the name of the current row.
TFormDirSets* SelectWorkplace(QWidget* owner, const QString& workplaceGuid = {});
