#pragma once

#include "framework/ui/TFormDirAdo.h"

// A register over the rows of one calendar year, or of every year, with the boxes its search panel
// carries beside the value box:
//  - the editable year box, "2007" to this year. Text that is not a year is cleared and then lists
//    every year; four characters typed run the search again, and so does Enter. The year is stored as
//    "Year" in the window's settings when it closes and read back when it opens (this year at first);
//  - the territory box of the facility search, hidden until a kind shows it. Choosing a territory
//    loads its facilities into the value box and empties the value; typing in it empties the value.
// Each register gives the condition of a year (SetYearFilter) and the value boxes of its own kinds
// (PrepareFindBoxes, run whenever another kind is chosen).
// A register whose year box only filters the rows of the current search (YearBoxMode::Filter) applies
// every change of the box at once, text that is not a year cleared, and reopens the rows of that
// search (RunFind) on four characters or Enter instead of running the search again.
class TFormDirYear : public TFormDirAdo
{
    Q_OBJECT

public:
    // The year of the year box; 0 when the box holds no year (all years).
    int Year() const;
    void SetYear(int year);

    QComboBox* ComboBoxYear;
    QComboBox* EditFindAux; // the territory of the facility search

protected:
    enum class YearBoxMode { Search, Filter };

    TFormDirYear(QWidget* parent, DeferCreate defer, YearBoxMode mode = YearBoxMode::Search);

    void FormClose() override;
    // The settings section that holds "Year": the window's own unless a register shares one.
    virtual QString YearSection() const;
    // From the register's FormCreate: the year list filled, the stored year (else this year) put in
    // the box and applied.
    void RestoreYear();
    void StoreYear();
    // Puts the year as a number into the box (text that is not a year is cleared), then gives the year
    // (0: every year) to SetYearFilter.
    void ApplyYearFilter();
    // The reaction to the year box's text changed by the user.
    void YearEdited(const QString& text);
    // The register's condition for the rows of `year` (0: every year), set as Sql's filter.
    virtual void SetYearFilter(int year) = 0;
    // After the year box changed to a full year: the find command, unless a register knows better.
    virtual void RerunSearch();
    // The value boxes of the chosen kind; by default the territory box hidden and no list.
    virtual void PrepareFindBoxes();
    // The facility search's boxes: the territory box shown with the directory's territories, the value
    // box with the territory's facilities. When both boxes are empty and the current row has a
    // territory and a facility, they start with the row's.
    void PrepareFacilityBoxes();
    // The lists of the facility search: the territories and the facilities of one territory; by
    // default those of the directories.
    virtual QStringList SearchTerritories() const;
    virtual QStringList SearchFacilities(const QString& territory) const;
    // The value box with a list of its own; an empty value starts with the current row's rowField.
    void FillValueBox(const QStringList& items, const QString& rowField);

private:
    void buildSearchBoxes();
    void fillYears();
    void onYearEntered();
    void onTerritoryChosen();

    YearBoxMode m_yearBoxMode;
};
