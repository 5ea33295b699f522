#pragma once

#include "workplaces/ui/TFormSets.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

// Driving the settings window with the keyboard and the mouse, as a user does.

// Selects an item of a list with the card's Page Down / Page Up keys.
inline void chooseItem(QComboBox* combo, int index)
{
    combo->setFocus();
    for (int guard = 0; combo->currentIndex() < index && guard < 100; ++guard)
        QTest::keyClick(combo, Qt::Key_PageDown);
    for (int guard = 0; combo->currentIndex() > index && guard < 100; ++guard)
        QTest::keyClick(combo, Qt::Key_PageUp);
}

// Types the characters one key at a time; letters outside ASCII come as the keys of a Russian layout
// do, with their text and no key code of their own.
inline void typeKeys(QWidget* control, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(control, char(ch.unicode()));
            continue;
        }
        QTest::sendKeyEvent(QTest::Press, control, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, control, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Replaces the text of an edit, or of a combo box that takes typed text.
inline void typeText(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    typeKeys(edit, text);
}

inline void typeText(QComboBox* combo, const QString& text)
{
    typeText(combo->lineEdit(), text);
}

inline bool hasFocus(QWidget* window, QWidget* control)
{
    QWidget* focused = window->focusWidget();
    return focused && (focused == control || control->isAncestorOf(focused));
}

// Acts on the settings window as soon as it is shown modally (by the main window's start-up or a
// command), from inside its event loop.
class WhenSettingsWindowOpens
{
public:
    explicit WhenSettingsWindowOpens(std::function<void(TFormSets&)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* form = qobject_cast<TFormSets*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible())
                return;
            m_timer.stop();
            opened = true;
            m_act(*form);
        });
        m_timer.start();
    }

    bool opened = false;

private:
    std::function<void(TFormSets&)> m_act;
    QTimer m_timer;
};
