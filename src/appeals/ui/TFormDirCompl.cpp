/*
 * The appeals register window: a year-filtered grid over the derived-column query, a search panel
 * whose kind list comes from ComplSearchKindItems, and a panel of flag boxes. ActionFindExecute
 * turns the kind, the box values and the year into a condition, adds any dialog condition, and
 * stores it; setWhere puts the flag condition in front. Clicking a flag reruns the search, and
 * dialog kinds reuse their stored condition. The extended dialog's filter is kept so ApplyParams
 * can bind its parameters, and ShowAppeals lets other windows load a ready condition.
 */
#include "appeals/ui/TFormDirCompl.h"

#include "appeals/ComplCodes.h"
#include "appeals/ComplSql.h"
#include "appeals/ui/TFormEditCompl.h"
#include "exchange/ui/SourceChoice.h"
#include "framework/DataSet.h"
#include "framework/DirectoryLists.h"
#include "framework/sDate.h"
#include "framework/sStr.h"
#include "framework/ui/DirGrid.h"
#include "framework/ui/FlowLayout.h"
#include "framework/ui/QuietComboBox.h"
#include "framework/ui/TFormEditDbDeTerrLpu.h"
#include "framework/ui/sMsg.h"
#include "shell/TDM.h"
#include "shell/Workplace.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString joinList(const QStringList& items)
{
    return items.join(QString(ListSeparator));
}

// The kinds that ask for their values in a dialog of their own.
bool isDialogKind(int kind)
{
    return kind == skWorkplaces || kind == skFiles || kind == skExtended;
}

} // namespace

// The flag boxes are built before Create(), which DeferCreate keeps out of the base constructor,
// so they exist when creation runs.
TFormDirCompl::TFormDirCompl(QWidget* parent) : TFormDirYear(parent, DeferCreate{})
{
    setObjectName(QStringLiteral("FormDirCompl"));
    buildFlagBoxes();
    Create();
}

void TFormDirCompl::buildFlagBoxes()
{
    PanelFlags = new QFrame(this);
    PanelFlags->setObjectName(QStringLiteral("PanelFlags"));
    // The flags take as many lines as the register's width needs: on one line they are wider than
    // the main window.
    auto* flow = new FlowLayout(PanelFlags, 12, 0);
    flow->setContentsMargins(6, 0, 6, 2);
    auto box = [this](const char* name, const QString& caption) {
        auto* check = new QCheckBox(caption, PanelFlags);
        check->setObjectName(QString::fromLatin1(name));
        check->setFocusPolicy(Qt::NoFocus);
        // clicked fires only on user clicks, so the setChecked calls in onOnlyComplaintsToggled
        // and ShowAppeals do not rerun the search.
        connect(check, &QCheckBox::clicked, this, [this] { Guarded([this] { onFlagClicked(); }); });
        return check;
    };
    CheckBoxExceptHotline =
        box("CheckBoxExceptHotline", QStringLiteral("кроме обращений на \"горячую линию\""));
    CheckBoxOnlyHotline = box("CheckBoxOnlyHotline", QStringLiteral("только по телефону \"горячей линии\""));
    CheckBoxInternetOffice = box("CheckBoxInternetOffice", QStringLiteral("в интернет-приемную"));
    CheckBoxBadLpu = box("CheckBoxBadLpu", QStringLiteral("некорректное ЛПУ"));
    CheckBoxJuridical = box("CheckBoxJuridical", QStringLiteral("дана юридическая консультация"));
    CheckBoxLateAnswer = box("CheckBoxLateAnswer", QStringLiteral("нарушен срок ответа"));
    CheckBoxProlonged = box("CheckBoxProlonged", QStringLiteral("с продленным сроком рассмотрения"));
    CheckBoxNotCounted =
        box("CheckBoxNotCounted", QStringLiteral("жалобы, не учитываемые до их рассмотрения"));
    CheckBoxOnlyComplaints = box("CheckBoxOnlyComplaints", QStringLiteral("только жалобы"));
    CheckBoxSubstantiated = box("CheckBoxSubstantiated", QStringLiteral("обоснованные"));
    CheckBoxOnlyOral = box("CheckBoxOnlyOral", QStringLiteral("только устные"));
    // Shown only while "только жалобы" is ticked; see onOnlyComplaintsToggled.
    CheckBoxSubstantiated->hide();
    connect(CheckBoxOnlyComplaints, &QCheckBox::toggled, this, &TFormDirCompl::onOnlyComplaintsToggled);

    for (QCheckBox* check :
         {CheckBoxExceptHotline, CheckBoxOnlyHotline, CheckBoxInternetOffice, CheckBoxBadLpu,
          CheckBoxJuridical, CheckBoxLateAnswer, CheckBoxProlonged, CheckBoxNotCounted,
          CheckBoxOnlyComplaints, CheckBoxSubstantiated, CheckBoxOnlyOral})
        flow->addWidget(check);
    // Placed at position 1 of the form's vertical layout. The cast relies on that layout being a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, PanelFlags);
}

