#include "framework/ui/TFormDirYear.h"

#include "framework/DirectoryLists.h"
#include "framework/sDate.h"
#include "framework/sSettings.h"
#include "framework/ui/QuietComboBox.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace {

const QString YearSetting = QStringLiteral("Year");
const int FirstYear = 2007;

} // namespace

TFormDirYear::TFormDirYear(QWidget* parent, DeferCreate defer) : TFormDirAdo(parent, defer)
{
    buildSearchBoxes();
}

void TFormDirYear::buildSearchBoxes()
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
            ApplyYearFilter();
            ActionFind->trigger();
        });
    });
    connect(EditFindAux, &QComboBox::activated, this, [this] { Guarded([this] { onTerritoryChosen(); }); });
    // A territory that is not the chosen entry any more (typed over) empties the facility.
    connect(EditFindAux, &QComboBox::editTextChanged, this, [this] {
        if (EditFindAux->currentIndex() < 0 ||
            EditFindAux->currentText() != EditFindAux->itemText(EditFindAux->currentIndex()))
            EditFind->clearEditText();
    });
    connect(ComboBoxFind, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { PrepareFindBoxes(); }); });
}

void TFormDirYear::FormClose()
{
    TFormDirAdo::FormClose();
    RegWriteString(SettingsSection(), YearSetting, ComboBoxYear->currentText().trimmed());
}

void TFormDirYear::RestoreYear()
{
    fillYears();
    SetComboText(ComboBoxYear,
                 RegReadString(SettingsSection(), YearSetting, QString::number(Today().year())));
    ApplyYearFilter();
}

void TFormDirYear::fillYears()
{
    QStringList years;
    for (int year = FirstYear; year <= Today().year(); ++year)
        years << QString::number(year);
    SetComboItems(ComboBoxYear, years);
}

int TFormDirYear::Year() const
{
    bool ok = false;
    const int year = ComboBoxYear->currentText().trimmed().toInt(&ok);
    return ok && year > 0 ? year : 0;
}

void TFormDirYear::SetYear(int year)
{
    SetComboText(ComboBoxYear, year > 0 ? QString::number(year) : QString());
    ApplyYearFilter();
}

void TFormDirYear::ApplyYearFilter()
{
    // Text that is not a year is cleared: the list then holds every year.
    if (Year() == 0 && !ComboBoxYear->currentText().isEmpty())
        SetComboText(ComboBoxYear, QString());
    SetYearFilter(Year());
}

void TFormDirYear::onYearEdited(const QString& text)
{
    if (text.trimmed().size() != 4)
        return;
    ApplyYearFilter();
    RerunSearch();
}

void TFormDirYear::RerunSearch()
{
    ActionFind->trigger();
}

void TFormDirYear::PrepareFindBoxes()
{
    EditFindAux->hide();
    SetComboItems(EditFind, {});
}

void TFormDirYear::PrepareFacilityBoxes()
{
    const DirectoryLists& lists = GetDirectoryLists();
    EditFindAux->show();
    SetComboItems(EditFindAux, lists.Territories());
    const QString rowTerritory = GetStr(QStringLiteral("Terr"));
    const QString rowFacility = GetStr(QStringLiteral("Lpu"));
    if (EditFindAux->currentText().isEmpty() && EditFind->currentText().isEmpty() &&
        !rowTerritory.isEmpty() && !rowFacility.isEmpty()) {
        SetComboText(EditFindAux, rowTerritory);
        SetComboItems(EditFind, lists.FacilityNames(rowTerritory));
        SetComboText(EditFind, rowFacility);
        return;
    }
    SetComboItems(EditFind, lists.FacilityNames(EditFindAux->currentText()));
}

void TFormDirYear::onTerritoryChosen()
{
    SetComboItems(EditFind, GetDirectoryLists().FacilityNames(EditFindAux->currentText()));
    SetComboText(EditFind, QString());
}
