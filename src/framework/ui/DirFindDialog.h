#pragma once

#include <QDialog>

class DirGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The grid's find dialog ("Поиск в найденном"): looks for a text in the current column or in every
// visible column, over all rows of the result, from the current row on (or back).
class DirFindDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DirFindDialog(DirGrid* grid);

    // Fills the column list from the grid and chooses its current column.
    void prepare();
    // Moves the grid to the next matching row; false (and a message) when there is none.
    bool findNext();

    QLineEdit* TextEdit;
    QComboBox* ColumnBox; // "Все колонки", then the visible columns
    QComboBox* MatchBox; // "С любой частью поля", "Целиком", "С начала поля"
    QComboBox* DirectionBox;
    QCheckBox* CaseBox;
    QPushButton* FindButton;
    QPushButton* CloseButton;

private:
    DirGrid* m_grid;
    QList<int> m_columns; // grid columns of the list items after the first
};
