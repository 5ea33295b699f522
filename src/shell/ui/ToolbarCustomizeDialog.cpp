/*
 * Edits a copy of the toolbars' lists of shown commands. The combo box picks a toolbar, and the
 * list shows each of its available actions with a tick for those shown. Ticks are stored back into
 * the copy whenever the toolbar changes or OK is pressed, and callers read the result through
 * shown().
 */
#include "shell/ui/ToolbarCustomizeDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ToolbarCustomizeDialog::ToolbarCustomizeDialog(const QList<Toolbar>& toolbars, QWidget* parent)
    : QDialog(parent), m_toolbars(toolbars)
{
    setWindowTitle(QStringLiteral("Настройка панелей"));
    m_toolbarBox = new QComboBox(this);
    m_toolbarBox->setObjectName(QStringLiteral("ToolbarBox"));
    for (const Toolbar& toolbar : std::as_const(m_toolbars))
        m_toolbarBox->addItem(toolbar.title);
    m_buttons = new QListWidget(this);
    m_buttons->setObjectName(QStringLiteral("ButtonList"));
    m_buttons->setMinimumSize(420, 360);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QPushButton* reset = buttons->addButton(QStringLiteral("Сбросить"), QDialogButtonBox::ResetRole);
    reset->setObjectName(QStringLiteral("ResetButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        keepChoice();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(reset, &QPushButton::clicked, this, &ToolbarCustomizeDialog::resetToDesign);
    // Connected after the combo box is filled, so adding items emits nothing. showToolbar(0) below
    // then runs while m_current is still −1, so nothing is stored over the first toolbar.
    connect(m_toolbarBox, &QComboBox::currentIndexChanged, this, &ToolbarCustomizeDialog::showToolbar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Панель:"), this));
    layout->addWidget(m_toolbarBox);
    layout->addWidget(new QLabel(QStringLiteral("Кнопки:"), this));
    layout->addWidget(m_buttons);
    layout->addWidget(buttons);
    showToolbar(0);
}

QStringList ToolbarCustomizeDialog::shown(int toolbar) const
{
    // An index outside the list gives an empty Toolbar, and so an empty list of names.
    return m_toolbars.value(toolbar).shown;
}

void ToolbarCustomizeDialog::showToolbar(int index)
{
    // The ticks of the toolbar being left are stored before the list is rebuilt.
    keepChoice();
    m_current = index;
    m_buttons->clear();
    if (index < 0 || index >= m_toolbars.size())
        return;
    const Toolbar& toolbar = m_toolbars[index];
    for (QAction* action : toolbar.available) {
        auto* item = new QListWidgetItem(action->icon(), action->text(), m_buttons);
        // Items carry the action's object name, which is what the shown lists hold.
        item->setData(Qt::UserRole, action->objectName());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(toolbar.shown.contains(action->objectName()) ? Qt::Checked : Qt::Unchecked);
    }
}

void ToolbarCustomizeDialog::keepChoice()
{
    if (m_current < 0 || m_current >= m_toolbars.size())
        return;
    QStringList chosen;
    for (int row = 0; row < m_buttons->count(); ++row) {
        const QListWidgetItem* item = m_buttons->item(row);
        if (item->checkState() == Qt::Checked)
            chosen << item->data(Qt::UserRole).toString();
    }
    m_toolbars[m_current].shown = chosen;
}

void ToolbarCustomizeDialog::resetToDesign()
{
    if (m_current < 0 || m_current >= m_toolbars.size())
        return;
    m_toolbars[m_current].shown = m_toolbars[m_current].designed;
    const int current = m_current;
    // Clearing m_current stops showToolbar's keepChoice from writing the list's old ticks over the
    // designed names just restored.
    m_current = -1;
    showToolbar(current);
}
