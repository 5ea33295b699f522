/*
 * Implements the per-kind questionnaire register: a year-filtered grid over the local database
 * whose columns are the kind's fixed fields plus one per question. FormCreate sets up the data
 * set, the SQL pieces and the columns, restores the shared year and runs the first search.
 * ActionFindExecute turns the search boxes into a where condition and reopens the rows. Insert,
 * edit and duplicate all go through openCard, which builds the kind's card with CreateFormEditor
 * and shows it bound to the register. OpenFormRegister keeps these registers as children of the
 * main window, matched by kind.
 */
#include "questionnaires/ui/TFormDirForm.h"

#include "directories/Directories.h"
#include "exchange/ui/SourceChoice.h"
#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/sDate.h"
#include "framework/ui/DirGrid.h"
#include "framework/ui/QuietComboBox.h"
#include "framework/ui/sMsg.h"
#include "questionnaires/FormKinds.h"
#include "questionnaires/FormQuestions.h"
#include "questionnaires/FormSave.h"
#include "questionnaires/FormSearch.h"
#include "questionnaires/FormSql.h"
#include "questionnaires/ui/TFormEditForm.h"
#include "shell/TDM.h"
#include "shell/Workplace.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

#include <memory>

namespace {

// The year is shared by the registers of every kind, under the class's name.
const QString SharedYearSection = QStringLiteral("TFormDirForm");
// Rows read per chunk by the register's data set.
const int FormRegisterChunkRows = 100;

} // namespace

// The kind is passed through FormKind before it is stored; creation is deferred in the base so
// that buildControls runs before Create.
TFormDirForm::TFormDirForm(int kind, QWidget* parent)
    : TFormDirYear(parent, DeferCreate{}, YearBoxMode::Filter), m_kind(::FormKind(kind).kind)
{
    // The object name carries the kind as given, e.g. FormDirForm3.
    setObjectName(QStringLiteral("FormDirForm%1").arg(kind));
    buildControls();
    Create();
}

QString TFormDirForm::SettingsSection() const
{
    // Column layouts are saved per kind under its register title.
    return ::FormKind(m_kind).registerTitle;
}

QString TFormDirForm::YearSection() const
{
    return SharedYearSection;
}

void TFormDirForm::buildControls()
{
    ComboBoxYear->setMaxVisibleItems(20);
    EditFindAux->setMinimumWidth(169);

    // Duplicate is bound to F6 on the register and its children and is also in the popup menu;
    // like insert and edit, it runs through Guarded.
    ActionDuplicate = new QAction(QStringLiteral("Дублировать"), this);
    ActionDuplicate->setObjectName(QStringLiteral("ActionDuplicate"));
    ActionDuplicate->setShortcut(QKeySequence(Qt::Key_F6));
    ActionDuplicate->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(ActionDuplicate);
    PopupMenu1->addAction(ActionDuplicate);
    connect(ActionDuplicate, &QAction::triggered, this,
            [this] { Guarded([this] { openCard(CardMode::Copy); }); });
}

