/*
 * Register window of MEE acts. It builds its query, grid columns and search kinds from MeeSql and
 * MeeSearch. ActionFindExecute turns each search into a where clause on top of the year filter: it
 * fills MeeSearchInput from the find boxes, asks MeeSearchCondition for the condition, and moves
 * the year box when the result names a year. openEditor closes any open card and starts the data
 * set's record before the act editor is shown, and Delete removes the current act by its key.
 */
#include "mee/ui/TFormDirMee.h"

#include "exchange/ui/SourceChoice.h"
#include "framework/DataSet.h"
#include "framework/DirectoryLists.h"
#include "framework/Error.h"
#include "framework/sDate.h"
#include "framework/sStr.h"
#include "framework/ui/DirGrid.h"
#include "framework/ui/sMsg.h"
#include "mee/MeeSave.h"
#include "mee/MeeSql.h"
#include "mee/ui/TFormEditMee.h"
#include "shell/TDM.h"
#include "shell/Workplace.h"

#include <QAction>
#include <QComboBox>

// Create runs in this constructor's body, so its virtual call reaches this class's FormCreate
// override and not the base's.
TFormDirMee::TFormDirMee(QWidget* parent) : TFormDirYear(parent, DeferCreate{})
{
    setObjectName(QStringLiteral("FormDirMee"));
    Create();
}

TFormDirMee::~TFormDirMee() = default;

TFormEditMee* TFormDirMee::Editor() const
{
    return qobject_cast<TFormEditMee*>(OpenCard());
}

void TFormDirMee::FormCreate()
{
    TFormDirYear::FormCreate();
    KeyFields = QStringList{QStringLiteral("MEE_ID")};
    SetDataSet(new ::DataSet(TDM::LocalConnection, this));
    Sql.SqlSelect = MeeRegisterSelect();
    Sql.SqlWhereDefault.clear();
    // MEE_ID=0 matches no act, so the register opens empty until a search replaces this clause.
    Sql.SetWhere(QStringLiteral(" and MEE_ID=0"));
    Sql.SqlOrder = MeeRegisterOrder();

    QStringList fields;
    QStringList captions;
    QStringList widths;
    // All three lists are built in the same column order, so the nth field, caption and width stay
    // together after joining.
    for (const MeeRegisterColumn& column : MeeRegisterColumns()) {
        fields << column.field;
        captions << column.caption;
        widths << QString::number(column.width);
    }
    FieldList = fields.join(QString(ListSeparator));
    CaptionList = captions.join(QString(ListSeparator));
    WidthList = widths.join(QString(ListSeparator));
    DBGrid1->setRowHeightSetting(TwoLineRowHeight);

    setWindowTitle(QStringLiteral("Реестр актов МЭЭ страховых случаев"));
    SetMode(dmEdit);
    SetShowFindPanel(true);
    PanelButtons->hide();
    {
        // Signals are blocked so that clearing and refilling the kinds does not trigger the combo
        // box's change handling.
        const QSignalBlocker quiet(ComboBoxFind);
        ComboBoxFind->clear();
        ComboBoxFind->addItems(MeeSearchKindItems());
    }
    RestoreYear();
    RunFind();
}

void TFormDirMee::SetYearFilter(int year)
{
    const SqlCondition condition = YearCondition(year);
    Sql.SetFilter(condition.text, condition.params);
}

void TFormDirMee::ActionFindExecute()
{
    const int kind = ComboBoxFind->currentIndex();
    MeeSearchInput input;
    input.value = EditFind->currentText();
    input.territory = EditFindAux->currentText();
    input.today = Today();
    // The lookup keeps its own copy of the local database handle and reads the facility directory
    // only when the search runs.
    input.facilityNumber = [db = DM->Local()](const QString& name) { return LocalFacilityNumber(db, name); };
    // Cancelling the choice of workplaces or loaded files abandons the search with the previous
    // results left in place.
    if (kind == mskWorkplaces && !ChooseWorkplaces(*this, input.keys))
        return;
    if (kind == mskFiles && !ChooseLoadedFiles(*this, QStringLiteral("mee"), input.keys))
        return;
    const RegisterSearchResult result = MeeSearchCondition(kind, input);
    // A message may come with an ok result; only ok decides whether the search goes on.
    if (!result.message.isEmpty())
        ErrorBox(result.message, QMessageBox::Ok, this);
    if (!result.ok)
        return;
    // A result naming a year moves the year box first, so the year filter applied next matches it;
    // year 0 leaves the box alone.
    if (result.year > 0)
        SetYear(result.year);
    ApplyYearFilter();
    // The new condition replaces the previous search's clause, while the year filter set just
    // before is kept apart.
    Sql.SetWhere(result.condition.text, result.condition.params);
    TFormDirYear::ActionFindExecute();
}

void TFormDirMee::PrepareFindBoxes()
{
    const int kind = ComboBoxFind->currentIndex();
    // The facility search has its own pair of boxes and skips the base class's preparation.
    if (kind == mskLpu) {
        PrepareFacilityBoxes();
        return;
    }
    TFormDirYear::PrepareFindBoxes();
    if (kind == mskTerritory)
        FillValueBox(GetDirectoryLists().Territories(), QStringLiteral("Terr"));
}

void TFormDirMee::Delete()
{
    // The key is taken from the current row and the act is deleted directly in the database. An
    // act that is already gone counts as no failure.
    DeleteMeeAct(GetDataSet()->database(), GetDataSet()->fieldValue(QStringLiteral("MEE_ID")));
}

void TFormDirMee::ActionInsertExecute()
{
    openEditor(true);
}

void TFormDirMee::ActionEditExecute()
{
    // Editing a closed or empty register does nothing.
    if (GetDataSet() && GetDataSet()->isOpen() && !GetDataSet()->isEmpty())
        openEditor(false);
}

void TFormDirMee::openEditor(bool insert)
{
    // An open card must close first, and a refusal leaves it open with no new editor. The record
    // is started with the workplace's GUID_ so that the act belongs to it.
    if (!CloseCard() ||
        !StartCardRecord(insert, {{QStringLiteral("GUID_"), WorkplaceField(QStringLiteral("GUID_"))}}))
        return;
    auto* editor = new TFormEditMee(this);
    if (insert)
        editor->SetNewActDefaults();
    else
        editor->OpenRecord();
    // Cleared after filling, so loading the defaults or the row does not itself count as a change.
    editor->SetModified(false);
    ShowCard(editor, insert ? editor->ComboBoxAfterPay : nullptr);
}
