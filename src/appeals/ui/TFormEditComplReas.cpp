/*
 * Builds the appeal-reason dialog from the ComplReasons() list: one check box per reason, kept in
 * m_boxes under its column, laid out in two columns under bold headings, with the company combo
 * box beside the "cr_1" box. The constructor builds the controls and then restores the ticks and
 * the company index from the settings group, and FormClose writes them back. OK turns the ticked
 * columns into letters through ReasonLetters and stores them with the company text in a
 * function-local static. Letters() and Company() therefore return the last accepted choice even
 * after the dialog is gone, and return empty strings until the first OK.
 */
#include "appeals/ui/TFormEditComplReas.h"

#include "appeals/ComplCodes.h"
#include "appeals/ReasonLetters.h"
#include "framework/DirectoryLists.h"
#include "framework/sSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Group = QStringLiteral("TFormEditComplReas");
const QString CompanyKey = QStringLiteral("ComboBoxSmo.ItemIndex");

struct Result
{
    QString letters;
    QString company;
};

// Storage that the static Letters() and Company() share with ActionOkExecute, created on first
// use.
Result& lastResult()
{
    static Result result;
    return result;
}

// For example "cr_8_1" gives the settings key "cr_8_1.Checked".
QString checkedKey(const QString& column)
{
    return column + QStringLiteral(".Checked");
}

// The second column of boxes starts with this reason.
const QString SecondColumnStart = QStringLiteral("cr_8_1");

} // namespace

TFormEditComplReas::TFormEditComplReas(QWidget* parent) : TFormEdit(parent)
{
    setObjectName(QStringLiteral("FormEditComplReas"));
    setWindowTitle(QStringLiteral("Укажите причины обращений"));
    ActionOk->setText(QStringLiteral("Далее (F9)"));
    buildControls();
    restoreValues();
    // A size remembered from an earlier, narrower layout cannot cut the captions either.
    setMinimumSize(minimumSizeHint());
    // The window is never smaller than the layout needs: a minimum of 1000x480 gives 1000x520.
    resize(minimumSize().expandedTo(QSize(900, 520)));
}

QString TFormEditComplReas::Letters()
{
    return lastResult().letters;
}

QString TFormEditComplReas::Company()
{
    return lastResult().company;
}

void TFormEditComplReas::buildControls()
{
    auto* columns = new QHBoxLayout;
    QVBoxLayout* column = new QVBoxLayout;
    columns->addLayout(column, 1);
    QString heading;
    // Reasons keep their list order; reaching SecondColumnStart closes the first column with a
    // stretch, so its boxes stay at the top.
    for (const ComplReason& reason : ComplReasons()) {
        if (reason.column == SecondColumnStart) {
            column->addStretch(1);
            column = new QVBoxLayout;
            columns->addLayout(column, 1);
        }
        // A label appears only when the heading changes and is not empty, so consecutive reasons
        // with one heading share a label, including across the switch to the second column.
        if (reason.heading != heading) {
            heading = reason.heading;
            if (!heading.isEmpty()) {
                auto* label = new QLabel(heading, PanelMain);
                QFont bold = label->font();
                bold.setBold(true);
                label->setFont(bold);
                column->addWidget(label);
            }
        }
        auto* box = new QCheckBox(reason.caption, PanelMain);
        box->setObjectName(QStringLiteral("CheckBox_") + reason.column);
        m_boxes.insert(reason.column, box);
        // A caption is never cut: the dialog grows to the longest one instead.
        box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        // Parts are indented 20 pixels and reasons under a heading 12 more, so a part under a
        // heading sits 32 pixels in.
        const int indent = (reason.part ? 20 : 0) + (heading.isEmpty() ? 0 : 12);
        // This is the only place the combo box is created, yet restoreValues, FormClose,
        // UncheckAll and ActionOkExecute all use it, so they rely on a reason with column "cr_1".
        // This row takes no indent.
        if (reason.column == QLatin1String("cr_1")) {
            ComboBoxSmo = new QComboBox(PanelMain);
            ComboBoxSmo->setObjectName(QStringLiteral("ComboBoxSmo"));
            // Long company names must not widen the dialog: the box takes the room left.
            ComboBoxSmo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            ComboBoxSmo->setMinimumContentsLength(16);
            // The blank first item makes index 0 mean "no company"; restoreValues and UncheckAll
            // fall back to it.
            ComboBoxSmo->addItem(QString());
            ComboBoxSmo->addItems(GetDirectoryLists().ActiveCompanyNames());
            auto* row = new QHBoxLayout;
            row->addWidget(box);
            row->addWidget(ComboBoxSmo, 1);
            column->addLayout(row);
            continue;
        }
        auto* row = new QHBoxLayout;
        row->addSpacing(indent);
        row->addWidget(box, 1);
        column->addLayout(row);
    }
    column->addStretch(1);

    ButtonCheckAll = new QPushButton(QStringLiteral("Поставить все"), PanelMain);
    ButtonCheckAll->setObjectName(QStringLiteral("ButtonCheckAll"));
    ButtonUncheckAll = new QPushButton(QStringLiteral("Снять все"), PanelMain);
    ButtonUncheckAll->setObjectName(QStringLiteral("ButtonUncheckAll"));
    connect(ButtonCheckAll, &QPushButton::clicked, this, &TFormEditComplReas::CheckAll);
    connect(ButtonUncheckAll, &QPushButton::clicked, this, &TFormEditComplReas::UncheckAll);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonCheckAll);
    buttons->addWidget(ButtonUncheckAll);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(PanelMain);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
}

void TFormEditComplReas::restoreValues()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setChecked(RegReadString(Group, checkedKey(it.key())) == QLatin1String("1"));
    bool ok = false;
    const int index = RegReadString(Group, CompanyKey, QStringLiteral("0")).toInt(&ok);
    // A stored index that is not a number or is out of range selects the blank item; for example,
    // 7 with five companies listed gives 0.
    ComboBoxSmo->setCurrentIndex(ok && index >= 0 && index < ComboBoxSmo->count() ? index : 0);
}

void TFormEditComplReas::FormClose()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        RegWriteString(Group, checkedKey(it.key()),
                       it.value()->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // The position is saved, not the name, so a changed company list restores whichever name now
    // sits at that index.
    RegWriteString(Group, CompanyKey, QString::number(ComboBoxSmo->currentIndex()));
    TFormEdit::FormClose();
}

void TFormEditComplReas::CheckAll()
{
    // Main reasons are ticked and parts are cleared, so a part ticked earlier is unticked.
    for (const ComplReason& reason : ComplReasons())
        m_boxes.value(reason.column)->setChecked(!reason.part);
}

void TFormEditComplReas::UncheckAll()
{
    for (QCheckBox* box : std::as_const(m_boxes))
        box->setChecked(false);
    ComboBoxSmo->setCurrentIndex(0);
}

void TFormEditComplReas::ActionOkExecute()
{
    QSet<QString> ticked;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        if (it.value()->isChecked())
            ticked << it.key();
    }
    // The result is stored before the base class handles OK. The blank item yields an empty
    // company.
    lastResult() = {ReasonLetters(ticked), ComboBoxSmo->currentText()};
    TFormEdit::ActionOkExecute();
}
