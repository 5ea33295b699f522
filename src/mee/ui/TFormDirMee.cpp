#include "mee/ui/TFormDirMee.h"

#include "exchange/ui/TFormDirFiles.h"
#include "framework/DataSet.h"
#include "framework/DirectoryLists.h"
#include "framework/Error.h"
#include "framework/sDate.h"
#include "framework/sSettings.h"
#include "framework/sStr.h"
#include "framework/ui/sMsg.h"
#include "mee/MeeSql.h"
#include "mee/ui/TFormEditMee.h"
#include "shell/TDM.h"
#include "shell/Workplace.h"
#include "shell/ui/TFormMain.h"
#include "workplaces/ui/TFormDirSets.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace {

const QString YearSetting = QStringLiteral("Year");
const int FirstYear = 2007;
const int RowHeight = 45;

void setItems(QComboBox* box, const QStringList& items)
{
    const QSignalBlocker quiet(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

void setText(QComboBox* box, const QString& text)
{
    const QSignalBlocker quiet(box);
    box->setEditText(text);
}

TFormMain* mainWindowOf(QWidget* window)
{
    for (QWidget* w = window; w; w = w->parentWidget()) {
        if (auto* main = qobject_cast<TFormMain*>(w))
            return main;
    }
    return nullptr;
}

} // namespace

TFormDirMee::TFormDirMee(QWidget* parent) : TFormDirAdo(parent, DeferCreate{})
{
    setObjectName(QStringLiteral("FormDirMee"));
    buildSearchBoxes();
    Create();
}

TFormDirMee::~TFormDirMee() = default;

TFormEditMee* TFormDirMee::Editor() const
{
    return m_editor;
}

void TFormDirMee::buildSearchBoxes()
{
    auto* top = static_cast<QHBoxLayout*>(PanelTop->layout());
    ComboBoxYear = new QComboBox(PanelTop);
    ComboBoxYear->setObjectName(QStringLiteral("ComboBoxYear"));
    ComboBoxYear->setEditable(true);
    ComboBoxYear->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxYear->setToolTip(QStringLiteral("Год"));
    ComboBoxYear->setMinimumContentsLength(4);
    EditFindAux = new QComboBox(PanelTop);
    EditFindAux->setObjectName(QStringLiteral("EditFindAux"));
    EditFindAux->setEditable(true);
    EditFindAux->setInsertPolicy(QComboBox::NoInsert);
    EditFindAux->setMinimumWidth(120);
    EditFindAux->hide();
    const int at = top->indexOf(EditFind);
    top->insertWidget(at, ComboBoxYear);
    top->insertSpacing(at + 1, 5);
    top->insertWidget(at + 2, EditFindAux, 1);

    connect(ComboBoxYear, &QComboBox::editTextChanged, this,
            [this](const QString& text) { Guarded([this, text] { onYearEdited(text); }); });
    connect(ComboBoxYear->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        Guarded([this] {
            applyYearFilter();
            ActionFind->trigger();
        });
    });
    connect(EditFindAux, &QComboBox::activated, this, [this] { Guarded([this] { onTerritoryChosen(); }); });
    connect(EditFindAux->lineEdit(), &QLineEdit::textEdited, this, [this] { EditFind->clearEditText(); });
    connect(ComboBoxFind, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { prepareFindBoxes(); }); });
}

void TFormDirMee::FormCreate()
{
    TFormDirAdo::FormCreate();
    KeyFields = QStringList{QStringLiteral("MEE_ID")};
    SetDataSet(DM->ADOQueryMee);
    Sql.SqlSelect = MeeRegisterSelect();
    Sql.SqlWhereDefault.clear();
    Sql.SetWhere(QStringLiteral(" and MEE_ID=0"));
    Sql.SqlOrder = MeeRegisterOrder();

    QStringList fields;
    QStringList captions;
    QStringList widths;
    for (const MeeRegisterColumn& column : MeeRegisterColumns()) {
        fields << column.field;
        captions << column.caption;
        widths << QString::number(column.width);
    }
    FieldList = fields.join(QString(ListSeparator));
    CaptionList = captions.join(QString(ListSeparator));
    WidthList = widths.join(QString(ListSeparator));
    DBGrid1->setRowHeightSetting(RowHeight);

    setWindowTitle(QStringLiteral("Реестр актов МЭЭ страховых случаев"));
    SetMode(dmEdit);
    SetShowFindPanel(true);
    PanelButtons->hide();
    {
        const QSignalBlocker quiet(ComboBoxFind);
        ComboBoxFind->clear();
        ComboBoxFind->addItems(MeeSearchKindItems());
    }
    fillYears();
    setText(ComboBoxYear, RegReadString(SettingsSection(), YearSetting, QString::number(Today().year())));
    applyYearFilter();
    RunFind();
}

