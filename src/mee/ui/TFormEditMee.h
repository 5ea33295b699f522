#pragma once

#include "framework/ui/PagedCard.h"
#include "mee/MeeAct.h"
#include "mee/MeeSave.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TFormDirMee;
class TFrameSel;

// "Акт медико-экономической экспертизы страхового случая": the editor of one MEE act, an MDI child
// owned by the MEE register. Two pages chosen from the list at the left (Ctrl+Up / Ctrl+Down move
// between them). The editor copies the register's row into its controls and back; saving runs the
// checks of MeeChecks and posts the row through the register's data set, a new act taking its
// number in the same write transaction.
class TFormEditMee : public PagedCard
{
    Q_OBJECT

public:
    explicit TFormEditMee(TFormDirMee* owner, QWidget* parent = nullptr);
    ~TFormEditMee() override;

    // A new act: today, the proposed next number, the workplace's company and the operator.
    void SetNewActDefaults();
    // An existing act: the operator first in the expert list, the register's current row loaded.
    void OpenRecord();
    void RecordToEditor();
    QVariantMap EditorToRecord();
    MeeActValues Values() const;
    void SetValues(const MeeActValues& values);

    void PersonalDataExecute();
    bool PersonalDataEnabled() const;

    void RefreshControls() override;

    QLabel* LabelDateIns;
    QLabel* LabelDateOper;
    QLineEdit* EditInDat;
    QLineEdit* EditInNumb;
    QComboBox* ComboBoxAfterPay;
    QComboBox* ComboBoxTerr;
    QComboBox* ComboBoxLpu;
    QComboBox* ComboBoxESmo;
    QComboBox* ComboBoxEName;
    QLineEdit* EditDNpol;
    QToolButton* ButtonPersData;
    QComboBox* ComboBoxDSmo;
    QLineEdit* EditDName;
    QLineEdit* EditDDr;
    QLineEdit* EditDAddr;
    QLineEdit* EditDTel;
    QLineEdit* EditDPasp;
    QComboBox* ComboBoxDPaspAuth;
    QComboBox* ComboBoxRType;
    QLineEdit* EditRText;
    QWidget* PanelRepresent;
    QLineEdit* EditPName;
    QLineEdit* EditPDr;
    QLineEdit* EditPAddr;
    QLineEdit* EditPTel;
    QLineEdit* EditPPasp;
    QComboBox* ComboBoxPPaspAuth;

    QPlainTextEdit* EditFdoc;
    QComboBox* ComboBoxQ1;
    QComboBox* ComboBoxQ2;
    QLineEdit* EditQ3;
    QPlainTextEdit* EditQ4;
    QComboBox* ComboBoxMType;
    QWidget* PanelCaseHistory;
    QLineEdit* EditMNum;
    QLineEdit* EditMDb;
    QLineEdit* EditMDe;
    QLineEdit* EditMDat;
    QLineEdit* EditMMkb;
    TFrameSel* FrameMkb;
    QLineEdit* EditMMkb2;
    TFrameSel* FrameMkb2;
    QPlainTextEdit* EditMRecom;

protected:
    // Saving: the checks of MeeChecks (the normalisations they make stay in the editor), the row
    // posted through the register's data set (a new act taking its number), the saved row shown, and
    // a new number said when the proposed one was taken meanwhile.
    bool CheckValues() override;
    SavedRecord PostValues() override;
    void ShowSaved() override;
    void AfterSave() override;
    // A changed editor puts its expert first in the list, then asks CloseQuestion.
    bool MayClose() override;

private:
    QWidget* buildPersonalPage();
    QWidget* buildQuestionsPage();
    void fillLists();
    void wireReactions();
    void wireKeys();
    void reloadFacilities();
    void codeLeft(QLineEdit* code, TFrameSel* frame);

    QString m_proposedNumber; // the number a new act was opened with
    QString m_lpuNpp;         // the facility number of the row or of the last save
    MeeSaveOutcome m_saved;   // of the last write
};
