/*
 * Builds the period dialog on the card base: a title, two date edits side by side and a hidden
 * block with one check box that a caller can reveal. The constructor lays out the controls and
 * then refills them from the settings group it was given. FormClose writes the same three keys
 * back, so the next dialog in that group starts from the last period. Begin and End parse the
 * edits on demand, and ActionOkExecute lets the card close only after CheckPeriod accepts them.
 */
#include "framework/ui/TFormEditDbDe.h"

#include "framework/EditKeys.h"
#include "framework/sDate.h"
#include "framework/sSettings.h"
#include "framework/ui/sMsg.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Key names inside the settings group; a subclass that passes its own group reuses these names
// there.
const QString KeyBegin = QStringLiteral("EditDb.Text");
const QString KeyEnd = QStringLiteral("EditDe.Text");
const QString KeyDoCheck = QStringLiteral("chbDoCheck.Checked");

QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QLineEdit* dateEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMinimumWidth(120);
    return edit;
}

} // namespace

// Stores under the class name; subclasses use the protected constructor to keep their values
// apart.
TFormEditDbDe::TFormEditDbDe(QWidget* parent) : TFormEditDbDe(QStringLiteral("TFormEditDbDe"), parent) {}

TFormEditDbDe::TFormEditDbDe(const QString& storageGroup, QWidget* parent)
    : TFormEdit(parent), m_storageGroup(storageGroup)
{
    setWindowTitle(QStringLiteral("Период"));
    ActionOk->setText(QStringLiteral("Далее (F9)"));
    resize(430, 230);

    LabelTitle = namedLabel(QStringLiteral("LabelTitle"), QStringLiteral("Укажите период"), PanelMain);
    QFont bold = LabelTitle->font();
    bold.setBold(true);
    LabelTitle->setFont(bold);
    Label1 = namedLabel(QStringLiteral("Label1"), QStringLiteral("Период с"), PanelMain);
    EditDb = dateEdit(QStringLiteral("EditDb"), PanelMain);
    Label2 = namedLabel(QStringLiteral("Label2"), QStringLiteral("по"), PanelMain);
    EditDe = dateEdit(QStringLiteral("EditDe"), PanelMain);
    Label3 = namedLabel(QStringLiteral("Label3"), QStringLiteral("(не включая)"), PanelMain);
    // Done before restoreValues, so the restored text goes into edits that already carry the date
    // setup.
    setupDateEdit(EditDb);
    setupDateEdit(EditDe);

    PanelDoCheck = new QWidget(PanelMain);
    PanelDoCheck->setObjectName(QStringLiteral("PanelDoCheck"));
    chbDoCheck = new QCheckBox(PanelDoCheck);
    chbDoCheck->setObjectName(QStringLiteral("chbDoCheck"));
    auto* checkLayout = new QGridLayout(PanelDoCheck);
    checkLayout->setContentsMargins(0, 0, 0, 0);
    checkLayout->addWidget(chbDoCheck, 0, 0);
    checkLayout->addWidget(new QLabel(QStringLiteral("Выполнять проверку наличия незаполненных полей:")), 0,
                           1);
    checkLayout->addWidget(new QLabel(QStringLiteral("- службы МО;")), 1, 1);
    checkLayout->addWidget(new QLabel(QStringLiteral("- специальности;")), 2, 1);
    checkLayout->addWidget(new QLabel(QStringLiteral("- структурного подразделения МО")), 3, 1);
    checkLayout->setColumnStretch(1, 1);
    // Hidden by default and shown with SetDoCheckVisible; its value is restored and saved even
    // while hidden.
    PanelDoCheck->hide();

    auto* period = new QHBoxLayout;
    period->addWidget(Label1);
    period->addWidget(EditDb);
    period->addWidget(Label2);
    period->addWidget(EditDe);
    period->addWidget(Label3);
    period->addStretch(1);
    auto* layout = new QVBoxLayout(PanelMain);
    layout->addWidget(LabelTitle);
    layout->addLayout(period);
    layout->addWidget(PanelDoCheck);
    layout->addStretch(1);

    // Called from this constructor, so it is this class's restoreValues even while a subclass is
    // being built; m_storageGroup is already set, so a subclass's dates come from its own group.
    restoreValues();
}

void TFormEditDbDe::restoreValues()
{
    if (RegValueExists(m_storageGroup, KeyBegin))
        EditDb->setText(DateMaskText(RegReadString(m_storageGroup, KeyBegin)));
    if (RegValueExists(m_storageGroup, KeyEnd))
        EditDe->setText(DateMaskText(RegReadString(m_storageGroup, KeyEnd)));
    // Only the stored text "1" checks the box; any other text leaves it unchecked.
    chbDoCheck->setChecked(RegReadString(m_storageGroup, KeyDoCheck) == QStringLiteral("1"));
}

void TFormEditDbDe::FormClose()
{
    // Runs whenever the card closes, OK or Cancel, so a cancelled dialog also remembers what was
    // typed.
    RegWriteString(m_storageGroup, KeyBegin, DateEditText(EditDb));
    RegWriteString(m_storageGroup, KeyEnd, DateEditText(EditDe));
    RegWriteString(m_storageGroup, KeyDoCheck,
                   chbDoCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    TFormEdit::FormClose();
}

QDate TFormEditDbDe::Begin() const
{
    return ParseDisplayDate(DateEditText(EditDb));
}

QDate TFormEditDbDe::End() const
{
    return ParseDisplayDate(DateEditText(EditDe));
}

bool TFormEditDbDe::DoCheck() const
{
    return chbDoCheck->isChecked();
}

void TFormEditDbDe::SetDoCheckVisible(bool visible)
{
    PanelDoCheck->setVisible(visible);
}

bool TFormEditDbDe::CheckPeriod()
{
    const QDate begin = Begin();
    const QDate end = End();
    // The end is excluded, so it must be strictly later: the same day in both edits fails, while a
    // begin on the 1st and an end on the 2nd covers the 1st only.
    if (begin.isValid() && end.isValid() && begin < end)
        return true;
    ErrorBox(WrongPeriodMessage, QMessageBox::Ok, this);
    (begin.isValid() ? EditDe : EditDb)->setFocus();
    return false;
}

void TFormEditDbDe::ActionOkExecute()
{
    // A rejected period leaves the card open and nothing is saved.
    if (!CheckPeriod())
        return;
    TFormEdit::ActionOkExecute();
}
