#pragma once

#include "appeals/ComplSearch.h"
#include "framework/TerrLpuFilter.h"
#include "framework/ui/TFormDirYear.h"

#include <optional>

class QCheckBox;

// "Реестр обращений граждан": the appeals of one year (or of every year) with the 22 search kinds,
// the flag boxes that narrow the list, and the commands to add, open and delete appeals. It opens
// empty; the first search fills it. Appeals not yet examined nor forwarded are drawn in blue.
//
// "Добавить" and "Открыть" open the appeal card (TFormEditCompl) on a new or the current row of the
// register's own data set, beside the register in the main window: a register in a window of its
// own offers neither. Deleting marked appeals runs in one transaction (the register window's
// delete).
class TFormDirCompl : public TFormDirYear
{
    Q_OBJECT

public:
    explicit TFormDirCompl(QWidget* parent = nullptr);

    // The "страховым представителем" of the last card saved into this register, for the next new card.
    QString LastRepresent() const { return m_lastRepresent; }
    void SetLastRepresent(const QString& represent) { m_lastRepresent = represent; }

    // The flag boxes as the search reads them.
    ComplFlags Flags() const;

    // Lists exactly the appeals of a condition over "compl c, sets s" whose period and filter values
    // are bound from `filter` (a chart's bar, say): every year, no flag box ticked. The next search
    // ends it.
    void ShowAppeals(const SqlCondition& condition, const TerrLpuFilter& filter);

    // Its roles in the main window: "Учетная карточка обращения" prints its current appeal; it
    // takes no input while a card is active; the questionnaire reports start on the workplace of
    // its current appeal.
    QStringList RecordCommands() const override { return {QStringLiteral("ActionRepCard")}; }
    bool HeldWhileACardIsActive() const override { return true; }
    QString CurrentRecordWorkplace() const override { return GetStr(QStringLiteral("GUID_")); }

    QFrame* PanelFlags;
    QCheckBox* CheckBoxExceptHotline;
    QCheckBox* CheckBoxOnlyHotline;
    QCheckBox* CheckBoxInternetOffice;
    QCheckBox* CheckBoxBadLpu;
    QCheckBox* CheckBoxJuridical;
    QCheckBox* CheckBoxLateAnswer;
    QCheckBox* CheckBoxProlonged;
    QCheckBox* CheckBoxNotCounted;
    QCheckBox* CheckBoxOnlyComplaints;
    QCheckBox* CheckBoxSubstantiated;
    QCheckBox* CheckBoxOnlyOral;

    static inline const QString HintText = QStringLiteral("Синим шрифтом выделены нерассмотренные обращения");

protected:
    void FormCreate() override;
    void showEvent(QShowEvent* event) override;
    void ActionFindExecute() override;
    void ActionInsertExecute() override;
    void ActionEditExecute() override;
    void DBGrid1GetCellParams(CellParams& params) override;
    void ApplyParams(::DataSet* dataSet) override;
    void SetYearFilter(int year) override;
    // Runs the search again after a flag or the year changed.
    void RerunSearch() override;
    // Prepares the value boxes for the chosen kind: lists, the territory box, pre-filled values.
    void PrepareFindBoxes() override;

private:
    void buildFlagBoxes();
    void onFlagClicked();
    void setWhere(const SqlCondition& condition);
    void onOnlyComplaintsToggled(bool checked);
    // The extended search's dialog: false when the user cancelled (nothing changes).
    bool chooseExtended(SqlCondition& condition);
    void openCard(bool insert);

    std::optional<TerrLpuFilter> m_extendedFilter; // the extended search's filter while it applies
    int m_dialogKind = -1;                         // the dialog kind of the last search, if it was one
    SqlCondition m_dialogCondition;                // and the condition its dialog gave
    QString m_lastRepresent;
};

// Opens the register once (a second call shows the open one) as a child of the main window.
TFormDirCompl* ShowAppealsRegister(ChildHost& mainWindow);
