#pragma once

#include <QMainWindow>

// The main window (being built).
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);
    bool Start();
};
