#pragma once

#include "framework/ui/TFormEdit.h"

#include <QDate>

class QCheckBox;
class QLabel;
class QLineEdit;

// The period dialog: a begin date (included) and an end date (excluded), "Далее (F9)". The last
// period and the check box are offered again next time (settings group of the dialog's class).
//   TFormEditDbDe dialog(this);
//   dialog.LabelTitle->setText("Укажите период регистрации обращений");
//   if (dialog.exec() == QDialog::Accepted) use(dialog.Begin(), dialog.End());
class TFormEditDbDe : public TFormEdit
{
    Q_OBJECT

public:
    explicit TFormEditDbDe(QWidget* parent = nullptr);

    QDate Begin() const;  // the first day of the period; invalid when the text is not a date
    QDate End() const;    // the day after the period
    bool DoCheck() const; // the check box of the block shown with SetDoCheckVisible
    void SetDoCheckVisible(bool visible);

    void ActionOkExecute() override;

    QLabel* LabelTitle;
    QLabel* Label1;
    QLineEdit* EditDb;
    QLabel* Label2;
    QLineEdit* EditDe;
    QLabel* Label3;
    QWidget* PanelDoCheck; // chbDoCheck with its labels; hidden unless a caller shows it
    QCheckBox* chbDoCheck;

    static inline const QString WrongPeriodMessage = QStringLiteral("Даты указаны некорректно");

protected:
    // A subclass keeping its values in a group of its own passes the group name.
    TFormEditDbDe(const QString& storageGroup, QWidget* parent);
    // Both dates must be dates and the begin before the end; otherwise the error box, the focus on
    // the offending date, and false.
    bool CheckPeriod();
    void FormClose() override;

private:
    void restoreValues();
    QString m_storageGroup;
};
