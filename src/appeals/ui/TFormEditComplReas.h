#pragma once

#include "framework/ui/TFormEdit.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QPushButton;

// "Укажите причины обращений" (the caller sets the caption): the reason boxes of an appeal with
// their headings and, beside the policy reason, the company box. "Далее (F9)" keeps the reason
// letters and the company for the report; "Отмена (Esc)" abandons it. The ticks, the company's
// position and the window's place are remembered between uses.
//   TFormEditComplReas dialog(this);
//   dialog.setWindowTitle("Укажите причины обращений");
//   if (dialog.exec() == QDialog::Accepted) ReasonsCond(dialog.Letters(), dialog.Company());
class TFormEditComplReas : public TFormEdit
{
    Q_OBJECT

public:
    explicit TFormEditComplReas(QWidget* parent = nullptr);

    // The result of the last OK of this run of the program.
    static QString Letters();
    static QString Company();

    void ActionOkExecute() override;
    void CheckAll();   // "Поставить все": every reason but the parts
    void UncheckAll(); // "Снять все": no reason and no company

    QCheckBox* Box(const QString& column) const { return m_boxes.value(column); }
    QComboBox* ComboBoxSmo;
    QPushButton* ButtonCheckAll;
    QPushButton* ButtonUncheckAll;

protected:
    void FormClose() override;

private:
    void buildControls();
    void restoreValues();

    QHash<QString, QCheckBox*> m_boxes;
};
