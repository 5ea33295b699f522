#pragma once

#include "framework/ui/TFormEdit.h"
#include "mee/MeeAct.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class TFormDirMee;
class TFrameSel;

// "Акт медико-экономической экспертизы страхового случая": the editor of one MEE act, an MDI child
// owned by the MEE register. Two pages chosen from the list at the left (Ctrl+Up / Ctrl+Down move
// between them). The editor copies the register's row into its controls and back; saving runs the
// checks of MeeChecks and posts the row through the register's data set, a new act taking its
// number in the same write transaction.
class TFormEditMee : public TFormEdit
{
    Q_OBJECT

public:
    explicit TFormEditMee(TFormDirMee* owner, QWidget* parent = nullptr);
    ~TFormEditMee() override;

    TFormDirMee* Owner() const { return m_owner; }

    // A new act: today, the proposed next number, the workplace's company and the operator.
    void SetNewActDefaults();
    // An existing act: the operator first in the expert list, the register's current row loaded.
    void OpenRecord();
    void RecordToEditor();
    QVariantMap EditorToRecord();
    MeeActValues Values() const;
    void SetValues(const MeeActValues& values);

    // Runs the checks and writes the row; false when a check or the write failed (the editor then
    // stays open with every value).
    bool Save();
    void PersonalDataExecute();
    bool PersonalDataEnabled() const;

    void RefreshControls() override;
    void ActionOkExecute() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

    static const QString CloseQuestion;

    int CurrentPage() const;
    void SetCurrentPage(int page);
    QWidget* Control(const QString& name) const;

    QListWidget* ListPages;
    QStackedWidget* Pages;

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
    void FormClose() override;
    // A changed editor asks CloseQuestion: Yes saves, No drops the changes, Cancel stays.
    bool MayClose() override;
    void DoIsChange(QObject* sender = nullptr) override;

private:
    QWidget* buildPersonalPage();
    QWidget* buildQuestionsPage();
    void fillLists();
    void wireReactions();
    void wireKeys();
    void reloadFacilities();
    void rearrangePolicyNumber();
    void codeLeft(QLineEdit* code, TFrameSel* frame);
    void showFailure(const QString& message, int page, const QString& control, bool dropDown);

    QPointer<TFormDirMee> m_owner;
    QString m_proposedNumber; // the number a new act was opened with
    QString m_lpuNpp;         // the facility number of the row or of the last save
    bool m_quiet = false;
};