void TFormDirMee::FormClose()
{
    TFormDirAdo::FormClose();
    RegWriteString(SettingsSection(), YearSetting, ComboBoxYear->currentText().trimmed());
}

void TFormDirMee::closeEvent(QCloseEvent* event)
{
    // The act editor belongs to the register: while it is open the register stays.
    if (m_editor) {
        event->ignore();
        return;
    }
    TFormDirAdo::closeEvent(event);
}

void TFormDirMee::fillYears()
{
    QStringList years;
    for (int year = FirstYear; year <= Today().year(); ++year)
        years << QString::number(year);
    setItems(ComboBoxYear, years);
}

int TFormDirMee::Year() const
{
    bool ok = false;
    const int year = ComboBoxYear->currentText().trimmed().toInt(&ok);
    return ok && year > 0 ? year : 0;
}

void TFormDirMee::SetYear(int year)
{
    setText(ComboBoxYear, year > 0 ? QString::number(year) : QString());
    applyYearFilter();
}

void TFormDirMee::applyYearFilter()
{
    if (Year() == 0 && !ComboBoxYear->currentText().isEmpty())
        setText(ComboBoxYear, QString());
    const SqlCondition year = YearCondition(Year());
    Sql.SetFilter(year.text, year.params);
}

void TFormDirMee::onYearEdited(const QString& text)
{
    if (text.trimmed().size() != 4)
        return;
    applyYearFilter();
    ActionFind->trigger();
}

void TFormDirMee::ActionFindExecute()
{
    const int kind = ComboBoxFind->currentIndex();
    MeeSearchInput input;
    input.value = EditFind->currentText();
    input.territory = EditFindAux->currentText();
    input.today = Today();
    input.facilityNumber = LocalFacilityNumber;
    if (kind == mskWorkplaces && !chooseWorkplaces(input))
        return;
    if (kind == mskFiles && !chooseFiles(input))
        return;
    const ComplSearchResult result = MeeSearchCondition(kind, input);
    if (!result.message.isEmpty())
        ErrorBox(result.message, QMessageBox::Ok, this);
    if (!result.ok)
        return;
    if (result.year > 0)
        SetYear(result.year);
    applyYearFilter();
    Sql.SetWhere(result.condition.text, result.condition.params);
    TFormDirAdo::ActionFindExecute();
}

