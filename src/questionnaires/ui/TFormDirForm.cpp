#include "questionnaires/ui/TFormDirForm.h"

#include "directories/Directories.h"
#include "exchange/ui/TFormDirFiles.h"
#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/sDate.h"
#include "framework/ui/DirGrid.h"
#include "framework/ui/QuietComboBox.h"
#include "framework/ui/sMsg.h"
#include "questionnaires/FormKinds.h"
#include "questionnaires/FormQuestions.h"
#include "questionnaires/FormSave.h"
#include "questionnaires/FormSql.h"
#include "questionnaires/ui/TFormEditForm.h"
#include "shell/TDM.h"
#include "shell/Workplace.h"
#include "workplaces/ui/TFormDirSets.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QRegularExpression>

#include <memory>

namespace {

// The year is shared by the registers of every kind, under the class's name.
const QString SharedYearSection = QStringLiteral("TFormDirForm");
const int FormRegisterChunkRows = 100;

enum SearchKind {
    skAll,
    skThisMonth,
    skLastMonth,
    skDate,
    skNumber,
    skLpu,
    skTerritory,
    skWorkplaces,
    skFiles
};

} // namespace

TFormDirForm::TFormDirForm(int kind, QWidget* parent)
    : TFormDirYear(parent, DeferCreate{}, YearBoxMode::Filter), m_kind(::FormKind(kind).kind)
{
    setObjectName(QStringLiteral("FormDirForm%1").arg(kind));
    buildControls();
    Create();
}

QString TFormDirForm::SettingsSection() const
{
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
    KeyFields = QStringList{QStringLiteral("FORM_ID")};
    auto* rows = new ::DataSet(TDM::LocalConnection, this);
    // A row carries one looked-up answer per question (117 for kind 10): read a few screens at a
    // time rather than the usual chunk, so that the first screen comes at once.
    rows->setChunkRows(FormRegisterChunkRows);
    SetDataSet(rows);
    Sql.SqlSelect = FormRegisterSelect(m_kind);
    Sql.SqlWhereDefault.clear();
    Sql.SetWhere(FormRegisterWhereNothing);
    Sql.SqlOrder = FormRegisterOrder;

    QList<QuestColumn> questions;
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
        const QSignalBlocker quiet(ComboBoxFind);
        ComboBoxFind->clear();
        ComboBoxFind->addItems(FormSearchKinds(m_kind));
        ComboBoxFind->setCurrentIndex(skAll);
    }
    RestoreYear();
    PrepareFindBoxes();
    ActionFindExecute();
}

void TFormDirForm::SetYear(const QString& text)
{
    SetComboText(ComboBoxYear, text);
    YearEdited(text);
}

void TFormDirForm::SetYearFilter(int year)
{
    if (year == 0) {
        Sql.SetFilter(QString());
        return;
    }
    Sql.SetFilter(FormRegisterYearFilter, {{QStringLiteral("YB"), IsoDate(QDate(year, 1, 1))},
                                           {QStringLiteral("YE"), IsoDate(QDate(year + 1, 1, 1))}});
}

void TFormDirForm::ActionFindExecute()
{
    const int kind = ComboBoxFind->currentIndex();
    const QString value = EditFind->currentText();
    FormCondition condition;
    switch (kind) {
    case skThisMonth:
    case skLastMonth: {
        const QDate thisMonth(Today().year(), Today().month(), 1);
        const QDate first = kind == skThisMonth ? thisMonth : thisMonth.addMonths(-1);
        condition = FormMonthCondition(first, first.addMonths(1));
        SetYear(QString::number(first.year()));
        break;
    }
    case skDate:
        if (!dateSearch(value))
            return;
        TFormDirAdo::ActionFindExecute();
        return;
    case skNumber: {
        const int number = FormSearchNumber(value);
        SetComboText(EditFind, QString::number(number));
        condition = FormNumberCondition(number);
        break;
    }
    case skLpu:
        condition = FormFacilityCondition(EditFindAux->currentText().trimmed(), value.trimmed());
        break;
    case skTerritory:
        if (!value.trimmed().isEmpty())
            condition = FormTerritoryCondition(value.trimmed());
        break;
    case skWorkplaces:
        if (!chooseWorkplaces())
            return;
        TFormDirAdo::ActionFindExecute();
        return;
    case skFiles:
        if (!chooseFiles())
            return;
        TFormDirAdo::ActionFindExecute();
        return;
    default:
        SetComboText(EditFind, QString());
    }
    Sql.SetWhere(condition.where, condition.params);
    TFormDirAdo::ActionFindExecute();
}

