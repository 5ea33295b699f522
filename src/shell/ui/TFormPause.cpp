/*
 * A busy-notice dialog with a bold title and two centred information lines. It has no close button
 * in its title bar and ignores Esc. Whenever the program itself hides it, both information lines
 * are emptied for the next use.
 */
#include "shell/ui/TFormPause.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

TFormPause::TFormPause(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Пожалуйста, подождите"));
    LabelTitle = new QLabel(QStringLiteral("Пожалуйста, подождите..."), this);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    QFont bold = LabelTitle->font();
    bold.setBold(true);
    // The title is one fifth larger than the label's font, so a 10-point font becomes 12 points.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    LabelTitle->setFont(bold);
    LabelTitle->setAlignment(Qt::AlignCenter);
    LabelInfo = new QLabel(QStringLiteral("Идет загрузка..."), this);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setAlignment(Qt::AlignCenter);
    LabelInfo2 = new QLabel(this);
    LabelInfo2->setObjectName(QStringLiteral("LabelInfo2"));
    LabelInfo2->setAlignment(Qt::AlignCenter);

    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(LabelTitle);
    m_layout->addWidget(LabelInfo);
    m_layout->addWidget(LabelInfo2);
    setMinimumWidth(380);
}

// Doing nothing here means neither Esc nor a reject() call closes the window; only close() or
// hide() do.
void TFormPause::reject() {}

void TFormPause::closeEvent(QCloseEvent* event)
{
    event->accept();
}

void TFormPause::hideEvent(QHideEvent* event)
{
    // Not when the system hides it with its minimized owner: the operation is still running.
    if (!event->spontaneous()) {
        LabelInfo->clear();
        LabelInfo2->clear();
    }
    QDialog::hideEvent(event);
}