bool TFormDirMee::chooseWorkplaces(MeeSearchInput& input)
{
    const QString current = GetStr(QStringLiteral("GUID_"));
    std::unique_ptr<TFormDirSets> list(
        SelectWorkplace(this, current.isEmpty() ? WorkplaceField(QStringLiteral("GUID_")) : current));
    if (list->exec() != QDialog::Accepted)
        return false;
    const QString keys = list->GetSelectedValues(QStringLiteral("GUID_"), QStringLiteral("\n"));
    for (const QString& key : keys.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        input.keys << key;
    setText(EditFind, input.keys.isEmpty() ? QString() : list->GetStr(QStringLiteral("CLIENT")));
    return true;
}

bool TFormDirMee::chooseFiles(MeeSearchInput& input)
{
    std::unique_ptr<TFormDirFiles> list(SelectLoadedFiles(
        this, QStringLiteral("file_id"), GetStr(QStringLiteral("file_id")),
        QStringLiteral(" and FILE_TYPE=:FILE_TYPE"), {{QStringLiteral("FILE_TYPE"), QStringLiteral("mee")}}));
    if (list->exec() != QDialog::Accepted)
        return false;
    const QString keys = list->GetSelectedValues(QStringLiteral("file_id"), QStringLiteral("\n"));
    for (const QString& key : keys.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        input.keys << key.toLongLong();
    setText(EditFind, input.keys.isEmpty() ? QString() : list->GetStr(QStringLiteral("name")));
    return true;
}

void TFormDirMee::prepareFindBoxes()
{
    const int kind = ComboBoxFind->currentIndex();
    const DirectoryLists& lists = GetDirectoryLists();
    EditFindAux->setVisible(kind == mskLpu);
    switch (kind) {
    case mskLpu:
        setItems(EditFindAux, lists.Territories());
        if (EditFindAux->currentText().isEmpty() && EditFind->currentText().isEmpty() &&
            !GetStr(QStringLiteral("Terr")).isEmpty() && !GetStr(QStringLiteral("Lpu")).isEmpty()) {
            setText(EditFindAux, GetStr(QStringLiteral("Terr")));
            setItems(EditFind, lists.FacilityNames(EditFindAux->currentText()));
            setText(EditFind, GetStr(QStringLiteral("Lpu")));
        } else {
            setItems(EditFind, lists.FacilityNames(EditFindAux->currentText()));
        }
        return;
    case mskTerritory:
        setItems(EditFind, lists.Territories());
        if (EditFind->currentText().isEmpty())
            setText(EditFind, GetStr(QStringLiteral("Terr")));
        return;
    default:
        setItems(EditFind, {});
    }
}

void TFormDirMee::onTerritoryChosen()
{
    setItems(EditFind, GetDirectoryLists().FacilityNames(EditFindAux->currentText()));
    setText(EditFind, QString());
}

void TFormDirMee::Delete()
{
    QSqlQuery query(GetDataSet()->database());
    query.prepare(QStringLiteral("delete from mee where MEE_ID=:MEE_ID"));
    query.bindValue(QStringLiteral(":MEE_ID"), GetDataSet()->fieldValue(QStringLiteral("MEE_ID")));
    if (!query.exec())
        throw Error(query.lastError().text());
}

bool TFormDirMee::closeEditor()
{
    if (!m_editor)
        return true;
    m_editor->CancelCard();
    return !m_editor || !m_editor->isVisible();
}

void TFormDirMee::ActionInsertExecute()
{
    openEditor(true);
}

void TFormDirMee::ActionEditExecute()
{
    if (GetDataSet() && GetDataSet()->isOpen() && !GetDataSet()->isEmpty())
        openEditor(false);
}

void TFormDirMee::openEditor(bool insert)
{
    if (!closeEditor())
        return;
    DataSet* rows = GetDataSet();
    if (!rows)
        return;
    // A register that has not searched yet opens its (empty) list to add to.
    if (!rows->isOpen() && !OpenAndLocate(rows, Sql.Statement(), {}, {}))
        return;
    if (insert) {
        rows->insert();
        rows->setFieldValue(QStringLiteral("GUID_"), WorkplaceField(QStringLiteral("GUID_")));
    } else {
        rows->edit();
    }
    auto* editor = new TFormEditMee(this);
    m_editor = editor;
    if (insert)
        editor->SetNewActDefaults();
    else
        editor->OpenRecord();
    editor->SetModified(false);
    setEnabled(false);
    if (TFormMain* main = mainWindowOf(this))
        main->AddChild(editor);
    else
        editor->show();
    if (insert)
        editor->ComboBoxAfterPay->setFocus();
}

TFormDirMee* ShowMeeRegister(TFormMain& mainWindow)
{
    for (QWidget* child : mainWindow.ChildWindows()) {
        if (auto* open = qobject_cast<TFormDirMee*>(child)) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget())) {
                sub->showNormal();
                mainWindow.MdiArea()->setActiveSubWindow(sub);
            }
            return open;
        }
    }
    auto* window = new TFormDirMee;
    mainWindow.AddChild(window);
    return window;
}
