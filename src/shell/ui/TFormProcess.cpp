/*
 * A progress dialog that long operations drive through the Progress interface. Start resets the
 * bar, the timing and the break flag, then shows the window; Step and SetPosition move the bar. At
 * most once a second, Refresh recomputes speed and remaining time and lets events run. Timing
 * reads an exchangeable millisecond clock, and Finish closes the window, which empties its
 * information lines.
 */
#include "shell/ui/TFormProcess.h"

#include "framework/ProgressText.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr qint64 RefreshIntervalMs = 1000;

qint64 steadyMilliseconds()
{
    // Started on first use, so ticks count from the first call anywhere in the process; only
    // differences between ticks are used.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

} // namespace

TFormProcess::TFormProcess(QWidget* parent) : TFormPause(parent), m_clock(steadyMilliseconds)
{
    LabelInfo->setText(QStringLiteral("Идет формирование отчета..."));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    LabelSpeed = new QLabel(this);
    LabelSpeed->setObjectName(QStringLiteral("LabelSpeed"));
    LabelTime = new QLabel(this);
    LabelTime->setObjectName(QStringLiteral("LabelTime"));
    LabelSpeed->hide();
    LabelTime->hide();

    ActionBreak = new QAction(QStringLiteral("Прервать (F10)"), this);
    ActionBreak->setObjectName(QStringLiteral("ActionBreak"));
    ActionBreak->setShortcut(Qt::Key_F10);
    // The window need not have the focus: F10 works wherever the user is while it is shown.
    ActionBreak->setShortcutContext(Qt::ApplicationShortcut);
    addAction(ActionBreak);
    connect(ActionBreak, &QAction::triggered, this, [this] { ActionBreakExecute(); });
    ButtonBreak = new QPushButton(ActionBreak->text(), this);
    ButtonBreak->setObjectName(QStringLiteral("ButtonBreak"));
    // A push button in a dialog is auto-default, so Enter would otherwise press Прервать.
    ButtonBreak->setAutoDefault(false);
    // The button triggers the action, so a click and F10 take the same path to ActionBreakExecute.
    connect(ButtonBreak, &QPushButton::clicked, ActionBreak, &QAction::trigger);

    auto* labels = new QHBoxLayout;
    labels->addWidget(LabelSpeed);
    labels->addStretch(1);
    labels->addWidget(LabelTime);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonBreak);
    buttons->addStretch(1);
    m_layout->addWidget(ProgressBar1);
    m_layout->addLayout(labels);
    m_layout->addLayout(buttons);
    // While an operation runs the rest of the program takes no input, so that no second command
    // starts inside the operation's event processing.
    setWindowModality(Qt::ApplicationModal);
}

void TFormProcess::SetClock(Clock clock)
{
    // An empty clock falls back to the steady one, so m_clock can always be called.
    m_clock = clock ? std::move(clock) : Clock(steadyMilliseconds);
}

void TFormProcess::Start(int count, const QString& text)
{
    LabelInfo->setText(text);
    // A negative count becomes 0, and a 0–0 range makes QProgressBar show a busy indicator instead
    // of a percentage.
    ProgressBar1->setRange(0, qMax(count, 0));
    ProgressBar1->setValue(0);
    LabelSpeed->hide();
    LabelTime->hide();
    m_break = false;
    m_startTick = m_clock();
    m_lastRefreshTick = m_startTick;
    show();
    raise();
    ProcessEvents();
}

void TFormProcess::Step(bool refresh)
{
    // QProgressBar ignores values outside its range, so steps past the maximum leave the bar full.
    ProgressBar1->setValue(ProgressBar1->value() + 1);
    if (refresh && refreshDue())
        Refresh();
}

void TFormProcess::SetPosition(int position)
{
    if (position >= 0)
        ProgressBar1->setValue(position);
    if (refreshDue())
        Refresh();
}

void TFormProcess::SetText(const QString& text)
{
    LabelInfo->setText(text);
}

void TFormProcess::Finish()
{
    close();
}

void TFormProcess::ProcessEvents()
{
    QCoreApplication::processEvents();
}

void TFormProcess::Refresh()
{
    // The refresh time is taken first, so the next refresh falls due a second after this one.
    // After a refresh at 6000 ms, a step at 6800 ms does nothing and one at 7000 ms refreshes
    // again.
    m_lastRefreshTick = m_clock();
    const double elapsed = elapsedSeconds();
    // A bar that was reset reports minimum − 1, so the position is held at zero or above.
    const int position = qMax(ProgressBar1->value(), 0);
    LabelSpeed->setText(ProgressSpeedText(position, ProgressBar1->maximum(), elapsed));
    LabelTime->setText(ProgressTimeText(position, ProgressBar1->maximum(), elapsed));
    LabelSpeed->show();
    LabelTime->show();
    ProcessEvents();
}

void TFormProcess::ActionBreakExecute()
{
    m_break = true;
    SetStopFlag(true);
}

double TFormProcess::elapsedSeconds() const
{
    // Ticks are milliseconds, so 2500 ms since Start gives 2.5 seconds.
    return (m_clock() - m_startTick) / 1000.0;
}

bool TFormProcess::refreshDue() const
{
    return m_clock() - m_lastRefreshTick >= RefreshIntervalMs;
}
