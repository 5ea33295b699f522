/*
 * Builds and drives the year box and the territory box that a year register adds to its search
 * panel. The constructor inserts both boxes before the value box and routes their signals through
 * Guarded, so a failing handler shows the error box instead of throwing. Every year change passes
 * through ApplyYearFilter, which normalises the text and hands the number to the subclass's
 * SetYearFilter. In Filter mode the current search is then reopened; otherwise the find action
 * runs. RestoreYear, called from the register's FormCreate, reads the year from the settings,
 * FormClose writes it back, and the facility search's two lists come from the directory lists.
 */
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

} // namespace

TFormDirYear::TFormDirYear(QWidget* parent, DeferCreate defer, YearBoxMode mode)
    : TFormDirAdo(parent, defer), m_yearBoxMode(mode)
{
    buildSearchBoxes();
}

void TFormDirYear::buildSearchBoxes()
{
    // This relies on the base constructor having given PanelTop a horizontal layout that already
    // holds EditFind.
    auto* top = static_cast<QHBoxLayout*>(PanelTop->layout());
    ComboBoxYear = new QComboBox(PanelTop);
    ComboBoxYear->setObjectName(QStringLiteral("ComboBoxYear"));
    ComboBoxYear->setEditable(true);
    ComboBoxYear->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxYear->setToolTip(QStringLiteral("Год"));
    ComboBoxYear->setMinimumContentsLength(4);
    // No inline completion: it would turn the first typed digit into a whole listed year, whose
    // search moves the focus away before the user has typed the rest of the year.
    ComboBoxYear->setCompleter(nullptr);
    EditFindAux = new QComboBox(PanelTop);
    EditFindAux->setObjectName(QStringLiteral("EditFindAux"));
    EditFindAux->setEditable(true);
    EditFindAux->setInsertPolicy(QComboBox::NoInsert);
    EditFindAux->setMinimumWidth(120);
    EditFindAux->hide();
    // Every insert goes in front of EditFind. With EditFind at index 3, the year box takes 3, the
    // 5-pixel gap 4 and the territory box 5, and EditFind moves to 6, so the row reads year, gap,
    // territory, value.
    const int at = top->indexOf(EditFind);
    top->insertWidget(at, ComboBoxYear);
    top->insertSpacing(at + 1, 5);
    top->insertWidget(at + 2, EditFindAux, 1);

    // Each change of the year text is sent to YearEdited, which decides in either mode whether the
    // rows are reopened.
    connect(ComboBoxYear, &QComboBox::editTextChanged, this,
            [this](const QString& text) { Guarded([this, text] { YearEdited(text); }); });
    connect(ComboBoxYear->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { Guarded([this] { onYearEntered(); }); });
    connect(EditFindAux, &QComboBox::activated, this, [this] { Guarded([this] { onTerritoryChosen(); }); });
    // A territory that is not the chosen entry any more (typed over) empties the facility.
    connect(EditFindAux, &QComboBox::editTextChanged, this, [this] {
        // A territory box with no chosen entry, or whose text no longer equals the entry's text,
        // clears the facility, so a facility never stays under a territory it does not belong to.
        if (EditFindAux->currentIndex() < 0 ||
            EditFindAux->currentText() != EditFindAux->itemText(EditFindAux->currentIndex()))
            EditFind->clearEditText();
    });
    // Each change of the search kind resets the value boxes through the virtual PrepareFindBoxes.
    connect(ComboBoxFind, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { PrepareFindBoxes(); }); });
}

void TFormDirYear::FormClose()
{
    // The base class closes first, and only then is the year written to the settings.
    TFormDirAdo::FormClose();
    StoreYear();
}

QString TFormDirYear::YearSection() const
{
    return SettingsSection();
}

void TFormDirYear::RestoreYear()
{
    fillYears();
    // With nothing stored, the default is this year's number as text.
    SetComboText(ComboBoxYear, RegReadString(YearSection(), YearSetting, QString::number(Today().year())));
    ApplyYearFilter();
}