void TFormDirForm::FormCreate()
{
    TFormDirYear::FormCreate();
    // FORM_ID is the row key; Delete and openCard read it from the current row.
    KeyFields = QStringList{QStringLiteral("FORM_ID")};
    auto* rows = new ::DataSet(TDM::LocalConnection, this);
    // A row carries one looked-up answer per question (117 for kind 10): read a few screens at a
    // time rather than the usual chunk, so that the first screen comes at once.
    rows->setChunkRows(FormRegisterChunkRows);
    SetDataSet(rows);
    Sql.SqlSelect = FormRegisterSelect(m_kind);
    Sql.SqlWhereDefault.clear();
    // The register starts with FormRegisterWhereNothing; the search at the end of FormCreate
    // replaces it with the real condition.
    Sql.SetWhere(FormRegisterWhereNothing);
    Sql.SqlOrder = FormRegisterOrder;

    QList<QuestColumn> questions;
    // Each question loaded for the kind is turned into a grid column by FormDefaultColumns.
    for (const QuestRow& row : LoadKindQuestions(DM->Local(), m_kind, true))
        questions << QuestColumn{row.questId, row.name, row.subName};
    const FormColumnLists columns = FormDefaultColumns(m_kind, questions);
    FieldList = columns.fields;
    CaptionList = columns.captions;
    WidthList = columns.widths;
    DBGrid1->setRowHeightSetting(TwoLineRowHeight);

    setWindowTitle(::FormKind(m_kind).registerTitle);
    SetMode(dmEdit);
    SetShowFindPanel(true);
    PanelButtons->hide();
    {
        // The search kinds are refilled with signals blocked, so no handler for a change of search
        // kind runs mid-setup; fskAll is then selected.
        const QSignalBlocker quiet(ComboBoxFind);
        ComboBoxFind->clear();
        ComboBoxFind->addItems(FormSearchKinds(m_kind));
        ComboBoxFind->setCurrentIndex(fskAll);
    }
    // The year is restored before the find boxes are prepared and the first search runs, so the
    // first rows are those of the remembered year.
    RestoreYear();
    PrepareFindBoxes();
    ActionFindExecute();
}

void TFormDirForm::SetYear(const QString& text)
{
    // The year box is set and then handled through YearEdited, the same path as typing.
    SetComboText(ComboBoxYear, text);
    YearEdited(text);
}

void TFormDirForm::SetYearFilter(int year)
{
    // Year 0 removes the year filter.
    if (year == 0) {
        Sql.SetFilter(QString());
        return;
    }
    // The bounds are half-open: for 2019, YB is the ISO date of 1 January 2019 and YE that of 1
    // January 2020.
    Sql.SetFilter(FormRegisterYearFilter, {{QStringLiteral("YB"), IsoDate(QDate(year, 1, 1))},
                                           {QStringLiteral("YE"), IsoDate(QDate(year + 1, 1, 1))}});
}

void TFormDirForm::ActionFindExecute()
{
    const int kind = ComboBoxFind->currentIndex();
    FormSearchInput input;
    input.value = EditFind->currentText();
    input.territory = EditFindAux->currentText();
    input.today = Today();
    // The workplace and loaded-file searches first ask for their keys in a dialog; cancelling
    // leaves the current condition and rows alone.
    if (kind == fskWorkplaces && !ChooseWorkplaces(*this, input.keys))
        return;
    if (kind == fskFiles && !ChooseLoadedFiles(*this, QStringLiteral("form"), input.keys))
        return;
    // FormSearchCondition yields the condition and may also normalise the value, imply a year or
    // carry a message.
    const RegisterSearchResult result = FormSearchCondition(kind, input);
    if (!result.ok) {
        // The search that could not be read is dropped; the rows stay until the register runs again.
        Sql.SetWhere(QString());
        ErrorBox(result.message, QMessageBox::Ok, this);
        return;
    }
    // Only the all and number kinds write the normalised value back into the search box.
    if (kind == fskAll || kind == fskNumber)
        SetComboText(EditFind, result.value);
    // A year implied by the search switches the year box, which applies its filter, before the
    // condition is set.
    if (result.year > 0)
        SetYear(QString::number(result.year));
    // A message on a successful search is only shown; the search still runs.
    if (!result.message.isEmpty())
        ErrorBox(result.message, QMessageBox::Ok, this);
    Sql.SetWhere(result.condition.text, result.condition.params);
    // The call skips TFormDirYear and goes straight to TFormDirAdo, which reopens the rows with
    // the new where and filter.
    TFormDirAdo::ActionFindExecute();
}

