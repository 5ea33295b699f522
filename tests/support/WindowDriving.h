#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <deque>
#include <functional>
#include <type_traits>

class TFormDirEh;

// Driving the program's windows as a user does, for window tests.

// Types the text into the control, one key event per character (QTest::keyClicks types Latin
// letters only); a line edit's text is selected first, so that the typing replaces it.
void TypeInto(QWidget* control, const QString& text);

// Types the digits of a date into a masked date field, from its start over an empty mask.
void TypeDate(QLineEdit* edit, const QString& digits);

// Runs `act` on the register window that runs modally next (a selection window) once it is active;
// a window the act leaves open is cancelled, so that a failing test cannot hang. The window is
// looked for every 20 ms, `tries` times.
void WhenSelectionWindowRuns(std::function<void(TFormDirEh*)> act, int tries = 100);

// Shows the window at the geometry, or at the size where the platform puts it, and waits until it
// is exposed; false when it is not.
bool ShowExposed(QWidget& window, const QRect& geometry);
bool ShowExposed(QWidget& window, const QSize& size);

// Keeps a window placement in a settings section as the program keeps it (Left, Top, Width, Height);
// an empty rectangle keeps none.
void StorePlacement(const QString& section, const QRect& placement);

// Acts on the modal windows as they open, one step per window, in order: each step is given the
// window of its type (a pointer or a reference to it) once it is shown and active (other modal
// windows, such as the progress window, are passed by), and is to close it: a window left open fails
// the test and is closed. A step of no type takes whatever modal window comes next. A window hidden
// and shown again is a new window for the steps.
class ModalSteps
{
public:
    ModalSteps();
    template <class Window = QWidget, class Act> void then(Act act)
    {
        m_steps.push_back([act = std::move(act)](QWidget* widget) mutable {
            auto* window = qobject_cast<Window*>(widget);
            if (!window)
                return false;
            if constexpr (std::is_invocable_v<Act&, Window&>)
                act(*window);
            else
                act(window);
            return true;
        });
    }
    // The class names of the windows the steps acted on.
    QStringList seen;
    bool done() const { return m_steps.empty(); }

private:
    std::deque<std::function<bool(QWidget*)>> m_steps; // false: not the window of the step
    QPointer<QWidget> m_last;                          // cleared when that window is gone
    QTimer m_timer;
};

// Takes the desktop's "open" of local files, so that tests see what would be opened.
class OpenedFiles : public QObject
{
    Q_OBJECT

public:
    OpenedFiles();
    ~OpenedFiles() override;
    QStringList paths;

public Q_SLOTS:
    void open(const QUrl& url) { paths << url.toLocalFile(); }
};

// Takes the desktop's "open" of web addresses (https), so that tests see what the browser would be
// given.
class OpenedAddresses : public QObject
{
    Q_OBJECT

public:
    OpenedAddresses();
    ~OpenedAddresses() override;
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};
