#pragma once

#include <QDialog>

class QLabel;
class QVBoxLayout;

// "Пожалуйста, подождите": a window that says the program is busy, with two information lines.
// Closing it hides it and empties both lines.
class TFormPause : public QDialog
{
    Q_OBJECT

public:
    explicit TFormPause(QWidget* parent = nullptr);

    QLabel* LabelTitle; // "Пожалуйста, подождите..."
    QLabel* LabelInfo;  // "Идет загрузка..." unless changed
    QLabel* LabelInfo2;

public Q_SLOTS:
    void reject() override; // Esc does not close a busy window

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    QVBoxLayout* m_layout;
};
