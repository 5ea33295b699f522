#pragma once

#include "framework/ui/TFormDirAdo.h"
#include "mee/MeeSearch.h"

#include <QPointer>

class TFormEditMee;

// "Реестр актов МЭЭ страховых случаев": the MEE acts of one year (or of every year) with the 12
// search kinds and the commands to add, open and delete acts. It opens empty; the first search fills
// it. It owns the act editor: at most one is open, and the register does not close while it is.
class TFormDirMee : public TFormDirAdo
{
    Q_OBJECT

public:
    explicit TFormDirMee(QWidget* parent = nullptr);
    ~TFormDirMee() override;

    // The year of the year box; 0 when the box holds no year (all years).
    int Year() const;
    void SetYear(int year);
    // The open act editor, if any.
    TFormEditMee* Editor() const;

    QComboBox* ComboBoxYear;
    QComboBox* EditFindAux; // the territory of the facility search

protected:
    void FormCreate() override;
    void FormClose() override;
    void closeEvent(QCloseEvent* event) override;
    void ActionFindExecute() override;
    void ActionInsertExecute() override;
    void ActionEditExecute() override;
    void Delete() override;

private:
    void buildSearchBoxes();
    void fillYears();
    void applyYearFilter();
    void onYearEdited(const QString& text);
    void prepareFindBoxes();
    void onTerritoryChosen();
    bool chooseWorkplaces(MeeSearchInput& input);
    bool chooseFiles(MeeSearchInput& input);
    // Closes an open editor (it asks about its changes); false when it stays open.
    bool closeEditor();
    void openEditor(bool insert);

    QPointer<TFormEditMee> m_editor;
};

// Opens the register once (a second call shows the open one) as a child of the main window.
TFormDirMee* ShowMeeRegister(class TFormMain& mainWindow);
