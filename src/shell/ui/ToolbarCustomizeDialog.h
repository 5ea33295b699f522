#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QAction;
class QComboBox;
class QListWidget;

// "Настройка...": chooses, for each toolbar, which of its commands are shown as buttons.
class ToolbarCustomizeDialog : public QDialog
{
    Q_OBJECT

public:
    struct Toolbar
    {
        QString title;
        QList<QAction*> available; // in button order
        QStringList designed;      // the names shown by design ("Сбросить")
        QStringList shown;         // the names shown now
    };

    explicit ToolbarCustomizeDialog(const QList<Toolbar>& toolbars, QWidget* parent = nullptr);

    // The names chosen for toolbar i, in button order.
    QStringList shown(int toolbar) const;

private:
    void showToolbar(int index);
    void keepChoice();
    void resetToDesign();

    QList<Toolbar> m_toolbars;
    QComboBox* m_toolbarBox;
    QListWidget* m_buttons;
    int m_current = -1;
};
