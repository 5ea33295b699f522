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
    TFormDirYear(QWidget* parent, DeferCreate defer);

    void FormClose() override;
    // From the register's FormCreate: the year list filled, the stored year put in the box and applied.
    void RestoreYear();
    // Clears text that is not a year, then gives the year (0: every year) to SetYearFilter.
    void ApplyYearFilter();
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

private:
    void buildSearchBoxes();
    void fillYears();
    void onYearEdited(const QString& text);
    void onTerritoryChosen();
};
