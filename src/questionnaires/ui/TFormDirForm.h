#pragma once

#include "framework/sDate.h"
#include "framework/ui/TFormDirYear.h"
#include "questionnaires/ui/TFormEditForm.h"

// The register of the questionnaires of one kind: the questionnaires of the chosen year with their
// respondent data and one column per question of the kind, the search kinds, and the commands to
// add (F2), delete (F3), open (F4) and duplicate (F6) questionnaires. Each kind keeps its own column
// layout under the section named after its window title; the year is shared by all kinds.
class TFormDirForm : public TFormDirYear
{
    Q_OBJECT

public:
    explicit TFormDirForm(int kind, QWidget* parent = nullptr);

    int FormKind() const { return m_kind; }
    // The year box set to the text as if typed: the filter applied, the rows reopened on a full year.
    void SetYear(const QString& text);
    TFormEditForm* Card() const { return qobject_cast<TFormEditForm*>(OpenCard()); }

    QString SettingsSection() const override;

    QAction* ActionDuplicate;

    static inline const QString BadDateText = BadSearchDateMessage;

protected:
    void FormCreate() override;
    QString YearSection() const override;
    void SetYearFilter(int year) override;
    void PrepareFindBoxes() override;
    QStringList SearchTerritories() const override;
    QStringList SearchFacilities(const QString& territory) const override;
    void ActionFindExecute() override;
    void ActionInsertExecute() override;
    void ActionEditExecute() override;
    void Delete() override;

private:
    void buildControls();
    // Opens a card: new, the current questionnaire, or a copy of it.
    enum class CardMode { New, Open, Copy };
    void openCard(CardMode mode);

    int m_kind;
};

// Opens the register of the kind as a child of the main window, or shows the one already open.
TFormDirForm* OpenFormRegister(ChildHost& mainWindow, int kind);
