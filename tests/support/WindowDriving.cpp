#include "support/WindowDriving.h"

#include "framework/sSettings.h"
#include "framework/ui/TFormDirEh.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

void TypeInto(QWidget* control, const QString& text)
{
    control->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, control,
                            c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue())
                                        : (c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A),
                            QString(c), Qt::NoModifier);
}

void TypeDate(QLineEdit* edit, const QString& digits)
{
    edit->setFocus();
    edit->setText(QStringLiteral("__.__.____"));
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, digits);
}

void WhenSelectionWindowRuns(std::function<void(TFormDirEh*)> act, int tries)
{
    QTimer::singleShot(20, [act = std::move(act), tries]() mutable {
        auto* window = qobject_cast<TFormDirEh*>(QApplication::activeModalWidget());
        if (!window) {
            if (tries > 0)
                WhenSelectionWindowRuns(std::move(act), tries - 1);
            else
                ADD_FAILURE() << "no selection window was shown";
            return;
        }
        // Keys go where the user's would: to the selection window, not to the card below it.
        window->activateWindow();
        if (QTest::qWaitForWindowActive(window))
            act(window);
        else
            ADD_FAILURE() << "the selection window did not become active";
        if (window->isVisible())
            window->reject();
    });
}

bool ShowExposed(QWidget& window, const QRect& geometry)
{
    window.setGeometry(geometry);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

bool ShowExposed(QWidget& window, const QSize& size)
{
    window.resize(size);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

void StorePlacement(const QString& section, const QRect& placement)
{
    RegDeleteKey(section);
    if (placement.isEmpty())
        return;
    RegWriteString(section, QStringLiteral("Left"), QString::number(placement.x()));
    RegWriteString(section, QStringLiteral("Top"), QString::number(placement.y()));
    RegWriteString(section, QStringLiteral("Width"), QString::number(placement.width()));
    RegWriteString(section, QStringLiteral("Height"), QString::number(placement.height()));
}

ModalSteps::ModalSteps()
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || !window->isVisible())
            m_last = nullptr;
        if (!window || !window->isVisible() || window == m_last || m_steps.empty())
            return;
        const QString name = QString::fromLatin1(window->metaObject()->className());
        QApplication::setActiveWindow(window);
        const QPointer<QWidget> acted = window;
        if (!m_steps.front()(window))
            return;
        m_steps.pop_front();
        seen << name;
        // A window the step left open is closed, so that a failing test cannot hang in it.
        if (auto* dialog = qobject_cast<QDialog*>(acted.data()); dialog && dialog->isVisible()) {
            ADD_FAILURE() << "the window " << name.toStdString() << " stayed open";
            dialog->reject();
        }
        // Only a window still open is kept from the next step. One the step closed may be shown
        // again (a dialog kept for reuse) before this timer sees it hidden: that showing is the next
        // step's window, and remembering it here would leave its exec() waiting for ever.
        m_last = acted && acted->isVisible() ? acted.data() : nullptr;
    });
    m_timer.start();
}

OpenedFiles::OpenedFiles()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

OpenedFiles::~OpenedFiles()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

OpenedAddresses::OpenedAddresses()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
}

OpenedAddresses::~OpenedAddresses()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}
