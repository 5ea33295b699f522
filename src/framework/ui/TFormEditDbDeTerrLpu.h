#pragma once

#include "framework/TerrLpuFilter.h"
#include "framework/ui/TFormEditDbDe.h"

class DataSet;
class QCheckBox;
class QComboBox;
class QLabel;

// The period dialog with the filters on the medical organisation (territory, organisation,
// service, speciality, department) and on the applicant. "Далее (F9)" checks the territory and the
// organisation against the lpu table, then the period. All values are offered again next time.
//   TFormEditDbDeTerrLpu dialog(this);
//   dialog.LabelTitle->setText("Укажите период регистрации обращений");
//   if (dialog.exec() != QDialog::Accepted) return;
//   QString condition, fileWords, folderWords;
//   dialog.BuildCondition(condition, fileWords, folderWords);
//   query->setSql(select + condition + order);
//   dialog.ApplyParams(query);
class TFormEditDbDeTerrLpu : public TFormEditDbDe
{
    Q_OBJECT

public:
    explicit TFormEditDbDeTerrLpu(QWidget* parent = nullptr);

    // The dialog's values; the organisation number is the one found by the last OK.
    TerrLpuFilter Values() const;
    QString LpuNpp() const { return m_lpuNpp; }
    void BuildCondition(QString& condition, QString& fileWords, QString& folderWords) const;
    void ApplyParams(DataSet* query) const;

    void ActionOkExecute() override;
    // The cascades: the organisations of the territory, the specialities of the service; each list
    // starts with its empty item selected.
    void ComboBoxTerrChange();
    void ComboBoxLpuServChange();

    QLabel* LabelTerr;
    QComboBox* ComboBoxTerr;
    QLabel* LabelLpu;
    QComboBox* ComboBoxLpu;
    QLabel* LabelLpuServ;
    QComboBox* ComboBoxLpuServ;
    QLabel* LabelLpuSpec;
    QComboBox* ComboBoxLpuSpec;
    QLabel* LabelLpuDept;
    QComboBox* ComboBoxLpuDept;
    QLabel* LabelDept;
    QComboBox* ComboBoxDept;
    QLabel* LabelD_smo;
    QComboBox* ComboBoxD_smo;
    QLabel* LabelStatus;
    QComboBox* ComboBoxStatus;
    QLabel* LabelGuid;
    QComboBox* ComboBoxGuid;
    QCheckBox* CheckBoxC_hotline;
    QCheckBox* CheckBoxPens;
    QCheckBox* CheckBoxRepresent;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    // Territory and organisation looked up and rewritten; false (with the message shown and the
    // offending box focused) when the dialog must stay open.
    bool checkTerrLpu();
    void fillLists();
    void restoreValues();
    void saveValues() const;

    QString m_lpuNpp;
};
