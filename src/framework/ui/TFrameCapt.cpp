/*
 * Adds three caption labels to the row that TFrameBase gave Panel1. The second and third stay
 * hidden and disabled, and the first is shown only while SetCaption gives it non-empty text.
 */
#include "framework/ui/TFrameCapt.h"

#include <QHBoxLayout>
#include <QLabel>

TFrameCapt::TFrameCapt(const QString& caption, QWidget* parent) : TFrameBase(parent)
{
    LabelCaption = new QLabel(Panel1);
    LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
    LabelCaption1 = new QLabel(Panel1);
    LabelCaption1->setObjectName(QStringLiteral("LabelCaption1"));
    LabelCaption2 = new QLabel(Panel1);
    LabelCaption2->setObjectName(QStringLiteral("LabelCaption2"));
    for (QLabel* extra : {LabelCaption1, LabelCaption2}) {
        extra->hide();
        extra->setEnabled(false);
    }
    // The cast relies on the base constructor having given Panel1 a QHBoxLayout; the labels go to
    // the left of anything added later.
    auto* row = static_cast<QHBoxLayout*>(Panel1->layout());
    row->addWidget(LabelCaption);
    row->addWidget(LabelCaption1);
    row->addWidget(LabelCaption2);
    SetCaption(caption);
}

QString TFrameCapt::Caption() const
{
    return LabelCaption->text();
}

void TFrameCapt::SetCaption(const QString& caption)
{
    LabelCaption->setText(caption);
    LabelCaption->setToolTip(caption);
    const bool shown = !caption.isEmpty();
    // An empty caption hides the label, so it takes no room in the row.
    LabelCaption->setEnabled(shown);
    LabelCaption->setVisible(shown);
}