void TFormDirCompl::FormCreate()
{
    TFormDirYear::FormCreate();
    KeyFields = QStringList{QStringLiteral("COMPL_ID")};
    SetDataSet(new ::DataSet(TDM::LocalConnection, this));
    Sql.SqlSelect = ComplRegisterSelect();
    Sql.SqlWhereDefault.clear();
    // Until a search sets its own condition, the register asks only for COMPL_ID 0.
    Sql.SetWhere(QStringLiteral(" and COMPL_ID=0"));
    Sql.SqlOrder = ComplRegisterOrder();
    // Declared so that the expression columns display as dates.
    for (const QString& column : ComplRegisterDateColumns())
        GetDataSet()->declareFieldType(column, QStringLiteral("date"));

    QStringList fields;
    QStringList captions;
    QStringList widths;
    // The three lists are built in one pass, so field, caption and width stay aligned by index.
    for (const ComplRegisterColumn& column : ComplRegisterColumns()) {
        fields << column.field;
        captions << column.caption;
        widths << QString::number(column.width);
    }
    FieldList = joinList(fields);
    CaptionList = joinList(captions);
    WidthList = joinList(widths);
    DBGrid1->setRowHeightSetting(TwoLineRowHeight);

    setWindowTitle(QStringLiteral("Реестр обращений граждан"));
    SetMode(dmEdit);
    SetShowFindPanel(true);
    PanelButtons->hide();
    LabelHint->setText(HintText);
    PanelHint->show();
    {
        // Blocked so that clearing and refilling the kind list does not fire its change handlers.
        const QSignalBlocker quiet(ComboBoxFind);
        ComboBoxFind->clear();
        ComboBoxFind->addItems(ComplSearchKindItems());
    }

    RestoreYear();
    RunFind();
}

ComplFlags TFormDirCompl::Flags() const
{
    ComplFlags flags;
    flags.exceptHotline = CheckBoxExceptHotline->isChecked();
    flags.onlyHotline = CheckBoxOnlyHotline->isChecked();
    flags.internetOffice = CheckBoxInternetOffice->isChecked();
    flags.badLpu = CheckBoxBadLpu->isChecked();
    flags.juridical = CheckBoxJuridical->isChecked();
    flags.lateAnswer = CheckBoxLateAnswer->isChecked();
    flags.prolonged = CheckBoxProlonged->isChecked();
    flags.notCounted = CheckBoxNotCounted->isChecked();
    flags.onlyComplaints = CheckBoxOnlyComplaints->isChecked();
    // Substantiated counts only while only-complaints is ticked, even if the hidden box were left
    // checked.
    flags.substantiated = CheckBoxOnlyComplaints->isChecked() && CheckBoxSubstantiated->isChecked();
    flags.onlyOral = CheckBoxOnlyOral->isChecked();
    return flags;
}

void TFormDirCompl::onOnlyComplaintsToggled(bool checked)
{
    CheckBoxSubstantiated->setVisible(checked);
    // Unticking also clears the hidden box, so it does not come back ticked.
    if (!checked)
        CheckBoxSubstantiated->setChecked(false);
}