bool TFormDirForm::dateSearch(const QString& value)
{
    const QStringList words =
        value.toUpper().trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    Sql.SetWhere(QString());
    if (words.isEmpty())
        return true;
    const QDate first = ParseDisplayDate(words.at(0));
    if (!first.isValid()) {
        ErrorBox(BadDateText, QMessageBox::Ok, this);
        return false;
    }
    SetYear(QString::number(first.year()));
    if (words.size() < 2) {
        Sql.SetWhere(QStringLiteral(" and in_dat=:db"), {{QStringLiteral("db"), IsoDate(first)}});
        return true;
    }
    const QDate last = ParseDisplayDate(words.at(1));
    if (!last.isValid()) {
        ErrorBox(BadDateText, QMessageBox::Ok, this);
        return true;
    }
    const FormCondition period = FormMonthCondition(first, last);
    Sql.SetWhere(period.where, period.params);
    return true;
}

bool TFormDirForm::chooseWorkplaces()
{
    const QString current = GetStr(QStringLiteral("GUID_"));
    std::unique_ptr<TFormDirSets> list(
        SelectWorkplace(this, current.isEmpty() ? WorkplaceField(QStringLiteral("GUID_")) : current));
    if (list->exec() != QDialog::Accepted)
        return false;
    const QStringList keys = list->GetSelectedValues(QStringLiteral("GUID_"), QStringLiteral("\n"))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList marks;
    QVariantMap params;
    for (int i = 0; i < keys.size(); ++i) {
        marks << QStringLiteral(":g%1").arg(i);
        params.insert(QStringLiteral("g%1").arg(i), keys.at(i));
    }
    Sql.SetWhere(keys.isEmpty() ? QStringLiteral(" and 1=0")
                                : QStringLiteral(" and c.guid_ in (") + marks.join(QLatin1Char(',')) +
                                      QStringLiteral(") "),
                 params);
    SetComboText(EditFind, keys.size() < 2 ? list->GetStr(QStringLiteral("CLIENT")) : QString());
    return true;
}

bool TFormDirForm::chooseFiles()
{
    std::unique_ptr<TFormDirFiles> list(
        SelectLoadedFiles(this, QStringLiteral("file_id"), GetStr(QStringLiteral("file_id")),
                          QStringLiteral(" and FILE_TYPE=:FILE_TYPE"),
                          {{QStringLiteral("FILE_TYPE"), QStringLiteral("form")}}));
    if (list->exec() != QDialog::Accepted)
        return false;
    const QStringList keys = list->GetSelectedValues(QStringLiteral("file_id"), QStringLiteral("\n"))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList marks;
    QVariantMap params;
    for (int i = 0; i < keys.size(); ++i) {
        marks << QStringLiteral(":f%1").arg(i);
        params.insert(QStringLiteral("f%1").arg(i), keys.at(i).toLongLong());
    }
    Sql.SetWhere(keys.isEmpty() ? QStringLiteral(" and 1=0")
                                : QStringLiteral(" and c.file_id in (") + marks.join(QLatin1Char(',')) +
                                      QStringLiteral(") "),
                 params);
    SetComboText(EditFind, keys.size() < 2 ? list->GetStr(QStringLiteral("name")) : QString());
    return true;
}

void TFormDirForm::PrepareFindBoxes()
{
    const int kind = ComboBoxFind->currentIndex();
    if (kind == skLpu) {
        PrepareFacilityBoxes();
        // No territory, no facility.
        if (EditFindAux->currentText().isEmpty())
            SetComboText(EditFind, QString());
        return;
    }
    TFormDirYear::PrepareFindBoxes();
    if (kind == skTerritory)
        FillValueBox(SearchTerritories(), QStringLiteral("Terr"));
}

// The access questionnaires (kind 5) are filled for the fund's organisations, not for facilities.
QStringList TFormDirForm::SearchTerritories() const
{
    return m_kind == 5 ? FundTerritories() : Territories();
}

QStringList TFormDirForm::SearchFacilities(const QString& territory) const
{
    return m_kind == 5 ? FundUnitNames(territory) : FacilityNames(territory);
}

void TFormDirForm::ActionInsertExecute()
{
    Guarded([this] { openCard(CardMode::New); });
}

void TFormDirForm::ActionEditExecute()
{
    Guarded([this] {
        ::DataSet* rows = GetDataSet();
        openCard(rows && rows->isOpen() && !rows->isEmpty() ? CardMode::Open : CardMode::New);
    });
}

void TFormDirForm::Delete()
{
    DeleteQuestionnaireRows(DM->Local(), GetStr(QStringLiteral("FORM_ID")).toLongLong());
}

void TFormDirForm::openCard(CardMode mode)
{
    if (!CloseCard())
        return;
    ::DataSet* rows = GetDataSet();
    const bool hasRows = rows && rows->isOpen() && !rows->isEmpty();
    if (mode == CardMode::Copy && !hasRows)
        return;
    TFormEditForm* card = CreateFormEditor(m_kind, this);
    const QString oper = DM ? DM->Settings.OperFIO : QString();
    const QString guid = WorkplaceField(QStringLiteral("GUID_"));
    const int proposed = NextFormNumber(DM->Local(), guid, m_kind, Today()) + 1;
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
    return ShowRegister<TFormDirForm>(
        mainWindow, [kind](const TFormDirForm& open) { return open.FormKind() == kind; },
        [kind] { return new TFormDirForm(kind); });
}
