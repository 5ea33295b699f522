/*
 * Builds a frame's panel and passes the key presses of its controls to the shared key handlers.
 * The constructor lays Panel1 over the whole frame with no margins and gives it an empty
 * horizontal row for subclasses to fill. setKeyDown registers a handler for one control with the
 * frame's KeyHandlerFilter. Each KeyDownProcess variant calls one Handle* function and sets the
 * key to 0 when that function reports it handled.
 */
#include "framework/ui/TFrameBase.h"

#include <QHBoxLayout>

TFrameBase::TFrameBase(QWidget* parent) : QFrame(parent), m_keys(new KeyHandlerFilter(this))
{
    resize(335, 24);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 0, 0, 0);
    // The frame's own layout holds only Panel1, so Panel1 follows the frame's size.
    auto* fill = new QHBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(Panel1);
}

void TFrameBase::setKeyDown(QWidget* control, KeyDownHandler handler)
{
    m_keys->setKeyDown(control, std::move(handler));
}

void TFrameBase::KeyDownProcess(QWidget* sender, int& key, Qt::KeyboardModifiers shift)
{
    if (HandleKeyDownProcess(sender, key, shift))
        key = 0;
}

void TFrameBase::KeyDownProcessMask(QWidget* sender, int& key, Qt::KeyboardModifiers shift)
{
    // Only the mask and combo variants pass KeyHandlerVariant::Frame, which selects the
    // frame-specific behaviour of the shared handlers.
    if (HandleKeyDownMask(sender, key, shift, KeyHandlerVariant::Frame, this))
        key = 0;
}

void TFrameBase::KeyDownProcessBtn(QWidget* sender, int& key, Qt::KeyboardModifiers shift)
{
    if (HandleKeyDownBtn(sender, key, shift))
        key = 0;
}

void TFrameBase::KeyDownProcessCombo(QWidget* sender, int& key, Qt::KeyboardModifiers shift)
{
    if (HandleKeyDownCombo(sender, key, shift, KeyHandlerVariant::Frame))
        key = 0;
}

void TFrameBase::KeyDownProcessMemo(QWidget* sender, int& key, Qt::KeyboardModifiers shift)
{
    if (HandleKeyDownMemo(sender, key, shift))
        key = 0;
}

void TFrameBase::KeyDownProcessListBox(QWidget* sender, int& key, Qt::KeyboardModifiers shift)
{
    if (HandleKeyDownListBox(sender, key, shift))
        key = 0;
}
