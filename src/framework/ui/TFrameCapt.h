#pragma once

#include "framework/ui/TFrameBase.h"

class QLabel;

// A frame with a caption label at the left of its panel. The label is shown and enabled exactly
// when the caption is not empty; its hint repeats the caption.
class TFrameCapt : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFrameCapt(const QString& caption = {}, QWidget* parent = nullptr);

    QString Caption() const;
    void SetCaption(const QString& caption);

    QLabel* LabelCaption;
    QLabel* LabelCaption1; // hidden and disabled; for frames that need more captions
    QLabel* LabelCaption2;
};
