#pragma once

#include "framework/Progress.h"
#include "shell/ui/TFormPause.h"

#include <functional>

class QAction;
class QProgressBar;
class QPushButton;

// The progress window: a progress bar, the speed and remaining-time labels, and "Прервать (F10)",
// which sets this window's break flag and the program's stop flag. Long operations report to it
// through the Progress interface.
class TFormProcess : public TFormPause, public Progress
{
    Q_OBJECT

public:
    // Milliseconds of a steady clock; tests give their own.
    using Clock = std::function<qint64()>;

    explicit TFormProcess(QWidget* parent = nullptr);

    // Shows the window at position 0 of `count` with the information line, restarts the timing and
    // lets pending events be processed.
    void Start(int count, const QString& text) override;
    // One step on; with refresh, the labels are refreshed when a second has passed since the last
    // refresh.
    void Step(bool refresh = true) override;
    // The position (-1 keeps it); the labels are refreshed when a second has passed.
    void SetPosition(int position) override;
    void SetText(const QString& text) override;
    void Finish() override;
    void ProcessEvents() override;

    // Shows both labels with the current position, speed and times, and processes pending events.
    void Refresh();
    // "Прервать (F10)".
    void ActionBreakExecute();
    bool Break() const { return m_break; }

    void SetClock(Clock clock);

    QProgressBar* ProgressBar1;
    QLabel* LabelSpeed;
    QLabel* LabelTime;
    QPushButton* ButtonBreak;
    QAction* ActionBreak;

private:
    double elapsedSeconds() const;
    bool refreshDue() const;

    Clock m_clock;
    bool m_break = false;
    qint64 m_startTick = 0;
    qint64 m_lastRefreshTick = 0;
};
