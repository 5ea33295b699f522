#pragma once

#include "framework/ui/KeyHandlers.h"

#include <QFrame>
#include <type_traits>

// A frame: a reusable group of controls placed on a card, with the card's key handlers for the
// controls on it. They differ from the card's in that an empty date edit counts as an invalid date
// and Space in a list combo box stops at the last item. What may be typed into a field is its rule's
// business (SetEditRule), as on a card.
class TFrameBase : public QFrame
{
    Q_OBJECT

public:
    explicit TFrameBase(QWidget* parent = nullptr);

    void setKeyDown(QWidget* control, KeyDownHandler handler);
    template <class Frame>
    void setKeyDown(QWidget* control, void (Frame::*handler)(QWidget*, int&, Qt::KeyboardModifiers))
    {
        static_assert(std::is_base_of_v<TFrameBase, Frame>);
        Frame* frame = static_cast<Frame*>(this);
        setKeyDown(control, [frame, handler](QWidget* s, int& k, Qt::KeyboardModifiers m) {
            (frame->*handler)(s, k, m);
        });
    }

    virtual void KeyDownProcess(QWidget* sender, int& key, Qt::KeyboardModifiers shift);
    virtual void KeyDownProcessMask(QWidget* sender, int& key, Qt::KeyboardModifiers shift);
    virtual void KeyDownProcessBtn(QWidget* sender, int& key, Qt::KeyboardModifiers shift);
    virtual void KeyDownProcessCombo(QWidget* sender, int& key, Qt::KeyboardModifiers shift);
    virtual void KeyDownProcessMemo(QWidget* sender, int& key, Qt::KeyboardModifiers shift);
    virtual void KeyDownProcessListBox(QWidget* sender, int& key, Qt::KeyboardModifiers shift);

    QWidget* Panel1; // fills the frame; the frame's controls lie on it, left to right

private:
    KeyHandlerFilter* m_keys;
};