void TFormDirCompl::onFlagClicked()
{
    RerunSearch();
}

void TFormDirCompl::SetYearFilter(int year)
{
    // The year goes through SetFilter and is kept apart from the search's where part, so changing
    // the search leaves the year filter in place.
    const SqlCondition condition = YearCondition(year);
    Sql.SetFilter(condition.text, condition.params);
}

void TFormDirCompl::RerunSearch()
{
    // A dialog kind keeps what was chosen in its dialog rather than asking again.
    const int kind = ComboBoxFind->currentIndex();
    // m_dialogKind records which dialog kind produced m_dialogCondition, and the where part is
    // rebuilt from that condition and the current flags. Any other kind goes through ActionFind.
    if (isDialogKind(kind) && m_dialogKind == kind) {
        ApplyYearFilter();
        setWhere(m_dialogCondition);
        RunFind();
        return;
    }
    ActionFind->trigger();
}

void TFormDirCompl::ShowAppeals(const SqlCondition& condition, const TerrLpuFilter& filter)
{
    // Signals are blocked, so onOnlyComplaintsToggled does not run; the substantiated box is
    // therefore hidden by hand below.
    for (QCheckBox* box : PanelFlags->findChildren<QCheckBox*>()) {
        const QSignalBlocker quiet(box);
        box->setChecked(false);
    }
    CheckBoxSubstantiated->setVisible(false);
    SetYear(0);
    m_extendedFilter = filter;
    // -1 means no stored dialog condition, so a later flag click runs the kind list's search
    // instead of this condition.
    m_dialogKind = -1;
    // Set directly, without the flag condition, as every box was just cleared.
    Sql.SetWhere(condition.text, condition.params);
    RunFind();
}

void TFormDirCompl::setWhere(const SqlCondition& condition)
{
    // The flag condition comes first. The bound parameters come only from the search's condition.
    Sql.SetWhere(ComplFlagsCondition(Flags()) + condition.text, condition.params);
}

void TFormDirCompl::ActionFindExecute()
{
    const int kind = ComboBoxFind->currentIndex();
    ComplSearchInput input;
    input.value = EditFind->currentText();
    input.territory = EditFindAux->currentText().trimmed();
    input.today = Today();
    ApplyYearFilter();
    input.year = Year();

    SqlCondition dialogCondition;
    // Cancelling a dialog returns here and leaves the previous search in place.
    if (kind == skWorkplaces && !ChooseWorkplaces(*this, input.keys))
        return;
    if (kind == skFiles && !ChooseLoadedFiles(*this, QStringLiteral("compl"), input.keys))
        return;
    if (kind == skExtended && !chooseExtended(dialogCondition))
        return;
    // The extended filter's parameters are wanted only while the extended search is the active
    // one.
    if (kind != skExtended)
        m_extendedFilter.reset();

    RegisterSearchResult result = ComplSearchCondition(kind, input);
    if (!result.ok) {
        ErrorBox(result.message, QMessageBox::Ok, this);
        return;
    }
    // The box is refilled with result.value, the number as the search read it.
    if (kind == skInNumber || kind == skOutNumber)
        SetComboText(EditFind, result.value);
    // A positive result.year moves the year box to the year the search settled on.
    if (result.year > 0)
        SetYear(result.year);

    SqlCondition condition = result.condition;
    condition.text += dialogCondition.text;
    condition.params.insert(dialogCondition.params);
    // Stored for RerunSearch. Only dialog kinds set m_dialogKind.
    m_dialogKind = isDialogKind(kind) ? kind : -1;
    m_dialogCondition = condition;
    setWhere(condition);
    TFormDirYear::ActionFindExecute();
}

