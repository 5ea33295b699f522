/*
 * The grid's find dialog. prepare() rebuilds the column choice from the grid's visible columns
 * each time the dialog is shown. findNext() turns the dialog's settings into FindOptions and a
 * list of data columns, asks FindRow for a row, and moves the grid to it. m_columns holds grid
 * column numbers in the same order as the ColumnBox entries after the first, so box entry i maps
 * to m_columns[i - 1].
 */
#include "framework/ui/DirFindDialog.h"

#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/GridSearch.h"
#include "framework/ui/DirGrid.h"
#include "framework/ui/sMsg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DirFindDialog::DirFindDialog(DirGrid* grid) : QDialog(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("DirFindDialog"));
    setWindowTitle(QStringLiteral("Поиск в найденном"));
    TextEdit = new QLineEdit(this);
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    ColumnBox = new QComboBox(this);
    ColumnBox->setObjectName(QStringLiteral("ColumnBox"));
    MatchBox = new QComboBox(this);
    MatchBox->setObjectName(QStringLiteral("MatchBox"));
    MatchBox->addItems(
        {QStringLiteral("С любой частью поля"), QStringLiteral("Целиком"), QStringLiteral("С начала поля")});
    DirectionBox = new QComboBox(this);
    DirectionBox->setObjectName(QStringLiteral("DirectionBox"));
    DirectionBox->addItems({QStringLiteral("Вперед"), QStringLiteral("Назад")});
    CaseBox = new QCheckBox(QStringLiteral("С учетом регистра"), this);
    CaseBox->setObjectName(QStringLiteral("CaseBox"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Текст:"), TextEdit);
    form->addRow(QStringLiteral("Где искать:"), ColumnBox);
    form->addRow(QStringLiteral("Совпадение:"), MatchBox);
    form->addRow(QStringLiteral("Направление:"), DirectionBox);
    form->addRow(QString(), CaseBox);

    auto* buttons = new QDialogButtonBox(this);
    FindButton = buttons->addButton(QStringLiteral("Найти далее"), QDialogButtonBox::ActionRole);
    FindButton->setObjectName(QStringLiteral("FindButton"));
    // As the default button, FindButton is pressed by Enter in the text field, so repeated Enter
    // presses step through the matches.
    FindButton->setDefault(true);
    CloseButton = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    connect(FindButton, &QPushButton::clicked, this, [this] { findNext(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void DirFindDialog::prepare()
{
    ColumnBox->clear();
    m_columns = m_grid->visibleColumns();
    ColumnBox->addItem(QStringLiteral("Все колонки"));
    for (int column : std::as_const(m_columns))
        ColumnBox->addItem(
            m_grid->gridModel()->columnTitle(column).replace(QLatin1Char('|'), QLatin1Char(' ')));
    const int current = m_grid->currentIndex().column();
    // If the current column is hidden, indexOf gives -1 and the +1 selects entry 0, "Все колонки".
    // If the current column is third among the visible ones, entry 3 is chosen.
    ColumnBox->setCurrentIndex(std::max(0, int(m_columns.indexOf(current)) + 1));
    TextEdit->selectAll();
    TextEdit->setFocus();
}

bool DirFindDialog::findNext()
{
    DataSet* dataSet = m_grid->dataSet();
    if (TextEdit->text().isEmpty() || !dataSet || !dataSet->isOpen())
        return false;
    QVector<int> columns;
    // An index of 0, or -1 for an empty box, means all visible columns.
    const QList<int> chosen = ColumnBox->currentIndex() <= 0
                                  ? m_columns
                                  : QList<int>{m_columns.value(ColumnBox->currentIndex() - 1)};
    for (int column : chosen) {
        // Grid columns are converted to data set fields. A column with no field (a negative
        // dataColumn) is left out of the search.
        const int field = m_grid->gridModel()->dataColumn(column);
        if (field >= 0)
            columns << field;
    }
    FindOptions options;
    options.text = TextEdit->text();
    // The indexes follow the order in which MatchBox's entries were added in the constructor.
    options.mode = MatchBox->currentIndex() == 1   ? MatchMode::Whole
                   : MatchBox->currentIndex() == 2 ? MatchMode::FromStart
                                                   : MatchMode::Anywhere;
    options.caseSensitive = CaseBox->isChecked();
    options.forward = DirectionBox->currentIndex() == 0;
    const int current = m_grid->currentRow();
    int row = -1;
    try {
        // A forward search starts one row past the current row, so pressing the button again moves
        // on instead of finding the same row. A backward search passes the current row itself.
        row = FindRow(dataSet, columns, options, options.forward ? current + 1 : current);
    } catch (const std::exception& e) {
        // The error is reported in a box and the dialog stays open.
        ErrorBox(errorText(e), QMessageBox::Ok, this);
        return false;
    }
    if (row < 0) {
        InfoBox(QStringLiteral("Текст не найден"), QMessageBox::Ok, this);
        return false;
    }
    m_grid->moveToRow(row);
    return true;
}