void TFormDirForm::PrepareFindBoxes()
{
    const int kind = ComboBoxFind->currentIndex();
    // The facility search uses the facility boxes; with no territory chosen, the facility text is
    // cleared.
    if (kind == fskLpu) {
        PrepareFacilityBoxes();
        // No territory, no facility.
        if (EditFindAux->currentText().isEmpty())
            SetComboText(EditFind, QString());
        return;
    }
    TFormDirYear::PrepareFindBoxes();
    // The territory search fills its value box from SearchTerritories, which depends on the kind.
    if (kind == fskTerritory)
        FillValueBox(SearchTerritories(), QStringLiteral("Terr"));
}

// The access questionnaires are filled for the fund's organisations, not for facilities.
QStringList TFormDirForm::SearchTerritories() const
{
    return m_kind == AccessFormKind ? FundTerritories(DM->Local()) : Territories();
}

QStringList TFormDirForm::SearchFacilities(const QString& territory) const
{
    // Facility names follow the same split by kind as territories.
    return m_kind == AccessFormKind ? FundUnitNames(DM->Local(), territory)
                                    : FacilityNames(DM->Local(), territory);
}

void TFormDirForm::ActionInsertExecute()
{
    Guarded([this] { openCard(CardMode::New); });
}

void TFormDirForm::ActionEditExecute()
{
    Guarded([this] {
        ::DataSet* rows = GetDataSet();
        // Edit on an empty or closed register opens a new card instead.
        openCard(rows && rows->isOpen() && !rows->isEmpty() ? CardMode::Open : CardMode::New);
    });
}

void TFormDirForm::Delete()
{
    // Deletes the questionnaire of the current row by its FORM_ID; an id that does not parse as a
    // number becomes 0.
    DeleteQuestionnaireRows(DM->Local(), GetStr(QStringLiteral("FORM_ID")).toLongLong());
}

void TFormDirForm::openCard(CardMode mode)
{
    // An already open card must close first; if it refuses, nothing opens.
    if (!CloseCard())
        return;
    ::DataSet* rows = GetDataSet();
    const bool hasRows = rows && rows->isOpen() && !rows->isEmpty();
    // Copy needs a current row; New and Open go on without one.
    if (mode == CardMode::Copy && !hasRows)
        return;
    TFormEditForm* card = CreateFormEditor(m_kind, this);
    const QString oper = DM ? DM->Settings.OperFIO : QString();
    const QString guid = WorkplaceField(QStringLiteral("GUID_"));
    // The proposed number is one more than NextFormNumber for this workplace, kind and day; on
    // save the card compares the entered number with it.
    const int proposed = NextFormNumber(DM->Local(), guid, m_kind, Today()) + 1;
    // Without rows the current id is 0.
    const qlonglong current = hasRows ? GetStr(QStringLiteral("FORM_ID")).toLongLong() : 0;
    switch (mode) {
    case CardMode::Open:
        card->LoadForm(current);
        break;
    case CardMode::Copy:
        card->LoadForm(current);
        card->MakeCopy(guid, proposed, oper);
        break;
    case CardMode::New:
        // A new card takes the territory, facility and department of the current row, so the next
        // entry for the same facility needs no retyping.
        card->SetNewForm(guid, proposed, hasRows ? GetStr(QStringLiteral("TERR")) : QString(),
                         hasRows ? GetStr(QStringLiteral("LPU")) : QString(),
                         hasRows ? GetStr(QStringLiteral("LPUDEPT")) : QString(), oper);
        break;
    }
    // The register waits for its card: the card saves into it and positions it.
    ShowCard(card, card->EditTerr);
    // A copy is not saved yet: closing it asks whether to save (the first show clears the mark).
    card->SetModified(mode == CardMode::Copy);
}

TFormDirForm* OpenFormRegister(ChildHost& mainWindow, int kind)
{
    // ShowRegister gets a predicate that matches a register of this kind and a factory that makes
    // a new one.
    return ShowRegister<TFormDirForm>(
        mainWindow, [kind](const TFormDirForm& open) { return open.FormKind() == kind; },
        [kind] { return new TFormDirForm(kind); });
}