void TFormDirYear::StoreYear()
{
    RegWriteString(YearSection(), YearSetting, ComboBoxYear->currentText().trimmed());
}

void TFormDirYear::fillYears()
{
    QStringList years;
    // The list runs from FirstRecordYear up to this year, both included.
    for (int year = FirstRecordYear; year <= Today().year(); ++year)
        years << QString::number(year);
    SetComboItems(ComboBoxYear, years);
}

int TFormDirYear::Year() const
{
    bool ok = false;
    const int year = ComboBoxYear->currentText().trimmed().toInt(&ok);
    // Unparsable or non-positive text gives 0, meaning every year: "abc" and "-5" give 0, while "
    // 2015 " gives 2015.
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
    const int year = Year();
    const QString shown = year > 0 ? QString::number(year) : QString();
    // The box is rewritten only when its text differs from the normalised form. For example, "
    // 2015" becomes "2015" and "20x" becomes empty.
    if (ComboBoxYear->currentText() != shown)
        SetComboText(ComboBoxYear, shown);
    SetYearFilter(year);
}

void TFormDirYear::YearEdited(const QString& text)
{
    // Only the trimmed length counts here. A four-character text that is not a number still
    // passes, and ApplyYearFilter then clears it.
    const bool fullYear = text.trimmed().size() == 4;
    // In Filter mode each keystroke sets the filter at once, and the rows are reopened only at
    // four characters.
    if (m_yearBoxMode == YearBoxMode::Filter) {
        ApplyYearFilter();
        if (fullYear)
            RunFind();
        return;
    }
    // In Search mode shorter text such as "201" changes nothing, not even the filter.
    if (!fullYear)
        return;
    ApplyYearFilter();
    RerunSearch();
}

void TFormDirYear::onYearEntered()
{
    ApplyYearFilter();
    // Enter always applies the year. Filter mode then reopens the current search; Search mode
    // triggers the find action, which rebuilds the search condition.
    if (m_yearBoxMode == YearBoxMode::Filter)
        RunFind();
    else
        ActionFind->trigger();
}

void TFormDirYear::RerunSearch()
{
    ActionFind->trigger();
}

void TFormDirYear::PrepareFindBoxes()
{
    // By default no kind uses the territory box, and the value box is left without a list.
    EditFindAux->hide();
    SetComboItems(EditFind, {});
}

void TFormDirYear::PrepareFacilityBoxes()
{
    EditFindAux->show();
    SetComboItems(EditFindAux, SearchTerritories());
    const QString rowTerritory = GetStr(QStringLiteral("Terr"));
    const QString rowFacility = GetStr(QStringLiteral("Lpu"));
    // The current row seeds the boxes only when both boxes are empty and the row has both a
    // territory and a facility. Otherwise the facility list follows whatever territory is typed.
    if (EditFindAux->currentText().isEmpty() && EditFind->currentText().isEmpty() &&
        !rowTerritory.isEmpty() && !rowFacility.isEmpty()) {
        SetComboText(EditFindAux, rowTerritory);
        SetComboItems(EditFind, SearchFacilities(rowTerritory));
        SetComboText(EditFind, rowFacility);
        return;
    }
    SetComboItems(EditFind, SearchFacilities(EditFindAux->currentText()));
}

QStringList TFormDirYear::SearchTerritories() const
{
    return GetDirectoryLists().Territories();
}

QStringList TFormDirYear::SearchFacilities(const QString& territory) const
{
    return GetDirectoryLists().FacilityNames(territory);
}

void TFormDirYear::FillValueBox(const QStringList& items, const QString& rowField)
{
    SetComboItems(EditFind, items);
    // A value already typed is kept; only an empty box takes the current row's field.
    if (EditFind->currentText().isEmpty())
        SetComboText(EditFind, GetStr(rowField));
}

void TFormDirYear::onTerritoryChosen()
{
    SetComboItems(EditFind, SearchFacilities(EditFindAux->currentText()));
    // The facility is cleared after its list is loaded, so no facility of the previous territory
    // remains.
    SetComboText(EditFind, QString());
}
