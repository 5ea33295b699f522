#pragma once

#include <QDialog>

class QLabel;

// "О программе": the program, its version, the workplace of the open database, and the
// organisation details and support contact of this installation (the ini file's section "About",
// keys "Organization" and "Contact").
class TFormAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TFormAbout(QWidget* parent = nullptr);

    QLabel* LabelProduct;
    QLabel* LabelVersion;   // "Версия 0.98"
    QLabel* LabelWorkplace; // "Рабочее место: " + the workplace's CLIENT; empty without a workplace
    QLabel* LabelOrganization;
    QLabel* LabelContact;
};

// The workplace line: "Рабочее место: " + CLIENT of the workplace row when the workplace query is
// open and has a row, otherwise empty.
QString AboutWorkplaceText();

// The main window's "О программе": shows the about box modally.
void ShowAbout(QWidget* parent);
