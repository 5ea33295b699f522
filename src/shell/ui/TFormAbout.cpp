/*
 * Builds the modal about box: five centred, word-wrapped labels stacked above an OK button. They
 * hold the product text in bold, the version, the workplace from the data module's workplace
 * query, and organisation and contact lines read from the ini file. A label whose text is empty is
 * hidden, so absent details leave no blank rows.
 */
#include "shell/ui/TFormAbout.h"

#include "framework/sSettings.h"
#include "shell/Schema.h"
#include "shell/TDM.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* aboutLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Hiding an empty label keeps the vertical layout from reserving a gap for it; the text is set
    // once, here at construction.
    label->setVisible(!text.isEmpty());
    return label;
}

} // namespace

QString AboutWorkplaceText()
{
    DataSet* sets = DM ? DM->ADOQuerySets : nullptr;
    // Without the data module, an open query or a row, there is no workplace to name; the empty
    // result then hides the label.
    if (!sets || !sets->isOpen() || sets->isEmpty())
        return {};
    return QStringLiteral("Рабочее место: ") + FieldText(QStringLiteral("CLIENT"), sets);
}

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LabelProduct = aboutLabel(QStringLiteral("LabelProduct"),
                              QStringLiteral("Орвела\nУчет обращений граждан в системе обязательного "
                                             "медицинского страхования"),
                              this);
    QFont bold = LabelProduct->font();
    bold.setBold(true);
    LabelProduct->setFont(bold);
    LabelVersion =
        aboutLabel(QStringLiteral("LabelVersion"), QStringLiteral("Версия ") + ProgramVersion, this);
    LabelWorkplace = aboutLabel(QStringLiteral("LabelWorkplace"), AboutWorkplaceText(), this);
    LabelOrganization =
        aboutLabel(QStringLiteral("LabelOrganization"),
                   IniReadString(QStringLiteral("About"), QStringLiteral("Organization")), this);
    LabelContact = aboutLabel(QStringLiteral("LabelContact"),
                              IniReadString(QStringLiteral("About"), QStringLiteral("Contact")), this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelProduct);
    layout->addWidget(LabelVersion);
    layout->addWidget(LabelWorkplace);
    layout->addWidget(LabelOrganization);
    layout->addWidget(LabelContact);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void ShowAbout(QWidget* parent)
{
    // The dialog lives on the stack: exec blocks until OK or close, and the box is destroyed on
    // return.
    TFormAbout about(parent);
    about.exec();
}