bool TFormDirCompl::chooseExtended(SqlCondition& condition)
{
    TFormEditDbDeTerrLpu dialog(this);
    dialog.LabelTitle->setText(QStringLiteral("Укажите период регистрации обращений"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QString fileWords;
    QString folderWords;
    // Only the condition text is used; the file and folder words are discarded.
    dialog.BuildCondition(condition.text, fileWords, folderWords);
    const TerrLpuFilter filter = dialog.Values();
    // The period is half-open: IN_DAT from Begin inclusive up to End exclusive.
    condition.text += QStringLiteral(" and c.IN_DAT>=:DB and c.IN_DAT<:DE");
    condition.params.insert(QStringLiteral("DB"), filter.Begin);
    condition.params.insert(QStringLiteral("DE"), filter.End);
    // Kept so ApplyParams binds the dialog's own parameters on the register's dataset.
    m_extendedFilter = filter;
    return true;
}

void TFormDirCompl::ApplyParams(::DataSet* dataSet)
{
    TFormDirYear::ApplyParams(dataSet);
    // Only the register's main dataset gets the extended filter's parameters.
    if (m_extendedFilter && dataSet == GetDataSet())
        ::ApplyParams(*m_extendedFilter, dataSet);
}

void TFormDirCompl::PrepareFindBoxes()
{
    const int kind = ComboBoxFind->currentIndex();
    // The LPU kind uses the facility boxes and skips the base preparation.
    if (kind == skLpu) {
        PrepareFacilityBoxes();
        return;
    }
    TFormDirYear::PrepareFindBoxes();
    const DirectoryLists& lists = GetDirectoryLists();
    switch (kind) {
    case skLpuDept:
    case skDept:
    case skCompany: {
        QStringList items;
        QString field;
        if (kind == skLpuDept) {
            items = LpuDeptItems();
            field = QStringLiteral("LpuDept");
        } else if (kind == skDept) {
            items = QStringList{QString()} + lists.StructuralUnits();
            field = QStringLiteral("ex_1");
        } else {
            items = lists.ActiveCompanyNames();
            field = QStringLiteral("d_smo");
        }
        FillValueBox(items, field);
        return;
    }
    default:
        return;
    }
}

void TFormDirCompl::DBGrid1GetCellParams(CellParams& params)
{
    // Not examined and not forwarded by competence.
    const int row = params.row;
    // ex comes from the derived expression of the same name, where "1" means a result exists. The
    // aw_3 columns are read as text.
    if (RowStr(row, QStringLiteral("ex")) != QLatin1String("1") &&
        RowStr(row, QStringLiteral("aw_3_1")).isEmpty() && RowStr(row, QStringLiteral("aw_3_2")).isEmpty() &&
        RowStr(row, QStringLiteral("aw_3_3")).isEmpty())
        params.foreground = QColor(Qt::blue);
}

void TFormDirCompl::showEvent(QShowEvent* event)
{
    TFormDirYear::showEvent(event);
    // Rechecked on every show: without a card host, adding and opening are disabled.
    const bool cards = CardHost() != nullptr;
    ActionInsert->setEnabled(cards);
    ActionEdit->setEnabled(cards);
}

void TFormDirCompl::ActionInsertExecute()
{
    openCard(true);
}

void TFormDirCompl::ActionEditExecute()
{
    // An appeal without a workplace key is not opened.
    if (!GetStr(QStringLiteral("GUID_")).isEmpty())
        openCard(false);
}

void TFormDirCompl::openCard(bool insert)
{
    // A card that cannot be closed stops here. The new record starts with GUID_ taken from the
    // workplace.
    if (!CloseCard() ||
        !StartCardRecord(insert, {{QStringLiteral("GUID_"), WorkplaceField(QStringLiteral("GUID_"))}}))
        return;
    auto* card = new TFormEditCompl(this);
    if (insert)
        card->SetNewCardDefaults();
    else
        card->OpenRecord();
    // Controls are refreshed before the modified mark is cleared, so filling them does not count
    // as an edit.
    card->RefreshControls();
    card->SetModified(false);
    // A new card gets focus on ComboBoxDType; an opened card keeps its default focus.
    ShowCard(card, insert ? card->ComboBoxDType : nullptr);
}

TFormDirCompl* ShowAppealsRegister(ChildHost& mainWindow)
{
    // Returns the register window so callers such as the overview can load appeals into it.
    return ShowRegister<TFormDirCompl>(mainWindow);
}
