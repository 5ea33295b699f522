#pragma once

#include "appeals/ComplCard.h"
#include "framework/ui/PagedCard.h"

#include <QMap>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TFormDirCompl;

// "Учетная карточка": the card of one appeal, an MDI child owned by the appeals register. Seven
// pages chosen from the list at the left (Ctrl+Up / Ctrl+Down move between them). The card copies
// the register's row into its controls (RecordToEditor) and back (EditorToRecord); the dependent
// controls follow the values on every change of the card; saving runs the checks of ComplChecks
// and posts the row through the register's data set.
class TFormEditCompl : public PagedCard
{
    Q_OBJECT

public:
    explicit TFormEditCompl(TFormDirCompl* owner, QWidget* parent = nullptr);
    ~TFormEditCompl() override;

    TFormDirCompl* Owner() const;

    // The defaults of a new card: today, the operator's department and name, the "страховым
    // представителем" of the register's last saved card.
    void SetNewCardDefaults();
    // An existing appeal: the operator first in the list of who examined it, the register's current
    // row loaded.
    void OpenRecord();
    // The register's current row into the controls, and the controls into the row's columns.
    void RecordToEditor();
    QVariantMap EditorToRecord();
    // The controls as plain values, and plain values into the controls.
    ComplCardValues Values() const;
    void SetValues(const ComplCardValues& values);

    // "Перс. данные": the applicant's data from the central register by the policy number.
    void PersonalDataExecute();
    bool PersonalDataEnabled() const;

    void RefreshControls() override;

    // Page 0.
    QLineEdit* EditInDat;
    QLineEdit* EditInNumb;
    QComboBox* ComboBoxDType;
    QLabel* LabelDName;
    QLineEdit* EditDName;
    QLabel* LabelDNpol;
    QLineEdit* EditDNpol;
    QToolButton* ButtonPersData;
    QLabel* LabelDateIns;
    QLabel* LabelDateOper;
    QWidget* PanelCitizen;
    QLineEdit* EditDDr;
    QComboBox* ComboBoxDPol;
    QLineEdit* EditDAddr;
    QLineEdit* EditDEmail;
    QLineEdit* EditDTel;
    QComboBox* ComboBoxDSmo;
    QComboBox* ComboBoxDStatus;
    QLineEdit* EditDWork;
    QComboBox* ComboBoxDCateg;
    QComboBox* ComboBoxTerr;
    QComboBox* ComboBoxLpu;
    QComboBox* ComboBoxLpuDept;
    QLineEdit* EditLpuDoct;
    QComboBox* ComboBoxLpuServ;
    QComboBox* ComboBoxLpuSpec;
    QComboBox* ComboBoxKind;
    QComboBox* ComboBoxSubKind;
    QCheckBox* CheckBoxCType1;
    QComboBox* ComboBoxMode;
    QCheckBox* CheckBoxHotline;
    QCheckBox* CheckBoxInternet;
    QCheckBox* CheckBoxInternetOffice;
    QCheckBox* CheckBoxJuridical;
    QCheckBox* CheckBoxDontRprt;
    QLabel* LabelForRprtDate;
    QLineEdit* EditForRprtDate;

    // Page 1.
    QLabel* LabelReasons;
    QWidget* PanelReasons;
    QMap<QString, QCheckBox*> ReasonBoxes; // by column
    QComboBox* ComboBoxCr1Smo;

    // Page 2 and 3.
    QLineEdit* EditPrev[4];
    QPlainTextEdit* EditArgument;
    QLineEdit* EditAw1;
    QCheckBox* CheckBoxAw21;
    QComboBox* ComboBoxAw21Smo;
    QCheckBox* CheckBoxAw22;
    QCheckBox* CheckBoxAw23;
    QComboBox* ComboBoxAw23Terr;
    QCheckBox* CheckBoxAw24;
    QComboBox* ComboBoxAw24Terr;
    QComboBox* ComboBoxAw24Lpu;
    QCheckBox* CheckBoxAw25;
    QCheckBox* CheckBoxAw26;
    QCheckBox* CheckBoxAw31;
    QCheckBox* CheckBoxAw32;
    QComboBox* ComboBoxAw32Terr;
    QCheckBox* CheckBoxAw33;
    QCheckBox* CheckBoxAw4;
    QLineEdit* EditAw5;

    // Page 4.
    QLabel* LabelResults;
    QWidget* PanelResults;
    QCheckBox* CheckBoxAres[ComplResultCount];
    QLineEdit* EditAres[ComplResultCount];

    // Page 5.
    QLabel* LabelComplaint;
    QComboBox* ComboBoxCValid;
    QComboBox* ComboBoxCres;
    QWidget* PanelUnsubstantiated;
    QLineEdit* EditCValid0;
    QWidget* PanelPretrial;
    QLineEdit* EditCres1;
    QCheckBox* CheckBoxRefund;
    QCheckBox* CheckBoxExpert;
    QLineEdit* EditCres12;
    QWidget* PanelLawsuit;
    QComboBox* ComboBoxCres2;
    QComboBox* ComboBoxCres21;
    QLineEdit* EditActIn;
    QComboBox* ComboBoxCres22;
    QLineEdit* EditActOut;
    QWidget* PanelNotSatisfied;
    QLineEdit* EditCres3;
    QLineEdit* EditAmount[ComplAmountCount];

    // Page 6.
    QComboBox* ComboBoxEx[4];
    QCheckBox* CheckBoxRepresent;
    QLineEdit* EditCresNote;
    QWidget* PanelAnswer;
    QLineEdit* EditOutDat;
    QLineEdit* EditOutNumb;
    QComboBox* ComboBoxAnswer;
    QCheckBox* CheckBoxProlonged;
    QLineEdit* EditPrReason;

protected:
    // Saving: the checks of ComplChecks (the normalisations they make stay in the card), the row
    // posted through the register's data set, the saved row shown.
    bool CheckValues() override;
    SavedRecord PostValues() override;
    void ShowSaved() override;
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPages();
    QWidget* buildGeneralPage();
    QWidget* buildReasonsPage();
    QWidget* buildPreviousPage();
    QWidget* buildAppealPage();
    QWidget* buildConsiderationPage();
    QWidget* buildComplaintPage();
    QWidget* buildExaminedPage();
    void fillLists();
    void wireReactions();
    void wireKeys();

    void onKindChanged();
    void onDontRprtToggled(bool ticked);
    void onProlongedToggled(bool ticked);
    void onReasonToggled(const QString& column, bool ticked);
    void reloadFacilities(QComboBox* territory, QComboBox* facility);
    void reloadSpecialties();
    void applyState(const ComplControlState& state);
};
